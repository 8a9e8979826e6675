// The start-up scene: first-run seeding, the run hand-over flag, the notification permission,
// the menu 1.5 s later, the resolution rule and the waiting-cover time-out.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "GameFixture.h"
#include "profile/ProfileKeys.h"
#include "startup/InitialLoading.h"
#include "startup/LoadingHandler.h"
#include "startup/SetResolution.h"
#include "tools/StartSeed.h"

using StartupTest = GameFixture;

// Checks the start-up scene from the first frame to the menu, mostly by starting the game, running
// scripted frames and reading the profile, the active scene or the display. Calling Start again
// within a test stands for the next launch: the profile and the permission state carry over, while
// the scene begins anew. The start-up work happens in the first frame, so tests set up the screen
// or stored values before it and look at results after it. The resolution rule and the choice of
// random seed are tested as plain functions, without a game.
static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(StartupTest, FreshInstallIsSeededExactlyOnce) {
    Start();
    // Before the first frame nothing is written and absent keys read their defaults.
    EXPECT_EQ(Prefs().GetInt(keys::Level), 0);
    // Reading a missing key gives the default and must not create it, or the exact key list below
    // would grow.
    EXPECT_EQ(Prefs().GetInt(keys::Part), 0);
    EXPECT_EQ(Prefs().GetString(keys::Token), "");
    EXPECT_EQ(Prefs().GetFloat(keys::BestScore), 0.0f);
    Run("frames 1");

    // The expected amounts come from the loader's own fields, so retuning them in the scene does
    // not break the test.
    const InitialLoading* loader = G().world.FindPath("Loader")->Get<InitialLoading>();
    ASSERT_NE(loader, nullptr);
    // The whole key set is compared, sorted because the store's order does not matter here. A key
    // added to the seeding has to be added to this list too.
    EXPECT_EQ(Sorted(Prefs().Keys()),
              Sorted({"sfxviewer", "heart", "coin", "cup", "CutLevel", "ForceLevel", "shirt0", "shorts0", "AbilityTut",
                      "chest1", "chest2", "chest3", "chest4", "FirstStart"}));
    EXPECT_EQ(Prefs().GetInt(keys::Heart), loader->StartHeart);
    EXPECT_EQ(Prefs().GetInt(keys::Coin), loader->StartCoin);
    EXPECT_EQ(Prefs().GetInt(keys::CutLevel), loader->StartCutLevel);
    EXPECT_EQ(Prefs().GetInt(keys::ForceLevel), loader->StartForceLevel);
    EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(0)), 2);
    EXPECT_EQ(Prefs().GetInt(keys::ShortsKey(0)), 2);
    EXPECT_EQ(Prefs().GetInt(keys::FirstStart), 1);
    EXPECT_EQ(G().GetMaterial(loader->PlayerShirtM)->color, loader->ShirtStart);
    EXPECT_EQ(G().GetMaterial(loader->PlayerShortsM)->color, loader->ShortsStart);

    // A second start seeds nothing: progress made since stays.
    Prefs().SetInt(keys::Coin, 777);
    // The seeded value is 0, so a second seeding would show up as this chest being reset.
    Prefs().SetInt(keys::Chest2, 1);
    Start();
    Run("frames 1");
    EXPECT_EQ(Prefs().GetInt(keys::Coin), 777);
    EXPECT_EQ(Prefs().GetInt(keys::Chest2), 1);
}

