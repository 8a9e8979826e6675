/*
 * Runs scheduled steps on the caller's thread in order of due time, then hands the raised events
 * to a worker thread as one batch and blocks until it has run them. The worker starts when first
 * needed. The mutex covers the batch and its flags, not steps and raised, which rely on Advance
 * being blocked while handlers run.
 */
#include "platform/SdkTimeline.h"

#include <algorithm>

SdkTimeline::~SdkTimeline() {
    if (!worker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void SdkTimeline::After(double seconds, std::function<void()> step) {
    steps.push_back({now + std::max(0.0, seconds), nextOrder++, std::move(step)});
}

void SdkTimeline::Raise(std::function<void()> event) { raised.push_back(std::move(event)); }

void SdkTimeline::Advance(double realNow) {
    now = std::max(now, realNow);
    // a step may schedule another that is already due: run until none is
    while (true) {
        auto due = std::min_element(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (due == steps.end() || due->due > now) break;
        // Moved out and erased before the call, since the step may call After, which can
        // reallocate steps and invalidate the iterator.
        std::function<void()> fn = std::move(due->fn);
        steps.erase(due);
        fn();
    }
    if (raised.empty()) return;
    StartThread();
    std::unique_lock<std::mutex> lock(mutex);
    batch.swap(raised);
    raised.clear();
    busy = true;
    wake.notify_all();
    finished.wait(lock, [this] { return !busy; });
}

std::thread::id SdkTimeline::EventThread() {
    StartThread();
    return worker.get_id();
}

void SdkTimeline::StartThread() {
    if (!worker.joinable()) worker = std::thread([this] { Loop(); });
}

void SdkTimeline::Loop() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return busy || stopping; });
        if (stopping) return;
        std::vector<std::function<void()>> events;
        events.swap(batch);
        // Released while the handlers run; busy stays true until the last one returns, which is
        // what Advance waits for.
        lock.unlock();
        for (auto& e : events) e();
        lock.lock();
        busy = false;
        finished.notify_all();
    }
}
