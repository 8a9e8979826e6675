/*
 * Simulates a rewarded-video network by deciding outcomes from the settings and a seeded draw, and
 * answering through handlers raised on the timeline instead of called directly. A successful
 * RequestAd stores a response id with its zone, and ShowAd needs that id to start a video on the
 * shared screen. Requests fail until an Initialize has succeeded.
 */
#include "platform/TapsellSdk.h"

#include <cstdio>

#include "platform/AdIds.h"
#include "platform/AdScreen.h"

TapsellSdk::TapsellSdk(AdScreen& s, uint64_t seed) : screen(s), random(seed ^ 0x7a95e11ull) {}

void TapsellSdk::Initialize(const std::string& appKey, TextHandler onSuccess, TextHandler onFailure) {
    initialisations++;
    std::string error;
    if (!AdIds::IsTapsellAppKey(appKey)) error = "invalid app key";
    else if (settings.initFails) error = "initialization failed: network error";
    // Once set, this stays set: a later call that fails reports its error but leaves the network
    // usable.
    initialised = initialised || error.empty();
    if (error.empty()) timeline.Raise([onSuccess] { if (onSuccess) onSuccess("Tapsell"); });
    else timeline.Raise([onFailure, error] { if (onFailure) onFailure(error); });
}

void TapsellSdk::RequestAd(const std::string& zoneId, ResponseHandler onResponse, TextHandler onError) {
    requestedZones.push_back(zoneId);
    std::string error;
    if (!initialised) error = "Tapsell is not initialized";
    else if (!AdIds::IsTapsellZone(zoneId)) error = "invalid zone id " + zoneId;
    // the draw is made now, so the outcome does not hang on the frame times
    bool filled = error.empty() && random.Value() < settings.fill;
    if (error.empty() && !filled) error = "No ad is available";
    // A failure is reported after half the delay, so with a loadDelay of 2 the error comes at 1.
    // The lambda copies the handlers and strings, since RequestAd has returned by the time it
    // runs.
    timeline.After(error.empty() ? settings.loadDelay : settings.loadDelay / 2, [=, this] {
        if (!error.empty()) {
            timeline.Raise([onError, error] { if (onError) onError(error); });
            return;
        }
        char id[40];
        // The prefix and twenty padded hex digits make 24 characters, which fit the buffer with
        // the terminator.
        std::snprintf(id, sizeof id, "5e1a%020x", static_cast<unsigned>(nextResponse++));
        loaded[id] = zoneId;
        std::string responseId = id;
        timeline.Raise([onResponse, responseId, zoneId] { if (onResponse) onResponse(responseId, zoneId); });
    });
}

void TapsellSdk::ShowAd(const std::string& responseId, TextHandler onOpened, TextHandler onRewarded,
                        TextHandler onClosed, TextHandler onError) {
    shownResponses.push_back(responseId);
    auto fail = [&](const std::string& error) { timeline.Raise([onError, error] { if (onError) onError(error); }); };
        auto it = loaded.find(responseId);
        if (it == loaded.end()) return fail("no loaded ad for response " + responseId);
        std::string zone = it->second;
        loaded.erase(it);  // a response shows once
        // The response is already erased here, so a show that fails also uses it up and needs a
        // new request.
        if (settings.showFails) return fail("the video cannot be played");
        AdVideo v;
        v.network = "Tapsell";
        v.unit = zone;
        v.length = settings.videoLength;
        v.closeAt = settings.closeAt;
        v.onComplete = [this, onRewarded, zone] { timeline.Raise([onRewarded, zone] { if (onRewarded) onRewarded(zone); }); };
        v.onClose = [this, onClosed, zone](bool) { timeline.Raise([onClosed, zone] { if (onClosed) onClosed(zone); }); };
        if (!screen.Play(std::move(v), timeline.Now())) return fail("another ad is showing");
        timeline.Raise([onOpened, zone] { if (onOpened) onOpened(zone); });
}
