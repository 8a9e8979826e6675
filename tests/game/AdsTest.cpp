// Rewarded videos through the real start-up and menu scenes: the dispatcher's fall-back order
// and reward types, the adapters' timing and stale events, the waiting cover, the banner.

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "ads/AdAdmin.h"
#include "ads/AdiveryHandler.h"
#include "ads/BannerManager.h"
#include "ads/TapsellHandler.h"
#include "menu/ClothKitHandler.h"
#include "profile/ProfileKeys.h"
#include "ui/UiHandler.h"

namespace {

class AdsTest : public GameFixture {
protected:
    // Into the menu, with the ad entity started and Tapsell initialised.
    void ToMenu() {
        Start();
        Run("seconds 2.5");
        ASSERT_EQ(G().scenes.ActiveName(), "Menu");
        Prefs().SetInt(keys::Heart, 3);
        // a watched video closes at its end unless a test says otherwise
        for (RewardedSim* s : {&G().ads.tapsell.settings, &G().ads.adivery.settings}) {
            s->videoLength = 5;
            s->closeAt = 5;
            s->loadDelay = 1;
        }
    }
    AdAdmin& Admin() { return *G().world.Find("DontDestroy")->Get<AdAdmin>(); }
    Entity* Cover() { return G().world.Get(UiHandler::instace->UI_Loading); }
    bool CoverUp() { return Cover() && Cover()->ActiveSelf(); }
    int Hearts() { return Prefs().GetInt(keys::Heart); }
    void HeartVideo(int hearts) { UiHandler::instace->ShopHeartVideo(hearts); }
};

TEST_F(AdsTest, AHeartVideoFromTheFirstNetworkPaysItsHeartsAndHidesTheCover) {
    ToMenu();
    HeartVideo(3);
    EXPECT_TRUE(CoverUp());
    Run("seconds 0.5");
    EXPECT_TRUE(G().ads.tapsell.requestedZones.size() == 1u);
    EXPECT_EQ(G().ads.tapsell.requestedZones[0], G().ads.ids.tapsellHeartZone);
    Run("seconds 1");
    EXPECT_TRUE(G().ads.screen.VideoShowing());
    EXPECT_EQ(Hearts(), 3);
    Run("seconds 5.2");
    EXPECT_EQ(Hearts(), 6);
    EXPECT_FALSE(CoverUp());
    EXPECT_FALSE(G().ads.screen.VideoShowing());
    EXPECT_TRUE(G().ads.adivery.prepared.empty());
}

TEST_F(AdsTest, AFailedNetworkFallsBackInListOrderWithTheSameRewardType) {
    struct Case {
        const char* name;
        std::vector<std::string> agency;
        bool tapsellFails, adiveryShowFails;
    };
    for (const Case& c : {Case{"Tapsell without fill", {"Tapsell", "Adivery"}, true, false},
                          Case{"Adivery show error", {"Adivery", "Tapsell"}, false, true}}) {
        SCOPED_TRACE(c.name);
        ToMenu();
        Admin().Agency = c.agency;
        if (c.tapsellFails) G().ads.tapsell.settings.fill = 0;
        G().ads.adivery.settings.showFails = c.adiveryShowFails;
        HeartVideo(1);
        Run("seconds 9");
        EXPECT_EQ(Hearts(), 4);
        EXPECT_FALSE(CoverUp());
        // both networks were asked for the heart video
        ASSERT_EQ(G().ads.tapsell.requestedZones.size(), 1u);
        EXPECT_EQ(G().ads.tapsell.requestedZones[0], G().ads.ids.tapsellHeartZone);
        ASSERT_EQ(G().ads.adivery.prepared.size(), 1u);
        EXPECT_EQ(G().ads.adivery.prepared[0], G().ads.ids.adiveryHeartPlacement);
    }
}

TEST_F(AdsTest, WhenEveryNetworkFailsTheCoverStaysUntilItsTwentySecondsAreOver) {
    ToMenu();
    Admin().Agency = {"Tapsell"};
    G().ads.tapsell.settings.fill = 0;
    HeartVideo(1);
    Run("seconds 2");
    EXPECT_EQ(Admin().AgencyNumber(), 0);
    EXPECT_TRUE(CoverUp());
    Run("seconds 17.5");
    EXPECT_TRUE(CoverUp());
    Run("seconds 0.6");
    EXPECT_FALSE(CoverUp());
    EXPECT_EQ(Hearts(), 3);
    EXPECT_EQ(G().ads.tapsell.requestedZones.size(), 1u);  // no network is tried again
}

TEST_F(AdsTest, AVideoClosedBeforeItsEndPaysNothingAndDoesNotFallBack) {
    ToMenu();
    G().ads.tapsell.settings.closeAt = -1;
    HeartVideo(3);
    Run("seconds 3");
    ASSERT_TRUE(G().ads.screen.VideoShowing());
    Run("click CanvasMenu");  // the press lands on the video's screen, not on the menu
    EXPECT_TRUE(G().ads.screen.VideoShowing());
    Run("ad close");
    Run("seconds 1");
    EXPECT_EQ(Hearts(), 3);
    EXPECT_TRUE(G().ads.adivery.prepared.empty());
    EXPECT_TRUE(CoverUp());
}

TEST_F(AdsTest, AdiveryShowsAVideoReadyByItsTwoSecondMarkAndNeverOneReadyLater) {
    for (float ready : {1.5f, 2.5f}) {
        SCOPED_TRACE(ready);
        ToMenu();
        Admin().Agency = {"Adivery"};
        G().ads.adivery.settings.loadDelay = ready;
        HeartVideo(1);
        Run("seconds 1.9");
        EXPECT_FALSE(G().ads.screen.VideoShowing());
        Run("seconds 0.2");
        EXPECT_EQ(G().ads.screen.VideoShowing(), ready < 2);
        Run("seconds 8");
        EXPECT_EQ(Hearts(), ready < 2 ? 4 : 3);
        EXPECT_EQ(CoverUp(), ready > 2);  // the later video reports nothing: only the time-out clears it
    }
}

TEST_F(AdsTest, ListenersOfEarlierRequestsNeverReportAgain) {
    ToMenu();
    Admin().Agency = {"Adivery"};
    for (int i = 0; i < 3; i++) {
        HeartVideo(1);
        Run("seconds 8");
    }
    // three videos, three payouts of one heart: the earlier listeners heard the later videos
    // but stayed silent, and only the latest is registered
    EXPECT_EQ(Hearts(), 6);
    EXPECT_EQ(G().ads.adivery.ListenerCount(), 1);

    // a second request while the first loads: only the newer one pays
    Admin().Agency = {"Tapsell"};
    HeartVideo(1);
    Run("frames 2");
    HeartVideo(2);
    Run("seconds 8");
    EXPECT_EQ(Hearts(), 8);
    EXPECT_EQ(G().ads.tapsell.shownResponses.size(), 1u);
}

TEST_F(AdsTest, TwoTapsellRequestsInARowShowTheSecondResponse) {
    ToMenu();
    HeartVideo(1);
    Run("seconds 7");
    HeartVideo(1);
    Run("seconds 7");
    auto& shown = G().ads.tapsell.shownResponses;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(TapsellHandler::_responseId, shown[1]);
    EXPECT_EQ(Hearts(), 5);
}

TEST_F(AdsTest, KitVideosUseTheKitZoneForShirtAndShortsAndAnUnknownTypePaysNothing) {
    ToMenu();
    G().ads.tapsell.settings.fill = 0;  // requests only
    G().ads.adivery.settings.fill = 0;
    for (int type : {1, 2}) {
        Admin().ShowAdBtn(type);
        Run("seconds 3");
    }
    const AdIds& ids = G().ads.ids;
    EXPECT_EQ(G().ads.tapsell.requestedZones, (std::vector<std::string>{ids.tapsellKitZone, ids.tapsellKitZone}));
    EXPECT_EQ(G().ads.adivery.prepared, (std::vector<std::string>{ids.adiveryKitPlacement, ids.adiveryKitPlacement}));

    Admin().ShowAdBtn(5);
    EXPECT_TRUE(CoverUp());
    Admin().SetResult();
    EXPECT_FALSE(CoverUp());
    EXPECT_EQ(Hearts(), 3);
}

TEST_F(AdsTest, AKitVideoPaysTheColourLastTappedOfItsSide) {
    ToMenu();
    Entity* panel = G().world.Get(UiHandler::instace->PanelClothKit);
    ASSERT_TRUE(panel);
    panel->SetActive(true);
    ClothKitHandler* kit = panel->Get<ClothKitHandler>();
    ASSERT_TRUE(kit);
    // two locked shirt colours tapped, then a locked shorts colour: each tap asks for a video,
    // the newest request wins and pays what its side tapped last
    kit->BtnShirt(3);
    Run("frames 2");
    kit->BtnShirt(4);
    Run("seconds 8");
    EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(4)), 2);
    EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(3)), 0);
    EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(0)), 1);
    kit->BtsShorts(2);
    Run("seconds 8");
    EXPECT_EQ(Prefs().GetInt(keys::ShortsKey(2)), 2);
    EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(4)), 2);
    EXPECT_FALSE(CoverUp());
}

TEST_F(AdsTest, TheBannerIsAskedToShowBeforeAndAfterItLoadsAndTheUiLeavesItRoom) {
    Start();
    G().ads.adivery.bannerSettings.loadDelay = 1;
    Run("seconds 2.1");
    EXPECT_FALSE(G().ads.screen.bannerShowing);
    Run("seconds 1.1");
    EXPECT_TRUE(G().ads.screen.bannerShowing);
    Entity* holder = G().world.Find("BannerManager");
    ASSERT_TRUE(holder && holder->IsResident());
    EXPECT_EQ(holder->Get<BannerManager>()->bannerAd->showRequests, 2);
    Run("frames 1");
    Entity* canvas = G().world.Find("CanvasMenu");
    ASSERT_TRUE(canvas);
    Rect strip = AdScreen::BannerStrip(G().display.screenWidth, G().display.screenHeight);
    EXPECT_LE(canvas->widget->rect.y + canvas->widget->rect.h, strip.y + 0.5f);
}

}  // namespace
