#pragma once
// A private redis-server for one test program: a unix socket in a temporary directory, no TCP
// port, nothing saved. Started once, stopped by its pid at the end.

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <sched.h>

#include <cstdio>

#include <chrono>
#include <filesystem>
#include <string>

extern char** environ;

class PrivateRedis {
public:
    PrivateRedis() {
        dir = std::filesystem::temp_directory_path() / ("zv-redis-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        socket = (dir / "r.sock").string();
        std::string d = dir.string();
        const char* argv[] = {"redis-server", "--port", "0", "--unixsocket", socket.c_str(), "--dir", d.c_str(),
                              "--save", "", "--appendonly", "no", "--daemonize", "no", nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, (dir / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawnp(&pid, "redis-server", &fa, nullptr, const_cast<char**>(argv), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        // Ready when the socket accepts (bounded; the server is up in milliseconds).
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid > 0 && !Accepts() && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            sched_yield();
        }
        ready = pid > 0 && Accepts();
    }
    ~PrivateRedis() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    bool Accepts() const {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socket.c_str());
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    std::filesystem::path dir;
    std::string socket;
    pid_t pid = -1;
    bool ready = false;
};

// The one private server of this test program.
inline PrivateRedis& SharedRedis() {
    static PrivateRedis redis;
    return redis;
}
