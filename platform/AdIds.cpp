/*
 * Reads the ad networks' ids from a JSON file and checks each one's form before storing it. Load
 * walks a table whose rows tie a network and field to the member that receives the text, the form
 * check and the wording of its error. It stops at the first row that fails, so the table's order
 * decides which problem is reported, and members of earlier rows already hold their new values.
 */
#include "platform/AdIds.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

static bool AllOf(const std::string& s, size_t length, bool (*ok)(char)) {
    if (s.size() != length) return false;
    for (char c : s) {
        if (!ok(c)) return false;
    }
    return true;
}

static bool Lower(char c) { return c >= 'a' && c <= 'z'; }
static bool Hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool AdIds::IsTapsellAppKey(const std::string& s) { return AllOf(s, 70, Lower); }
bool AdIds::IsTapsellZone(const std::string& s) { return AllOf(s, 24, Hex); }

bool AdIds::IsUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); i++) {
        // A UUID is 32 hex digits and 4 dashes, grouped 8-4-4-4-12, which puts the dashes at these
        // indexes.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !Hex(s[i])) return false;
    }
    return true;
}

bool AdIds::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so takes the error path below.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    struct Entry {
        const char* network;
        const char* field;
        std::string* to;
        bool (*form)(const std::string&);
        const char* formName;
    };
    const Entry entries[] = {
        {"tapsell", "appKey", &tapsellAppKey, IsTapsellAppKey, "70 lowercase letters"},
        {"tapsell", "heartZone", &tapsellHeartZone, IsTapsellZone, "24 hexadecimal digits"},
        {"tapsell", "kitZone", &tapsellKitZone, IsTapsellZone, "24 hexadecimal digits"},
        {"adivery", "appId", &adiveryAppId, IsUuid, "a UUID"},
        {"adivery", "heartPlacement", &adiveryHeartPlacement, IsUuid, "a UUID"},
        {"adivery", "kitPlacement", &adiveryKitPlacement, IsUuid, "a UUID"},
        {"adivery", "bannerPlacement", &adiveryBannerPlacement, IsUuid, "a UUID"},
    };
    for (const Entry& e : entries) {
        std::string where = path + ": " + e.network + "." + e.field;
        // The order matters: each lookup runs only after the test that its parent is an object
        // holding that key.
        if (!j.contains(e.network) || !j[e.network].is_object() || !j[e.network].contains(e.field) ||
            !j[e.network][e.field].is_string()) {
            error = where + ": missing text";
            return false;
        }
        std::string v = j[e.network][e.field].get<std::string>();
        if (!e.form(v)) {
            error = where + ": expected " + e.formName;
            return false;
        }
        *e.to = v;
    }
    return true;
}
