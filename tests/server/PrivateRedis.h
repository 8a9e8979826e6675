#pragma once
// A private redis-server for one test program: a unix socket in a temporary directory, no TCP
// port, nothing saved. Started once, stopped by its pid at the end; and killed by the kernel
// when the program ends any other way (a crash, an abort, SIGKILL, a ctest timeout), so it never
// outlives it and never holds ctest's output pipe open.
// Start it from the main thread: the kernel's "parent death" is the death of the thread that
// forked it.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class PrivateRedis {
public:
    PrivateRedis() {
        dir = std::filesystem::temp_directory_path() / ("zv-redis-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        socket = (dir / "r.sock").string();
        pid = Start();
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
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

private:
    // Everything the child needs is made before the fork: between fork and exec a threaded
    // program may only make async-signal-safe calls.
    pid_t Start() const {
        std::string exe = OnPath("redis-server");
        if (exe.empty()) return -1;
        std::string d = dir.string(), log = (dir / "log").string();
        const char* argv[] = {exe.c_str(), "--port", "0", "--unixsocket", socket.c_str(), "--dir", d.c_str(),
                              "--save", "", "--appendonly", "no", "--daemonize", "no", nullptr};
        pid_t parent = ::getpid();
        pid_t child = fork();
        if (child != 0) return child;
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) _exit(127);  // the program died before the line above
        int in = open("/dev/null", O_RDONLY);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
        syscall(SYS_close_range, 3u, ~0u, 0u);  // no descriptor of the test program stays open in the server
        execv(exe.c_str(), const_cast<char* const*>(argv));
        _exit(127);
    }
    static std::string OnPath(const char* name) {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
        for (size_t start = 0; start <= dirs.size();) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            std::string candidate = dirs.substr(start, end - start) + "/" + name;
            if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
        return {};
    }
};

// The one private server of this test program.
inline PrivateRedis& SharedRedis() {
    static PrivateRedis redis;
    return redis;
}
