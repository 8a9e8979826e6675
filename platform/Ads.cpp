#include "platform/Ads.h"

#include <filesystem>

#include "platform/AdSimSettings.h"
#include "platform/Log.h"

bool Ads::Load(const std::string& contentDir, const std::string& configDir, Log& log, std::string& error) {
    std::string path = contentDir + "/ads.json";
    std::error_code ec;
    // content without ads (a test's) leaves the ids empty: the SDKs refuse them and no video shows
    if (std::filesystem::exists(path, ec) && !ids.Load(path, error)) return false;
    AdSimSettings s = AdSimSettings::Load(configDir, log);
    tapsell.settings = s.tapsell;
    adivery.settings = s.adivery;
    adivery.bannerSettings = s.banner;
    return true;
}

void Ads::Advance(double realNow) {
    screen.Advance(realNow);
    tapsell.Advance(realNow);
    adivery.Advance(realNow);
}
