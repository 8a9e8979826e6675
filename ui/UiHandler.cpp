/*
 * Runs the interface of the menu, the levels and the tournament runs: it shows and hides panels,
 * changes hearts, coins and run figures in the profile, and passes scores to NetHandler. Panels go
 * through OpenPanelStack, where opening one hides those beneath and Backbtn brings the previous
 * one back. What must outlast a scene change, such as the run clock or the chosen mode, is kept
 * under profile keys, which Start reads and clears in the menu. Each frame, Update handles the
 * heart refill, the continue offer and the back key, in that order.
 */
#include "ui/UiHandler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "net/NetHandler.h"
#include "net/userInfo.h"
#include "platform/Game.h"
#include "platform/PanZoomCamera.h"
#include "play/CameraHandler.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

UiHandler* UiHandler::instace = nullptr;

// Registers the handlers under names, with MethodEntity and MethodInt for those that take an
// argument. BtnHeartAnimPlay and OffCam are also named as strings in this file's Invoke calls, so
// both spellings must change together.
UiHandler::UiHandler() {
    MethodEntity("OpenPanel", [this](Entity* panel) { OpenPanel(panel); });
    Method("ClosePanel", [this] { ClosePanel(); });
    Method("Backbtn", [this] { Backbtn(); });
    Method("PlayBtn", [this] { PlayBtn(); });
    Method("BtnAbilityGo", [this] { BtnAbilityGo(); });
    Method("BtnClothKit", [this] { BtnClothKit(); });
    Method("BtnReturnHomeFromHome", [this] { BtnReturnHomeFromHome(); });
    Method("OffCam", [this] { OffCam(); });
    Method("OpenShopPanelFromAbility", [this] { OpenShopPanelFromAbility(); });
    Method("BtnGoHome", [this] { BtnGoHome(); });
    Method("BtnGoHomeCancel", [this] { BtnGoHomeCancel(); });
    Method("BtnQuit", [this] { BtnQuit(); });
    Method("OpenAccountPanel", [this] { OpenAccountPanel(); });
    Method("OpenRatingPanel", [this] { OpenRatingPanel(); });
    Method("OpenServerMaintenance", [this] { OpenServerMaintenance(); });
    Method("OpenNoInternet", [this] { OpenNoInternet(); });
    Method("OpenTournamentEnter", [this] { OpenTournamentEnter(); });
    Method("OpenCupEnter", [this] { OpenCupEnter(); });
    Method("OpenCupLeaderboard", [this] { OpenCupLeaderboard(); });
    Method("OpenTourScene", [this] { OpenTourScene(); });
    Method("OpenCupScene", [this] { OpenCupScene(); });
    Method("RestartTour", [this] { RestartTour(); });
    Method("ZorovoBtnModeActive", [this] { ZorovoBtnModeActive(); });
    Method("SetCurrency", [this] { SetCurrency(); });
    Method("HeartBtn", [this] { HeartBtn(); });
    Method("OpenHeartShop", [this] { OpenHeartShop(); });
    Method("CloseHeartShop", [this] { CloseHeartShop(); });
    Method("CloseCoinShop", [this] { CloseCoinShop(); });
    MethodInt("ShopHeartCoin", [this](int c) { ShopHeartCoin(c); });
    MethodInt("ShopHeartVideo", [this](int c) { ShopHeartVideo(c); });
    Method("getreward", [this] { getreward(); });
    Method("BtnHeartAnimPlay", [this] { BtnHeartAnimPlay(); });
    Method("ContinueBtnAction", [this] { ContinueBtnAction(); });
    Method("BtnPause", [this] { BtnPause(); });
    Method("BtnFinalPanel", [this] { BtnFinalPanel(); });
    Method("OpenPusPanel", [this] { OpenPusPanel(); });
    Method("SendScoreAndReturnHome", [this] { SendScoreAndReturnHome(); });
}

