// The rating answer, the in-level connection banner and the connection-error restart, through
// the real scenes and their buttons.

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "profile/ProfileKeys.h"
#include "ui/UiHandler.h"

namespace {

// Walks the real scenes from start-up to the menu, presses buttons by their entity path, and
// checks what the press leaves behind: stored preferences, recorded intents, the active scene and
// the resident entities. Tests begin with ToMenu, because the panels they open belong to the UI
// handler of the loaded scene.
class DeviceTest : public GameFixture {
protected:
    void ToMenu() {
        Start();
        Run("seconds 2");
        ASSERT_EQ(G().scenes.ActiveName(), "Menu");
    }
    // A reference that no longer resolves counts as not showing, and so does an active panel under
    // an inactive parent.
    bool Showing(const EntityRef& r) {
        Entity* e = G().world.Get(r);
        return e && e->ActiveInHierarchy();
    }
    // Looks at root entities only and skips dying ones, so an old resident still awaiting removal
    // is not taken for a duplicate.
    int Count(const std::string& name) {
        int n = 0;
        for (Entity* root : G().world.Roots()) n += root->name == name && !root->IsDying();
        return n;
    }
};

TEST_F(DeviceTest, StarsFourAndFiveOpenTheStorePageAndEveryAnswerClosesThePromptForGood) {
    for (int stars = 1; stars <= 5; stars++) {
        SCOPED_TRACE(stars);
        ToMenu();
        UiHandler::instace->OpenRatingPanel();
        ASSERT_TRUE(Showing(UiHandler::instace->RatingPanel));
        Run("click CanvasMenu/RatingPanel/Card/Star" + std::to_string(stars));
        EXPECT_EQ(Prefs().GetInt(keys::Rate), 1);
        EXPECT_FALSE(Showing(UiHandler::instace->RatingPanel));
        const auto& started = G().activity.started;
        // Stars 4 and 5 must each record exactly one intent, so the one from star 4 must not carry
        // over into the pass for star 5.
        if (stars >= 4) {
            ASSERT_EQ(started.size(), 1u);
            EXPECT_EQ(started[0].action, Intent::ACTION_VIEW);
            EXPECT_EQ(started[0].data.text, "myket://comment?id=com.Varnoke.zentrovale");
        } else {
            EXPECT_TRUE(started.empty());
        }
        // Without this, the 1 stored by this pass would satisfy the next pass's check even if its
        // click stored nothing.
        Prefs().DeleteKey(keys::Rate);
    }
}

TEST_F(DeviceTest, WhenNothingOpensTheStorePageTheGameGoesOn) {
    ToMenu();
    G().activity.opener = Activity::Opener::Desktop;
    // No such program exists, so the launch fails, yet the answer must still be stored and the
    // prompt closed.
    G().activity.openerProgram = "zv-no-such-opener";
    UiHandler::instace->OpenRatingPanel();
    Run("click CanvasMenu/RatingPanel/Card/Star5");
    EXPECT_EQ(Prefs().GetInt(keys::Rate), 1);
    EXPECT_FALSE(Showing(UiHandler::instace->RatingPanel));
    Run("seconds 1");
    EXPECT_EQ(G().scenes.ActiveName(), "Menu");
}

TEST_F(DeviceTest, TheConnectionBannerFollowsReachabilityFromTheNextFrame) {
    ToMenu();
    Prefs().SetInt(keys::Heart, 5);
    G().scenes.LoadScene(1);
    Run("frames 3");
    ASSERT_EQ(G().scenes.ActiveName(), "01");
    // Read after the level has loaded, so that it refers to the level's banner and not the menu's.
    EntityRef banner = UiHandler::instace->NoInternetIngame;
    Run("network on");
    Run("frames 1");
    EXPECT_FALSE(Showing(banner));
    Run("network off");
    Run("frames 1");
    EXPECT_TRUE(Showing(banner));
    Run("network on");
    Run("frames 1");
    EXPECT_FALSE(Showing(banner));
}

TEST_F(DeviceTest, OkOnTheConnectionErrorDialogRestartsWithOneOfEachResidentEntity) {
    ToMenu();
    ASSERT_EQ(Count("DontDestroy"), 1);
    ASSERT_EQ(Count("NetHandler"), 1);
    // The second round shows that a restarted game can itself restart without residents piling up.
    for (int restart = 0; restart < 2; restart++) {
        UiHandler::instace->OpenNoInternet();
        Run("click CanvasMenu/NoInternet/Card/Close");
        EXPECT_EQ(G().scenes.ActiveName(), "01-LoadingScene");
        Run("seconds 2");
        EXPECT_EQ(G().scenes.ActiveName(), "Menu");
        EXPECT_EQ(Count("DontDestroy"), 1);
        EXPECT_EQ(Count("BannerManager"), 1);
        EXPECT_EQ(Count("NetHandler"), 1);
    }
    // the new dispatcher serves the heart shop
    G().ads.tapsell.settings.videoLength = 1;
    // Closing at the full length counts as watched, so the heart is paid.
    G().ads.tapsell.settings.closeAt = 1;
    int hearts = Prefs().GetInt(keys::Heart);
    UiHandler::instace->ShopHeartVideo(1);
    Run("seconds 4");
    EXPECT_EQ(Prefs().GetInt(keys::Heart), hearts + 1);
}

}  // namespace
