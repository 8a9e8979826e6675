/*
 * Writes one JSON object per line, an init line first and design events after it, and turns a file
 * failure into a log message, so callers get no error back.
 */
#include "platform/Analytics.h"

#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"

Analytics::Analytics(std::string dir, Log& l) : stateDir(std::move(dir)), log(l) {}

void Analytics::Initialize() {
    if (initialized) {
        return;
    }
    initialized = true;
    Append(nlohmann::ordered_json{{"event", "init"}}.dump());
}

void Analytics::DesignEvent(const std::string& eventId, const DateTime& when) {
    if (!initialized) {
        log.Info("analytics: event before initialisation dropped: " + eventId);
        return;
    }
    // Invalid UTF-8 in the id becomes a replacement character; the library's default handler would
    // throw out of this call instead.
    Append(nlohmann::ordered_json{{"event", "design"}, {"id", eventId}, {"at", when.ToString()}}
               .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void Analytics::Append(const std::string& line) {
    if (!MakePrivateDirs(stateDir)) {
        log.Info("analytics: cannot create " + stateDir);
        return;
    }
    std::string why;
    if (!AppendLine(FilePath(), line, why)) log.Info("analytics: " + why);
}
