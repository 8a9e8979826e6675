#include "platform/desktop/SoundSettings.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Paths.h"

SoundSettings SoundSettings::Load(const std::string& configDir, Log& log) {
    SoundSettings s;
    std::string path = PathIn(configDir);
    std::ifstream in(path);
    if (!in) {
        s.Save(configDir, log);
        return s;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    bool ok = j.is_object() && j.contains("volume") && j["volume"].is_number() && j.contains("muted") && j["muted"].is_boolean();
    if (ok) {
        float v = j["volume"].get<float>();
        ok = std::isfinite(v) && v >= 0 && v <= 1;
        if (ok) {
            s.volume = v;
            s.muted = j["muted"].get<bool>();
        }
    }
    if (!ok) {
        log.Error("sound: " + path + " is not {\"volume\": 0..1, \"muted\": true|false}; using the defaults");
        return SoundSettings{};
    }
    return s;
}

bool SoundSettings::Save(const std::string& configDir, Log& log) const {
    if (!MakePrivateDirs(configDir)) {
        log.Error("sound: cannot make " + configDir);
        return false;
    }
    std::string path = PathIn(configDir);
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        // rounded so the file reads 0.8, not the float's 0.800000011920929
        double v = std::round(static_cast<double>(volume) * 1000) / 1000;
        out << nlohmann::ordered_json{{"volume", v}, {"muted", muted}}.dump(2) << "\n";
        if (!out) {
            log.Error("sound: cannot write " + path);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        log.Error("sound: cannot write " + path);
        return false;
    }
    return true;
}