TEST_F(StartupTest, AnyFirstStartOtherThanOneSeedsAgain) {
    // Only exactly 1 counts as already seeded; zero, a larger number and a negative one must all
    // bring the starting values back.
    for (int firstStart : {0, 5, -1}) {
        SCOPED_TRACE(firstStart);
        Start();
        Run("frames 1");
        Prefs().SetInt(keys::FirstStart, firstStart);
        // These values stand for progress that the repeated seeding must overwrite.
        Prefs().SetInt(keys::Heart, 1);
        Prefs().SetInt(keys::Coin, 9999);
        Prefs().SetInt(keys::CutLevel, 7);
        Prefs().SetInt(keys::ForceLevel, 8);
        Prefs().SetInt(keys::Chest4, 1);
        Prefs().SetInt(keys::Level, 12);  // not a seeded key: stays
        Start();
        Run("frames 1");
        const InitialLoading* loader = G().world.FindPath("Loader")->Get<InitialLoading>();
        EXPECT_EQ(Prefs().GetInt(keys::Heart), loader->StartHeart);
        EXPECT_EQ(Prefs().GetInt(keys::Coin), loader->StartCoin);
        EXPECT_EQ(Prefs().GetInt(keys::CutLevel), loader->StartCutLevel);
        EXPECT_EQ(Prefs().GetInt(keys::ForceLevel), loader->StartForceLevel);
        EXPECT_EQ(Prefs().GetInt(keys::Chest4), 0);
        EXPECT_EQ(Prefs().GetInt(keys::Level), 12);
        EXPECT_EQ(Prefs().GetInt(keys::FirstStart), 1);
    }
}

TEST_F(StartupTest, AWipedProfileIsSeededAtTheNextStart) {
    Start();
    Run("frames 1");
    // This removes the first-start mark with everything else, so the next start finds no 1 there
    // and seeds again.
    Prefs().DeleteAll();
    EXPECT_FALSE(Prefs().HasKey(keys::FirstStart));
    Start();
    Run("frames 1");
    for (const char* k : {"heart", "coin", "CutLevel", "ForceLevel", "shirt0", "shorts0", "chest1", "chest4"}) {
        EXPECT_TRUE(Prefs().HasKey(k)) << k;
    }
}

TEST_F(StartupTest, LeftoverTourTypeIsGoneWhenTheMenuOpens) {
    Start();
    Run("frames 1");
    Prefs().SetInt(keys::TourType, 1);  // the app was killed during a Cup run
    Start();
    // Starting alone does not touch the flag; it is cleared only once frames run.
    EXPECT_TRUE(Prefs().HasKey(keys::TourType));
    Run("seconds 2");
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
    EXPECT_FALSE(Prefs().HasKey(keys::TourType));
}

TEST_F(StartupTest, MenuLoadsOneAndAHalfSecondsAfterTheStartNotBefore) {
    Start();
    Run("frame_time 0.25");
    Run("frames 1");  // the start-up scene starts in this frame, at 0.25 s
    // The delay counts from the frame in which the scene starts, so the reference time is taken
    // after that frame and not at zero.
    const double startedAt = G().time.time;
    // The small margin keeps rounding from adding a pass. With 0.25 s frames the loop checks six
    // times, at 0 to 1.25 s, and the sixth frame must open the menu.
    while (G().time.time < startedAt + 1.5 - 1e-9) {
        EXPECT_EQ(G().scenes.ActiveName(), "01-LoadingScene") << "at " << G().time.time;
        Run("frames 1");
    }
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
    EXPECT_DOUBLE_EQ(G().time.time - startedAt, 1.5);
}

TEST_F(StartupTest, TimeScaleZeroHoldsTheStartUpScene) {
    Start();
    Run("frames 1");
    G().time.timeScale = 0;
    // Frames still run here but game time stands still, so the menu's delay makes no progress.
    Run("seconds 5");
    EXPECT_EQ(G().scenes.ActiveName(), "01-LoadingScene");
    G().time.timeScale = 1;
    // The full 1.5 s is still to come after the pause; 1.6 s leaves a little room for frame steps.
    Run("seconds 1.6");
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
}

TEST_F(StartupTest, NotificationPermissionIsAskedEachStartUntilGranted) {
    // The request count adds up over the starts in this test, so the expected values are 1, then
    // 2, then still 2 after the grant.
    const std::string perm = InitialLoading::kNotificationPermission;
    Start();
    Run("frames 1");
    EXPECT_EQ(G().permissions.RequestCount(perm), 1);
    EXPECT_EQ(G().scenes.ActiveName(), "01-LoadingScene");  // the sequence goes on regardless
    Run("seconds 2");
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");

    Start();  // refused or dismissed: asked again at the next start
    Run("frames 1");
    EXPECT_EQ(G().permissions.RequestCount(perm), 2);

    Run("permission grant " + perm);
    Start();  // already granted: no dialog
    Run("frames 1");
    EXPECT_EQ(G().permissions.RequestCount(perm), 2);
}

