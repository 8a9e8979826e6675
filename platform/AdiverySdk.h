#pragma once
// The desktop's stand-in of the Adivery SDK: configure; rewarded ads (prepare, is-loaded, show)
// whose outcomes reach every registered listener's events; and banners (create, load, show,
// hide) with a loaded event. Events are raised on the SDK's own thread (see SdkTimeline);
// outcomes follow the simulation settings.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AdSimSettings.h"
#include "platform/Random.h"
#include "platform/SdkTimeline.h"

class AdScreen;

struct AdiveryReward {
    std::string placementId;
    bool isRewarded = false;  // the video was watched to its reward
};

// The events of rewarded ads. Subscribe, then register the listener with the SDK.
class AdiveryListener {
public:
    void SubscribeError(std::function<void(const std::string& placementId, const std::string& reason)> h) {
        error.push_back(std::move(h));
    }
    void SubscribeRewardedLoaded(std::function<void(const std::string& placementId)> h) { loaded.push_back(std::move(h)); }
    void SubscribeRewardedClosed(std::function<void(const AdiveryReward&)> h) { closed.push_back(std::move(h)); }

private:
    friend class AdiverySdk;
    std::vector<std::function<void(const std::string&, const std::string&)>> error;
    std::vector<std::function<void(const std::string&)>> loaded;
    std::vector<std::function<void(const AdiveryReward&)>> closed;
};

class AdiveryBanner;

class AdiverySdk {
public:
    AdiverySdk(AdScreen& screen, uint64_t seed);
    ~AdiverySdk();

    void Configure(const std::string& appId);
    void PrepareRewardedAd(const std::string& placementId);
    void AddListener(std::shared_ptr<AdiveryListener> listener);
    void RemoveListener(const std::shared_ptr<AdiveryListener>& listener);
    bool IsLoaded(const std::string& placementId) const;
    void Show(const std::string& placementId);

    enum class BannerSize { Banner };
    enum class BannerPosition { Bottom };
    std::unique_ptr<AdiveryBanner> CreateBanner(const std::string& placementId, BannerSize size, BannerPosition position);

    void Advance(double realNow) { timeline.Advance(realNow); }
    std::thread::id EventThread() { return timeline.EventThread(); }

    RewardedSim settings;
    BannerSim bannerSettings;
    // What the game asked for, for tests and the runner.
    std::vector<std::string> prepared;
    std::vector<std::string> shown;
    int ListenerCount() const { return static_cast<int>(listeners.size()); }
    bool Configured() const { return configured; }

private:
    friend class AdiveryBanner;
    enum class Ad { None, Loading, Loaded };
    void RaiseError(const std::string& placementId, const std::string& reason);

    AdScreen& screen;
    Random random;
    SdkTimeline timeline;
    bool configured = false;
    std::map<std::string, Ad> ads;
    std::vector<std::shared_ptr<AdiveryListener>> listeners;
    std::vector<AdiveryBanner*> banners;
    int nextBanner = 1;
    AdiveryBanner* Banner(int id) const;
};

// A banner of one placement. It shows while it has content and was asked to show; destroying
// it takes it off the screen.
class AdiveryBanner {
public:
    ~AdiveryBanner();
    void SubscribeLoaded(std::function<void()> h) { loaded.push_back(std::move(h)); }
    void LoadAd();
    void Show();
    void Hide();
    bool Loaded() const { return hasContent; }
    bool Visible() const { return hasContent && wantShown; }
    const std::string& PlacementId() const { return placement; }
    int showRequests = 0;

private:
    friend class AdiverySdk;
    AdiveryBanner(AdiverySdk& sdk, std::string placementId, int id) : sdk(&sdk), placement(std::move(placementId)), id(id) {}
    void Refresh();

    AdiverySdk* sdk;
    std::string placement;
    int id;
    std::vector<std::function<void()>> loaded;
    bool loading = false;
    bool hasContent = false;
    bool wantShown = false;
};
