/*
 * Holds the simulated ad networks' settings and reads them from the user's JSON file. Load starts
 * from the defaults and passes each section to Read, which turns every value into text and hands
 * it to that section's Set. Set maps the name to a field and lets Number or Flag check the value,
 * so a bad entry is logged and its field keeps the value it had.
 */
#include "platform/AdSimSettings.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

// Names without an underscore pass unchanged, so both spellings meet the same comparison in Set.
static std::string Canonical(std::string name) {
    // load_delay -> loadDelay
    std::string out;
    bool upper = false;
    for (char c : name) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

static bool Number(const std::string& value, float lo, float hi, float& out, std::string& error) {
    std::istringstream in(value);
    double v;
    std::string rest;
    // Reading into rest must fail: it catches trailing text, so "5 s" is refused while "5 "
    // passes. out is written only after all checks, so a refused value changes nothing.
    if (!(in >> v) || (in >> rest) || !std::isfinite(v) || v < lo || v > hi) {
        std::ostringstream why;
        why << "expected a number from " << lo << " to " << hi;
        error = why.str();
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

static bool Flag(const std::string& value, bool& out, std::string& error) {
    if (value == "true" || value == "on" || value == "1") out = true;
    else if (value == "false" || value == "off" || value == "0") out = false;
    else {
        error = "expected true or false";
        return false;
    }
    return true;
}

bool RewardedSim::Set(const std::string& rawName, const std::string& value, std::string& error) {
    std::string name = Canonical(rawName);
    if (name == "fill") return Number(value, 0, 1, fill, error);
    if (name == "loadDelay") return Number(value, 0, 3600, loadDelay, error);
    if (name == "initFails") return Flag(value, initFails, error);
    if (name == "showFails") return Flag(value, showFails, error);
    if (name == "videoLength") return Number(value, 0, 3600, videoLength, error);
    // The lower bound is -1 because a negative closeAt turns the simulated close off.
    if (name == "closeAt") return Number(value, -1, 3600, closeAt, error);
    error = "unknown setting '" + rawName + "' (fill, load_delay, init_fails, show_fails, video_length, close_at)";
    return false;
}

bool BannerSim::Set(const std::string& rawName, const std::string& value, std::string& error) {
    std::string name = Canonical(rawName);
    if (name == "fill") return Number(value, 0, 1, fill, error);
    if (name == "loadDelay") return Number(value, 0, 3600, loadDelay, error);
    error = "unknown setting '" + rawName + "' (fill, load_delay)";
    return false;
}

// Works for any settings struct with a matching Set. An absent section is no error and leaves the
// defaults.
template <class Sim>
static void Read(const nlohmann::json& j, const char* section, Sim& sim, const std::string& path, Log& log) {
    if (!j.contains(section)) return;
    if (!j[section].is_object()) {
        log.Error("ads: " + path + ": " + section + " is not an object; its defaults stay");
        return;
    }
    for (auto& [key, v] : j[section].items()) {
        // Strings, nulls and nested values become "?", which neither Number nor Flag accepts, so a
        // quoted "0.5" is logged as an error. A bare 1 does work for a flag, since it dumps as
        // "1".
        std::string text = v.is_boolean() ? (v.template get<bool>() ? "true" : "false") : v.is_number() ? v.dump() : "?";
        std::string error;
        if (!sim.Set(key, text, error)) log.Error("ads: " + path + ": " + section + "." + key + ": " + error);
    }
}

AdSimSettings AdSimSettings::Load(const std::string& configDir, Log& log) {
    AdSimSettings s;
    std::string path = PathIn(configDir);
    std::ifstream in(path);
    // A file that cannot be opened gives the defaults without a log line.
    if (!in) return s;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) {
        log.Error("ads: " + path + " is not a JSON object; using the defaults");
        return s;
    }
    Read(j, "tapsell", s.tapsell, path, log);
    Read(j, "adivery", s.adivery, path, log);
    Read(j, "banner", s.banner, path, log);
    return s;
}
