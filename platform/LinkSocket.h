#pragma once
// The per-user local socket through which a second start of the game hands its link to the
// one already running (the desktop's deep-link event). The socket lives in the user's
// owner-only state directory; a sender of another user is refused by its credentials.

#include <atomic>
#include <string>
#include <thread>

class Links;

class LinkSocket {
public:
    ~LinkSocket();
    // Starts listening at path; each link received is posted to links. False when another
    // game already listens there (or the socket cannot be made).
    bool Listen(const std::string& path, Links& links);
    void Stop();
    // A second start: sends url to the game listening at path. False when none listens.
    static bool Send(const std::string& path, const std::string& url);

    static std::string PathIn(const std::string& stateDir) { return stateDir + "/links.sock"; }

private:
    void Loop(Links& links);

    int fd = -1;
    int stopPipe[2] = {-1, -1};
    std::string path;
    std::thread thread;
};