void UiHandler::Fields(FieldVisitor& v) {
    v.Field("home", home);
    v.Field("inGame", inGame);
    v.Field("BtnCoin", BtnCoin);
    v.Field("BtnHeart", BtnHeart);
    v.Field("ResultComp", ResultComp);
    v.Field("ResultTrain", ResultTrain);
    v.Field("UiStars", UiStars);
    v.Field("BtnAbility", BtnAbility);
    v.Field("BtnCloth", BtnCloth);
    v.Field("BtnBackHomeInHome", BtnBackHomeInHome);
    v.Field("PanelShopCoin", PanelShopCoin);
    v.Field("PanelShopHeart", PanelShopHeart);
    v.Field("PanelShopHeartVideo3", PanelShopHeartVideo3);
    v.Field("PanelShopHeartVideo1", PanelShopHeartVideo1);
    v.Field("PanelHeartFull", PanelHeartFull);
    v.Field("PanelExit", PanelExit);
    v.Field("PanelGoHome", PanelGoHome);
    v.Field("PanelContinue", PanelContinue);
    v.Field("PanelClothKit", PanelClothKit);
    v.Field("PanelAbility", PanelAbility);
    v.Field("AntiTapPanel", AntiTapPanel);
    v.Field("ContinueBtn", ContinueBtn);
    v.Field("PanelLoading", PanelLoading);
    v.Field("PanelFinalLevelTrain", PanelFinalLevelTrain);
    v.Field("PanelFinalLevelComp", PanelFinalLevelComp);
    v.Field("PanelAbilityTutorial", PanelAbilityTutorial);
    v.Field("AccountPanel", AccountPanel);
    v.Field("ButtonCup", ButtonCup);
    v.Field("UI_Loading", UI_Loading);
    v.Field("NoInternet", NoInternet);
    v.Field("ServerMaintenance", ServerMaintenance);
    v.Field("MainPanel", MainPanel);
    v.Field("TournamentEnter", TournamentEnter);
    v.Field("NoInternetIngame", NoInternetIngame);
    v.Field("ReturnHome", ReturnHome);
    v.Field("CupEnter", CupEnter);
    v.Field("CupLeaderboard", CupLeaderboard);
    v.Field("CupReward", CupReward);
    v.Field("TournamentReward", TournamentReward);
    v.Field("RatingPanel", RatingPanel);
    v.Field("CustomizePlayer", CustomizePlayer);
    v.Field("AbilityRoad", AbilityRoad);
    v.Field("HeartAdd", HeartAdd);
    v.Field("heartTxt", heartTxt);
    v.Field("coinTxt", coinTxt);
    v.Field("cupTxt", cupTxt);
    v.Field("heartShopTxt", heartShopTxt);
    v.Field("heartShopFullTxt", heartShopFullTxt);
    // Differs only by case from "timer" below: this one shows the wait for the next heart, the
    // other the clock of a run.
    v.Field("Timer", Timer);
    v.Field("team1result", team1result);
    v.Field("team2result", team2result);
    v.Field("TrainResult", TrainResult);
    v.Field("timer", timer);
    v.Field("Team1Color", Team1Color);
    v.Field("Team2Color", Team2Color);
    v.Field("TrainColor", TrainColor);
    v.Field("team1resultF", team1resultF);
    v.Field("team2resultF", team2resultF);
    v.Field("trainResultF", trainResultF);
    v.Field("RewardComp", RewardComp);
    v.Field("RewardTrain", RewardTrain);
    v.Field("train", train);
    v.Field("Colors", Colors);
    v.Field("forces", forces);
    v.Field("cuts", cuts);
    v.Field("videoType", videoType);
    v.Field("PlayGameMenuActive", PlayGameMenuActive);
    v.Field("continueState", continueState);
    v.Field("GoalNumber", GoalNumber);
    v.Field("TourTextScore", TourTextScore);
    v.Field("TourBestTextScore", TourBestTextScore);
    v.Field("TourBestTextTimer", TourBestTextTimer);
    v.Field("TourTextMin", TourTextMin);
    v.Field("TourTextsec", TourTextsec);
    v.Field("TourPusTextScore", TourPusTextScore);
    v.Field("TourPusBestTextScore", TourPusBestTextScore);
    v.Field("TourPusBestTextTimer", TourPusBestTextTimer);
    v.Field("TourPusTextMin", TourPusTextMin);
    v.Field("TourPusTextsec", TourPusTextsec);
    v.Field("Panelsessionrecord", Panelsessionrecord);
    v.Field("TourGoal", TourGoal);
    v.Field("CupRewardName", CupRewardName);
    v.Field("CupCoinRewardTxt", CupCoinRewardTxt);
    v.Field("CoinRewardTxt", CoinRewardTxt);
    v.Field("GameManagerObj", GameManagerObj);
    v.Field("OpenPanelStack", OpenPanelStack);
    v.Field("tourTimer", tourTimer);
}

// --- Life ----------------------------------------------------------------------------------

void UiHandler::Awake() {
    // The first instance stays; a later one removes its own entity and leaves the pointer alone.
    if (instace && instace != this) {
        GetGame().Destroy(GetEntity());
        return;
    }
    instace = this;
}

void UiHandler::OnDestroy() {
    // The check matters when a duplicate is destroyed: without it, its end would clear the pointer
    // to the instance still in use.
    if (instace == this) instace = nullptr;
}

void UiHandler::Start() {
    Game& game = GetGame();
    ProfileStore& prefs = game.Prefs();
    bool menu = InScene("Menu");
    // Back in the menu, a run left unfinished is dropped. (The scene's name is known from here on.)
    if (menu && prefs.HasKey(keys::Timer)) {
        prefs.DeleteKey(keys::Timer);
        prefs.DeleteKey(keys::TourGoal);
    }
    if (menu) {
        if (prefs.HasKey(keys::ShowNextSeason)) {
            // BtnFinalPanel sets the key when a level ends, so the menu opens straight in the play
            // view. Deleting it makes that happen once.
            PlayBtn();
            prefs.DeleteKey(keys::ShowNextSeason);
        } else {
            Show(MainPanel, true);
        }
        // Left by OpenTourScene (0) or OpenCupScene (1). After a Cup run the leaderboard opens,
        // after a tournament run the entry panel, and the key is deleted so that the next visit to
        // the menu is a plain one.
        if (prefs.HasKey(keys::TourType)) {
            if (prefs.GetInt(keys::TourType) != 0) OpenCupLeaderboard();
            else OpenTournamentEnter();
            prefs.DeleteKey(keys::TourType);
        }
    } else {
        Show(MainPanel, false);
    }
    game.time.timeScale = 1;
    continueState = false;

    Show(BtnCoin, false);
    if (game.world.Get(BtnHeart)) {
        for (const EntityRef* r : {&BtnHeart, &ResultComp, &ResultTrain, &UiStars, &BtnAbility, &BtnCloth, &BtnBackHomeInHome}) {
            Show(*r, false);
        }
    }
    // The panels that may just have been opened above (CupLeaderboard, TournamentEnter,
    // NoInternet) are not in this list, so they stay visible.
    for (const EntityRef* r : {&PanelShopCoin, &PanelShopHeart, &PanelHeartFull, &PanelExit, &PanelGoHome, &PanelContinue,
                               &PanelClothKit, &PanelLoading, &PanelFinalLevelTrain, &PanelFinalLevelComp,
                               &PanelAbilityTutorial}) {
        Show(*r, false);
    }
    home = menu;
    inGame = !menu;
    if (menu) {
        ZorovoBtnModeActive();
        for (const EntityRef* r : {&BtnCoin, &BtnHeart, &UiStars, &BtnAbility, &BtnCloth}) Show(*r, true);
        // Clears the mark before the delayed BtnHeartAnimPlay below runs, so entering the menu
        // costs no heart.
        prefs.SetInt(keys::LoseHeart, 0);
    } else {
        Show(BtnHeart, true);
        Show(BtnCoin, true);
        // Stays up until BtnHeartAnimPlay takes it away half a second later.
        Show(AntiTapPanel, true);
    }

    // With full hearts the mark of a watched video is dropped, which brings back the
    // PanelShopHeartVideo3 offer. This has to come before SwitchVideoOffers, which reads the mark.
    if (prefs.GetInt(keys::VideoHeart) == 1 && prefs.GetInt(keys::Heart) == kMaxHearts) prefs.SetInt(keys::VideoHeart, 0);
    SwitchVideoOffers();
    SetCurrency();
    Invoke("BtnHeartAnimPlay", 0.5f);
}

