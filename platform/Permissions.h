#pragma once
// Runtime permissions on the desktop. The state of each permission (granted, denied or never
// answered) and every request are kept in a small JSON file in the state directory. A request
// shows no dialog here: it is recorded, and answered by the configured policy, which tests and
// the runner can script.

#include <map>
#include <string>

class Log;

class Permissions {
public:
    enum class Answer { None, Grant, Deny };  // what the simulated dialog answers

    Permissions(std::string stateDir, Log& log);

    bool IsGranted(const std::string& permission) const;
    void Request(const std::string& permission);
    int RequestCount(const std::string& permission) const;

    void SetPolicy(Answer a) { policy = a; }
    void Set(const std::string& permission, bool granted);  // the user changed it in settings

    std::string FilePath() const { return stateDir + "/permissions.json"; }

private:
    struct State {
        std::string answer;  // "granted", "denied" or ""
        int requests = 0;
    };
    void Load();
    void Save() const;

    std::string stateDir;
    Log& log;
    Answer policy = Answer::None;
    std::map<std::string, State> states;
};
