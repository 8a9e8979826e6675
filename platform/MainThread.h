#pragma once
// Work handed to the game's main thread from other threads (an SDK's event thread). The thread
// that makes the queue is the main thread; Drain runs the handed work there, once a frame.

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class MainThread {
public:
    MainThread() : mainId(std::this_thread::get_id()) {}

    void Post(std::function<void()> work);  // any thread
    int Drain();                            // main thread; returns how many ran
    bool IsMainThread() const { return std::this_thread::get_id() == mainId; }

private:
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    std::thread::id mainId;
};