// The heart refill, the continue countdown, then the back key.
void UiHandler::Update() {
    RefillHearts();
    ContinueCountdown();
    BackKey();
}

bool UiHandler::InScene(const char* name) const { return GetGame().scenes.ActiveName() == name; }

// --- Widgets -------------------------------------------------------------------------------

void UiHandler::Show(const EntityRef& r, bool on) {
    // A reference that finds no entity is skipped, so callers may name widgets that the current
    // scene does not have.
    if (Entity* e = GetGame().world.Get(r)) e->SetActive(on);
}

bool UiHandler::Showing(const EntityRef& r) const {
    Entity* e = GetGame().world.Get(r);
    // A panel that is active itself but sits under an inactive parent counts as not showing.
    return e && e->ActiveInHierarchy();
}

void UiHandler::SetText(const EntityRef& r, const std::string& text) {
    Entity* e = GetGame().world.Get(r);
    if (e && e->widget) e->widget->text = text;
}

std::string UiHandler::Text(const EntityRef& r) const {
    Entity* e = GetGame().world.Get(r);
    return e && e->widget ? e->widget->text : std::string();
}

void UiHandler::SetImageColor(const EntityRef& r, const Color& c) {
    Entity* e = GetGame().world.Get(r);
    if (e && e->widget) e->widget->color = c;
}

float UiHandler::ForceOf(int level) const {
    // A level outside the list gives 0 instead of reading past its end: with 10 entries, levels 0
    // to 9 have a value and level 10 gets 0.
    return level >= 0 && level < static_cast<int>(forces.size()) ? forces[level] : 0.0f;
}

float UiHandler::CutOf(int level) const {
    return level >= 0 && level < static_cast<int>(cuts.size()) ? cuts[level] : 0.0f;
}

// --- Panel stack ---------------------------------------------------------------------------

void UiHandler::OpentPanelStackPush(Entity* obj) {
    // Callers pass the result of a lookup directly, so a panel that was not found arrives as null
    // and changes nothing.
    if (!obj) return;
    // Opening the panel already on top shows it again without stacking it twice, so one Back still
    // closes it.
    if (!OpenPanelStack.empty() && OpenPanelStack.back().id == obj->Id()) {
        obj->SetActive(true);
        return;
    }
    if (!InTournament()) Show(MainPanel, false);
    // Hides every panel below the new one but keeps its place: with A and B stacked, opening C
    // leaves only C visible, and Back shows B again.
    for (const EntityRef& r : OpenPanelStack) Show(r, false);
    OpenPanelStack.push_back({obj->Id()});
    obj->SetActive(true);
}

void UiHandler::OpentPanelStackPop(int index) {
    if (index < 0 || index >= static_cast<int>(OpenPanelStack.size())) return;
    // Hidden before it is erased, because the reference is gone from the stack afterwards.
    Show(OpenPanelStack[index], false);
    OpenPanelStack.erase(OpenPanelStack.begin() + index);
    if (!OpenPanelStack.empty()) {
        Show(OpenPanelStack.back(), true);
        return;
    }
    // The last panel has closed. The main panel returns only in the menu and outside the play
    // view, which PlayBtn opened by hiding it.
    if (GetGame().world.Get(MainPanel) && !PlayGameMenuActive && InScene("Menu")) Show(MainPanel, true);
}

void UiHandler::Backbtn() {
    // Takes one step per press: close the top panel if there is one, else ask about quitting, or,
    // when the play view is open, go back from it to the main panel.
    if (!OpenPanelStack.empty()) {
        OpentPanelStackPop(static_cast<int>(OpenPanelStack.size()) - 1);
        return;
    }
    if (!PlayGameMenuActive) {
        OpentPanelStackPush(GetGame().world.Get(PanelExit));
        return;
    }
    Show(MainPanel, true);
    Entity* cam = GetGame().MainCamera();
    if (CameraHandler* follow = cam ? cam->Get<CameraHandler>() : nullptr) follow->checkOffset(-15);
    ZorovoBtnModeActive();
    PlayGameMenuActive = false;
    Show(ReturnHome, false);
}

// The device's Back button arrives as the Escape key and acts when it is let go.
void UiHandler::BackKey() {
    if (!GetGame().input.GetKeyUp(Key::Escape)) return;
    if (InScene("Menu")) {
        // These two views also changed the fog, the buttons and extra scenery, which Backbtn alone
        // would not put back.
        if (Showing(PanelAbility) || Showing(PanelClothKit)) BtnReturnHomeFromHome();
        else Backbtn();
        return;
    }
    BtnPause();
}

