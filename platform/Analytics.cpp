#include "platform/Analytics.h"

#include <cstdio>

#include <nlohmann/json.hpp>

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
    Append(nlohmann::ordered_json{{"event", "design"}, {"id", eventId}, {"at", when.ToString()}}.dump());
}

void Analytics::Append(const std::string& line) {
    if (!MakePrivateDirs(stateDir)) {
        log.Info("analytics: cannot create " + stateDir);
        return;
    }
    std::FILE* f = std::fopen(FilePath().c_str(), "a");
    if (!f) {
        log.Info("analytics: cannot open " + FilePath());
        return;
    }
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}
