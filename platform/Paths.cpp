/*
 * Works out where the game's files live and creates those directories. Building a Paths only joins
 * strings and touches no disk; MakePrivateDirs does the creating, and DefaultContentDir probes for
 * the scene list.
 */
#include "platform/Paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

static std::string EnvDir(const char* var, const char* fallbackBelowHome) {
    const char* v = std::getenv(var);
    // A relative or empty value is ignored, as the XDG convention asks.
    if (v && v[0] == '/') {
        return std::string(v) + "/zentrovale";
    }
    const char* home = std::getenv("HOME");
    // Without HOME the result lies below the working directory, as in ./.config/zentrovale.
    std::string base = home && home[0] ? home : ".";
    return base + "/" + fallbackBelowHome + "/zentrovale";
}

Paths Paths::FromEnvironment() {
    return {EnvDir("XDG_DATA_HOME", ".local/share"), EnvDir("XDG_STATE_HOME", ".local/state"),
            EnvDir("XDG_CONFIG_HOME", ".config")};
}

Paths Paths::Under(const std::string& dir) { return {dir + "/data", dir + "/state", dir + "/config"}; }

bool MakePrivateDirs(const std::string& dir) {
    if (dir.empty()) {
        return false;
    }
    // Starts at 1 so that a leading slash gives no empty part: "/a/b" makes "/a", then "/a/b".
    for (size_t at = 1; at <= dir.size(); at++) {
        if (at == dir.size() || dir[at] == '/') {
            std::string part = dir.substr(0, at);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    // The game's own directory is owner-only even when someone made it wider.
    struct stat st;
    // mkdir reports EEXIST for a plain file too, so what stands there must prove to be a
    // directory.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if ((st.st_mode & 077) != 0) chmod(dir.c_str(), st.st_mode & 0700);
    return true;
}

std::string DefaultContentDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        for (fs::path candidate : {dir / ".." / "share" / "zentrovale" / "content", dir / "content"}) {
            if (fs::is_regular_file(candidate / "scenes.json", ec)) return candidate.lexically_normal().string();
        }
    }
    return "content";
}