// In a level or a run: the leave-level confirmation (the pause panel in a run), or closing it.
void UiHandler::BtnPause() {
    // A second press closes the confirmation that the first one opened.
    if (Showing(PanelGoHome)) {
        Backbtn();
        return;
    }
    if (InTournament() && Showing(Panelsessionrecord)) {
        // The run is over and sent: Back leaves for the menu rather than pausing a finished run.
        SendScoreAndReturnHome();
        return;
    }
    OpentPanelStackPush(GetGame().world.Get(PanelGoHome));
    // Fills in the pause figures, which only a run has.
    if (InTournament()) OpenPusPanel();
}

// --- Menu views ----------------------------------------------------------------------------

void UiHandler::SetMenuCamera(bool on) {
    Entity* cam = GetGame().MainCamera();
    if (!cam) return;
    if (CameraHandler* follow = cam->Get<CameraHandler>()) follow->SetEnabled(on);
    if (PanZoomCamera* pan = cam->Get<PanZoomCamera>()) pan->SetEnabled(on);
}

void UiHandler::PlayBtn() {
    Show(MainPanel, false);
    Entity* cam = GetGame().MainCamera();
    if (CameraHandler* follow = cam ? cam->Get<CameraHandler>() : nullptr) {
        follow->FollowPosition = true;
        Entity* figure = GetGame().world.Get(follow->Player);
        // The offset is the figure's z less 3.6: a figure at z 10 gives 6.4, and without a figure
        // it is -3.6.
        follow->checkOffset((figure ? figure->Position().z : 0) - 3.6f);
    }
    SetMenuCamera(true);
    Show(ReturnHome, true);
    // Backbtn decides anew whether the Cup button shows, through ZorovoBtnModeActive, when the
    // play view is left.
    Show(ButtonCup, false);
    PlayGameMenuActive = true;
}

void UiHandler::SetFog(float start, float end) {
    GetGame().render.fogStart = start;
    GetGame().render.fogEnd = end;
}

void UiHandler::BtnAbilityGo() {
    Show(BtnAbility, false);
    Show(BtnCloth, false);
    OpentPanelStackPush(GetGame().world.Get(PanelAbility));
    Show(BtnBackHomeInHome, true);
    Show(AbilityRoad, true);
    // Pushes the fog back while this view is open; BtnReturnHomeFromHome sets it to 50 and 100
    // again.
    SetFog(200, 300);
    GetGame().Prefs().SetInt(keys::AbilityTut, 1);
    Show(PanelAbilityTutorial, false);
}

void UiHandler::BtnClothKit() {
    Show(BtnAbility, false);
    Show(BtnCloth, false);
    OpentPanelStackPush(GetGame().world.Get(PanelClothKit));
    Show(BtnBackHomeInHome, true);
    Show(CustomizePlayer, true);
    SetFog(50, 100);
}

void UiHandler::BtnReturnHomeFromHome() {
    Show(BtnAbility, true);
    Show(BtnCloth, true);
    // Pops the stack first, which may show a panel or the main panel; the line below then hides
    // what belongs to the two views, whichever was open.
    Backbtn();
    for (const EntityRef* r : {&PanelAbility, &BtnBackHomeInHome, &CustomizePlayer, &AbilityRoad}) Show(*r, false);
    SetFog(50, 100);
    SetMenuCamera(true);
    // The camera behaviours were switched on just above and get a short time to act before OffCam
    // disables them again.
    Invoke("OffCam", 1);
}

void UiHandler::OffCam() { SetMenuCamera(false); }

void UiHandler::OpenShopPanelFromAbility() { OpentPanelStackPush(GetGame().world.Get(PanelShopCoin)); }

// --- Leaving, quitting, entry points -------------------------------------------------------

void UiHandler::DestroyCrowd() {
    Game& game = GetGame();
    if (Entity* crowd = game.world.FindWithTag("SfxViewer")) game.Destroy(*crowd);
}

void UiHandler::LoadWithCover(const std::string& scene) {
    Show(PanelLoading, true);
    GetGame().scenes.LoadScene(scene);
}

void UiHandler::BtnGoHome() {
    Game& game = GetGame();
    // Reset before the scene changes, so the menu does not start with the time scale of the scene
    // being left.
    game.time.timeScale = 1;
    game.Prefs().SetInt(keys::Sfxviewer, 0);
    DestroyCrowd();
    LoadWithCover("Menu");
}

void UiHandler::BtnGoHomeCancel() {
    GetGame().time.timeScale = 1;
    Backbtn();
}

void UiHandler::BtnQuit() { GetGame().Quit(); }

void UiHandler::OpenAccountPanel() { OpentPanelStackPush(GetGame().world.Get(AccountPanel)); }

void UiHandler::OpenRatingPanel() { OpentPanelStackPush(GetGame().world.Get(RatingPanel)); }

void UiHandler::OpenServerMaintenance() { OpentPanelStackPush(GetGame().world.Get(ServerMaintenance)); }

void UiHandler::OpenNoInternet() {
    // The in-game notice already says the same, so no second panel is stacked over it.
    if (Showing(NoInternetIngame)) return;
    OpentPanelStackPush(GetGame().world.Get(NoInternet));
}

bool UiHandler::NetworkReachable() const { return GetGame().network.Reachable(); }

void UiHandler::OpenTournamentEnter() {
    // Without a network the notice opens in place of the entry panel, and nothing else changes.
    if (!NetworkReachable()) {
        OpenNoInternet();
        return;
    }
    Show(TournamentEnter, true);
    OpentPanelStackPush(GetGame().world.Get(TournamentEnter));
}

void UiHandler::OpenCupEnter() {
    if (!NetworkReachable()) {
        OpenNoInternet();
        return;
    }
    OpentPanelStackPush(GetGame().world.Get(CupEnter));
}

