// Coins and hearts: the counters, the heart refill after an absence or a clock jump, an
// unreadable due time, the heart loss half a second after a restart, the heart shop and its
// offers, the level rewards paid once, the run texts and the self-contained countdown.

#include "GameFixture.h"
#include "profile/ProfileKeys.h"
#include "tools/Bot.h"
#include "ui/TimeManager.h"
#include "ui/UiHandler.h"

class EconomyTest : public GameFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void Frames(int n) {
        for (int i = 0; i < n; i++) G().Tick(kFrame);
    }
    void Open(const std::string& scene, int hearts, int coins = 0) {
        Start();
        Prefs().SetInt(keys::FirstStart, 1);
        Prefs().SetInt(keys::Heart, hearts);
        Prefs().SetInt(keys::Coin, coins);
        G().time.localNow = At(10, 0, 0);
        std::string error;
        ASSERT_TRUE(G().scenes.LoadNow(scene, error)) << error;
        Frames(1);
    }
    static DateTime At(int h, int m, int s, int day = 23) { return DateTime::FromCivil(2026, 12, day, h, m, s); }
    DateTime Due() {
        DateTime d;
        EXPECT_TRUE(DateTime::Parse(Prefs().GetString(keys::NextHeart), d)) << Prefs().GetString(keys::NextHeart);
        return d;
    }
    UiHandler& Ui() { return *UiHandler::instace; }
    std::string Text(const EntityRef& r) { return Ui().Text(r); }
};

TEST_F(EconomyTest, CountersShowTheStoreAndTheHeartCountTurnsRedAtThree) {
    Open("Menu", 3, 140);
    Prefs().SetInt(keys::Level, 4);
    UiHandler& ui = Ui();
    ui.SetCurrency();
    EXPECT_EQ(Text(ui.heartTxt), "3");
    EXPECT_EQ(Text(ui.heartShopTxt), "3");
    EXPECT_EQ(Text(ui.heartShopFullTxt), "3");
    EXPECT_EQ(Text(ui.coinTxt), "140");
    EXPECT_EQ(Text(ui.cupTxt), "4");
    EXPECT_EQ(G().world.Get(ui.heartTxt)->widget->color, Color(1, 0, 0, 1));
    Prefs().SetInt(keys::Heart, 4);
    ui.SetCurrency();
    EXPECT_EQ(G().world.Get(ui.heartTxt)->widget->color, Color(0, 0, 0, 1));
}

TEST_F(EconomyTest, HeartsRefillOnePerFrameAfterALongAbsence) {
    struct Case {
        int hearts;
        int added;
        bool dueKept;
    } cases[] = {{10, 3, true}, {18, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hearts);
        Open("Menu", c.hearts);
        // Left at 10:00 with the next heart due 5 minutes later, back an hour later.
        Prefs().SetString(keys::NextHeart, UiHandler::NextHeartText(At(10, 5, 0)));
        G().time.localNow = At(11, 0, 0);
        for (int i = 1; i <= c.added; i++) {
            Frames(1);
            EXPECT_EQ(Prefs().GetInt(keys::Heart), c.hearts + i) << "frame " << i;
        }
        Frames(1);
        EXPECT_EQ(Prefs().GetInt(keys::Heart), c.hearts + c.added);
        EXPECT_EQ(Prefs().HasKey(keys::NextHeart), c.dueKept);
        if (c.dueKept) {
            EXPECT_NEAR(Due().SecondsSince(G().time.localNow), 5 * 60, 1) << "the next heart counts from the old due time";
            EXPECT_TRUE(Ui().Showing(Ui().Timer));
            EXPECT_EQ(Text(Ui().Timer).substr(0, 3), "04:") << "minutes as two digits";
        } else {
            EXPECT_FALSE(Ui().Showing(Ui().Timer));
        }
    }
}

TEST_F(EconomyTest, TheDueTimeTextRoundTripsToTheSecondAndReadsLikeIso8601) {
    DateTime t = At(9, 7, 5, 3);
    std::string s = UiHandler::NextHeartText(t);
    EXPECT_EQ(s, "2026-12-03T09:07:05");
    DateTime back;
    ASSERT_TRUE(DateTime::Parse(s, back));
    EXPECT_EQ(back, t);
}

TEST_F(EconomyTest, ClockJumpsAndUnreadableDueTimesNeverStallTheRefill) {
    // The date set back a week: the wait is held to one refill period.
    Open("Menu", 10);
    Prefs().SetString(keys::NextHeart, UiHandler::NextHeartText(At(10, 10, 0)));
    G().time.localNow = At(10, 0, 0, 16);
    Frames(1);
    EXPECT_NEAR(Due().SecondsSince(G().time.localNow), 20 * 60, 1);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 10);
    // Set forward two days: full at one heart a frame, and the due time goes.
    G().time.localNow = At(10, 0, 0, 18);
    Frames(12);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 20);
    EXPECT_FALSE(Prefs().HasKey(keys::NextHeart));

    for (const char* bad : {"", "soon", "2026-13-40T99:00:00", "2026-12-23 10:00:00 garbage"}) {
        SCOPED_TRACE(bad);
        Open("Menu", 7);
        Prefs().SetString(keys::NextHeart, bad);
        Frames(2);
        EXPECT_EQ(Prefs().GetInt(keys::Heart), 7) << "no heart lost or given";
        EXPECT_NEAR(Due().SecondsSince(G().time.localNow), 20 * 60, 1) << "a fresh period starts";
        G().time.localNow = G().time.localNow.AddSeconds(20 * 60 + 1);
        Frames(1);
        EXPECT_EQ(Prefs().GetInt(keys::Heart), 8) << "and the refill goes on";
    }
    // A due time stored as a number reads as no text at all.
    Open("Menu", 7);
    Prefs().SetInt(keys::NextHeart, 5);
    Frames(2);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 7);
}

