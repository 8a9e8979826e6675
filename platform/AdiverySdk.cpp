/*
 * Simulates rewarded ads and banners. A placement goes from None through Loading to Loaded, and
 * back to None when its load finds no fill or its ad is shown. Outcomes are not returned to the
 * caller: they pass through the timeline to the listeners' handlers, or to the banner's own.
 * Callers own the banners while the SDK keeps plain pointers to them, so whichever is destroyed
 * first unlinks itself from the other.
 */
#include "platform/AdiverySdk.h"

#include <algorithm>

#include "platform/AdIds.h"
#include "platform/AdScreen.h"

AdiverySdk::AdiverySdk(AdScreen& s, uint64_t seed) : screen(s), random(seed ^ 0xad17e3ull) {}

AdiverySdk::~AdiverySdk() {
    // Banners may outlive the SDK; a null sdk turns their later calls into no-ops on the screen.
    for (AdiveryBanner* b : banners) b->sdk = nullptr;
}

// initFails is read only here, so changing it later has no effect until the next Configure.
void AdiverySdk::Configure(const std::string& appId) { configured = AdIds::IsUuid(appId) && !settings.initFails; }

// Null and repeated listeners are ignored, so a handler is not called twice because its listener
// was added twice.
void AdiverySdk::AddListener(std::shared_ptr<AdiveryListener> l) {
    if (l && std::find(listeners.begin(), listeners.end(), l) == listeners.end()) listeners.push_back(std::move(l));
}

void AdiverySdk::RemoveListener(const std::shared_ptr<AdiveryListener>& l) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
}

// Every listener registered when the event is raised hears it, whatever its placement, as with
// the real SDK. The main thread waits while events are raised, so the list holds still.
void AdiverySdk::RaiseError(const std::string& placementId, const std::string& reason) {
    timeline.Raise([this, placementId, reason] {
        for (auto& l : listeners) {
            for (auto& h : l->error) h(placementId, reason);
        }
    });
}

void AdiverySdk::PrepareRewardedAd(const std::string& placementId) {
    // Recorded before the checks, so refused requests are listed too.
    prepared.push_back(placementId);
        if (!configured) return RaiseError(placementId, "NOT_INITIALIZED");
        if (!AdIds::IsUuid(placementId)) return RaiseError(placementId, "INVALID_PLACEMENT");
        // The first lookup of a placement creates its entry as None.
        Ad& ad = ads[placementId];
        if (ad != Ad::None) return;  // already loading or loaded
        ad = Ad::Loading;
        bool filled = random.Value() < settings.fill;
        // Fill is drawn at the request, not at the end of the delay. With loadDelay 1, a filled ad
        // arrives after 1 second and NO_FILL after half a second.
        timeline.After(filled ? settings.loadDelay : settings.loadDelay / 2, [this, placementId, filled] {
            if (!filled) {
                ads[placementId] = Ad::None;
                return RaiseError(placementId, "NO_FILL");
            }
            ads[placementId] = Ad::Loaded;
            timeline.Raise([this, placementId] {
                for (auto& l : listeners) {
                    for (auto& h : l->loaded) h(placementId);
                }
            });
        });
}

bool AdiverySdk::IsLoaded(const std::string& placementId) const {
    auto it = ads.find(placementId);
    return it != ads.end() && it->second == Ad::Loaded;
}

void AdiverySdk::Show(const std::string& placementId) {
    shown.push_back(placementId);
        if (!IsLoaded(placementId)) return RaiseError(placementId, "AD_NOT_LOADED");
        if (settings.showFails) {
            ads[placementId] = Ad::None;
            return RaiseError(placementId, "SHOW_FAILED");
        }
        AdVideo v;
        v.network = "Adivery";
        v.unit = placementId;
        v.length = settings.videoLength;
        v.closeAt = settings.closeAt;
        // Closing early raises the event as well; listeners must read isRewarded to tell whether
        // the reward was earned.
        v.onClose = [this, placementId](bool completed) {
            AdiveryReward r{placementId, completed};
            timeline.Raise([this, r] {
                for (auto& l : listeners) {
                    for (auto& h : l->closed) h(r);
                }
            });
        };
        // The placement is used up only once Play accepts the video, so an ad refused because
        // another is showing stays loaded.
        if (!screen.Play(std::move(v), timeline.Now())) return RaiseError(placementId, "AD_ALREADY_SHOWING");
        ads[placementId] = Ad::None;  // an ad shows once
}

std::unique_ptr<AdiveryBanner> AdiverySdk::CreateBanner(const std::string& placementId, BannerSize, BannerPosition) {
    // The constructor is private to this friend class, so std::make_unique could not call it.
    std::unique_ptr<AdiveryBanner> b(new AdiveryBanner(*this, placementId, nextBanner++));
    banners.push_back(b.get());
    return b;
}

AdiveryBanner* AdiverySdk::Banner(int id) const {
    for (AdiveryBanner* b : banners) {
        if (b->id == id) return b;
    }
    return nullptr;
}

AdiveryBanner::~AdiveryBanner() {
    if (!sdk) return;
    // Dropping the content first makes Visible false, so Refresh clears the strip even if the
    // banner was asked to show.
    hasContent = false;
    Refresh();
    sdk->banners.erase(std::remove(sdk->banners.begin(), sdk->banners.end(), this), sdk->banners.end());
}

void AdiveryBanner::LoadAd() {
    // A banner loads once: further calls do nothing while it is loading or has content, but a load
    // without fill can be tried again.
    if (!sdk || loading || hasContent) return;
    if (!sdk->configured || !AdIds::IsUuid(placement)) return;  // nothing ever loads
    loading = true;
    bool filled = sdk->random.Value() < sdk->bannerSettings.fill;
    AdiverySdk* owner = sdk;
    int bannerId = id;
    // The callback carries the id instead of the banner's pointer, because the caller may destroy
    // the banner during the delay.
    owner->timeline.After(owner->bannerSettings.loadDelay, [owner, bannerId, filled] {
        AdiveryBanner* b = owner->Banner(bannerId);  // it may be gone by now
        if (!b) return;
        b->loading = false;
        if (!filled) return;
        b->hasContent = true;
        b->Refresh();
        for (auto& h : b->loaded) owner->timeline.Raise(h);
    });
}

void AdiveryBanner::Show() {
    showRequests++;
    // The wish to show is kept apart from the content, so Show may come before the load finishes;
    // the load's own Refresh then puts the banner up.
    wantShown = true;
    Refresh();
}

void AdiveryBanner::Hide() {
    wantShown = false;
    Refresh();
}

void AdiveryBanner::Refresh() {
    if (!sdk) return;
    sdk->screen.bannerShowing = Visible();
    sdk->screen.bannerText = Visible() ? "Boots for every pitch - 30% off this week" : "";
}