void UiHandler::OpenCupLeaderboard() {
    // Closes the entry panel first, so Back from the leaderboard does not lead to it again.
    if (Showing(CupEnter)) Backbtn();
    OpentPanelStackPush(GetGame().world.Get(CupLeaderboard));
}

void UiHandler::OpenTourScene() {
    Game& game = GetGame();
    Show(PanelLoading, true);
    // Tournament and Cup load the same scene; this key alone tells them apart, in SendRun when the
    // score goes out and in Start when the menu is back.
    game.Prefs().SetInt(keys::TourType, 0);
    game.analytics.DesignEvent("Tournament", game.time.localNow);
    game.scenes.LoadScene("Tournament");
}

void UiHandler::OpenCupScene() {
    Game& game = GetGame();
    Show(PanelLoading, true);
    game.Prefs().SetInt(keys::TourType, 1);
    game.analytics.DesignEvent("Cup", game.time.localNow);
    game.scenes.LoadScene("Tournament");
}

void UiHandler::RestartTour() { LoadWithCover("Tournament"); }

// The Cup button follows the server setting "CupButton" of the user record; until a record
// has said so the Cup stays hidden.
void UiHandler::ZorovoBtnModeActive() { Show(ButtonCup, userInfo::instace && userInfo::instace->CupButton); }

// --- Counters and hearts -------------------------------------------------------------------

void UiHandler::SetCurrency() {
    ProfileStore& prefs = GetGame().Prefs();
    int hearts = prefs.GetInt(keys::Heart);
    std::string heartsText = std::to_string(hearts);
    SetText(heartTxt, heartsText);
    SetText(heartShopTxt, heartsText);
    SetText(heartShopFullTxt, heartsText);
    SetText(coinTxt, std::to_string(prefs.GetInt(keys::Coin)));
    SetText(cupTxt, std::to_string(prefs.GetInt(keys::Level)));
    // Three hearts or fewer are drawn in red, more in black.
    SetImageColor(heartTxt, hearts <= 3 ? Color(1, 0, 0, 1) : Color(0, 0, 0, 1));
    // A known player's level and coins are kept on the backend too.
    if (userInfo::instace && !userInfo::instace->Id.empty() && prefs.GetInt(keys::Level) >= 1 && NetHandler::instace) {
        // A profile still at level 0 sends nothing, and neither does a player without an Id.
        NetHandler::instace->SetCurrency(prefs.GetInt(keys::Level), prefs.GetInt(keys::Coin));
    }
}

std::string UiHandler::NextHeartText(const DateTime& t) {
    std::string s = t.ToString();
    // A yyyy-MM-dd date fills positions 0 to 9, so position 10 is the gap before the time. The
    // length check keeps a shorter text from being written past its end.
    if (s.size() > 10) s[10] = 'T';
    return s;
}

void UiHandler::RefillHearts() {
    Game& game = GetGame();
    ProfileStore& prefs = game.Prefs();
    // No wait is running when hearts are full or no due time is stored. A due time left over at
    // full hearts is deleted, so the next heart lost starts a whole new period.
    if (prefs.GetInt(keys::Heart) >= kMaxHearts || !prefs.HasKey(keys::NextHeart)) {
        if (prefs.HasKey(keys::NextHeart)) prefs.DeleteKey(keys::NextHeart);
        Show(Timer, false);
        return;
    }
    const DateTime now = game.time.localNow;
    DateTime due;
    if (!DateTime::Parse(prefs.GetString(keys::NextHeart), due)) {
        // A due time we cannot read starts a fresh refill period: no heart is lost or given.
        game.log.Info("NextHeart unreadable, refill restarts");
        due = now.AddSeconds(kHeartPeriod);
        prefs.SetString(keys::NextHeart, NextHeartText(due));
    }
    double left = due.SecondsSince(now);
    if (left > kHeartPeriod) {
        // The clock was set back: the wait never grows beyond one period.
        due = now.AddSeconds(kHeartPeriod);
        prefs.SetString(keys::NextHeart, NextHeartText(due));
        left = kHeartPeriod;
    }
    if (left <= 0) {
        // The next due time is counted from the old one, not from now, so time away is made up at
        // one heart per frame. If the due time passed 1.5 periods ago, this frame and the next
        // each give a heart and half a period is left to wait. The test for full hearts at the top
        // ends the catching up.
        prefs.SetString(keys::NextHeart, NextHeartText(due.AddSeconds(kHeartPeriod)));
        prefs.SetInt(keys::Heart, prefs.GetInt(keys::Heart) + 1);
        SetCurrency();
        return;
    }
    int whole = static_cast<int>(left);  // toward zero, as a time span's parts
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%d", whole / 60 % 60, whole % 60);
    SetText(Timer, buf);
    Show(Timer, true);
}

void UiHandler::PlayHeartAnimation(bool restart) {
    Entity* button = GetGame().world.Get(BtnHeart);
    // The animated icon is the button's first child; without it, or without an animator on it,
    // nothing plays.
    Entity* icon = button ? button->GetChild(0) : nullptr;
    if (!icon || !icon->animator) return;
    // Bought and rewarded hearts restart the animation by switching the animator off and on and
    // playing its current state, or "Beat" if it has none. A lost heart only switches the animator
    // on.
    if (restart) {
        icon->SetAnimatorEnabled(false);
        icon->SetAnimatorEnabled(true);
        icon->Play(icon->animator->state.empty() ? "Beat" : icon->animator->state);
        return;
    }
    icon->SetAnimatorEnabled(true);
}

