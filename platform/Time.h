#pragma once
// The game's clock. Nothing reads the machine's clock behind it: the windowed game feeds it
// real frame times, the headless runner and the tests feed it by hand.

#include <cstdint>
#include <string>

// A local date and time (the device's wall clock), to the microsecond, without a time zone.
struct DateTime {
    int64_t micros = 0;  // since 0001-01-01 00:00:00

    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // "yyyy-MM-dd HH:mm:ss"; also accepts a 'T' between date and time. False on anything else.
    static bool Parse(const std::string& text, DateTime& out);
    std::string ToString() const;  // "yyyy-MM-dd HH:mm:ss", round-trips to the second
    void Civil(int& year, int& month, int& day, int& hour, int& minute, int& second) const;

    DateTime AddSeconds(double s) const { return {micros + static_cast<int64_t>(s * 1e6)}; }
    double SecondsSince(const DateTime& o) const { return static_cast<double>(micros - o.micros) / 1e6; }
    bool operator<(const DateTime& o) const { return micros < o.micros; }
    bool operator==(const DateTime& o) const { return micros == o.micros; }
};

struct Time {
    float deltaTime = 0;          // this frame, scaled
    float unscaledDeltaTime = 0;  // this frame, real
    double time = 0;              // scaled seconds since the game started
    double unscaledTime = 0;      // real seconds since the game started
    float timeScale = 1;          // 0 stops physics ticks, delayed calls and scaled waits
    float fixedDeltaTime = 0.02f; // the physics step
    int maxStepsPerFrame = 8;     // a slow frame runs at most this many physics steps
    double fixedAccumulator = 0;
    int64_t frameCount = 0;
    DateTime localNow;            // the device's local date-time, advanced by real time

    void BeginFrame(float realDelta);
};
