/*
 * Passes a link, as one line of text, from a second process to the one listening. Listen binds the
 * socket and starts a thread in Loop, which serves senders one at a time and posts their links.
 * Stop wakes that thread through a pipe, joins it and removes the socket file. Send is the client
 * side and also the probe by which Listen finds a running listener.
 */
#include "platform/LinkSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/Links.h"

namespace {

constexpr size_t kMaxLink = 4096;

bool Address(const std::string& path, sockaddr_un& a) {
    // The terminating zero must fit too: with Linux's 108-byte sun_path the longest path is 107
    // bytes.
    if (path.size() + 1 > sizeof a.sun_path) return false;
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

LinkSocket::~LinkSocket() { Stop(); }

bool LinkSocket::Send(const std::string& path, const std::string& url) {
    sockaddr_un a;
    if (url.size() > kMaxLink || !Address(path, a)) return false;
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    std::string line = url + "\n";
    ok = ok && ::send(s, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    ::close(s);
    return ok;
}

bool LinkSocket::Listen(const std::string& p, Links& links) {
    sockaddr_un a;
    if (!Address(p, a)) return false;
    if (Send(p, "")) return false;  // a game already listens (an empty line carries no link)
    ::unlink(p.c_str());            // a socket left by a game that ended
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind creates the socket file under this mask, so only the owner gets access. The mask holds
    // for the whole process and is put back right after.
    mode_t old = umask(0077);
    bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 8) == 0;
    umask(old);
    if (!bound || pipe(stopPipe) != 0) {
        Stop();
        return false;
    }
    path = p;
    // The thread keeps a reference to links, which must therefore live until Stop has joined it.
    thread = std::thread([this, &links] { Loop(links); });
    return true;
}

void LinkSocket::Loop(Links& links) {
    while (true) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) continue;
        if (p[1].revents) return;
        int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        ucred cred{};
        socklen_t len = sizeof cred;
        if (getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
            ::close(c);
            continue;
        }
        std::string line;
        char buf[512];
        pollfd cp = {c, POLLIN, 0};
        // The <= lets a link of exactly 4096 bytes go on to read its newline. A sender silent for
        // two seconds ends the wait, and a line without a newline is not posted.
        while (line.size() <= kMaxLink && line.find('\n') == std::string::npos && poll(&cp, 1, 2000) > 0) {
            ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(c);
        size_t nl = line.find('\n');
        if (nl != std::string::npos && nl > 0 && nl <= kMaxLink) links.Post(line.substr(0, nl));
    }
}

void LinkSocket::Stop() {
    if (stopPipe[1] >= 0) (void)!::write(stopPipe[1], "x", 1);
    // Join before closing: the thread still uses these descriptors until it returns.
    if (thread.joinable()) thread.join();
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
    for (int& f : stopPipe) {
        if (f >= 0) ::close(f);
        f = -1;
    }
    fd = -1;
    path.clear();
}