void UiHandler::BtnHeartAnimPlay() {
    Game& game = GetGame();
    ProfileStore& prefs = game.Prefs();
    // Comes before the early return, so the screen takes taps again even when no heart is due.
    Show(AntiTapPanel, false);
    // A heart is taken only where LoseHeart is 1, and never in scene "01".
    if (InScene("01") || prefs.GetInt(keys::LoseHeart) != 1) return;
    int hearts = prefs.GetInt(keys::Heart);
    if (hearts >= 2) {
        prefs.SetInt(keys::Heart, hearts - 1);
        // A wait already running keeps its due time: going from 4 hearts to 3 does not push back
        // the heart that is on its way.
        if (!prefs.HasKey(keys::NextHeart)) {
            prefs.SetString(keys::NextHeart, NextHeartText(game.time.localNow.AddSeconds(kHeartPeriod)));
        }
        PlayHeartAnimation(false);
        SetCurrency();
        return;
    }
    // The last heart is gone: the count goes to 0, also when it was there already, and the shop
    // opens at once.
    prefs.SetInt(keys::Heart, 0);
    PlayHeartAnimation(false);
    SetCurrency();
    OpenHeartShop();
}

void UiHandler::HeartBtn() {
    bool full = GetGame().Prefs().GetInt(keys::Heart) >= kMaxHearts;
    OpentPanelStackPush(GetGame().world.Get(full ? PanelHeartFull : PanelShopHeart));
}

void UiHandler::OpenHeartShop() {
    SetCurrency();
    OpentPanelStackPush(GetGame().world.Get(PanelShopHeart));
}

void UiHandler::CloseHeartShop() {
    Game& game = GetGame();
    // A tournament or Cup run goes on without hearts, so there closing the shop is just a step
    // back.
    if (InScene("Menu") || game.Prefs().GetInt(keys::Heart) > 0 || InTournament()) {
        Backbtn();
        return;
    }
    // No heart left to play on with: back to the menu.
    game.time.timeScale = 1;
    game.Prefs().SetInt(keys::Sfxviewer, 0);
    DestroyCrowd();
    LoadWithCover("Menu");
}

void UiHandler::CloseCoinShop() {
    Backbtn();
    if (InScene("Menu")) return;
    // continueState is still set when ContinueBtnAction sent the player here for lack of coins, so
    // the offer comes back. With no heart left in a level, the heart shop then opens on top of it.
    if (continueState) OpentPanelStackPush(GetGame().world.Get(PanelContinue));
    if (GetGame().Prefs().GetInt(keys::Heart) <= 0 && !InTournament()) {
        SetCurrency();
        OpenHeartShop();
    }
}

void UiHandler::SpawnHeartAdd() {
    if (HeartAdd.IsSet()) GetGame().Spawn(HeartAdd, nullptr, &GetEntity());
}

void UiHandler::ShopHeartCoin(int c) {
    ProfileStore& prefs = GetGame().Prefs();
    if (prefs.GetInt(keys::Coin) < kHeartOfferPrice) {
        // Too few coins: the heart shop is closed first and the coin shop takes its place, so
        // closing that does not lead back to it.
        Backbtn();
        OpentPanelStackPush(GetGame().world.Get(PanelShopCoin));
        return;
    }
    // c is the new number of hearts, not an amount to add: with 1 heart and c at 5 the player ends
    // with 5. getreward, in contrast, adds.
    prefs.SetInt(keys::Heart, c);
    prefs.SetInt(keys::Coin, prefs.GetInt(keys::Coin) - kHeartOfferPrice);
    PlayHeartAnimation(true);
    Show(PanelShopHeart, false);
    SetCurrency();
    SpawnHeartAdd();
}

void UiHandler::ShopHeartVideo(int c) {
    // Kept in a field because the reward comes later through getreward, which takes no argument.
    videoType = c;
    Entity* ads = GetGame().world.Find("DontDestroy");
    bool asked = false;
    if (ads) {
        for (const auto& b : ads->Behaviours()) {
            // Asks the behaviours in turn and stops at the first that takes the call, so one tap
            // requests one ad.
            if (b->HasMethod("ShowAdBtn")) asked = b->CallMethodInt("ShowAdBtn", 0);
            if (asked) break;
        }
    }
    if (!asked) GetGame().log.Info("ShopHeartVideo: no ad dispatcher");
}

void UiHandler::getreward() {
    ProfileStore& prefs = GetGame().Prefs();
    prefs.SetInt(keys::Heart, prefs.GetInt(keys::Heart) + videoType);
    // From now on the PanelShopHeartVideo1 offer shows, until a scene starts with full hearts.
    prefs.SetInt(keys::VideoHeart, 1);
    SwitchVideoOffers();
    // The sum may pass the limit and is cut back to it; only in that case is the shop panel hidden
    // here.
    if (prefs.GetInt(keys::Heart) > kMaxHearts) {
        prefs.SetInt(keys::Heart, kMaxHearts);
        Show(PanelShopHeart, false);
    }
    PlayHeartAnimation(true);
    SetCurrency();
    SpawnHeartAdd();
}

void UiHandler::SwitchVideoOffers() {
    bool repeat = GetGame().Prefs().GetInt(keys::VideoHeart) == 1;
    Show(PanelShopHeartVideo1, repeat);
    Show(PanelShopHeartVideo3, !repeat);
}

// --- Continue offer ------------------------------------------------------------------------

void UiHandler::CallOnGameManager(const char* method) {
    Entity* gm = GetGame().world.Get(GameManagerObj);
    if (!gm) return;
    for (const auto& b : gm->Behaviours()) {
        // The first behaviour that knows the method gets the call and the search ends, so it runs
        // at most once.
        if (b->CallMethod(method)) return;
    }
}

void UiHandler::OpenContinue() {
    Show(BtnCoin, true);
    OpentPanelStackPush(GetGame().world.Get(PanelContinue));
}

