/*
 * Reads whole files, replaces them, appends lines to them and renames damaged ones out of the way,
 * using POSIX calls directly. Failures come back as a result with a reason in why, mostly the text
 * of errno, which has to be fetched before another call can change it. New files get mode 0600,
 * open to the owner alone.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

static std::string Reason() { return std::strerror(errno); }

ReadResult ReadRegularFile(const std::string& path, std::string& out, std::string& why, size_t maxBytes) {
    out.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is a result of its own and leaves why untouched.
        if (errno == ENOENT) return ReadResult::Missing;
        why = Reason();
        return ReadResult::Failed;
    }
    struct stat st;
    ReadResult result = ReadResult::Ok;
    // Asks about the opened descriptor, not the path, so the checks hold for the very file that is
    // read.
    if (fstat(fd, &st) != 0) {
        why = Reason();
        result = ReadResult::Failed;
    } else if (S_ISDIR(st.st_mode)) {
        why = "is a directory";
        result = ReadResult::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        result = ReadResult::Failed;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = "is larger than " + std::to_string(maxBytes) + " bytes";
        result = ReadResult::Failed;
    } else {
        out.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < out.size()) {
            ssize_t n = read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = Reason();
                result = ReadResult::Failed;
                break;
            }
            if (n == 0) break;  // shrank while read
            got += static_cast<size_t>(n);
        }
        // Cuts the buffer to what arrived; bytes added after fstat are not read.
        out.resize(got);
    }
    close(fd);
    if (result != ReadResult::Ok) out.clear();
    return result;
}

static bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the caller's message.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& data, std::string& why) {
    std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        why = "cannot create " + tmp + ": " + Reason();
        return false;
    }
    fchmod(fd, 0600);  // a left-over temporary file may have been wider
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool ok = WriteAll(fd, data) && fsync(fd) == 0;
    if (!ok) why = "cannot write " + tmp + ": " + Reason();
    // Closing can report a late write error; an earlier reason is kept.
    if (close(fd) != 0 && ok) {
        why = "cannot write " + tmp + ": " + Reason();
        ok = false;
    }
    // Within one directory rename swaps the file in one step, so readers find the old content or
    // the new.
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
        why = "cannot replace " + path + ": " + Reason();
        ok = false;
    }
    if (!ok) unlink(tmp.c_str());
    return ok;
}

bool AppendLine(const std::string& path, const std::string& line, std::string& why) {
    // O_NONBLOCK makes opening a FIFO without a reader fail instead of waiting.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        why = "cannot open " + path + ": " + Reason();
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) {
        why = path + " is not a regular file";
    } else {
        // Drops group and other access and execute bits: 0644 becomes 0600, 0444 becomes 0400.
        if ((st.st_mode & 077) != 0) fchmod(fd, st.st_mode & 0600);
        ok = WriteAll(fd, line + "\n");
        if (!ok) why = "cannot write " + path + ": " + Reason();
    }
    close(fd);
    return ok;
}

std::string SetAsideCorrupt(const std::string& path) {
    char stamp[32];
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    std::string aside = path + ".corrupt-" + stamp;
    struct stat st;
    // A name already taken gets -2, then -3 and so on. lstat also counts a dangling link as taken.
    for (int n = 2; lstat(aside.c_str(), &st) == 0; n++) aside = path + ".corrupt-" + stamp + "-" + std::to_string(n);
    // An empty result means that the rename failed and the file is still at path.
    return rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
}
