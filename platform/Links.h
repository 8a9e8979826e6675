#pragma once
// Links into and out of the game: the desktop stand-in for the platform's deep-link event and
// for opening an address in the browser.
//
// A link reaches the game from its command line (the launch address) or, while it runs, from
// a second start over the per-user local socket (see LinkSocket.h); either way it is handed to
// the subscribers on the main thread, inside a frame.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class Links {
public:
    using Handler = std::function<void(const std::string& url)>;

    std::string launchUrl;          // the link the game was started with; empty when none

    void Subscribe(void* owner, Handler h);
    void Unsubscribe(void* owner);
    // Any thread: queues a link; Dispatch hands it to the subscribers.
    void Post(const std::string& url);
    void Dispatch();  // main thread, once a frame

    // Opens url in the user's browser (xdg-open on the desktop, no shell between). Tests and
    // the runner replace opener to see what would open.
    void OpenInBrowser(const std::string& url);
    std::function<void(const std::string&)> opener;
    std::vector<std::string> opened;  // every address asked for, in order

private:
    std::vector<std::pair<void*, Handler>> handlers;
    std::mutex mutex;
    std::vector<std::string> queued;
};
