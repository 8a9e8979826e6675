// A fresh player's evening through the headless runner, by the player's own clicks, keys and
// shots: start-up to the menu, the map, level 1 won and paid once, a later miss left to run out
// (a heart goes 0.5 s after the reload), a miss with no coins (coin shop, then the offer again),
// hearts bought with coins, a level left with the Back key, and a Tournament run to its record.

#include <fstream>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "net/userInfo.h"
#include "play/GameManager.h"
#include "play/Tournament.h"
#include "profile/ProfileKeys.h"
#include "tools/Bot.h"
#include "ui/UiHandler.h"

class PlayerJourneyTest : public GameFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void Frames(int n) {
        for (int i = 0; i < n; i++) G().Tick(kFrame);
    }
    UiHandler& Ui() { return *UiHandler::instace; }
    BotPlan Plan(int level, int part) {
        std::ifstream in(std::string(ZV_CONTENT_DIR) + "/solutions.json");
        nlohmann::json s = nlohmann::json::parse(in, nullptr, false);
        const nlohmann::json& p = s["levels"][Bot::LevelScene(level)]["parts"][part];
        return {p["tapInterval"].get<float>(), p["pressAt"].get<float>(), p["hold"].get<float>()};
    }
    // Plays the part with its stored plan and waits for what follows the goal.
    void Score(int level, int part) {
        int loads = G().scenes.LoadCount();
        BotAttempt a = Bot::Drive(G(), Plan(level, part));
        ASSERT_TRUE(a.goal) << "level " << level << " part " << part << ": " << a.outcome;
        for (int i = 0; i < 8 * 60 && G().scenes.LoadCount() == loads && !Ui().Showing(Ui().PanelFinalLevelTrain) &&
                        !Ui().Showing(Ui().PanelFinalLevelComp);
             i++) {
            Frames(1);
        }
        Frames(1);
    }
    GameManager* ActiveController() {
        for (Entity* root : G().world.Roots()) {
            if (Entity* e = root->FindChild("GameManager"); e && e->ActiveInHierarchy()) return e->Get<GameManager>();
        }
        return nullptr;
    }
    // The part's winning plan shot at an aim target held far wide of the goal.
    void Miss(int level, int part) {
        GameManager* gm = ActiveController();
        ASSERT_NE(gm, nullptr);
        Entity* target = G().world.Get(gm->Target);
        target->FindBehaviour("TargetMove")->SetEnabled(false);
        target->SetPosition({40, 2.9f, 0});
        BotAttempt a = Bot::Drive(G(), Plan(level, part));
        ASSERT_TRUE(a.shot && !a.goal) << a.outcome;
        for (int i = 0; i < 2 * 60 && !Ui().Showing(Ui().PanelContinue); i++) Frames(1);
        ASSERT_TRUE(Ui().Showing(Ui().PanelContinue));
    }
    void Click(const std::string& path) {
        Run("click " + path);
        Run("frames 2");
    }
};

