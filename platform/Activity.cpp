#include "platform/Activity.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <thread>

#include "platform/Log.h"

extern char** environ;

const char* const Intent::ACTION_VIEW = "android.intent.action.VIEW";

Uri Uri::parse(const std::string& address) {
    Uri u{address, false};
    size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0) return u;
    for (size_t i = 0; i < colon; i++) {
        char c = address[i];
        bool ok = std::isalpha(static_cast<unsigned char>(c)) || (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
        if (!ok) return u;
    }
    for (unsigned char c : address) {
        if (c <= ' ' || c == 0x7f) return u;
    }
    u.valid = true;
    return u;
}

// The program's full path on PATH, or empty.
static std::string FindOnPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string full = dir + "/" + program;
            if (access(full.c_str(), X_OK) == 0) return full;
        }
        start = end + 1;
    }
    return "";
}

bool Activity::startActivity(const Intent& intent) {
    started.push_back(intent);
    if (intent.action != Intent::ACTION_VIEW || !intent.data.valid) {
        log.Info("activity: no activity handles " + intent.action + " " + intent.data.text);
        return false;
    }
    if (opener == Opener::Record) return true;
    std::string program = FindOnPath(openerProgram);
    if (program.empty()) {
        log.Info("activity: nothing here opens " + intent.data.text + " (no " + openerProgram + ")");
        return false;
    }
    // the address is one argument of the opener, whatever it holds
    std::string arg0 = openerProgram, arg1 = intent.data.text;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log.Info("activity: " + openerProgram + " does not start");
        return false;
    }
    // the opener's exit is of no concern to the game; reap it so it leaves no zombie
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
