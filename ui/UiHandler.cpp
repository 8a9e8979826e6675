#include "ui/UiHandler.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

UiHandler* UiHandler::instace = nullptr;

UiHandler::UiHandler() {
    Method("Backbtn", [this] { Backbtn(); });
    Method("BtnFinalPanel", [this] { BtnFinalPanel(); });
    Method("SetCurrency", [this] { SetCurrency(); });
    Method("ContinueBtnAction", [this] { ContinueBtnAction(); });
}

void UiHandler::Fields(FieldVisitor& v) {
    v.Field("home", home);
    v.Field("inGame", inGame);
    v.Field("BtnCoin", BtnCoin);
    v.Field("BtnHeart", BtnHeart);
    v.Field("ResultComp", ResultComp);
    v.Field("ResultTrain", ResultTrain);
    v.Field("PanelContinue", PanelContinue);
    v.Field("ContinueBtn", ContinueBtn);
    v.Field("PanelLoading", PanelLoading);
    v.Field("PanelFinalLevelTrain", PanelFinalLevelTrain);
    v.Field("PanelFinalLevelComp", PanelFinalLevelComp);
    v.Field("MainPanel", MainPanel);
    v.Field("heartTxt", heartTxt);
    v.Field("coinTxt", coinTxt);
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
    v.Field("PlayGameMenuActive", PlayGameMenuActive);
    v.Field("GameManagerObj", GameManagerObj);
    v.Field("OpenPanelStack", OpenPanelStack);
    v.Field("GoalNumber", GoalNumber);
    v.Field("Panelsessionrecord", Panelsessionrecord);
    v.Field("TourGoal", TourGoal);
    v.Field("tourTimer", tourTimer);
    v.Field("continueState", continueState);
}

void UiHandler::Awake() {
    if (instace && instace != this) {
        GetGame().Destroy(GetEntity());
        return;
    }
    instace = this;
}

void UiHandler::OnDestroy() {
    if (instace == this) instace = nullptr;
}

void UiHandler::Start() {
    Game& game = GetGame();
    bool menu = game.scenes.ActiveName() == "Menu";
    home = menu;
    inGame = !menu;
    game.time.timeScale = 1;
    for (const EntityRef* r : {&PanelContinue, &PanelLoading, &PanelFinalLevelTrain, &PanelFinalLevelComp}) {
        Show(*r, false);
    }
    Show(BtnCoin, true);
    Show(BtnHeart, true);
    if (menu) {
        Show(MainPanel, true);
        game.Prefs().SetInt(keys::LoseHeart, 0);
    }
    SetCurrency();
}

// The continue offer counts down about 4 seconds; when it runs out the level starts again.
void UiHandler::Update() {
    Game& game = GetGame();
    Entity* button = game.world.Get(ContinueBtn);
    if (!Showing(PanelContinue) || !button || !button->widget) return;
    Widget& fill = *button->widget;
    if (fill.fillAmount <= 0.015f) return;
    fill.fillAmount -= 0.25f * game.time.deltaTime;
    if (fill.fillAmount > 0.015f) return;
    if (game.scenes.ActiveName() == "Tournament") return;  // the run's record panel ends it there
    Entity* gm = game.world.Get(GameManagerObj);
    if (gm) {
        for (const auto& b : gm->Behaviours()) b->CallMethod("ResetForFirstPart");
    }
}

void UiHandler::ContinueBtnAction() {
    Game& game = GetGame();
    ProfileStore& prefs = game.Prefs();
    continueState = true;
    if (prefs.GetInt(keys::Coin) < 20) {
        Backbtn();  // no coin shop yet: the offer closes and its countdown waits
        return;
    }
    prefs.SetInt(keys::Coin, prefs.GetInt(keys::Coin) - 20);
    SetCurrency();
    continueState = false;
    Entity* gm = game.world.Get(GameManagerObj);
    if (gm) {
        for (const auto& b : gm->Behaviours()) b->CallMethod("CoinPayedContinue");
    }
}

void UiHandler::Show(const EntityRef& r, bool on) {
    if (Entity* e = GetGame().world.Get(r)) e->SetActive(on);
}

