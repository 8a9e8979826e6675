// The UI shell on the real content: the panel stack's push and pop rules, the back key in the
// menu, a level and a run, leaving a level, and the continue offer's coin-shop hand-off.

#include <fstream>
#include <sstream>

#include "GameFixture.h"
#include "net/userInfo.h"
#include "profile/ProfileKeys.h"
#include "tools/Bot.h"
#include "ui/UiHandler.h"

class UiShellTest : public GameFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void Frames(int n) {
        for (int i = 0; i < n; i++) G().Tick(kFrame);
    }
    // A player who has been through the first start, in the scene given.
    void Open(const std::string& scene, int part = 0) {
        Start();
        Prefs().SetInt(keys::FirstStart, 1);
        Prefs().SetInt(keys::Heart, 5);
        Prefs().SetInt(keys::Part, part);
        std::string error;
        ASSERT_TRUE(G().scenes.LoadNow(scene, error)) << error;
        Frames(1);
    }
    UiHandler& Ui() { return *UiHandler::instace; }
    Entity* E(const EntityRef& r) { return G().world.Get(r); }
    bool Shows(const EntityRef& r) { return Ui().Showing(r); }
    void Back() {
        G().input.QueueKeyDown(Key::Escape);
        Frames(1);
        G().input.QueueKeyUp(Key::Escape);
        Frames(1);
    }
    std::vector<EntityId> Stack() {
        std::vector<EntityId> ids;
        for (const EntityRef& r : Ui().OpenPanelStack) ids.push_back(r.id);
        return ids;
    }
};

TEST_F(UiShellTest, PushShowsOnlyTheTopAndPopShowsTheOneBelow) {
    Open("Menu");
    UiHandler& ui = Ui();
    ASSERT_TRUE(Shows(ui.MainPanel));
    Entity* coins = E(ui.PanelShopCoin);
    Entity* hearts = E(ui.PanelShopHeart);
    ui.OpentPanelStackPush(coins);
    EXPECT_FALSE(Shows(ui.MainPanel));
    ui.OpentPanelStackPush(hearts);
    EXPECT_FALSE(Shows(ui.PanelShopCoin));
    EXPECT_TRUE(Shows(ui.PanelShopHeart));

    // The panel already on top is only shown again: the stack does not grow.
    hearts->SetActive(false);
    ui.OpentPanelStackPush(hearts);
    EXPECT_TRUE(Shows(ui.PanelShopHeart));
    EXPECT_EQ(Stack(), (std::vector<EntityId>{coins->Id(), hearts->Id()}));

    ui.ClosePanel();  // closes the top, whatever its button names
    EXPECT_TRUE(Shows(ui.PanelShopCoin));
    EXPECT_FALSE(Shows(ui.PanelShopHeart));
    ui.Backbtn();
    EXPECT_TRUE(Stack().empty());
    EXPECT_TRUE(Shows(ui.MainPanel)) << "the last panel closed in the main view shows the main panel";

    // A pop with nothing left leaves the main panel hidden while the level map shows.
    ui.PlayBtn();
    ui.OpentPanelStackPush(coins);
    ui.Backbtn();
    EXPECT_FALSE(Shows(ui.MainPanel));
    EXPECT_TRUE(Shows(ui.ReturnHome));
}

TEST_F(UiShellTest, BackKeyInTheMenuAsksToQuitOrLeavesTheMap) {
    Open("Menu");
    UiHandler& ui = Ui();
    // Held down nothing happens; it acts on release.
    G().input.QueueKeyDown(Key::Escape);
    Frames(2);
    EXPECT_FALSE(Shows(ui.PanelExit));
    G().input.QueueKeyUp(Key::Escape);
    Frames(1);
    EXPECT_TRUE(Shows(ui.PanelExit));
    Back();
    EXPECT_FALSE(Shows(ui.PanelExit));
    EXPECT_TRUE(Shows(ui.MainPanel));

    ui.PlayBtn();
    EXPECT_TRUE(ui.PlayGameMenuActive);
    EXPECT_FALSE(Shows(ui.MainPanel));
    Back();
    EXPECT_FALSE(ui.PlayGameMenuActive);
    EXPECT_TRUE(Shows(ui.MainPanel));
    EXPECT_FALSE(Shows(ui.ReturnHome));
    EXPECT_FALSE(Shows(ui.PanelExit));

    ui.BtnQuit();
    EXPECT_TRUE(G().QuitRequested());
}

TEST_F(UiShellTest, BackKeyInALevelOpensTheLeaveConfirmationAndLeaves) {
    Open(Bot::LevelScene(2));
    UiHandler& ui = Ui();
    Back();
    EXPECT_TRUE(Shows(ui.PanelGoHome));
    Back();
    EXPECT_FALSE(Shows(ui.PanelGoHome));
    EXPECT_TRUE(Stack().empty());

    // Over the continue offer the confirmation hides it, and cancelling shows it again.
    ui.OpenContinue();
    Back();
    EXPECT_TRUE(Shows(ui.PanelGoHome));
    EXPECT_FALSE(Shows(ui.PanelContinue));
    ui.BtnGoHomeCancel();
    EXPECT_TRUE(Shows(ui.PanelContinue));

    Back();
    ASSERT_NE(G().world.FindWithTag("SfxViewer"), nullptr);
    ui.BtnGoHome();
    EXPECT_TRUE(Shows(ui.PanelLoading));
    EXPECT_EQ(Prefs().GetInt(keys::Sfxviewer), 0);
    Frames(1);
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
    EXPECT_EQ(G().world.FindWithTag("SfxViewer"), nullptr) << "the level's crowd stays behind";
}

