#include "platform/MainThread.h"

void MainThread::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex);
    queue.push_back(std::move(work));
}

int MainThread::Drain() {
    int ran = 0;
    // work posted by the work itself waits for the next frame
    std::vector<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> lock(mutex);
        now.swap(queue);
    }
    for (auto& w : now) {
        w();
        ran++;
    }
    return ran;
}
