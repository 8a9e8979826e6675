#pragma once
// The game's application keys and zone and placement ids of the ad networks: build settings,
// read from the content folder's ads.json and checked against each network's form.
//   { "tapsell": { "appKey": 70 lowercase letters, "heartZone": 24 hex digits, "kitZone": ... },
//     "adivery": { "appId": UUID, "heartPlacement": UUID, "kitPlacement": UUID,
//                  "bannerPlacement": UUID } }

#include <string>

struct AdIds {
    std::string tapsellAppKey;
    std::string tapsellHeartZone;
    std::string tapsellKitZone;       // shirt and shorts videos
    std::string adiveryAppId;
    std::string adiveryHeartPlacement;
    std::string adiveryKitPlacement;  // shirt and shorts videos
    std::string adiveryBannerPlacement;

    // False with a message naming the file and the field when one is missing or malformed.
    bool Load(const std::string& path, std::string& error);

    static bool IsTapsellAppKey(const std::string& s);
    static bool IsTapsellZone(const std::string& s);
    static bool IsUuid(const std::string& s);
};
