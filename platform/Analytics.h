#pragma once
// The analytics SDK on the desktop: design events appended as JSON lines to a file in the
// user's state directory. Failures never reach the game.

#include <string>

#include "platform/Time.h"

class Log;

class Analytics {
public:
    Analytics(std::string stateDir, Log& log);

    void Initialize();
    bool IsInitialized() const { return initialized; }
    void DesignEvent(const std::string& eventId, const DateTime& when);
    std::string FilePath() const { return stateDir + "/analytics.jsonl"; }

private:
    void Append(const std::string& line);

    std::string stateDir;
    Log& log;
    bool initialized = false;
};
