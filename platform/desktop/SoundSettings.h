#pragma once
// Volume and mute, kept in the user's config directory as sound.json:
//   { "volume": 0.8, "muted": false }

#include <string>

class Log;

struct SoundSettings {
    float volume = 0.8f;  // 0..1
    bool muted = false;

    static std::string PathIn(const std::string& configDir) { return configDir + "/sound.json"; }
    // A missing file is written with the defaults; a bad one gives the defaults and a log line.
    static SoundSettings Load(const std::string& configDir, Log& log);
    bool Save(const std::string& configDir, Log& log) const;
};