TEST_F(UiShellTest, TheLevelsPauseButtonDoesWhatTheBackKeyDoes) {
    Open(Bot::LevelScene(1));
    Entity* pause = G().world.FindPath("CanvasMenu/BtnPause");
    ASSERT_NE(pause, nullptr);
    Run("frames 40");  // past the first half second's tap blocker
    Run("click CanvasMenu/BtnPause");
    EXPECT_TRUE(Shows(Ui().PanelGoHome));
    Run("click CanvasMenu/PanelGoHome/Card/Leave");
    Run("frames 1");
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
}

TEST_F(UiShellTest, ContinueWithTooFewCoinsOpensTheCoinShopAndComesBackWhereItStopped) {
    Open(Bot::LevelScene(2), 1);
    Prefs().SetInt(keys::Coin, 19);
    UiHandler& ui = Ui();
    Frames(30);
    ui.OpenContinue();
    Frames(30);  // half a second of countdown
    float fill = E(ui.ContinueBtn)->widget->fillAmount;
    EXPECT_NEAR(fill, 1 - 0.125f, 0.01f);

    ui.ContinueBtnAction();
    EXPECT_TRUE(ui.continueState);
    EXPECT_FALSE(Shows(ui.PanelContinue));
    EXPECT_TRUE(Shows(ui.PanelShopCoin));
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 19) << "nothing is spent";
    int loads = G().scenes.LoadCount();
    Frames(6 * 60);  // the offer is closed: its countdown waits
    EXPECT_EQ(G().scenes.LoadCount(), loads);
    EXPECT_FLOAT_EQ(E(ui.ContinueBtn)->widget->fillAmount, fill);

    ui.CloseCoinShop();
    EXPECT_FALSE(Shows(ui.PanelShopCoin));
    EXPECT_TRUE(Shows(ui.PanelContinue));
    Frames(1);
    EXPECT_LT(E(ui.ContinueBtn)->widget->fillAmount, fill) << "the countdown goes on from where it stopped";

    // Left to run out, the level starts again from its first part.
    Frames(5 * 60);
    EXPECT_EQ(G().scenes.LoadCount(), loads + 1);
    EXPECT_EQ(Prefs().GetInt(keys::Part), 0);
    EXPECT_EQ(Prefs().GetInt(keys::LoseHeart), 1);
}

TEST_F(UiShellTest, TheCupRunsInTheTournamentSceneAndComesBackToItsBoard) {
    Start();
    Run("network on");
    Run("seconds 2");  // through the start-up scene: the analytics and the user record are up
    ASSERT_EQ(G().scenes.ActiveName(), "Menu");
    UiHandler& menu = Ui();
    EXPECT_FALSE(Shows(menu.ButtonCup)) << "hidden until the server settings say so";
    ASSERT_NE(userInfo::instace, nullptr);
    userInfo::instace->CupButton = true;
    userInfo::instace->phonenumber = "09120000000";  // verified: the entry panel shows the way in
    menu.ZorovoBtnModeActive();
    EXPECT_TRUE(Shows(menu.ButtonCup));

    Run("click CanvasMenu/MainPanel/ButtonCup");
    Run("frames 1");
    ASSERT_TRUE(Shows(menu.CupEnter));
    Run("click CanvasMenu/CupEnter/Card/Enter/Play");
    Run("frames 2");
    ASSERT_EQ(G().scenes.ActiveName(), "Tournament");
    EXPECT_EQ(Prefs().GetInt(keys::TourType), 1);
    std::ifstream in(G().analytics.FilePath());
    std::stringstream events;
    events << in.rdbuf();
    EXPECT_NE(events.str().find("\"id\":\"Cup\""), std::string::npos) << events.str();

    // Restarting keeps the mode; going home opens the Cup board.
    int loads = G().scenes.LoadCount();
    Ui().RestartTour();
    EXPECT_TRUE(Shows(Ui().PanelLoading));
    Frames(2);
    EXPECT_EQ(G().scenes.LoadCount(), loads + 1);
    EXPECT_EQ(G().scenes.ActiveName(), "Tournament");
    EXPECT_EQ(Prefs().GetInt(keys::TourType), 1);
    Frames(30);
    Ui().SendScoreAndReturnHome();
    Frames(2);
    ASSERT_EQ(G().scenes.ActiveName(), "Menu");
    EXPECT_TRUE(Shows(Ui().CupLeaderboard));
    EXPECT_FALSE(Prefs().HasKey(keys::TourType));
    EXPECT_FALSE(Prefs().HasKey(keys::Timer));
}

TEST_F(UiShellTest, NoConnectionPanelStaysAwayWhileTheInLevelBannerShows) {
    Open(Bot::LevelScene(2));
    UiHandler& ui = Ui();
    Entity* banner = E(ui.NoInternetIngame);
    if (!banner) GTEST_SKIP() << "this level has no connection banner";
    banner->SetActive(true);
    ui.OpenNoInternet();
    EXPECT_TRUE(Stack().empty());
}
