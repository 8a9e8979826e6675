/*
 * Runs one acceptor thread and one worker thread for each connection, all of them waiting in poll
 * on their own socket and on a shared stop pipe. A worker cuts the byte stream into requests,
 * stores each one under the mutex and only then asks the script, so a request can be looked up by
 * the time its answer arrives. The script runs on the worker threads, possibly on several at once,
 * and must guard whatever it shares with the test. Destruction wakes all threads through the pipe
 * and joins them before the descriptors are closed.
 */
#pragma once
// A scripted HTTP server on the loopback for the client's tests: it records every request as
// it came over the wire (header order and body bytes intact) and answers each as the script
// says, or never (the connection is held open until the server stops).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct WireRequest {
    std::string method, path;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
    std::string body;

    // Names match in any letter case and the first match wins. A missing header also gives "",
    // which is why HasHeader exists.
    std::string Header(const std::string& name) const {
        for (auto& [k, v] : headers) {
            if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
        }
        return "";
    }
    bool HasHeader(const std::string& name) const {
        for (auto& [k, v] : headers) {
            if (strcasecmp(k.c_str(), name.c_str()) == 0) return true;
        }
        return false;
    }
};

struct WireReply {
    int status = 200;
    std::string body;
};

class FaultServer {
public:
    // nullopt: never answer.
    using Script = std::function<std::optional<WireReply>(const WireRequest&)>;

    explicit FaultServer(Script s) : script(std::move(s)) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
        a.sin_port = 0;
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 64);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        if (pipe(stopPipe) != 0) stopPipe[0] = stopPipe[1] = -1;
        // Started last, because the thread uses the listener and the pipe, and in the
        // constructor's body, when the members declared after acceptor exist too.
        acceptor = std::thread([this] { Accept(); });
    }
    ~FaultServer() {
        stopping = true;
        if (stopPipe[1] >= 0) (void)!write(stopPipe[1], "x", 1);
        // The acceptor goes first: only it adds to workers, so once it has ended the list can be
        // walked without a lock.
        acceptor.join();
        for (auto& t : workers) t.join();
        ::close(listener);
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    // Returns a copy, so a test can walk it while workers go on adding requests.
    std::vector<WireRequest> Requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    std::vector<std::string> Paths() {
        std::vector<std::string> out;
        for (auto& r : Requests()) out.push_back(r.method + " " + r.path);
        return out;
    }
    // Compares the path alone, so a GET and a POST to the same path both count.
    int Count(const std::string& path) {
        int n = 0;
        for (auto& r : Requests()) n += r.path == path;
        return n;
    }

    int port = 0;

private:
    void Accept() {
        while (!stopping) {
            pollfd p[2] = {{listener, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (poll(p, 2, -1) <= 0) continue;
            // Looked at before the listener, so that a stop wins over a connection that is still
            // waiting.
            if (p[1].revents) break;
            int c = ::accept(listener, nullptr, nullptr);
            if (c < 0) continue;
            workers.emplace_back([this, c] { Serve(c); });
        }
    }
    // Adds what one read delivers, at most 4096 bytes. False means ten seconds of silence, a stop,
    // a closed connection or an error, and Serve then gives the connection up.
    bool ReadMore(int c, std::string& buf) {
        pollfd p[2] = {{c, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        if (poll(p, 2, 10000) <= 0 || p[1].revents) return false;
        char chunk[4096];
        ssize_t n = ::read(c, chunk, sizeof chunk);
        if (n <= 0) return false;
        buf.append(chunk, static_cast<size_t>(n));
        return true;
    }
    void Serve(int c) {
        // Outlives a single request: bytes read past the end of one are the beginning of the next.
        std::string buf;
        while (true) {  // one connection may carry several requests (keep-alive)
            size_t end;
            while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
                if (!ReadMore(c, buf)) return Close(c);
            }
            WireRequest r;
            std::string head = buf.substr(0, end);
            size_t lineEnd = head.find("\r\n");
            std::string first = head.substr(0, lineEnd);
            // "POST /api/launch HTTP/1.1" is cut at its first and last space into "POST" and
            // "/api/launch".
            size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
            r.method = first.substr(0, sp1);
            r.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
            size_t length = 0;
            // Here at stands on the line break before a header, hence the + 2. The last header has
            // no break after it, so next becomes npos and ends the loop.
            for (size_t at = lineEnd; at != std::string::npos && at < head.size();) {
                size_t next = head.find("\r\n", at + 2);
                std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
                size_t colon = line.find(':');
                std::string k = line.substr(0, colon), v = colon == std::string::npos ? "" : line.substr(colon + 1);
                while (!v.empty() && v[0] == ' ') v.erase(0, 1);
                r.headers.emplace_back(k, v);
                if (strcasecmp(k.c_str(), "Content-Length") == 0) length = std::stoul(v);
                at = next;
            }
            buf.erase(0, end + 4);
            while (buf.size() < length) {
                if (!ReadMore(c, buf)) return Close(c);
            }
            r.body = buf.substr(0, length);
            buf.erase(0, length);
            std::optional<WireReply> reply;
            {
                // The lock is released before the script is called, so a slow script does not
                // block Requests or the other workers.
                std::lock_guard<std::mutex> lock(mutex);
                seen.push_back(r);
            }
            reply = script(r);
            if (!reply) {  // hold the connection, say nothing
                // Waits for the stop pipe alone, so the client meets an open connection that stays
                // silent.
                pollfd p = {stopPipe[0], POLLIN, 0};
                poll(&p, 1, -1);
                return Close(c);
            }
            std::string out = "HTTP/1.1 " + std::to_string(reply->status) + " X\r\nContent-Length: " +
                              std::to_string(reply->body.size()) + "\r\n\r\n" + reply->body;
            if (::write(c, out.data(), out.size()) < 0) return Close(c);
        }
    }
    void Close(int c) { ::close(c); }

    Script script;
    int listener = -1;
    // The byte written at the end is never read, so the pipe stays readable and wakes every
    // thread.
    int stopPipe[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::vector<WireRequest> seen;
};