TEST_F(EconomyTest, ARestartCostsAHeartHalfASecondAfterTheReload) {
    Open(Bot::LevelScene(2), 20);
    Prefs().SetInt(keys::LoseHeart, 1);
    std::string error;
    ASSERT_TRUE(G().scenes.LoadNow(Bot::LevelScene(2), error)) << error;  // the restart's reload
    Frames(1);
    EXPECT_TRUE(Ui().Showing(Ui().AntiTapPanel));
    Frames(27);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 20) << "not before half a second";
    Frames(4);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 19);
    EXPECT_FALSE(Ui().Showing(Ui().AntiTapPanel));
    EXPECT_NEAR(Due().SecondsSince(G().time.localNow), 20 * 60, 1);
    Entity* icon = G().world.Get(Ui().BtnHeart)->GetChild(0);
    EXPECT_TRUE(icon->animator->enabled) << "the heart animation plays";

    // A later loss keeps the due time; the last heart opens the heart shop.
    DateTime due = Due();
    Prefs().SetInt(keys::Heart, 1);
    G().time.localNow = G().time.localNow.AddSeconds(60);
    ASSERT_TRUE(G().scenes.LoadNow(Bot::LevelScene(2), error)) << error;
    Frames(40);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 0);
    EXPECT_EQ(Due(), due);
    EXPECT_TRUE(Ui().Showing(Ui().PanelShopHeart));
    // Closing it with no heart left goes back to the menu.
    Ui().CloseHeartShop();
    Frames(2);
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
    EXPECT_EQ(Prefs().GetInt(keys::LoseHeart), 0);

    // Level "01" never costs a heart.
    Prefs().SetInt(keys::Heart, 5);
    Prefs().SetInt(keys::LoseHeart, 1);
    ASSERT_TRUE(G().scenes.LoadNow("01", error)) << error;
    Frames(40);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 5);
}

TEST_F(EconomyTest, HeartShopOffersForCoinsAndVideos) {
    Open("Menu", 20, 250);
    UiHandler& ui = Ui();
    ui.HeartBtn();
    EXPECT_TRUE(ui.Showing(ui.PanelHeartFull));
    ui.Backbtn();
    Prefs().SetInt(keys::Heart, 19);
    ui.HeartBtn();
    EXPECT_TRUE(ui.Showing(ui.PanelShopHeart));
    EXPECT_TRUE(ui.Showing(ui.PanelShopHeartVideo3));
    EXPECT_FALSE(ui.Showing(ui.PanelShopHeartVideo1));

    // A video paying 3 at 19 hearts: clamped to 20, the shop closes, the repeat offer shows.
    ui.ShopHeartVideo(3);
    EXPECT_EQ(ui.videoType, 3);
    ui.getreward();
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 20);
    EXPECT_EQ(Prefs().GetInt(keys::VideoHeart), 1);
    EXPECT_FALSE(ui.Showing(ui.PanelShopHeart));
    EXPECT_TRUE(G().world.Get(ui.PanelShopHeartVideo1)->ActiveSelf());
    EXPECT_FALSE(G().world.Get(ui.PanelShopHeartVideo3)->ActiveSelf());
    ui.Backbtn();  // the stale entry goes with the next back step
    EXPECT_TRUE(ui.OpenPanelStack.empty());

    // 250 coins at 5 hearts: the offer sets the count and takes 200.
    Prefs().SetInt(keys::Heart, 5);
    ui.OpenHeartShop();
    ui.ShopHeartCoin(20);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 20);
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 50);
    EXPECT_FALSE(ui.Showing(ui.PanelShopHeart));
    // 150 coins: the coin shop instead, nothing spent.
    ui.Backbtn();
    Prefs().SetInt(keys::Heart, 5);
    Prefs().SetInt(keys::Coin, 150);
    ui.OpenHeartShop();
    ui.ShopHeartCoin(20);
    EXPECT_EQ(Prefs().GetInt(keys::Heart), 5);
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 150);
    EXPECT_TRUE(ui.Showing(ui.PanelShopCoin));
    EXPECT_FALSE(ui.Showing(ui.PanelShopHeart));

    // The repeat offer stays until hearts are full at a scene start.
    Start();
    Prefs().SetInt(keys::Heart, 12);
    std::string error;
    ASSERT_TRUE(G().scenes.LoadNow("Menu", error)) << error;
    Frames(1);
    EXPECT_EQ(Prefs().GetInt(keys::VideoHeart), 1);
    Prefs().SetInt(keys::Heart, 20);
    ASSERT_TRUE(G().scenes.LoadNow("Menu", error)) << error;
    Frames(1);
    EXPECT_EQ(Prefs().GetInt(keys::VideoHeart), 0);
    EXPECT_TRUE(G().world.Get(Ui().PanelShopHeartVideo3)->ActiveSelf());
}