// The offer's fill runs down about 4 seconds; it stands still while the offer is hidden.
void UiHandler::ContinueCountdown() {
    Game& game = GetGame();
    Entity* button = game.world.Get(ContinueBtn);
    if (!Showing(PanelContinue) || !button || !button->widget) return;
    Widget& fill = *button->widget;
    // A fill at or below the limit has already run out. Leaving here means the step at the end
    // happens only in the frame that crosses the limit, not again in each later frame.
    if (fill.fillAmount <= 0.015f) return;
    // Loses a quarter per second of game time: from 1 down to 0.015 takes 0.985 / 0.25, or 3.94
    // seconds.
    fill.fillAmount -= 0.25f * game.time.deltaTime;
    if (fill.fillAmount > 0.015f) return;
    // An offer that runs out ends a run with its record panel; in a level the game manager starts
    // over from the first part.
    if (InTournament()) OpenPanelsessionrecord();
    else CallOnGameManager("ResetForFirstPart");
}

void UiHandler::ContinueBtnAction() {
    ProfileStore& prefs = GetGame().Prefs();
    // Set before the price is checked, so that CloseCoinShop can bring the offer back if coins are
    // short. A paid offer clears it again.
    continueState = true;
    if (prefs.GetInt(keys::Coin) < kContinuePrice) {
        Backbtn();
        OpentPanelStackPush(GetGame().world.Get(PanelShopCoin));
        return;
    }
    prefs.SetInt(keys::Coin, prefs.GetInt(keys::Coin) - kContinuePrice);
    SetCurrency();
    continueState = false;
    CallOnGameManager("CoinPayedContinue");
}

// --- Level results -------------------------------------------------------------------------

static int ParseScore(const std::string& text) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "3" gives 3, while "3a" and an empty label give 0.
    if (text.empty() || !end || *end) return 0;
    return static_cast<int>(v);
}

void UiHandler::GoalDone() {
    // The label itself holds the score: "2" becomes "3", and a label that is empty or no number
    // becomes "1".
    std::string score = std::to_string(ParseScore(Text(team2result)) + 1);
    SetText(team2result, score);
    SetText(TrainResult, score);
}

void UiHandler::FinalPanelSetTxts() {
    ProfileStore& prefs = GetGame().Prefs();
    if (GetGame().world.Get(team1result)) {
        SetText(team1resultF, Text(team1result));
        SetText(team2resultF, Text(team2result));
        SetText(trainResultF, Text(team2result));
    }
    prefs.SetInt(keys::Sfxviewer, 0);
    if (prefs.GetInt(keys::OldLvl) == 1) {
        Show(RewardComp, false);
        Show(RewardTrain, false);
    } else {
        // Paid once: the level now counts as won, so a second call finds "OldLvl" set.
        prefs.SetInt(keys::Level, prefs.GetInt(keys::Level) + 1);
        // A competition win with 100 coins leaves 150 and one more cup; a training win leaves 130
        // and no cup.
        prefs.SetInt(keys::Coin, prefs.GetInt(keys::Coin) + (train ? 30 : 50));
        if (!train) prefs.SetInt(keys::Cup, prefs.GetInt(keys::Cup) + 1);
        prefs.SetInt(keys::OldLvl, 1);
        SetCurrency();
    }
    Show(BtnCoin, true);
    Show(BtnHeart, true);
}

void UiHandler::BtnFinalPanel() {
    Game& game = GetGame();
    Show(PanelFinalLevelTrain, false);
    Show(PanelFinalLevelComp, false);
    DestroyCrowd();
    game.Prefs().SetInt(keys::ShowNextSeason, 1);
    LoadWithCover("Menu");
}

// --- Tournament and Cup runs ---------------------------------------------------------------

// The minutes and seconds parts of a time span, as the run clock shows them (hours dropped).
static long MinutesPart(float seconds) { return static_cast<long>(std::floor(std::max(0.0f, seconds))) / 60 % 60; }
// Fractions are cut and negative times count as 0 before the split: 3725.8 becomes 3725, which
// gives 2 minutes (62 % 60) and 5 seconds.
static long SecondsPart(float seconds) { return static_cast<long>(std::floor(std::max(0.0f, seconds))) % 60; }

std::string UiHandler::RunClockText(float seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld", MinutesPart(seconds), SecondsPart(seconds));
    return buf;
}

std::string UiHandler::PlainMinSec(float seconds) {
    // No padding here: 65 seconds gives "1:5", where RunClockText gives "01:05".
    return std::to_string(MinutesPart(seconds)) + ":" + std::to_string(SecondsPart(seconds));
}

UiHandler::BestShown UiHandler::BestOf(int tourGoal, float timer, float bestScore, float bestTimer) {
    // More goals win, and with equal goals the shorter time does. A stored 5 goals in 80 seconds
    // beats a run of 5 in 95 and shows as "5" and "1:20"; on a full tie the current run is shown.
    bool storedBetter = bestScore > static_cast<float>(tourGoal) ||
                        (bestScore == static_cast<float>(tourGoal) && bestTimer < timer);
    if (storedBetter) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(bestScore));
        return {buf, PlainMinSec(bestTimer)};
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d", tourGoal);
    return {buf, PlainMinSec(timer)};
}

void UiHandler::SetTournament() {
    // Stops the clock once the record panel is up. Otherwise the next frame would write the Timer
    // key that panel has just deleted, and SendScoreAndReturnHome would take the run for one not
    // yet sent.
    if (Showing(Panelsessionrecord)) return;
    ProfileStore& prefs = GetGame().Prefs();
    // The clock is read from the profile, advanced by one frame and written back, so it carries on
    // when the Tournament scene is loaded again.
    tourTimer = prefs.GetFloat(keys::Timer) + GetGame().time.deltaTime;
    SetText(timer, RunClockText(tourTimer));
    SetText(GoalNumber, std::to_string(prefs.GetInt(keys::TourGoal)));
    prefs.SetFloat(keys::Timer, tourTimer);
}

