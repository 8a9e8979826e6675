#pragma once
// The clock and event thread of a simulated ad SDK. The SDK's state changes run on the main
// thread when their real-time delay is over (Advance); the game's event handlers are raised on
// the SDK's own thread, as a real SDK raises them, and Advance returns once they have run, so a
// run is the same for the same settings and frame times.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class SdkTimeline {
public:
    SdkTimeline() = default;
    ~SdkTimeline();
    SdkTimeline(const SdkTimeline&) = delete;
    SdkTimeline& operator=(const SdkTimeline&) = delete;

    double Now() const { return now; }
    // A state change of the SDK, seconds of real time from now (main thread).
    void After(double seconds, std::function<void()> step);
    // An event for the game's handler, raised on the SDK's thread at the end of this Advance.
    void Raise(std::function<void()> event);
    // Runs the due steps, then raises their events and waits until every handler has run.
    void Advance(double realNow);
    bool Pending() const { return !steps.empty(); }
    std::thread::id EventThread();

private:
    struct Step {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    void StartThread();
    void Loop();

    double now = 0;
    uint64_t nextOrder = 0;
    std::vector<Step> steps;
    std::vector<std::function<void()>> raised;

    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake, finished;
    std::vector<std::function<void()>> batch;
    bool busy = false;
    bool stopping = false;
};
