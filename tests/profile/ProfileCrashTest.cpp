// A child process writes to the store and acknowledges each returned call on a pipe;
// the parent kills it at a random moment and checks that nothing acknowledged is lost.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Random.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

namespace fs = std::filesystem;

namespace {

// Checks that ProfileStore keeps what it was told when its process is killed or its file cannot
// grow. In the first test MakeOps builds the calls before the fork, so parent and child hold the
// same list; the child applies them and reports each index, and the parent replays the list up to
// the last index into a Model to compare with the reopened file. In the second the child does the
// checking itself and reports through its exit code.
enum Kind { SetInt, SetFloat, SetText, Delete, DeleteAll };

struct Op {
    Kind kind;
    std::string key;
    int i;
    float f;
    std::string s;
};

// A key holds one value of one type, so setting it with another type replaces the old value.
struct Value {
    Kind kind;  // SetInt, SetFloat or SetText
    int i;
    float f;
    std::string s;
};

using Model = std::map<std::string, Value>;

const int kKeys = 40;
// More than the largest kill count, 3001, so calls remain when the kill is sent.
const int kMaxOps = 4000;

std::string KeyName(int n) { return n == 0 ? keys::Timer : "k" + std::to_string(n); }

// Mostly the frame clock's float, then a spread of keys changing value and type.
std::vector<Op> MakeOps(uint64_t seed) {
    Random random(seed);
    std::vector<Op> ops;
    for (int n = 0; n < kMaxOps; n++) {
        // Out of 10000, 5 rolls go to DeleteAll, 995 to Delete, 3000 to the timer key and the rest
        // to the three setters. Over 4000 calls that is about two DeleteAlls a run.
        int roll = random.Range(0, 10000);
        // Single quotes and non-ASCII letters in the text would expose a store that pastes values
        // into SQL or garbles UTF-8.
        Op op{SetInt, KeyName(random.Range(1, kKeys)), int(random.Next()), random.Range(-1e6f, 1e6f),
              "v" + std::to_string(random.Next()) + " 'جام'"};
        if (roll < 5) {
            op.kind = DeleteAll;
        } else if (roll < 1000) {
            op.kind = Delete;
        } else if (roll < 4000) {
            op.kind = SetFloat;
            op.key = keys::Timer;
        } else {
            // Relies on the three setters being the first enumerators: a roll of 4000 gives 1,
            // SetFloat.
            op.kind = Kind(roll % 3);
        }
        ops.push_back(op);
    }
    return ops;
}

void Apply(Model& model, const Op& op) {
    if (op.kind == Delete) {
        model.erase(op.key);
    } else if (op.kind == DeleteAll) {
        model.clear();
    } else {
        model[op.key] = Value{op.kind, op.i, op.f, op.s};
    }
}

void Apply(ProfileStore& store, const Op& op) {
    switch (op.kind) {
        case SetInt: store.SetInt(op.key, op.i); break;
        case SetFloat: store.SetFloat(op.key, op.f); break;
        case SetText: store.SetString(op.key, op.s); break;
        case Delete: store.DeleteKey(op.key); break;
        case DeleteAll: store.DeleteAll(); break;
    }
}

bool Matches(const ProfileStore& store, const Model& model) {
    for (int n = 0; n < kKeys; n++) {
        std::string key = KeyName(n);
        auto it = model.find(key);
        if (it == model.end()) {
            if (store.HasKey(key)) return false;
            continue;
        }
        const Value& v = it->second;
        // Each fallback differs from the expected value, so a missing key cannot pass by returning
        // it: ~i is never i, f + 1 is not f in the range used, and generated texts start with v.
        if (v.kind == SetInt && (!store.HasKey(key) || store.GetInt(key, ~v.i) != v.i)) return false;
        if (v.kind == SetFloat && store.GetFloat(key, v.f + 1.0f) != v.f) return false;
        if (v.kind == SetText && store.GetString(key, "absent") != v.s) return false;
    }
    return true;
}

std::string IntegrityCheck(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    std::string result = "cannot open";
    // No create flag, so a missing file fails instead of passing as an empty database.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        // Copied now, because the text belongs to the statement and is gone after finalize.
        result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return result;
}

// Never returns: the child must not run the parent's test machinery.
[[noreturn]] void RunChild(const std::string& file, const std::vector<Op>& ops, int ackFd) {
    {
        // The inner scope closes the store before _exit, which runs no destructors.
        ProfileStore store(file);
        if (!store.Persistent()) {
            _exit(3);
        }
        for (size_t n = 0; n < ops.size(); n++) {
            Apply(store, ops[n]);
            char line[16];
            int len = std::snprintf(line, sizeof(line), "%zu\n", n);
            // Sent only after the call has returned, and with write rather than stdio, so no
            // acknowledgement waits in a buffer that dies with the process.
            if (write(ackFd, line, len) != len) {
                _exit(4);
            }
        }
    }
    _exit(0);
}

// Reads acknowledgements, kills the child after killAfter of them, then drains the pipe
// to its end: lines the child wrote before dying count as acknowledged too.
int LastAcknowledged(int ackFd, pid_t child, int killAfter) {
    int seen = 0;
    int last = -1;
    // Kept across reads, since a number may be split: 12, then 7 with its newline, give 127. A
    // line cut off by the kill is not counted.
    int current = 0;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(ackFd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of the pipe, or a read error. The result is -1 if no full line came.
        if (got <= 0) {
            return last;
        }
        for (ssize_t n = 0; n < got; n++) {
            if (buffer[n] == '\n') {
                last = current;
                current = 0;
                if (++seen == killAfter) {
                    kill(child, SIGKILL);
                }
            } else {
                current = current * 10 + (buffer[n] - '0');
            }
        }
    }
}

TEST(ProfileCrash, KilledWriterLosesNoAcknowledgedWrite) {
    std::string dir = (fs::temp_directory_path() / "zv-profile-crash-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    for (uint64_t seed = 1; seed <= 20; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string file = dir + "/run" + std::to_string(seed) + ".db";
        std::vector<Op> ops = MakeOps(seed);
        int killAfter = Random(seed * 977).Range(1, 3001);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunChild(file, ops, fds[1]);
        }
        // Without this the parent itself would hold the pipe open and its read would never reach
        // the end.
        close(fds[1]);
        int last = LastAcknowledged(fds[0], child, killAfter);
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child may finish all its calls before the signal lands, so a normal exit with 0 is
        // accepted too.
        ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "child status " << status;
        // Indexes start at 0, so killAfter lines end at killAfter - 1 or later.
        ASSERT_GE(last, killAfter - 1);

        // The call in flight when the child died may or may not have landed.
        Model acknowledged;
        for (int n = 0; n <= last; n++) {
            Apply(acknowledged, ops[n]);
        }
        Model withInFlight = acknowledged;
        if (last + 1 < kMaxOps) {
            Apply(withInFlight, ops[last + 1]);
        }

        EXPECT_EQ(IntegrityCheck(file), "ok");
        ProfileStore store(file);
        EXPECT_TRUE(store.Persistent());
        EXPECT_TRUE(Matches(store, acknowledged) || Matches(store, withInFlight))
            << "killed after " << last + 1 << " acknowledged writes";
    }
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
    }
    fs::remove_all(dir);
}

