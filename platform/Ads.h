#pragma once
// The ad networks as the desktop offers them: stand-ins of the Tapsell and Adivery SDKs that
// share one screen for their videos and the banner strip, the game's ids for them, and the
// simulation settings that decide their outcomes.

#include <cstdint>
#include <string>

#include "platform/AdIds.h"
#include "platform/AdScreen.h"
#include "platform/AdiverySdk.h"
#include "platform/TapsellSdk.h"

class Log;

class Ads {
public:
    explicit Ads(uint64_t seed) : tapsell(screen, seed), adivery(screen, seed) {}

    // The ids from the content folder and the simulation settings from the config folder.
    bool Load(const std::string& contentDir, const std::string& configDir, Log& log, std::string& error);
    // Main thread, once a frame: the screen's video, then each SDK's due steps and events.
    void Advance(double realNow);

    AdIds ids;
    AdScreen screen;
    TapsellSdk tapsell;
    AdiverySdk adivery;
};
