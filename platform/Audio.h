#pragma once
// Named sounds. Headless, nothing is heard; each request is remembered so that tests can see
// what would have played. The windowed game puts a mixer behind it.

#include <functional>
#include <string>
#include <vector>

class Audio {
public:
    struct Played {
        std::string sound;
        bool loop = false;
        double at = 0;  // game time
    };
    // Returns a voice id for a looping sound (0 for a one-shot).
    int Play(const std::string& sound, bool loop, double at);
    void Stop(int voice);

    std::function<int(const std::string&, bool)> backendPlay;  // set by the window
    std::function<void(int)> backendStop;
    std::vector<Played> history;
};
