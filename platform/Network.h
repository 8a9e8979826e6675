#pragma once
// Internet reachability as the device reports it: whether the kernel has a route through an
// interface other than loopback (where its routing tables cannot be read: whether such an
// interface is up). Tests and the runner can set the answer; a player can force it offline
// with network.json in the config folder ({"offline": true}) or --offline.

#include <string>

class Log;

#include <chrono>

class Network {
public:
    enum class Mode { Device, Reachable, Unreachable };

    bool Reachable() const;
    void SetMode(Mode m) { mode = m; }
    Mode GetMode() const { return mode; }
    // True when the config folder's network.json says {"offline": true}.
    static bool OfflineSetting(const std::string& configDir, Log& log);

private:
    Mode mode = Mode::Device;
    mutable bool checked = false;
    mutable bool lastAnswer = false;
    mutable std::chrono::steady_clock::time_point checkedAt;
};
