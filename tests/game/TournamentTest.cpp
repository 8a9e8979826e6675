// A Tournament run on the real content: the bands and their draws, goals that reload the scene
// with a part of the right pool, the run clock across reloads, the continue that runs out into
// the run record, the pause panel and going back to the menu.

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "play/GameManager.h"
#include "play/Tournament.h"
#include "profile/ProfileKeys.h"
#include "tools/Bot.h"
#include "ui/UiHandler.h"

class TournamentTest : public GameFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void Frames(int n) {
        for (int i = 0; i < n; i++) G().Tick(kFrame);
    }
    // From the menu, as the Tournament entry's Play button does.
    void StartRun(uint64_t seed = 1) {
        Start(seed);
        Prefs().SetInt(keys::FirstStart, 1);
        Prefs().SetInt(keys::Heart, 5);
        std::string error;
        ASSERT_TRUE(G().scenes.LoadNow("Menu", error)) << error;
        Frames(2);
        UiHandler::instace->OpenTourScene();
        Frames(2);
        ASSERT_EQ(G().scenes.ActiveName(), "Tournament");
    }
    Tournament& Loader() { return *G().world.Find("Tournament")->Get<Tournament>(); }
    // Which pool the active part was drawn from: 1 easy, 2 medium, 3 hard.
    int PoolOfActive() {
        Entity* part = G().world.Get(Loader().ActivePart);
        if (!part) return 0;
        for (int d = 1; d <= 3; d++) {
            for (const TemplateRef& t : *Loader().PoolOf(d)) {
                if (part->name == t.name) return d;
            }
        }
        return -1;
    }
    GameManager* Controller() {
        Entity* part = G().world.Get(Loader().ActivePart);
        Entity* gm = part ? part->FindChild("GameManager") : nullptr;
        return gm ? gm->Get<GameManager>() : nullptr;
    }
    // The controller's decision after a goal, then the reload 3 s later.
    void ScoreAndReload() {
        GameManager* gm = Controller();
        ASSERT_NE(gm, nullptr);
        int loads = G().scenes.LoadCount();
        gm->GoalDone();
        gm->CallVictoryShow();
        gm->CallVictoryShow();  // a second decision in the same load
        for (int i = 0; i < 4 * 60 && G().scenes.LoadCount() == loads; i++) Frames(1);
        ASSERT_EQ(G().scenes.LoadCount(), loads + 1);
        Frames(1);
    }
};

TEST_F(TournamentTest, BandsHaveNoGapAndTheLastIsOpenEnded) {
    StartRun();
    Tournament& t = Loader();
    EXPECT_GE(t.EasyParts.size(), 8u);
    EXPECT_GE(t.MediumParts.size(), 8u);
    EXPECT_GE(t.HardParts.size(), 8u);
    for (int g : {0, 4, 5, 11, 12, 99, 100000, 2147483647}) {
        const TourHandeler* band = t.BandOf(g);
        ASSERT_NE(band, nullptr) << g << " goals";
        EXPECT_EQ(band->difficulti, g < 5 ? 1 : g < 12 ? 2 : 3) << g << " goals";
    }
    // The first listed band that holds the count wins; a count beyond every band loads nothing.
    t.TourHandeler = {{0, 10, 2}, {5, 20, 3}};
    EXPECT_EQ(t.BandOf(7)->difficulti, 2);
    EXPECT_EQ(t.BandOf(21), nullptr);
    t.level = 21;
    EntityId before = t.ActivePart.id;
    t.LoadPart();
    EXPECT_EQ(t.ActivePart.id, before);
}

TEST_F(TournamentTest, EveryTemplateOfAPoolCanBeDrawnAndAPoolOfOneAlwaysGivesIt) {
    StartRun();
    Tournament& t = Loader();
    std::set<std::string> drawn;
    for (int i = 0; i < 200; i++) {
        t.LoadPart();
        drawn.insert(G().world.Get(t.ActivePart)->name);
        t.DestroyActivePart();
        Frames(1);
    }
    EXPECT_EQ(drawn.size(), t.EasyParts.size());
    t.EasyParts.resize(1);
    for (int i = 0; i < 5; i++) {
        t.LoadPart();
        EXPECT_EQ(G().world.Get(t.ActivePart)->name, t.EasyParts[0].name);
        t.DestroyActivePart();
        Frames(1);
    }
}

TEST_F(TournamentTest, GoalsDrawFromTheRisingPoolsWhileTheClockRunsOn) {
    StartRun();
    EXPECT_FALSE(Prefs().HasKey(keys::TourGoal));
    EXPECT_EQ(PoolOfActive(), 1);
    Frames(60);
    float clock = Prefs().GetFloat(keys::Timer);
    EXPECT_NEAR(clock, 1.0f, 0.05f);
    for (int goal = 1; goal <= 12; goal++) {
        SCOPED_TRACE(goal);
        ScoreAndReload();
        EXPECT_EQ(Prefs().GetInt(keys::TourGoal), goal) << "one goal per load";
        EXPECT_EQ(PoolOfActive(), goal < 5 ? 1 : goal < 12 ? 2 : 3);
        EXPECT_GT(Prefs().GetFloat(keys::Timer), clock) << "the clock runs on across the reload";
        clock = Prefs().GetFloat(keys::Timer);
    }
    EXPECT_EQ(UiHandler::instace->Text(UiHandler::instace->GoalNumber), "12");
}