TEST_F(EconomyTest, ALevelRewardIsPaidOnceAndNotForAReplay) {
    struct Case {
        bool train;
        int coins;
        int cups;
    } cases[] = {{false, 150, 1}, {true, 130, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.train ? "training" : "competition");
        Open(Bot::LevelScene(2), 5, 100);
        for (const char* k : {keys::Level, keys::Cup, keys::OldLvl}) Prefs().SetInt(k, 0);
        UiHandler& ui = Ui();
        ui.train = c.train;
        ui.FinalPanelSetTxts();
        ui.FinalPanelSetTxts();  // a second call in the same load
        EXPECT_EQ(Prefs().GetInt(keys::Coin), c.coins);
        EXPECT_EQ(Prefs().GetInt(keys::Level), 1);
        EXPECT_EQ(Prefs().GetInt(keys::Cup), c.cups);
        EXPECT_EQ(Text(ui.coinTxt), std::to_string(c.coins));

        ui.BtnFinalPanel();
        Frames(2);
        EXPECT_EQ(G().scenes.ActiveName(), "Menu");
        EXPECT_TRUE(Ui().PlayGameMenuActive) << "the map opens directly";
        EXPECT_FALSE(Prefs().HasKey(keys::ShowNextSeason));

        // A replay ("OldLvl" 1) pays nothing and hides the reward.
        Prefs().SetInt(keys::OldLvl, 1);
        std::string error;
        ASSERT_TRUE(G().scenes.LoadNow(Bot::LevelScene(2), error)) << error;
        Frames(1);
        Ui().train = c.train;
        Ui().FinalPanelSetTxts();
        EXPECT_EQ(Prefs().GetInt(keys::Coin), c.coins);
        EXPECT_EQ(Prefs().GetInt(keys::Level), 1);
        EXPECT_FALSE(G().world.Get(c.train ? Ui().RewardTrain : Ui().RewardComp)->ActiveSelf());
    }
}

TEST(RunTexts, BestShownAndClockTexts) {
    EXPECT_EQ(UiHandler::RunClockText(75.4f), "01:15");
    EXPECT_EQ(UiHandler::RunClockText(3599.9f), "59:59");
    EXPECT_EQ(UiHandler::RunClockText(3600), "00:00") << "hours are not shown";
    EXPECT_EQ(UiHandler::PlainMinSec(65), "1:5");
    EXPECT_EQ(UiHandler::PlainMinSec(3700), "1:40") << "the minutes part, as the clock shows it";
    struct Case {
        int goals;
        float time;
        const char* score;
        const char* shown;
    } cases[] = {
        {5, 100, "5", "1:30"},   // same goals, slower: the stored best
        {5, 80, "05", "1:20"},   // same goals, quicker: this run
        {6, 200, "06", "3:20"},  // more goals: this run
        {4, 10, "5", "1:30"},    // fewer goals: the stored best
    };
    for (const Case& c : cases) {
        UiHandler::BestShown b = UiHandler::BestOf(c.goals, c.time, 5, 90);
        EXPECT_EQ(b.score, c.score) << c.goals << " in " << c.time;
        EXPECT_EQ(b.time, c.shown) << c.goals << " in " << c.time;
    }
}

TEST_F(EconomyTest, TimeManagerCountsPausesButNotTimeClosed) {
    Open("Menu", 5);
    auto make = [&] {
        Entity* e = G().world.Create("Countdown");
        TimeManager* t = G().world.Add<TimeManager>(*e);
        t->timerDuration = 60;
        return t;
    };
    TimeManager* tm = make();
    Frames(1);
    EXPECT_TRUE(tm->timerRunning);
    EXPECT_NEAR(tm->timerLeft, 60, 0.1f);
    tm->timerLeft = 30;
    G().Pause(true);
    G().time.localNow = G().time.localNow.AddSeconds(10);  // ten seconds in the background
    G().Pause(false);
    Frames(1);
    EXPECT_NEAR(tm->timerLeft, 20, 0.1f);

    // Closed with 30 s left, started again a day later: 30 s left.
    tm->timerLeft = 30;
    G().Quit();
    EXPECT_FLOAT_EQ(Prefs().GetFloat(keys::TimerLeft), 30);
    G().time.localNow = G().time.localNow.AddSeconds(86400);
    TimeManager* again = make();
    Frames(1);
    EXPECT_NEAR(again->timerLeft, 30, 0.1f);
    EXPECT_EQ(TimeManager::Text(30), "00:30");
    EXPECT_EQ(TimeManager::Text(-0.5f), "00:00") << "never below zero";
    again->timerLeft = 0.01f;
    Frames(2);
    EXPECT_FALSE(again->timerRunning);
}