void UiHandler::SetTourGoal() {
    // The field is a latch, while the profile key of the same name holds the count. As long as the
    // latch is set, further calls add nothing, so one goal reported twice counts once.
    if (TourGoal) return;
    ProfileStore& prefs = GetGame().Prefs();
    int goals = prefs.GetInt(keys::TourGoal) + 1;
    prefs.SetInt(keys::TourGoal, goals);
    SetText(GoalNumber, std::to_string(goals));
    TourGoal = true;
}

void UiHandler::OpenPusPanel() {
    ProfileStore& prefs = GetGame().Prefs();
    int goals = prefs.GetInt(keys::TourGoal);
    float played = prefs.GetFloat(keys::Timer);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d", goals);
    SetText(TourPusTextScore, buf);
    // The running game competes with the stored best, so a run that is already better shows as the
    // best while still being played.
    BestShown best = BestOf(goals, played, prefs.GetFloat(keys::BestScore), prefs.GetFloat(keys::BestTimer));
    SetText(TourPusBestTextScore, best.score);
    SetText(TourPusBestTextTimer, best.time);
    SetText(TourPusTextMin, std::to_string(MinutesPart(played)));
    SetText(TourPusTextsec, std::to_string(SecondsPart(played)));
}

// The run's goals and seconds go to the weekly board of its mode.
void UiHandler::SendRun() {
    ProfileStore& prefs = GetGame().Prefs();
    int goals = prefs.GetInt(keys::TourGoal);
    // Rounded to thousandths of a second: 12.34567 is sent as 12.346.
    double record = std::round(static_cast<double>(prefs.GetFloat(keys::Timer)) * 1000.0) / 1000.0;
    bool cup = prefs.GetInt(keys::TourType) != 0;
    GetGame().log.Info(std::string(cup ? "victoryCup " : "victory ") + std::to_string(goals) + " " + std::to_string(record));
    if (NetHandler::instace) {
        if (cup) {
            NetHandler::instace->victoryCup(goals, record);
        } else {
            NetHandler::instace->victory(goals, record);
        }
    }
}

void UiHandler::OpenPanelsessionrecord() {
    ProfileStore& prefs = GetGame().Prefs();
    int goals = prefs.GetInt(keys::TourGoal);
    float played = prefs.GetFloat(keys::Timer);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d", goals);
    SetText(TourTextScore, buf);
    BestShown best = BestOf(goals, played, prefs.GetFloat(keys::BestScore), prefs.GetFloat(keys::BestTimer));
    SetText(TourBestTextScore, best.score);
    SetText(TourBestTextTimer, best.time);
    // With no time on the clock the two time labels keep the text they had.
    if (played > 0) {
        SetText(TourTextMin, std::to_string(MinutesPart(played)));
        SetText(TourTextsec, std::to_string(SecondsPart(played)));
    }
    OpentPanelStackPush(GetGame().world.Get(Panelsessionrecord));
    // Must come before the keys are deleted, because SendRun reads goals and time from them. The
    // missing Timer key then marks the run as sent.
    SendRun();
    prefs.DeleteKey(keys::Timer);
    prefs.DeleteKey(keys::TourGoal);
}

void UiHandler::SendScoreAndReturnHome() {
    // Time still on the clock means the run was left before its record panel opened, so it is sent
    // now. After that panel the key is gone and nothing is sent twice.
    if (GetGame().Prefs().GetFloat(keys::Timer) > 0) SendRun();
    LoadWithCover("Menu");
}

// --- Prizes --------------------------------------------------------------------------------

void UiHandler::OpenCupReward(int rank, const std::vector<int>& cupReward) {
    static const char* kNames[] = {"ساعت هوشمند", "هندزفری بلوتوثی", " شارژر همراه"};
    // Ranks count from 0, so with three prizes ranks 0 to 2 win. Any other rank pays nothing,
    // opens no panel and is only logged.
    if (rank < 0 || rank >= static_cast<int>(cupReward.size())) {
        GetGame().log.Info("OpenCupReward: no prize for position " + std::to_string(rank));
        return;
    }
    // Only the first three ranks have a named prize; from rank 3 on the label keeps its text and
    // the coins alone are set.
    if (rank < 3) SetText(CupRewardName, kNames[rank]);
    SetText(CupCoinRewardTxt, std::to_string(cupReward[rank]));
    ProfileStore& prefs = GetGame().Prefs();
    // Paid when the panel opens, not when it is closed, so each call pays again and the caller
    // must make it once per prize.
    prefs.SetInt(keys::Coin, prefs.GetInt(keys::Coin) + cupReward[rank]);
    SetCurrency();
    OpentPanelStackPush(GetGame().world.Get(CupReward));
}

void UiHandler::OpenTourReward(int rank, const std::vector<int>& tournamentReward) {
    // Checked before the list is read, as for the Cup: a rank outside it leaves coins and panels
    // untouched.
    if (rank < 0 || rank >= static_cast<int>(tournamentReward.size())) {
        GetGame().log.Info("OpenTourReward: no prize for position " + std::to_string(rank));
        return;
    }
    SetText(CoinRewardTxt, std::to_string(tournamentReward[rank]));
    ProfileStore& prefs = GetGame().Prefs();
    prefs.SetInt(keys::Coin, prefs.GetInt(keys::Coin) + tournamentReward[rank]);
    // Refreshes the counters after the payment, and sends the new coin total on for a known
    // player.
    SetCurrency();
    OpentPanelStackPush(GetGame().world.Get(TournamentReward));
}
