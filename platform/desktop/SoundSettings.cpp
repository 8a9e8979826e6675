/*
 * Loads and saves the volume and mute flag as a small JSON file. Load accepts the file only as a
 * whole: if either value is missing, of the wrong type or out of range, both fall back to the
 * defaults. It calls Save itself when the file is missing or a bad one has been moved away.
 */
#include "platform/desktop/SoundSettings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"

SoundSettings SoundSettings::Load(const std::string& configDir, Log& log) {
    SoundSettings s;
    std::string path = PathIn(configDir);
    std::string text, why;
    ReadResult read = ReadRegularFile(path, text, why, 1 << 20);
    if (read == ReadResult::Missing) {
        s.Save(configDir, log);
        return s;
    }
    if (read == ReadResult::Failed) {
        log.Error("sound: cannot read " + path + " (" + why + "); using the defaults");
        return s;
    }
    // With exceptions off, a syntax error yields a discarded value, which fails is_object below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    bool ok = j.is_object() && j.contains("volume") && j["volume"].is_number() && j.contains("muted") && j["muted"].is_boolean();
    if (ok) {
        double v = j["volume"].get<double>();
        // Out-of-range volumes are rejected, not clamped: 1.5 makes the whole file bad.
        ok = std::isfinite(v) && v >= 0 && v <= 1;
        if (ok) {
            s.volume = static_cast<float>(v);
            s.muted = j["muted"].get<bool>();
        }
    }
    if (!ok) {
        std::string aside = SetAsideCorrupt(path);
        log.Error("sound: " + path + " is not {\"volume\": 0..1, \"muted\": true|false}; " +
                  (aside.empty() ? std::string("left in place") : "kept as " + aside) + "; using the defaults");
        s = SoundSettings{};
        // Defaults are written only once the bad file is out of the way; otherwise they would
        // replace what the user had.
        if (!aside.empty()) s.Save(configDir, log);
    }
    return s;
}

bool SoundSettings::Save(const std::string& configDir, Log& log) const {
    if (!MakePrivateDirs(configDir)) {
        log.Error("sound: cannot make " + configDir);
        return false;
    }
    // rounded so the file reads 0.8, not the float's 0.800000011920929
    double v = std::round(static_cast<double>(volume) * 1000) / 1000;
    std::string why;
    if (!WriteFileReplacing(PathIn(configDir), nlohmann::ordered_json{{"volume", v}, {"muted", muted}}.dump(2) + "\n", why)) {
        log.Error("sound: " + why);
        return false;
    }
    return true;
}
