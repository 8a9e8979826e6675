#pragma once
// The desktop's stand-in of the Tapsell rewarded-video SDK: initialise, request a rewarded video
// of a zone, show a loaded video, with the SDK's handlers. Handlers run on the SDK's own thread
// (see SdkTimeline); outcomes follow the simulation settings.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/AdSimSettings.h"
#include "platform/Random.h"
#include "platform/SdkTimeline.h"

class AdScreen;

class TapsellSdk {
public:
    using TextHandler = std::function<void(const std::string&)>;
    using ResponseHandler = std::function<void(const std::string& responseId, const std::string& zoneId)>;

    TapsellSdk(AdScreen& screen, uint64_t seed);

    // onSuccess gets the network's name, onFailure the error.
    void Initialize(const std::string& appKey, TextHandler onSuccess, TextHandler onFailure);
    // Exactly one of the two handlers runs: onResponse with the loaded ad, onError with a message.
    void RequestAd(const std::string& zoneId, ResponseHandler onResponse, TextHandler onError);
    // opened, rewarded and closed get the ad's zone id; onError a message when it cannot show.
    void ShowAd(const std::string& responseId, TextHandler onOpened, TextHandler onRewarded, TextHandler onClosed,
                TextHandler onError);

    void Advance(double realNow) { timeline.Advance(realNow); }
    std::thread::id EventThread() { return timeline.EventThread(); }

    RewardedSim settings;
    // What the game asked for, for tests and the runner.
    int initialisations = 0;
    std::vector<std::string> requestedZones;
    std::vector<std::string> shownResponses;
    bool Initialised() const { return initialised; }

private:
    AdScreen& screen;
    Random random;
    SdkTimeline timeline;
    bool initialised = false;
    int nextResponse = 1;
    std::map<std::string, std::string> loaded;  // response id -> zone id, until shown
};
