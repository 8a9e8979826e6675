/*
 * Checks addresses and starts view intents. startActivity records each intent before judging it,
 * so refused ones are in the list too; a valid view intent then either counts as handled at once
 * in Record mode or launches openerProgram as a child process.
 */
#include "platform/Activity.h"

#include <spawn.h>
#include <sys/wait.h>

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
    // Read as unsigned, bytes of UTF-8 text above 0x7f pass; as negative signed values they would
    // count as control characters.
    for (unsigned char c : address) {
        if (c <= ' ' || c == 0x7f) return u;
    }
    u.valid = true;
    return u;
}

bool Activity::startActivity(const Intent& intent) {
    started.push_back(intent);
    if (intent.action != Intent::ACTION_VIEW || !intent.data.valid) {
        log.Info("activity: no activity handles " + intent.action + " " + intent.data.text);
        return false;
    }
    if (opener == Opener::Record) return true;
    // the address is one argument of the opener, whatever it holds
    std::string arg0 = openerProgram, arg1 = intent.data.text;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    // Zero means only that the process started, not that it opened the address.
    if (posix_spawnp(&pid, arg0.c_str(), nullptr, nullptr, argv, environ) != 0) {
        log.Info("activity: nothing here opens " + intent.data.text + " (" + openerProgram + " does not start)");
        return false;
    }
    // the opener's exit is of no concern to the game; reap it so it leaves no zombie
    std::thread([pid] {
        int status = 0;
        // The pid is captured by value because this detached thread outlives the call.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
