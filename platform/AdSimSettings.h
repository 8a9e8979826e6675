#pragma once
// How the desktop's stand-ins of the ad networks behave, so that every path (a filled video, no
// fill, a failed show, a slow load, a video closed early) can be played and scripted. Kept in
// the user's config directory as ad-networks.json; every field is optional:
//   { "tapsell": { "fill": 1, "loadDelay": 1, "initFails": false, "showFails": false,
//                  "videoLength": 15, "closeAt": -1 },
//     "adivery": { ...the same... },
//     "banner":  { "fill": 1, "loadDelay": 1 } }
// fill is the chance (0..1) that a request gets a video; delays and lengths are seconds of real
// time; closeAt makes the simulated viewer close the video that far in (-1: the close button).

#include <string>

class Log;

struct RewardedSim {
    float fill = 1;
    float loadDelay = 1;
    bool initFails = false;
    bool showFails = false;
    float videoLength = 15;
    float closeAt = -1;

    // One setting by its name (file key or runner name: loadDelay or load_delay). False with
    // the reason when the name is unknown or the value does not fit.
    bool Set(const std::string& name, const std::string& value, std::string& error);
};

struct BannerSim {
    float fill = 1;
    float loadDelay = 1;

    bool Set(const std::string& name, const std::string& value, std::string& error);
};

struct AdSimSettings {
    RewardedSim tapsell;
    RewardedSim adivery;
    BannerSim banner;

    static std::string PathIn(const std::string& configDir) { return configDir + "/ad-networks.json"; }
    // A missing file gives the defaults; a bad entry is skipped with a log line.
    static AdSimSettings Load(const std::string& configDir, Log& log);
};