TEST_F(StartupTest, AnalyticsIsStartedByTheStartUpScene) {
    Start();
    EXPECT_FALSE(G().analytics.IsInitialized());
    Run("frames 1");
    EXPECT_TRUE(G().analytics.IsInitialized());
    // The game is still running when the file is read, so the first record must already have been
    // written out and not be waiting for shutdown.
    std::ifstream in(G().analytics.FilePath());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find("\"init\""), std::string::npos);
}

TEST(SetResolutionRule, HeightIsRoundedDown) {
    // The height is 720 divided by the aspect with the fraction dropped. The 0.7 case shows the
    // rounding: 720 / 0.7 is about 1028.57 and gives 1028, where rounding to nearest would give
    // 1029.
    struct Case {
        float aspect;
        int height;
    } cases[] = {{0.75f, 960}, {2.0f, 360}, {1.0f, 720}, {0.5625f, 1280}, {0.7f, 1028}, {1.25f, 576}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetResolution::HeightFor(c.aspect), c.height) << c.aspect;
    }
}

TEST_F(StartupTest, ResolutionFollowsTheMainCameraAndCapsTheFrameRate) {
    Start();
    // The screen size is set before the first frame because the resolution is worked out when the
    // scene starts: 720 / 0.75 = 960.
    Run("screen 1080 1440");  // aspect 0.75
    Run("frames 1");
    const Display& d = G().display;
    EXPECT_EQ(d.targetFrameRate, 300);
    EXPECT_EQ(d.renderWidth, 720);
    EXPECT_EQ(d.renderHeight, 960);
    EXPECT_TRUE(d.fullScreen);
}

TEST_F(StartupTest, WaitingCoverHidesAfterTwentySecondsAndRestartsWhenShownAgain) {
    Start();
    Run("frame_time 0.25");
    Run("seconds 2");
    ASSERT_EQ(G().scenes.ActiveName(), "Menu");
    Entity* cover = G().world.FindPath("CanvasMenu/UI_Loading");
    ASSERT_NE(cover, nullptr);
    cover->SetActive(true);
    const double shownAt = G().time.time;
    // The cover must stay up for 80 frames of 0.25 s and be gone right after the last; the margin
    // absorbs rounding in the subtraction.
    while (G().time.time - shownAt < 20 - 1e-9) {
        EXPECT_TRUE(cover->ActiveSelf()) << "at " << G().time.time - shownAt;
        Run("frames 1");
    }
    EXPECT_FALSE(cover->ActiveSelf());
    EXPECT_DOUBLE_EQ(G().time.time - shownAt, 20);

    cover->SetActive(true);  // shown again: a fresh 20 s
    // The countdown is refilled by the activation itself, before any frame has run.
    EXPECT_FLOAT_EQ(cover->Get<LoadingHandler>()->time, 20);
    Run("seconds 19.5");
    EXPECT_TRUE(cover->ActiveSelf());
    // Half a second was left at this point. If hiding only paused the countdown, the cover would
    // vanish during the next 19.5 s.
    cover->SetActive(false);  // hidden by an answer and shown again late: restarts too
    cover->SetActive(true);
    Run("seconds 19.5");
    EXPECT_TRUE(cover->ActiveSelf());
    // 19.5 + 0.5 completes the 20 s counted from the latest showing.
    Run("seconds 0.5");
    EXPECT_FALSE(cover->ActiveSelf());
}

// A game started in the window without --seed plays fresh draws each start; --seed and a
// headless run keep theirs, so a given seed and script replay the same game.
TEST(StartSeedTest, FreshInTheWindowUnlessGiven) {
    // The arguments are whether a seed was given, its value, and whether the game runs in a
    // window. With none given in a window the passed 1 is ignored, and two calls in a row must
    // already differ.
    uint64_t a = StartSeed(false, 1, true), b = StartSeed(false, 1, true);
    EXPECT_NE(a, b);
    EXPECT_NE(a, 1u);
    EXPECT_EQ(StartSeed(true, 7, true), 7u);
    EXPECT_EQ(StartSeed(true, 7, false), 7u);
    // A headless run without a given seed keeps the passed default, so it can be repeated.
    EXPECT_EQ(StartSeed(false, 1, false), 1u);
}