bool UiHandler::Showing(const EntityRef& r) const {
    Entity* e = GetGame().world.Get(r);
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

void UiHandler::OpentPanelStackPush(Entity* obj) {
    if (!obj) return;
    if (!OpenPanelStack.empty() && OpenPanelStack.back().id == obj->Id()) {
        obj->SetActive(true);
        return;
    }
    if (GetGame().scenes.ActiveName() != "Tournament") Show(MainPanel, false);
    for (const EntityRef& r : OpenPanelStack) Show(r, false);
    OpenPanelStack.push_back({obj->Id()});
    obj->SetActive(true);
}

void UiHandler::OpentPanelStackPop(int index) {
    if (index < 0 || index >= static_cast<int>(OpenPanelStack.size())) return;
    Show(OpenPanelStack[index], false);
    OpenPanelStack.erase(OpenPanelStack.begin() + index);
    if (!OpenPanelStack.empty()) {
        Show(OpenPanelStack.back(), true);
        return;
    }
    if (GetGame().scenes.ActiveName() == "Menu") Show(MainPanel, true);
}

void UiHandler::Backbtn() {
    if (!OpenPanelStack.empty()) OpentPanelStackPop(static_cast<int>(OpenPanelStack.size()) - 1);
}

void UiHandler::SetCurrency() {
    ProfileStore& prefs = GetGame().Prefs();
    int hearts = prefs.GetInt(keys::Heart);
    SetText(heartTxt, std::to_string(hearts));
    Entity* h = GetGame().world.Get(heartTxt);
    if (h && h->widget) h->widget->color = hearts <= 3 ? Color(1, 0, 0, 1) : Color(0, 0, 0, 1);
    SetText(coinTxt, std::to_string(prefs.GetInt(keys::Coin)));
}

float UiHandler::ForceOf(int level) const {
    return level >= 0 && level < static_cast<int>(forces.size()) ? forces[level] : 0.0f;
}

float UiHandler::CutOf(int level) const {
    return level >= 0 && level < static_cast<int>(cuts.size()) ? cuts[level] : 0.0f;
}

static int ParseScore(const std::string& text) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end) return 0;
    return static_cast<int>(v);
}

void UiHandler::GoalDone() {
    std::string score = std::to_string(ParseScore(Text(team2result)) + 1);
    SetText(team2result, score);
    SetText(TrainResult, score);
}

void UiHandler::OpenContinue() {
    Show(BtnCoin, true);
    OpentPanelStackPush(GetGame().world.Get(PanelContinue));
}

void UiHandler::SetTourGoal() {
    if (TourGoal) return;
    ProfileStore& prefs = GetGame().Prefs();
    int goals = prefs.GetInt(keys::TourGoal) + 1;
    prefs.SetInt(keys::TourGoal, goals);
    SetText(GoalNumber, std::to_string(goals));
    TourGoal = true;
}

void UiHandler::SetTournament() {
    if (Showing(Panelsessionrecord)) return;
    ProfileStore& prefs = GetGame().Prefs();
    tourTimer = prefs.GetFloat(keys::Timer) + GetGame().time.deltaTime;
    int total = static_cast<int>(tourTimer);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", total / 60 % 60, total % 60);
    SetText(timer, buf);
    SetText(GoalNumber, std::to_string(prefs.GetInt(keys::TourGoal)));
    prefs.SetFloat(keys::Timer, tourTimer);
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
        prefs.SetInt(keys::Level, prefs.GetInt(keys::Level) + 1);
        prefs.SetInt(keys::Coin, prefs.GetInt(keys::Coin) + (train ? 30 : 50));
        if (!train) prefs.SetInt(keys::Cup, prefs.GetInt(keys::Cup) + 1);
        SetCurrency();
    }
    Show(BtnCoin, true);
    Show(BtnHeart, true);
}

void UiHandler::BtnFinalPanel() {
    Game& game = GetGame();
    Show(PanelFinalLevelTrain, false);
    Show(PanelFinalLevelComp, false);
    Show(PanelLoading, true);
    if (Entity* crowd = game.world.FindWithTag("SfxViewer")) game.Destroy(*crowd);
    game.Prefs().SetInt(keys::ShowNextSeason, 1);
    game.scenes.LoadScene("Menu");
}
