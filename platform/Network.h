#pragma once
// Internet reachability as the device reports it: whether a network interface other than
// loopback is up. Tests and the runner can set the answer.

class Network {
public:
    enum class Mode { Device, Reachable, Unreachable };

    bool Reachable() const;
    void SetMode(Mode m) { mode = m; }
    Mode GetMode() const { return mode; }

private:
    Mode mode = Mode::Device;
};
