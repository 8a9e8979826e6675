// The desktop's stand-ins of the ad SDKs: outcomes by their settings, handlers on the SDK's
// own thread, the shared video screen, the banner; the ids' forms; the activity's opener.

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/Activity.h"
#include "platform/AdIds.h"
#include "platform/AdScreen.h"
#include "platform/AdiverySdk.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/TapsellSdk.h"

namespace {

const std::string kKey(70, 'k');
const std::string kZone = "0123456789abcdef01234567";
const std::string kPlacement = "8f2c1a3e-5b7d-4c9e-a1f0-2b3c4d5e6f70";

// Keeps each event as "what:text" with the thread it came on, under a lock because handlers run on
// another thread than the test. The functions from On hold a pointer to the recorder, so it must
// outlive their last call.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    std::mutex mutex;
    std::function<void(const std::string&)> On(const std::string& what) {
        return [this, what](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(what + ":" + text);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

struct TapsellFixture : ::testing::Test {
    // The screen is declared before the SDK because the SDK is built with it; members are built in
    // this order and destroyed in reverse.
    AdScreen screen;
    TapsellSdk sdk{screen, 1};
    Recorder rec;
    double now = 0;
    void Step(double seconds) {
        // The small allowance absorbs rounding: sums of 0.05 can end a hair below the target,
        // which would cost an extra tick. The screen advances first, so what it reports can be
        // passed on by the SDK in the same tick.
        for (double end = now + seconds; now < end - 1e-9;) {
            now += 0.05;
            screen.Advance(now);
            sdk.Advance(now);
        }
    }
    std::string lastId;
    // the response id once the answer has come
    std::string Request() {
        sdk.RequestAd(kZone, [this](const std::string& r, const std::string& z) {
            rec.On("response")(z);
            lastId = r;
        }, rec.On("error"));
        // The wait must outlast settings.loadDelay. If no answer comes, lastId still holds the id
        // of the request before, or is empty.
        Step(1.1);
        return lastId;
    }
    void Show(const std::string& id) {
        sdk.ShowAd(id, rec.On("opened"), rec.On("rewarded"), rec.On("closed"), rec.On("showError"));
    }
};

TEST_F(TapsellFixture, AFilledRequestAnswersOnceOnTheSdkThreadAfterItsDelay) {
    sdk.settings.loadDelay = 1;
    sdk.Initialize(kKey, rec.On("init"), rec.On("initFailed"));
    Step(0.1);
    std::string id;
    sdk.RequestAd(kZone, [&](const std::string& r, const std::string& z) { id = r; rec.On("response")(z); }, rec.On("error"));
    // 0.8 seconds is short of the delay of 1, and the 0.4 that follow bring it to 1.2, so the
    // answer must fall between the two checks.
    Step(0.8);
    EXPECT_TRUE(id.empty());
    Step(0.4);
    EXPECT_FALSE(id.empty());
    // Comparing the whole list also proves that the answer came once and that the error handlers
    // stayed quiet.
    ASSERT_EQ(rec.events, (std::vector<std::string>{"init:Tapsell", "response:" + kZone}));
    for (auto t : rec.threads) {
        EXPECT_NE(t, std::this_thread::get_id());
        EXPECT_EQ(t, sdk.EventThread());
    }
}

TEST_F(TapsellFixture, FailuresReachTheErrorHandlerOnly) {
    struct Case {
        const char* name;
        bool init, validKey;
        float fill;
        std::string zone;
    };
    for (const Case& c : {Case{"no fill", true, true, 0, kZone}, Case{"never initialised", false, true, 1, kZone},
                          Case{"bad key", true, false, 1, kZone}, Case{"bad zone", true, true, 1, "zone"}}) {
        SCOPED_TRACE(c.name);
        // A fresh screen and SDK for each case, so that one case's Initialize cannot help the
        // next.
        AdScreen s;
        TapsellSdk t(s, 1);
        t.settings.fill = c.fill;
        Recorder r;
        // The handlers are null, so a rejected key goes unreported here and shows up as the error
        // of the request that follows.
        if (c.init) t.Initialize(c.validKey ? kKey : "KEY", nullptr, nullptr);
        t.RequestAd(c.zone, [&](const std::string&, const std::string& z) { r.On("response")(z); }, r.On("error"));
        t.Advance(5);
        ASSERT_EQ(r.events.size(), 1u);
        EXPECT_EQ(r.events[0].rfind("error:", 0), 0u) << r.events[0];
    }
}

TEST_F(TapsellFixture, AWatchedVideoRewardsBeforeItClosesAndAnEarlyCloseEarnsNothing) {
    sdk.Initialize(kKey, nullptr, nullptr);
    sdk.settings.videoLength = 3;
    std::string id = Request();
    Show(id);
    Step(0.1);
    EXPECT_TRUE(screen.VideoShowing());
    // 3.1 seconds in all, just past the length of 3. The reward comes at the end of the video,
    // while the closing waits for the viewer.
    Step(3);
    EXPECT_EQ(rec.events.back(), "rewarded:" + kZone);
    screen.Close();
    Step(0.1);
    EXPECT_EQ(rec.events.back(), "closed:" + kZone);
    EXPECT_FALSE(screen.VideoShowing());

    rec.events.clear();
    id = Request();
    Show(id);
    Step(1);
    // One second of three is 0.33; a tick of 0.05 seconds moves the progress by less than 0.02,
    // well within the tolerance.
    EXPECT_NEAR(screen.Progress(now), 1.0 / 3, 0.05);
    screen.Close();
    Step(0.1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"response:" + kZone, "opened:" + kZone, "closed:" + kZone}));
    // a response shows once
    Show(id);
    Step(0.1);
    EXPECT_EQ(rec.events.back().rfind("showError:", 0), 0u);
}

TEST_F(TapsellFixture, TheViewersCloseAtSettingAndShowFailures) {
    sdk.Initialize(kKey, nullptr, nullptr);
    sdk.settings.videoLength = 2;
    // Half a second after the video's end, so the viewer closes it unaided and with the reward
    // already earned.
    sdk.settings.closeAt = 2.5f;
    std::string id = Request();
    Show(id);
    Step(3);
    EXPECT_FALSE(screen.VideoShowing());
    EXPECT_EQ(rec.events.back(), "closed:" + kZone);
    EXPECT_EQ(rec.events[rec.events.size() - 2], "rewarded:" + kZone);

    // The request still succeeds with this set; the failure comes when the ad is shown.
    sdk.settings.showFails = true;
    rec.events.clear();
    id = Request();
    Show(id);
    Step(0.1);
    EXPECT_FALSE(screen.VideoShowing());
    EXPECT_EQ(rec.events.back().rfind("showError:", 0), 0u);
}

struct AdiveryFixture : ::testing::Test {
    AdScreen screen;
    AdiverySdk sdk{screen, 1};
    double now = 0;
    void Step(double seconds) {
        for (double end = now + seconds; now < end - 1e-9;) {
            now += 0.05;
            screen.Advance(now);
            sdk.Advance(now);
        }
    }
    // Events go to registered listeners here, not to handlers given with each call. The listener
    // is returned so that a test can pass it to RemoveListener.
    std::shared_ptr<AdiveryListener> Listen(Recorder& r) {
        auto l = std::make_shared<AdiveryListener>();
        // Only the reason is recorded, not the placement, so a failure reads as "error:NO_FILL".
        l->SubscribeError([&r](const std::string& p, const std::string& why) { r.On("error")(why); });
        l->SubscribeRewardedLoaded(r.On("loaded"));
        l->SubscribeRewardedClosed([&r](const AdiveryReward& w) { r.On("closed")(w.isRewarded ? "earned" : "not earned"); });
        sdk.AddListener(l);
        return l;
    }
};

TEST_F(AdiveryFixture, EveryRegisteredListenerHearsTheEventsAndARemovedOneNothing) {
    sdk.Configure(kPlacement);
    Recorder a, b;
    auto la = Listen(a);
    auto lb = Listen(b);
    sdk.RemoveListener(lb);
    sdk.settings.videoLength = 2;
    sdk.PrepareRewardedAd(kPlacement);
    // The load delay is left at its default, which these two steps place between 0.9 and 1.1
    // seconds.
    Step(0.9);
    EXPECT_FALSE(sdk.IsLoaded(kPlacement));
    Step(0.2);
    EXPECT_TRUE(sdk.IsLoaded(kPlacement));
    sdk.Show(kPlacement);
    Step(2.1);
    screen.Close();
    Step(0.1);
    EXPECT_EQ(a.events, (std::vector<std::string>{"loaded:" + kPlacement, "closed:earned"}));
    EXPECT_TRUE(b.events.empty());
    for (auto t : a.threads) EXPECT_NE(t, std::this_thread::get_id());
    EXPECT_FALSE(sdk.IsLoaded(kPlacement));  // an ad shows once
}

TEST_F(AdiveryFixture, FailuresComeAsErrorEvents) {
    Recorder r;
    auto l = Listen(r);
    sdk.PrepareRewardedAd(kPlacement);  // not configured
    Step(0.1);
    sdk.Configure(kPlacement);
    sdk.settings.fill = 0;
    sdk.PrepareRewardedAd(kPlacement);
    Step(1);
    sdk.settings.fill = 1;
    sdk.settings.showFails = true;
    sdk.PrepareRewardedAd(kPlacement);
    Step(1.1);
    sdk.Show(kPlacement);
    Step(0.1);
    sdk.Show(kPlacement);  // nothing loaded any more
    Step(0.1);
    // Five calls, one event for each. The failed show uses up the loaded ad, which is why the
    // second Show finds none.
    EXPECT_EQ(r.events, (std::vector<std::string>{"error:NOT_INITIALIZED", "error:NO_FILL", "loaded:" + kPlacement,
                                                  "error:SHOW_FAILED", "error:AD_NOT_LOADED"}));
}

TEST_F(AdiveryFixture, ABannerShowsOnceItHasContentAndLeavesWithItsObject) {
    sdk.Configure(kPlacement);
    auto banner = sdk.CreateBanner(kPlacement, AdiverySdk::BannerSize::Banner, AdiverySdk::BannerPosition::Bottom);
    int loaded = 0;
    banner->SubscribeLoaded([&] { loaded++; });
    banner->LoadAd();
    // Show comes before there is any content. The wish is remembered, and the banner appears by
    // itself once loaded.
    banner->Show();
    EXPECT_FALSE(screen.bannerShowing);
    Step(1.1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(screen.bannerShowing);
    banner->Hide();
    EXPECT_FALSE(screen.bannerShowing);
    banner->Show();
    EXPECT_TRUE(screen.bannerShowing);
    // Hide is not called, so destroying the object must be what clears the screen.
    banner.reset();
    EXPECT_FALSE(screen.bannerShowing);
}

TEST(AdScreenTest, APlayingVideoTakesTheInputAndItsCloseButtonClosesIt) {
    AdScreen screen;
    // Both start as the opposite of what is expected, so the callback has to set them.
    bool closed = false, earned = true;
    AdVideo v;
    v.length = 10;
    v.onClose = [&](bool completed) {
        closed = true;
        earned = completed;
    };
    ASSERT_TRUE(screen.Play(v, 0));
    EXPECT_FALSE(screen.Play(AdVideo{}, 0));
    Input in;
    // A full press and release away from the close button: the video swallows it and stays open.
    in.QueuePointerDown(Input::kPrimary, 100, 600);
    in.QueuePointerUp(Input::kPrimary, 100, 600);
    in.BeginFrame();
    screen.HandleInput(in, 720, 1280);
    EXPECT_FALSE(in.GetPointerDown(Input::kPrimary));  // the game sees nothing
    EXPECT_FALSE(closed);
    Rect c = AdScreen::CloseButton(720, 1280);
    in.EndFrame();
    in.QueuePointerDown(Input::kPrimary, c.x + c.w / 2, c.y + c.h / 2);
    in.BeginFrame();
    screen.HandleInput(in, 720, 1280);
    // The press alone does not close; the release on the button, a frame later, does. No time has
    // passed on a video of 10 seconds, so nothing is earned.
    EXPECT_FALSE(closed);
    in.EndFrame();
    in.QueuePointerUp(Input::kPrimary, c.x + c.w / 2, c.y + c.h / 2);
    in.BeginFrame();
    screen.HandleInput(in, 720, 1280);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(earned);
}

TEST(AdIdsTest, FormsOfTheNetworksIds) {
    EXPECT_TRUE(AdIds::IsTapsellAppKey(std::string(70, 'q')));
    EXPECT_FALSE(AdIds::IsTapsellAppKey(std::string(69, 'q')));
    EXPECT_FALSE(AdIds::IsTapsellAppKey(std::string(69, 'q') + "Q"));
    EXPECT_TRUE(AdIds::IsTapsellZone("0123456789abcdefABCDEF01"));
    EXPECT_FALSE(AdIds::IsTapsellZone("0123456789abcdefABCDEF0g"));
    EXPECT_TRUE(AdIds::IsUuid(kPlacement));
    // This has the right length of 36 and the right four hyphens, but in the wrong places, so
    // counting alone would not reject it.
    EXPECT_FALSE(AdIds::IsUuid("8f2c1a3e5b7d-4c9e-a1f0-2b3c4d5e6f70-"));
    AdIds ids;
    std::string error;
    EXPECT_TRUE(ids.Load(ZV_CONTENT_DIR "/ads.json", error)) << error;
}

TEST(ActivityTest, AViewIntentIsRecordedOrHandedToTheOpenerAsOneArgument) {
    Log log([](const std::string&) {});
    Activity activity(log);
    Intent view;
    view.setAction(Intent::ACTION_VIEW);
    view.setData(Uri::parse("myket://comment?id=com.Varnoke.zentrovale"));
    // With the opener left at its default, the intent is only noted in started.
    EXPECT_TRUE(activity.startActivity(view));
    ASSERT_EQ(activity.started.size(), 1u);
    EXPECT_EQ(activity.started[0].data.text, "myket://comment?id=com.Varnoke.zentrovale");

    activity.opener = Activity::Opener::Desktop;
    activity.openerProgram = "zv-no-such-opener";
    EXPECT_FALSE(activity.startActivity(view));  // nothing opens it: the caller goes on
    activity.openerProgram = "true";             // a program that takes any argument list
    EXPECT_TRUE(activity.startActivity(view));

    Intent bad;
    bad.setAction(Intent::ACTION_VIEW);
    // The opener is still the program that accepts anything, so the refusal has to come from the
    // Uri not being valid.
    bad.setData(Uri::parse("x; rm -rf ~"));
    EXPECT_FALSE(bad.data.valid);
    EXPECT_FALSE(activity.startActivity(bad));
}

}  // namespace
