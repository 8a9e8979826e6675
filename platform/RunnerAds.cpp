// The runner's "ad" lines: script the ad networks' stand-ins and see what they show.
//   ad tapsell|adivery SETTING VALUE   fill, load_delay, init_fails, show_fails, video_length, close_at
//   ad banner SETTING VALUE            fill, load_delay
//   ad close                           the close button of the playing video
//   ad state                           the video, the banner and what the game asked each SDK for

#include "platform/Runner.h"

using ojson = nlohmann::ordered_json;

bool Runner::AdCommand(std::istringstream& in, std::string& error) {
    Game& g = *game;
    std::string what;
    if (!(in >> what)) {
        error = "ad: expected tapsell, adivery, banner, close or state";
        return false;
    }
    std::string extra;
    if (what == "close" || what == "state") {
        if (in >> extra) {
            error = "ad " + what + ": unexpected '" + extra + "'";
            return false;
        }
        if (what == "close") {
            if (!g.ads.screen.VideoShowing()) {
                error = "ad close: no video is playing";
                return false;
            }
            g.ads.screen.Close();
            return true;
        }
        const AdScreen& s = g.ads.screen;
        ojson video = {{"showing", s.VideoShowing()}};
        if (s.VideoShowing()) {
            video["network"] = s.Video().network;
            video["unit"] = s.Video().unit;
            video["progress"] = s.Progress(g.time.unscaledTime);
            video["completed"] = s.Completed();
        }
        Emit({{"cmd", "ad state"},
              {"video", video},
              {"banner", {{"showing", s.bannerShowing}, {"text", s.bannerText}}},
              {"tapsell", {{"initialisations", g.ads.tapsell.initialisations},
                           {"requested", g.ads.tapsell.requestedZones},
                           {"shown", g.ads.tapsell.shownResponses}}},
              {"adivery", {{"configured", g.ads.adivery.Configured()},
                           {"prepared", g.ads.adivery.prepared},
                           {"shown", g.ads.adivery.shown},
                           {"listeners", g.ads.adivery.ListenerCount()}}}});
        return true;
    }
    std::string name, value;
    if (!(in >> name >> value) || (in >> extra)) {
        error = "ad " + what + ": expected a setting and a value";
        return false;
    }
    std::string why;
    bool ok = false;
    if (what == "tapsell") ok = g.ads.tapsell.settings.Set(name, value, why);
    else if (what == "adivery") ok = g.ads.adivery.settings.Set(name, value, why);
    else if (what == "banner") ok = g.ads.adivery.bannerSettings.Set(name, value, why);
    else why = "expected tapsell, adivery, banner, close or state";
    if (!ok) error = "ad " + what + ": " + why;
    return ok;
}
