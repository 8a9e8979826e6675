/*
 * Remembers play requests and forwards them to an optional backend.
 */
#include "platform/Audio.h"

int Audio::Play(const std::string& sound, bool loop, double at) {
    history.push_back({sound, loop, at});
    // At 4097 entries the oldest 2048 go, leaving 2049.
    if (history.size() > 4096) {
        history.erase(history.begin(), history.begin() + 2048);
    }
    return backendPlay ? backendPlay(sound, loop) : 0;
}

void Audio::Stop(int voice) {
    if (backendStop) {
        backendStop(voice);
    }
}
