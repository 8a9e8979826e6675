/*
 * Collects links from other threads and hands them to subscribers on the thread that calls
 * Dispatch, and opens addresses outside the game. Post and Dispatch share the queue under the
 * mutex; the handler list has no lock, so it belongs to the dispatching thread.
 */
#include "platform/Links.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

void Links::Subscribe(void* owner, Handler h) { handlers.emplace_back(owner, std::move(h)); }

void Links::Unsubscribe(void* owner) {
    std::erase_if(handlers, [owner](const auto& p) { return p.first == owner; });
}

void Links::Post(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex);
    queued.push_back(url);
}

void Links::Dispatch() {
    std::vector<std::string> now;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Swapping the queue out lets handlers run without the lock, so one may call Post; its
        // link waits for the next Dispatch.
        now.swap(queued);
    }
    for (const std::string& url : now) {
        auto copy = handlers;  // a handler may unsubscribe
        for (auto& [owner, h] : copy) h(url);
    }
}

void Links::OpenInBrowser(const std::string& url) {
    opened.push_back(url);
    if (opener) {
        opener(url);
        return;
    }
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) {
        // xdg-open hands the address on and ends at once; reap it so no zombie stays
        int status = 0;
        waitpid(pid, &status, WNOHANG);
    }
}
