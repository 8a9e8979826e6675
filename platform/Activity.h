#pragma once
// The Android calls the game makes to send the player elsewhere: an Intent with the view action
// and an address parsed into a Uri, started from the app's current activity. The desktop's
// activity records every start and, when it opens for real, hands a view intent to the desktop's
// opener (xdg-open), started as a process with an argument list and never through a shell.
// When nothing can open the address the start fails and the game goes on.

#include <string>
#include <vector>

class Log;

struct Uri {
    std::string text;
    bool valid = false;  // a scheme, then anything but spaces and control characters
    static Uri parse(const std::string& address);
};

struct Intent {
    static const char* const ACTION_VIEW;
    std::string action;
    Uri data;
    void setAction(const std::string& a) { action = a; }
    void setData(const Uri& u) { data = u; }
};

class Activity {
public:
    enum class Opener { Record, Desktop };  // Record: tests and the headless runner

    explicit Activity(Log& log) : log(log) {}

    // False when the intent cannot be handled (no opener, a bad address, the process fails).
    bool startActivity(const Intent& intent);

    Opener opener = Opener::Record;
    std::string openerProgram = "xdg-open";  // looked up on PATH
    std::vector<Intent> started;             // every intent the game started, handled or not

private:
    Log& log;
};