// A file-size limit (ulimit -f) or a full disk: the process lives, the failure is told
// once, and every change made meanwhile is saved with the first write that works again.
TEST(ProfileCrash, WritesPastAFileSizeLimitAreKeptAndSavedWhenTheyCanBe) {
    std::string dir = (fs::temp_directory_path() / "zv-profile-fsize-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::string file = dir + "/profile.db";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered, so the process may raise it again later.
        rlim_t hard = limit.rlim_max;
        limit.rlim_cur = 96 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        int failures = 0, notices = 0;
        {
            Log log([&](const std::string& line) { failures += line.find("could not save") != std::string::npos; });
            ProfileStore store(file, &log);
            // About 800,000 bytes in all, far over the 96 KiB limit.
            for (int i = 0; i < 200; i++) {
                store.SetString("k" + std::to_string(i), std::string(4000, char('a' + i % 26)));
                notices += store.TakeSaveNotice();
            }
            if (store.UnsavedCount() == 0) _exit(10);  // the limit never bit
            if (failures != 1 || notices != 1) _exit(11);
            limit.rlim_cur = hard;
            setrlimit(RLIMIT_FSIZE, &limit);
            // One write that succeeds has to carry the whole backlog with it.
            store.SetInt("after", 1);
            if (store.UnsavedCount() != 0) _exit(12);
        }
        // A second store, opened after the first is closed, has only the file to read from.
        ProfileStore reopened(file);
        for (int i = 0; i < 200; i++) {
            if (reopened.GetString("k" + std::to_string(i)) != std::string(4000, char('a' + i % 26))) _exit(13);
        }
        _exit(reopened.GetInt("after") == 1 ? 0 : 14);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Crossing the limit raises SIGXFSZ, which by default ends the process.
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no write failed, 11: not told exactly once, 12: backlog not saved, 13-14: lost";
    fs::remove_all(dir);
}

}  // namespace
