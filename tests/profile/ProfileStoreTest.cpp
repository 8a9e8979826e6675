/*
 * Exercises a key-value store of ints, floats and strings kept in an SQLite file, mostly by
 * writing values, destroying the store and opening a second one on the same path. The fixture
 * gives every test its own directory and a log that keeps its lines, so a test can check both what
 * was stored and what was reported. Other tests prepare the file before the store sees it:
 * damaged, empty, unreadable, or blocked by a directory. They then check whether the store
 * replaces the file, uses it, or leaves it alone and works in memory. A last test covers the
 * default path and needs only environment variables.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Random.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

namespace fs = std::filesystem;

namespace {

// Owns one directory on disk and deletes it with its contents when it goes out of scope. Any store
// or file inside must be finished with by then, so declare the TempDir before whatever uses it.
struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp needs a writable buffer ending in six X characters and overwrites them in place,
        // hence the local string instead of a literal. The pointer it returns is that same buffer,
        // which is copied into path before pattern dies.
        std::string pattern = (fs::temp_directory_path() / "zv-profile-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

// A file that cannot be opened reads as an empty string, so a comparison of contents alone does
// not tell a missing file from an empty one.
std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed by the
// end of the statement and the bytes can be read back at once.
void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Builds a database with plain SQL, outside the store.
void WriteDatabase(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT macros return from this helper only, not from the calling test, and they compile only
    // because the helper returns void.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Returns full paths, in whatever order the directory yields them, so a caller that cares about
// order has to sort.
std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test that does not scan the rest of the name.
        if (name.rfind(prefix, 0) == 0) {
            found.push_back(e.path().string());
        }
    }
    return found;
}

// Compares bit patterns, because == would accept 0.0f for -0.0f and would reject NaN against
// itself. Two NaNs count as equal whatever their payload bits.
bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Members are built in declaration order, and file is derived from dir.path, so dir has to stay
// above file. A store opened in a test body holds a pointer to log; being a local, it is gone
// before the fixture's members are.
class ProfileStoreTest : public ::testing::Test {
protected:
    ProfileStoreTest() : log(Log::Sink()) { log.SetKeepLines(true); }

    // Each call makes a new store on the same path. To test a reopen, reset the old pointer first:
    // in store = Open() alone, the new store would be constructed while the old one still had the
    // file open.
    std::unique_ptr<ProfileStore> Open() { return std::make_unique<ProfileStore>(file, &log); }

    // Looks for the text anywhere in any line kept so far, so it cannot tell which call produced
    // the line. Tests that need that count the lines before and after.
    bool Logged(const std::string& part) const {
        for (const std::string& line : log.Lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    TempDir dir;
    std::string file = dir.path + "/profile.db";
    Log log;
};

// One stored value of any type, checked against a store.
struct Case {
    std::string key;
    // Selects which one of i, f and s is meaningful; the helpers below fill the other two with
    // zero or an empty string.
    char type;  // 'i', 'f', 't'
    int i;
    float f;
    std::string s;
};

Case Int(const std::string& key, int i) { return {key, 'i', i, 0.0f, ""}; }
Case Float(const std::string& key, float f) { return {key, 'f', 0, f, ""}; }
Case Text(const std::string& key, const std::string& s) { return {key, 't', 0, 0.0f, s}; }

// Any type other than 'i' or 'f' is written as text.
void Write(ProfileStore& store, const Case& c) {
    if (c.type == 'i') {
        store.SetInt(c.key, c.i);
    } else if (c.type == 'f') {
        store.SetFloat(c.key, c.f);
    } else {
        store.SetString(c.key, c.s);
    }
}

// Passes a default that differs from the expected value, so a store that quietly fell back to the
// default would fail. For ints the default is the bitwise complement, which can't equal the value
// itself: for 0 it is -1, for -1 it is 0.
void Expect(const ProfileStore& store, const Case& c) {
    SCOPED_TRACE("key " + c.key);
    EXPECT_TRUE(store.HasKey(c.key));
    if (c.type == 'i') {
        EXPECT_EQ(store.GetInt(c.key, ~c.i), c.i);
    } else if (c.type == 'f') {
        EXPECT_TRUE(SameFloat(store.GetFloat(c.key, 12345.0f), c.f)) << store.GetFloat(c.key);
    } else {
        EXPECT_EQ(store.GetString(c.key, "wrong"), c.s);
    }
}

TEST_F(ProfileStoreTest, AbsentKeysReadTheDefaultsQuietly) {
    auto store = Open();
    EXPECT_TRUE(store->Persistent());
    EXPECT_FALSE(store->HasKey(keys::Coin));
    EXPECT_EQ(store->GetInt(keys::Coin), 0);
    EXPECT_EQ(store->GetFloat(keys::Timer), 0.0f);
    EXPECT_EQ(store->GetString(keys::Username), "");
    EXPECT_EQ(store->GetInt(keys::Coin, 7), 7);
    EXPECT_EQ(store->GetFloat(keys::Timer, 2.5f), 2.5f);
    EXPECT_EQ(store->GetString(keys::Username, "guest"), "guest");
    // Deleting a key that was never set must be as quiet as reading one; the empty log below
    // covers both.
    store->DeleteKey(keys::Coin);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ProfileStoreTest, ValuesSurviveReopeningExactly) {
    // These values break stores that go through decimal text, lose the sign of zero or flush
    // subnormals. 16777218 is 2^24 + 2, in the range where neighbouring floats are 2 apart. The
    // text cases cover quoting, multi-byte characters, format specifiers and length, and two keys
    // carry awkward characters themselves.
    const std::vector<Case> cases = {
        Int("int zero", 0),
        Int("int min", std::numeric_limits<int>::min()),
        Int("int max", std::numeric_limits<int>::max()),
        Int("int negative", -1),
        Float("float tenth", 0.1f),
        Float("float tiny", 1e-7f),
        Float("float max", FLT_MAX),
        Float("float min normal", FLT_MIN),
        Float("float subnormal", std::numeric_limits<float>::denorm_min()),
        Float("float negative zero", -0.0f),
        Float("float integral", 3.0f),
        Float("float odd above 2^24", 16777218.0f),
        Float("float negative", -123.456f),
        Float("float infinity", std::numeric_limits<float>::infinity()),
        Float("float nan", std::numeric_limits<float>::quiet_NaN()),
        Text("text empty", ""),
        Text("text quotes", "it's \"quoted\"'); DROP TABLE prefs; --"),
        Text("text persian", "جام"),
        Text("text mixed", "Ali جام 🏆\nline two\t%s %d"),
        Text("text long", std::string(100000, 'x')),
        Text("کلید", "a key in Persian"),
        Int("key with 'quote'", 5),
    };
    auto store = Open();
    for (const Case& c : cases) {
        Write(*store, c);
    }
    // The first pass reads through the store that wrote the values, the second through a fresh
    // one. A failure in the second alone points at saving or loading.
    for (const Case& c : cases) {
        Expect(*store, c);
    }
    store.reset();
    store = Open();
    for (const Case& c : cases) {
        Expect(*store, c);
    }
    EXPECT_TRUE(log.Lines().empty());
}

// Writes only ever append to the log; RestartLog copies it into the file and starts it over.
TEST_F(ProfileStoreTest, RestartingTheLogPutsEveryWriteIntoTheFileAndEmptiesTheLog) {
    auto store = Open();
    for (int i = 0; i < 10; i++) store->SetInt("early" + std::to_string(i), i);
    // The frames in the log now, as a passive checkpoint from another connection counts them.
    auto logFrames = [&] {
        sqlite3* other = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        sqlite3_busy_timeout(other, 2000);  // the store's own checkpoint may be running
        sqlite3_exec(other, "PRAGMA schema_version", nullptr, nullptr, nullptr);  // opens the log
        int frames = -1, copied = -1;
        // A passive checkpoint waits for no reader or writer and does not itself shorten the log,
        // so counting the frames leaves the count as it was.
        sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
        sqlite3_close(other);
        return frames;
    };
    // Ten small writes are below the length at which RestartLog(false) acts, so the count has to
    // come out the same on both sides of the call.
    int before = logFrames();
    store->RestartLog(false);
    EXPECT_EQ(logFrames(), before) << "a scene load leaves a short log alone";

    // Each SetInt must add at least one frame, so 300 of them raise the count by 300 or more. Had
    // a write started the log over in between, the count would have dropped below that.
    for (int i = 0; i < 300; i++) store->SetInt("k" + std::to_string(i), i);
    EXPECT_GE(logFrames(), before + 300) << "no write started the log over";
    store->RestartLog(false);
    EXPECT_LE(logFrames(), 1) << "only the write that starts the new log";

    // The database file alone, without its log, holds every value.
    std::string copy = dir.path + "/copy.db";
    // Only the main file is copied, not its -wal companion, so a value still waiting in the log
    // would be missing from the count below.
    fs::copy_file(file, copy);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // 10 "early" keys plus 300 "k" keys.
    EXPECT_EQ(sqlite3_column_int(st, 0), 310);
    sqlite3_finalize(st);
    sqlite3_close(db);

    // A write made after the restart has to survive as well, next to k299, which was already moved
    // into the file.
    store->SetInt("after", 1);
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetInt("after"), 1);
    EXPECT_EQ(store->GetInt("k299"), 299);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ProfileStoreTest, KeysAreIndependentAndCaseSensitive) {
    EXPECT_EQ(keys::ShirtKey(12), "shirt12");
    EXPECT_EQ(keys::ShortsKey(12), "shorts12");
    EXPECT_EQ(keys::ShirtKey(7), "shirt7");
    EXPECT_EQ(keys::ChestKey(3), keys::Chest3);
    // shirt1, shirt12 and shirt120 are prefixes of one another, which catches prefix matching. The
    // timer keys differ in case and hold a float, an int and a text, so a lookup that ignored case
    // would let one overwrite another.
    const std::vector<Case> cases = {
        Int(keys::ShirtKey(12), 1),
        Int(keys::ShortsKey(12), 2),
        Int(keys::ShirtKey(1), 3),
        Int(keys::ShirtKey(120), 4),
        Float(keys::Timer, 61.25f),
        Int("timer", 6),
        Text("TIMER", "upper"),
        Float(keys::TimerLeft, 9.5f),
        Int(keys::TimerRunning, 1),
    };
    auto store = Open();
    for (const Case& c : cases) {
        Write(*store, c);
    }
    store.reset();
    store = Open();
    for (const Case& c : cases) {
        Expect(*store, c);
    }
    // Never written, although shirt1 and shorts12 both were.
    EXPECT_FALSE(store->HasKey(keys::ShortsKey(1)));
}

TEST_F(ProfileStoreTest, DeletesSurviveReopening) {
    auto store = Open();
    store->SetInt(keys::Coin, 10);
    store->SetFloat(keys::BestScore, 2.0f);
    store->SetString(keys::Rank1, "first");
    // The deletion is the last change before closing, so the reopened store shows whether it
    // reached the file and left its neighbours in place.
    store->DeleteKey(keys::BestScore);
    store.reset();

    store = Open();
    EXPECT_EQ(store->GetInt(keys::Coin), 10);
    EXPECT_FALSE(store->HasKey(keys::BestScore));
    // A default other than 0 shows that the deleted value is really absent and not merely zeroed.
    EXPECT_EQ(store->GetFloat(keys::BestScore, -1.0f), -1.0f);
    EXPECT_EQ(store->GetString(keys::Rank1), "first");
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey(keys::Coin));
    store.reset();

    store = Open();
    EXPECT_FALSE(store->HasKey(keys::Coin));
    EXPECT_FALSE(store->HasKey(keys::Rank1));
    store->SetInt(keys::Heart, 3);  // the table still works after DeleteAll
    store.reset();

    store = Open();
    EXPECT_EQ(store->GetInt(keys::Heart), 3);
}

TEST_F(ProfileStoreTest, ReadWithTheWrongTypeLogsAndReturnsTheDefault) {
    auto store = Open();
    store->SetInt(keys::Coin, 5);
    store->SetFloat(keys::Timer, 1.5f);
    store->SetString(keys::Username, "ali");
    struct Read {
        const char* key;
        const char* stored;
        const char* asked;
    };
    // All six ways to read one of the three types as another.
    const Read reads[] = {
        {keys::Coin, "int", "float"}, {keys::Coin, "int", "text"},
        {keys::Timer, "float", "int"}, {keys::Timer, "float", "text"},
        {keys::Username, "text", "int"}, {keys::Username, "text", "float"},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(std::string(r.key) + " as " + r.asked);
        // Counting lines around the read ties exactly one new line to it; a search through the
        // whole log could match an earlier round.
        size_t before = log.Lines().size();
        std::string asked = r.asked;
        if (asked == "int") {
            EXPECT_EQ(store->GetInt(r.key, 42), 42);
        } else if (asked == "float") {
            EXPECT_EQ(store->GetFloat(r.key, 4.5f), 4.5f);
        } else {
            EXPECT_EQ(store->GetString(r.key, "dflt"), "dflt");
        }
        // Must be an ASSERT, since back() on an empty list is undefined. The reference taken next
        // stays usable because nothing logs again before the three checks are done.
        ASSERT_EQ(log.Lines().size(), before + 1);
        const std::string& line = log.Lines().back();
        EXPECT_NE(line.find(r.key), std::string::npos) << line;
        EXPECT_NE(line.find(r.stored), std::string::npos) << line;
        EXPECT_NE(line.find(r.asked), std::string::npos) << line;
    }
    // The stored values are untouched by the bad reads.
    EXPECT_EQ(store->GetInt(keys::Coin), 5);
    EXPECT_EQ(store->GetFloat(keys::Timer), 1.5f);
    EXPECT_EQ(store->GetString(keys::Username), "ali");
}

TEST_F(ProfileStoreTest, SetWithAnotherTypeReplacesTheValueAndType) {
    auto store = Open();
    store->SetInt(keys::Coin, 5);
    store->SetString(keys::Coin, "five");
    store->SetFloat(keys::Rate, 0.5f);
    store->SetInt(keys::Rate, 4);
    // Changing the type is allowed but has to leave a line naming the key.
    EXPECT_TRUE(Logged(keys::Coin));
    store.reset();

    store = Open();
    EXPECT_EQ(store->GetString(keys::Coin), "five");
    // Getting the default for an int read proves that the old int is gone and the key now counts
    // as text.
    EXPECT_EQ(store->GetInt(keys::Coin, -1), -1);
    EXPECT_EQ(store->GetInt(keys::Rate), 4);
    EXPECT_EQ(store->GetFloat(keys::Rate, -1.0f), -1.0f);
}

// Every diagnostic the store can give while the token is involved, none carrying it.
TEST_F(ProfileStoreTest, TheTokenNeverReachesTheLog) {
    const std::string token = "tok-3f9a7c1e55d2";
    {
        auto store = Open();
        store->SetString(keys::Token, token);
        // The two wrong-type reads and the two type changes that follow are the moments when a
        // message might be tempted to quote the stored value.
        store->GetInt(keys::Token);
        store->GetFloat(keys::Token);
        store->SetInt(keys::Token, 1);
        store->SetString(keys::Token, token);
    }
    // A directory standing where the file should be makes the store fall back to memory, which
    // brings in its diagnostics too.
    fs::create_directory(dir.path + "/blocked.db");
    {
        ProfileStore memoryOnly(dir.path + "/blocked.db", &log);
        memoryOnly.SetString(keys::Token, token);
        memoryOnly.GetInt(keys::Token);
    }
    // Without this check an empty log would pass the loop below and prove nothing.
    ASSERT_TRUE(Logged(keys::Token));
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

TEST_F(ProfileStoreTest, WorksWithoutALog) {
    fs::create_directory(dir.path + "/blocked.db");
    // Both the failed open and the wrong-type read have something to report here, and neither may
    // rely on a log being there.
    ProfileStore noLog(dir.path + "/blocked.db");
    noLog.SetFloat(keys::Timer, 1.0f);
    EXPECT_EQ(noLog.GetInt(keys::Timer, 3), 3);
}

// A damaged file is kept aside byte for byte and a fresh, working profile replaces it.
TEST_F(ProfileStoreTest, CorruptFilesAreKeptAsideAndReplaced) {
    std::string garbage;
    // The fixed seed gives the same 8192 bytes on every run, so a failure can be repeated.
    Random random(7);
    for (int n = 0; n < 8192; n++) {
        garbage += char(random.Next() & 0xff);
    }
    // make creates the bad file at the path it is given. A non-empty wal is written next to it
    // afterwards as its -wal companion.
    struct Corruption {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string wal;
    };
    const std::vector<Corruption> corruptions = {
        {"garbage bytes", [&](const std::string& f) { WriteBytes(f, garbage); }, ""},
        {"garbage bytes with a wal", [&](const std::string& f) { WriteBytes(f, garbage); }, "old wal"},
        {"short text", [&](const std::string& f) { WriteBytes(f, "not a database"); }, ""},
        {"another program's tables",
         [](const std::string& f) { WriteDatabase(f, "CREATE TABLE scores(name, points);"); }, ""},
        {"prefs table of other columns",
         [](const std::string& f) { WriteDatabase(f, "CREATE TABLE prefs(a, b);"); }, ""},
        {"value of the wrong type",
         [](const std::string& f) {
             // The columns are the ones the store expects, so only checking the row itself, 'lots'
             // stored as an int, can reveal the problem.
             WriteDatabase(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                              "INSERT INTO prefs VALUES('coin', 'int', 'lots');");
         }, ""},
        {"unknown type",
         [](const std::string& f) {
             WriteDatabase(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                              "INSERT INTO prefs VALUES('coin', 'blob', x'00');");
         }, ""},
        {"int out of range",
         [](const std::string& f) {
             // 4294967296 is 2^32. Cut down to 32 bits it would become 0 and look like a valid
             // value, so the range has to be checked before narrowing.
             WriteDatabase(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                              "INSERT INTO prefs VALUES('coin', 'int', 4294967296);");
         }, ""},
        {"damaged page",
         [](const std::string& f) {
             {
                 // The inner scope closes the store first, which moves the log into the main file.
                 // 400 values of 40 characters are 16000 bytes, enough to pass the 12288 required
                 // below.
                 ProfileStore store(f);
                 for (int n = 0; n < 400; n++) {
                     store.SetString("key" + std::to_string(n), std::string(40, 'v'));
                 }
             }
             std::string bytes = ReadBytes(f);
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // Overwrites bytes 4096 to 8191 and leaves the start of the file intact, so it still
             // looks like a database and the damage shows only when the contents are read.
             bytes.replace(4096, 4096, std::string(4096, '\xff'));
             WriteBytes(f, bytes);
         }, ""},
    };
    for (const Corruption& c : corruptions) {
        SCOPED_TRACE(c.name);
        // A directory per case keeps the files set aside by one case out of the counts of the
        // next.
        TempDir caseDir;
        std::string path = caseDir.path + "/profile.db";
        c.make(path);
        if (!c.wal.empty()) {
            WriteBytes(path + "-wal", c.wal);
        }
        // Must be read before the store opens the path, because afterwards another file stands
        // there.
        std::string original = ReadBytes(path);
        Log caseLog{Log::Sink()};
        caseLog.SetKeepLines(true);
        {
            ProfileStore store(path, &caseLog);
            EXPECT_TRUE(store.Persistent());
            // Several cases do contain coin or key1. Nothing is salvaged from a damaged file, so
            // both have to be absent.
            EXPECT_FALSE(store.HasKey("coin"));
            EXPECT_FALSE(store.HasKey("key1"));
            store.SetInt(keys::Coin, 77);
        }
        ASSERT_FALSE(caseLog.Lines().empty());
        EXPECT_NE(caseLog.Lines()[0].find("corrupt"), std::string::npos) << caseLog.Lines()[0];

        // The file and its companions (SQLite may have made a -shm) under one new name.
        std::vector<std::string> aside = FilesStartingWith(caseDir.path, "profile.db.corrupt-");
        // The main file's name is a prefix of its companions' names, so sorting puts it at index
        // 0.
        std::sort(aside.begin(), aside.end());
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(ReadBytes(aside[0]), original);
        if (!c.wal.empty()) {
            EXPECT_EQ(ReadBytes(aside[0] + "-wal"), c.wal);
        }
        for (size_t n = 1; n < aside.size(); n++) {
            EXPECT_TRUE(aside[n] == aside[0] + "-wal" || aside[n] == aside[0] + "-shm") << aside[n];
        }

        ProfileStore reopened(path, &caseLog);
        EXPECT_EQ(reopened.GetInt(keys::Coin), 77);
        // An unchanged number of files shows that the replacement opened as a sound database and
        // was not set aside in turn.
        EXPECT_EQ(FilesStartingWith(caseDir.path, "profile.db.corrupt-").size(), aside.size());
    }
}

TEST_F(ProfileStoreTest, ZeroLengthFileIsAFreshProfile) {
    // SQLite treats a file of no bytes as an empty database, so this must not be taken for
    // corruption.
    WriteBytes(file, "");
    {
        auto store = Open();
        EXPECT_TRUE(store->Persistent());
        store->SetInt(keys::FirstStart, 1);
    }
    EXPECT_EQ(Open()->GetInt(keys::FirstStart), 1);
    EXPECT_TRUE(FilesStartingWith(dir.path, "profile.db.corrupt-").empty());
    EXPECT_TRUE(log.Lines().empty());
}

// A path the store cannot open is left exactly as it was; the run goes on in memory.
TEST_F(ProfileStoreTest, UnusablePathRunsInMemoryAndTouchesNothing) {
    struct Unusable {
        const char* name;
        std::string path;
    };
    fs::create_directory(dir.path + "/isdir.db");
    WriteBytes(dir.path + "/isdir.db/inside", "keep");
    WriteBytes(dir.path + "/plainfile", "keep");
    const Unusable cases[] = {
        {"the path is a directory", dir.path + "/isdir.db"},
        {"a parent is a file", dir.path + "/plainfile/profile.db"},
    };
    for (const Unusable& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ProfileStore store(c.path, &log);
            EXPECT_FALSE(store.Persistent());
            store.SetInt(keys::Coin, 9);
            EXPECT_EQ(store.GetInt(keys::Coin), 9);
            // The in-memory store has to keep working after being cleared, just as the one on disk
            // does.
            store.DeleteAll();
            store.SetString(keys::Username, "ali");
            EXPECT_EQ(store.GetString(keys::Username), "ali");
        }
        // Both cases share the fixture's log, so only its last line is sure to belong to the store
        // just tested.
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_NE(log.Lines().back().find("memory"), std::string::npos) << log.Lines().back();
        // A second store on the same path finds nothing, so the values lived in the first store
        // alone.
        EXPECT_FALSE(ProfileStore(c.path).HasKey(keys::Username));
    }
    EXPECT_EQ(ReadBytes(dir.path + "/isdir.db/inside"), "keep");
    EXPECT_EQ(ReadBytes(dir.path + "/plainfile"), "keep");
    auto entries = fs::directory_iterator(dir.path + "/isdir.db");
    // Still exactly one entry, the file put there above: the store added nothing to the directory.
    EXPECT_EQ(std::distance(fs::begin(entries), fs::end(entries)), 1);
    EXPECT_TRUE(FilesStartingWith(dir.path, "isdir.db.corrupt").empty());
}

TEST_F(ProfileStoreTest, UnreadableFileIsNotReplaced) {
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // its bytes are read as the reference.
    Open()->SetInt(keys::Coin, 5);
    std::string before = ReadBytes(file);
    chmod(file.c_str(), 0);
    // A privileged user can open the file even with mode 0, and then the situation under test does
    // not arise. Probing with open detects that, whatever the reason.
    int fd = open(file.c_str(), O_RDONLY);
    if (fd >= 0) {
        close(fd);
        GTEST_SKIP() << "this user reads files whatever their mode";
    }
    {
        auto store = Open();
        EXPECT_FALSE(store->Persistent());
        EXPECT_FALSE(store->HasKey(keys::Coin));
        store->SetInt(keys::Coin, 6);
    }
    // Access has to be restored before the comparison, since ReadBytes would otherwise return an
    // empty string.
    chmod(file.c_str(), 0600);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_TRUE(FilesStartingWith(dir.path, "profile.db.corrupt-").empty());
}

TEST_F(ProfileStoreTest, FilesAndDirectoriesAreOwnerOnly) {
    // With no mask, the modes found below are the ones the store asks for and not the result of a
    // strict mask in the user's shell.
    mode_t oldMask = umask(0);
    std::string nested = dir.path + "/a/b/profile.db";
    std::string widened = dir.path + "/wide.db";
    WriteBytes(widened, "");
    // An existing file open to everyone must be narrowed to 0600, not just new files created that
    // way.
    chmod(widened.c_str(), 0666);
    {
        ProfileStore store(nested, &log);
        ProfileStore wide(widened, &log);
        // Writing brings the -wal and -shm files into being. SQLite removes them when the last
        // connection closes, so the modes are checked while both stores are open.
        store.SetInt(keys::Coin, 1);
        wide.SetInt(keys::Coin, 1);
        auto mode = [](const std::string& p) {
            // The struct keyword is required, because the function stat hides the type of the same
            // name.
            struct stat st;
            EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
            return st.st_mode & 0777;
        };
        EXPECT_EQ(mode(dir.path + "/a"), 0700u);
        EXPECT_EQ(mode(dir.path + "/a/b"), 0700u);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            EXPECT_EQ(mode(nested + suffix), 0600u) << suffix;
            EXPECT_EQ(mode(widened + suffix), 0600u) << suffix;
        }
    }
    // The mask belongs to the whole process. The checks above are EXPECTs, which do not return
    // early, so a failed one still reaches this line.
    umask(oldMask);
}

TEST(ProfileDefaultPath, FollowsXdgThenHome) {
    struct Env {
        const char* xdg;  // null: unset
        const char* home;
        const char* expected;
    };
    // Only an absolute XDG_DATA_HOME counts; unset, empty and relative values all fall back to
    // .local/share under HOME.
    const Env cases[] = {
        {"/data", "/home/ali", "/data/zentrovale/profile.db"},
        {nullptr, "/home/ali", "/home/ali/.local/share/zentrovale/profile.db"},
        {"", "/home/ali", "/home/ali/.local/share/zentrovale/profile.db"},
        {"relative/dir", "/home/ali", "/home/ali/.local/share/zentrovale/profile.db"},
    };
    // Copies the value, because the pointer from getenv may stop being valid once setenv changes
    // the variable. An unset variable stays distinct from an empty one.
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    std::optional<std::string> xdg = saved("XDG_DATA_HOME");
    std::optional<std::string> home = saved("HOME");
    for (const Env& e : cases) {
        if (e.xdg) setenv("XDG_DATA_HOME", e.xdg, 1); else unsetenv("XDG_DATA_HOME");
        setenv("HOME", e.home, 1);
        EXPECT_EQ(ProfileStore::DefaultPath(), e.expected) << (e.xdg ? e.xdg : "(unset)");
    }
    // Puts the environment back for tests that run later in this process, removing a variable that
    // was not set before.
    if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (home) setenv("HOME", home->c_str(), 1); else unsetenv("HOME");
}

}  // namespace