TEST_F(PlayerJourneyTest, AFreshPlayersEvening) {
    Start(7);
    Run("network on");
    Run("seconds 2");
    ASSERT_EQ(G().scenes.ActiveName(), "Menu");
    const int coins = Prefs().GetInt(keys::Coin);
    const int hearts = Prefs().GetInt(keys::Heart);

    // The map, level 1, won part by part; the reward once; straight back onto the map.
    Click("CanvasMenu/MainPanel/BtnPlay");
    EXPECT_TRUE(Ui().PlayGameMenuActive);
    Run("seconds 1.5");  // the camera settles over the map
    Run("seconds 1.5");  // the camera flies to the current level
    Click("Btn1/Canvas/Button");
    ASSERT_EQ(G().scenes.ActiveName(), "01");
    for (int part = 0; part < 3; part++) Score(1, part);
    ASSERT_TRUE(Ui().Showing(Ui().PanelFinalLevelTrain));
    EXPECT_EQ(Prefs().GetInt(keys::Coin), coins + 30);
    EXPECT_EQ(Prefs().GetInt(keys::Level), 1);
    Frames(120);
    EXPECT_EQ(Prefs().GetInt(keys::Coin), coins + 30) << "paid once";
    Click("CanvasMenu/PanelFinalLevelTrain/Card/Next");
    ASSERT_EQ(G().scenes.ActiveName(), "Menu");
    EXPECT_TRUE(Ui().PlayGameMenuActive) << "the map opens directly";
    EXPECT_EQ(Prefs().GetInt(keys::Heart), hearts) << "level 01 costs no heart";
    Run("seconds 1.5");

    // Level 2: part 1 won, part 2 missed and the countdown left to run out.
    Run("seconds 1.5");
    Click("Btn2/Canvas/Button");
    ASSERT_EQ(G().scenes.ActiveName(), "02");
    Score(2, 0);
    Miss(2, 1);
    int loads = G().scenes.LoadCount();
    for (int i = 0; i < 5 * 60 && G().scenes.LoadCount() == loads; i++) Frames(1);
    ASSERT_EQ(G().scenes.LoadCount(), loads + 1);
    EXPECT_EQ(Prefs().GetInt(keys::Part), 0);
    Frames(25);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), hearts) << "not yet";
    Frames(10);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), hearts - 1) << "0.5 s after the reload";

    // Again, now with no coins: the coin shop, and closing it shows the offer again.
    Score(2, 0);
    Prefs().SetInt(keys::Coin, 0);
    Miss(2, 1);
    Click("CanvasMenu/PanelContinue/Card/ContinueBtn");
    EXPECT_TRUE(Ui().Showing(Ui().PanelShopCoin));
    EXPECT_FALSE(Ui().Showing(Ui().PanelContinue));
    Click("CanvasMenu/PanelShopCoin/Card/Close");
    EXPECT_TRUE(Ui().Showing(Ui().PanelContinue));
    EXPECT_FALSE(Ui().Showing(Ui().PanelShopCoin));

    // Out of the level with the Back key, from over the offer.
    Run("key Escape");
    ASSERT_TRUE(Ui().Showing(Ui().PanelGoHome));
    Click("CanvasMenu/PanelGoHome/Card/Leave");
    ASSERT_EQ(G().scenes.ActiveName(), "Menu");

    // Hearts for coins from the heart counter in the menu.
    Prefs().SetInt(keys::Coin, 260);
    Click("CanvasMenu/BtnHeart");
    ASSERT_TRUE(Ui().Showing(Ui().PanelShopHeart));
    Click("CanvasMenu/PanelShopHeart/Card/CoinOffer/Buy");
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 20);
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 60);
    Run("key Escape");  // closes the stale shop entry
    EXPECT_TRUE(Ui().OpenPanelStack.empty());

    // A Tournament run: goals bring parts of the rising pools; a miss left to run out ends it.
    Prefs().SetFloat(keys::BestScore, 4);
    Prefs().SetFloat(keys::BestTimer, 200);
    // A known player on a Monday with the Tournament open (no backend in this game).
    userInfo::instace->Id = "u1";
    userInfo::instace->TournamnetDays = {1, 1, 1, 1, 1, 1};
    userInfo::instace->Now = DateTime::FromCivil(2026, 3, 2, 12, 0, 0);
    Click("CanvasMenu/MainPanel/BtnTournament");
    ASSERT_TRUE(Ui().Showing(Ui().TournamentEnter));
    Run("frames 1");  // the board shows its Play button when it opens; laid out the next frame
    Click("CanvasMenu/TournamentEnter/Card/Play");
    ASSERT_EQ(G().scenes.ActiveName(), "Tournament");
    for (int goal = 1; goal <= 6; goal++) {
        Tournament* t = G().world.Find("Tournament")->Get<Tournament>();
        Entity* part = G().world.Get(t->ActivePart);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->name.rfind(goal <= 5 ? "TourEasy" : "TourMedium", 0), 0u) << part->name << " at goal " << goal;
        GameManager* gm = part->FindChild("GameManager")->Get<GameManager>();
        loads = G().scenes.LoadCount();
        gm->GoalDone();  // the ball in the net, then the decision
        gm->CallVictoryShow();
        for (int i = 0; i < 8 * 60 && G().scenes.LoadCount() == loads; i++) Frames(1);
        ASSERT_EQ(G().scenes.LoadCount(), loads + 1);
        Frames(1);
        EXPECT_EQ(Prefs().GetInt(keys::TourGoal), goal);
    }
    float played = Prefs().GetFloat(keys::Timer);
    Prefs().SetInt(keys::Coin, 0);
    ActiveController()->CallVictoryShow();  // a decision without a goal
    ASSERT_TRUE(Ui().Showing(Ui().PanelContinue));
    for (int i = 0; i < 5 * 60 && !Ui().Showing(Ui().Panelsessionrecord); i++) Frames(1);
    ASSERT_TRUE(Ui().Showing(Ui().Panelsessionrecord));
    EXPECT_EQ(Ui().Text(Ui().TourTextScore), "06");
    EXPECT_EQ(Ui().Text(Ui().TourBestTextScore), "06") << "this run beats the stored 4";
    EXPECT_EQ(Ui().Text(Ui().TourTextMin), std::to_string(static_cast<int>(played) / 60));
    EXPECT_FALSE(Prefs().HasKey(keys::TourGoal));
    Click("CanvasMenu/Panelsessionrecord/Card/Menu");
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
}