TEST_F(TournamentTest, AContinueThatRunsOutShowsTheRecordAndEndsTheRun) {
    StartRun();
    ScoreAndReload();
    ScoreAndReload();
    Prefs().SetFloat(keys::BestScore, 5);
    Prefs().SetFloat(keys::BestTimer, 90);
    Prefs().SetInt(keys::Coin, 0);
    Frames(30);
    UiHandler& ui = *UiHandler::instace;

    // The back key pauses: the pause panel shows the same texts the record would, no key changes.
    G().input.QueueKeyDown(Key::Escape);
    Frames(1);
    G().input.QueueKeyUp(Key::Escape);
    Frames(1);
    EXPECT_TRUE(ui.Showing(ui.PanelGoHome));
    EXPECT_EQ(ui.Text(ui.TourPusTextScore), "02");
    EXPECT_EQ(ui.Text(ui.TourPusBestTextScore), "5");
    EXPECT_EQ(ui.Text(ui.TourPusBestTextTimer), "1:30");
    EXPECT_EQ(Prefs().GetInt(keys::TourGoal), 2);
    ui.BtnGoHomeCancel();

    // A miss with no coins: the coin shop, then the offer again, then it runs out.
    ui.OpenContinue();
    ui.ContinueBtnAction();
    EXPECT_TRUE(ui.Showing(ui.PanelShopCoin));
    ui.CloseCoinShop();
    EXPECT_TRUE(ui.Showing(ui.PanelContinue));
    float played = Prefs().GetFloat(keys::Timer);
    Frames(5 * 60);
    EXPECT_TRUE(ui.Showing(ui.Panelsessionrecord));
    EXPECT_EQ(ui.Text(ui.TourTextScore), "02");
    EXPECT_EQ(ui.Text(ui.TourBestTextScore), "5");
    EXPECT_EQ(ui.Text(ui.TourTextsec), std::to_string(static_cast<int>(played + 4) % 60));
    EXPECT_FALSE(Prefs().HasKey(keys::TourGoal));
    EXPECT_FALSE(Prefs().HasKey(keys::Timer));
    Frames(60);
    EXPECT_FALSE(Prefs().HasKey(keys::Timer)) << "the clock stands still behind the record";

    // Menu from the record: the Tournament entry panel (or no-connection) opens there.
    G().network.SetMode(Network::Mode::Reachable);
    ui.SendScoreAndReturnHome();
    Frames(2);
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
    EXPECT_TRUE(UiHandler::instace->Showing(UiHandler::instace->TournamentEnter));
    EXPECT_FALSE(Prefs().HasKey(keys::TourType));
}

TEST_F(TournamentTest, LeavingMidRunDropsItInTheMenuAndOfflineTheEntryFallsBack) {
    StartRun();
    ScoreAndReload();
    G().network.SetMode(Network::Mode::Unreachable);
    UiHandler::instace->BtnGoHome();  // any way home but the record's buttons
    Frames(2);
    EXPECT_FALSE(Prefs().HasKey(keys::Timer));
    EXPECT_FALSE(Prefs().HasKey(keys::TourGoal));
    UiHandler& ui = *UiHandler::instace;
    EXPECT_TRUE(ui.Showing(ui.NoInternet));
    EXPECT_FALSE(ui.Showing(ui.TournamentEnter));
}

// Each part of the pools scores with the plan the bot found for it, at 60 and at 30 frames a
// second, at the abilities its pool is meant for (content/tournament_solutions.json; after changing the pools run
// tools/make_tournament.py and zentrovale-bot tournament).
TEST_F(TournamentTest, EveryPoolPartIsWinnableWithItsStoredPlan) {
    std::ifstream in(std::string(ZV_CONTENT_DIR) + "/tournament_solutions.json");
    nlohmann::json solutions = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(solutions.is_object() && solutions["parts"].is_object());
    StartRun();
    std::vector<std::string> names;
    for (const auto* pool : {&Loader().EasyParts, &Loader().MediumParts, &Loader().HardParts}) {
        for (const TemplateRef& part : *pool) names.push_back(part.name);
    }
    runner.reset();  // the bot's games run alone: the shell is one per app
    int checked = 0;
    for (const std::string& name : names) {
        {
            SCOPED_TRACE(name);
            const nlohmann::json& p = solutions["parts"][name];
            ASSERT_TRUE(p.is_object()) << "no stored plan";
            BotSetup setup;
            setup.workDir = (dir / "bot").string();
            setup.forceLevel = p["forceLevel"].get<int>();
            setup.cutLevel = p["cutLevel"].get<int>();
            BotPlan plan{p["tapInterval"].get<float>(), p["pressAt"].get<float>(), p["hold"].get<float>()};
            for (float frameTime : {1.0f / 60, 1.0f / 30}) {
                BotAttempt a = Bot(setup).PlayTournamentPart(name, plan, frameTime);
                EXPECT_TRUE(a.goal) << plan.ToString() << " at 1/" << int(1 / frameTime + 0.5f) << " s -> " << a.outcome;
            }
            checked++;
        }
    }
    EXPECT_GE(checked, 24);
}
