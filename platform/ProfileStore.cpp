#include "platform/ProfileStore.h"

#include <cerrno>
#include <sched.h>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Log.h"

// Wake the checkpoint thread after this many writes; it also wakes every second.
static const int kCheckpointWrites = 500;
// A log of more frames (about 4 KiB each) than this is let start over by the next write, which
// then syncs once; scene loads and pauses start it over long before.
static const int kLogFramesLimit = 20000;
// A scene load starts the log over once this many writes have gone into it.
static const int kRestartWrites = 200;
// Marks the file as a zentrovale profile ("ZVPF"); rewriting it is a harmless write.
static const char* kTouch = "PRAGMA application_id = 1515606086";

static const char* TypeName(int type) {
    static const char* names[] = {"int", "float", "text"};
    return names[type];
}

static bool Exists(const std::string& file) {
    struct stat st;
    return lstat(file.c_str(), &st) == 0;
}

// mkdir -p with owner-only directories.
static bool MakeDirs(const std::string& dir, std::string& why) {
    for (size_t at = 1; at <= dir.size(); at++) {
        if (at < dir.size() && dir[at] != '/') {
            continue;
        }
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot create directory " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (!dir.empty() && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        why = dir + " is not a directory";
        return false;
    }
    if (!dir.empty() && (st.st_mode & 077) != 0) {
        chmod(dir.c_str(), st.st_mode & 0700);  // the profile's own directory stays owner-only
    }
    return true;
}

// SQLite gives its -wal and -shm files the mode of the database file, so creating that
// owner-only covers all three. Files left wider by someone else are narrowed.
static bool CreateOwnerOnly(const std::string& path, std::string& why) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::string file = path + suffix;
        struct stat st;
        if (stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
            chmod(file.c_str(), st.st_mode & 0600);
        }
    }
    return true;
}

// First column of the first row; the statement's result code.
static int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

static std::string ColumnText(sqlite3_stmt* st, int column) {
    const unsigned char* text = sqlite3_column_text(st, column);
    int size = sqlite3_column_bytes(st, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
}

// SQLite's own wait sleeps 1, 2, 5, 10 ms and on: far past a lock held for a millisecond,
// which a frame cannot afford. Poll finely instead, for about a second.
static int WaitBriefly(void* waits, int tries) {
    if (tries >= 5000) {
        return 0;
    }
    if (waits && tries == 0) {
        ++*static_cast<int*>(waits);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return 1;
}

static std::string Describe(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Only a file SQLite positively calls damaged is set aside; any other failure may be
// passing (permissions, locks, disk) and the file must stay as it is.
static bool IsCorruption(int rc) {
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

ProfileStore::ProfileStore(const std::string& path_, Log* log_) : path(path_), log(log_) {
    // Past a file-size limit (ulimit -f) the kernel would kill the process at the write;
    // ignored, the write fails with EFBIG and is handled like a full disk.
    static std::once_flag ignoreSigxfsz;
    std::call_once(ignoreSigxfsz, [] { std::signal(SIGXFSZ, SIG_IGN); });
    std::string why;
    Open result = OpenFile(why);
    if (result == Open::Corrupt) {
        Error("profile: " + path + " is corrupt (" + why + ")");
        if (db) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);  // leave it as found
        }
        CloseFile();
        std::string aside;
        if (SetAside(aside)) {
            Info("profile: kept the corrupt file as " + aside + "; starting a fresh profile");
            result = OpenFile(why);
        } else {
            why = "could not move the corrupt file aside";
        }
    }
    if (result != Open::Ok) {
        CloseFile();
        Error("profile: cannot use " + path + " (" + why +
              "); running in memory only, nothing will be saved");
        return;
    }
    StartCheckpointer();
}

ProfileStore::~ProfileStore() {
    StopCheckpointer();
    CloseFile();
}

std::string ProfileStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {  // relative values are invalid and ignored
        return std::string(xdg) + "/zentrovale/profile.db";
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] == '\0') {
        return "profile.db";
    }
    return std::string(home) + "/.local/share/zentrovale/profile.db";
}

ProfileStore::Open ProfileStore::OpenFile(std::string& why) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !MakeDirs(path.substr(0, slash), why)) {
        return Open::Unavailable;
    }
    if (!CreateOwnerOnly(path, why)) {
        return Open::Unavailable;
    }
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        why = Describe(db, rc);
        return IsCorruption(rc) ? Open::Corrupt : Open::Unavailable;
    }
    sqlite3_busy_handler(db, WaitBriefly, &lockWaits);  // a late write beats a lost one

    // Check and load before anything is written, so a damaged file is set aside unchanged.
    std::string check;
    rc = QueryText(db, "PRAGMA quick_check", check);
    if (rc != SQLITE_OK) {
        why = Describe(db, rc);
        return IsCorruption(rc) ? Open::Corrupt : Open::Unavailable;
    }
    if (check != "ok") {
        why = "quick_check: " + check.substr(0, 200);
        return Open::Corrupt;
    }
    Open loaded = LoadValues(why);
    if (loaded != Open::Ok) {
        return loaded;
    }

    // A write puts its whole page into the log (copied, checksummed, written): a new file's
    // pages are small, as its rows are. No effect on a file that exists.
    sqlite3_exec(db, "PRAGMA page_size=1024", nullptr, nullptr, nullptr);
    std::string mode;
    rc = QueryText(db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK || mode != "wal") {
        why = rc != SQLITE_OK ? Describe(db, rc) : "journal mode " + mode + " instead of wal";
        return Open::Unavailable;
    }
    const char* setup =
        "PRAGMA synchronous=NORMAL;"
        "PRAGMA wal_autocheckpoint=0;"
        "PRAGMA journal_size_limit=4194304;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)"
        " WITHOUT ROWID;";
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kTouch, nullptr, nullptr, nullptr) != SQLITE_OK || !PrepareWrites()) {
        why = sqlite3_errmsg(db);
        return Open::Unavailable;
    }
    return Open::Ok;
}

// An empty database is a fresh profile. Anything else must be exactly our table.
ProfileStore::Open ProfileStore::LoadValues(std::string& why) {
    std::string anyName;
    int rc = QueryText(db, "SELECT name FROM sqlite_schema LIMIT 1", anyName);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return IsCorruption(rc) ? Open::Corrupt : Open::Unavailable;
    }
    if (anyName.empty()) {
        return Open::Ok;
    }

    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        why = std::string("no usable prefs table: ") + sqlite3_errmsg(db);
        return Open::Corrupt;
    }
    Open result = Open::Ok;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        int keyType = sqlite3_column_type(st, 0);
        int typeType = sqlite3_column_type(st, 1);
        int valueType = sqlite3_column_type(st, 2);
        std::string type = typeType == SQLITE_TEXT ? ColumnText(st, 1) : "";
        Value v;
        bool valid = keyType == SQLITE_TEXT;
        if (type == "int" && valueType == SQLITE_INTEGER) {
            int64_t n = sqlite3_column_int64(st, 2);
            valid = valid && n >= INT32_MIN && n <= INT32_MAX;
            v.type = Type::Int;
            v.i = static_cast<int>(n);
        } else if (type == "float" && valueType == SQLITE_FLOAT) {
            v.type = Type::Float;
            v.f = static_cast<float>(sqlite3_column_double(st, 2));
        } else if (type == "float" && valueType == SQLITE_NULL) {
            v.type = Type::Float;  // SQLite stores a NaN as NULL
            v.f = std::numeric_limits<float>::quiet_NaN();
        } else if (type == "text" && valueType == SQLITE_TEXT) {
            v.type = Type::Text;
            v.s = ColumnText(st, 2);
        } else {
            valid = false;
        }
        if (!valid) {
            why = "a row of the prefs table holds no valid value";
            result = Open::Corrupt;
            break;
        }
        values[ColumnText(st, 0)] = std::move(v);
    }
    if (result == Open::Ok && rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        result = IsCorruption(rc) ? Open::Corrupt : Open::Unavailable;
    }
    sqlite3_finalize(st);
    if (result != Open::Ok) {
        values.clear();
    }
    return result;
}

bool ProfileStore::PrepareWrites() {
    const char* upsertSql =
        "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
        " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
    return sqlite3_prepare_v2(db, upsertSql, -1, &upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "DELETE FROM prefs", -1, &removeAll, nullptr) == SQLITE_OK;
}

void ProfileStore::CloseFile() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_finalize(removeAll);
    upsert = remove = removeAll = nullptr;
    sqlite3_close(db);  // the last connection checkpoints and removes the -wal
    db = nullptr;
}

// Renames the file, its -wal and its -shm aside. The -wal must go too: left in place,
// SQLite would replay it into the fresh file.
bool ProfileStore::SetAside(std::string& aside) {
    char stamp[32];
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    aside = path + ".corrupt-" + stamp;
    for (int n = 2; Exists(aside) || Exists(aside + "-wal"); n++) {
        aside = path + ".corrupt-" + stamp + "-" + std::to_string(n);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::string from = path + suffix;
        if (Exists(from) && rename(from.c_str(), (aside + suffix).c_str()) != 0) {
            Error("profile: cannot rename " + from + ": " + std::strerror(errno));
            return false;
        }
    }
    return true;
}

const ProfileStore::Value* ProfileStore::Find(const std::string& key, Type type) const {
    auto it = values.find(key);
    if (it == values.end()) {
        return nullptr;
    }
    if (it->second.type != type) {
        Error("profile: key '" + key + "' holds " + TypeName(int(it->second.type)) + ", read as " +
              TypeName(int(type)) + "; returning the default");
        return nullptr;
    }
    return &it->second;
}

int ProfileStore::GetInt(const std::string& key, int def) const {
    const Value* v = Find(key, Type::Int);
    return v ? v->i : def;
}

float ProfileStore::GetFloat(const std::string& key, float def) const {
    const Value* v = Find(key, Type::Float);
    return v ? v->f : def;
}

std::string ProfileStore::GetString(const std::string& key, const std::string& def) const {
    const Value* v = Find(key, Type::Text);
    return v ? v->s : def;
}

bool ProfileStore::HasKey(const std::string& key) const { return values.count(key) != 0; }

std::vector<std::string> ProfileStore::Keys() const {
    std::vector<std::string> out;
    out.reserve(values.size());
    for (const auto& [key, value] : values) {
        out.push_back(key);
    }
    return out;
}

ProfileStore::Value& ProfileStore::Slot(const std::string& key, Type type) {
    auto [it, added] = values.try_emplace(key);
    Value& v = it->second;
    if (!added && v.type != type) {
        Info("profile: key '" + key + "' changes from " + TypeName(int(v.type)) + " to " +
             TypeName(int(type)));
        v = Value();
    }
    v.type = type;
    return v;
}

void ProfileStore::BindKey(sqlite3_stmt* st, const std::string& key) {
    sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
}

void ProfileStore::SetInt(const std::string& key, int value) {
    Slot(key, Type::Int).i = value;
    Save(key);
}

void ProfileStore::SetFloat(const std::string& key, float value) {
    Slot(key, Type::Float).f = value;
    Save(key);
}

void ProfileStore::SetString(const std::string& key, const std::string& value) {
    Slot(key, Type::Text).s = value;
    Save(key);
}

void ProfileStore::DeleteKey(const std::string& key) {
    values.erase(key);
    Save(key);
}

void ProfileStore::DeleteAll() {
    values.clear();
    unsaved.clear();
    unsavedDeleteAll = true;
    Save("");
}

bool ProfileStore::TakeSaveNotice() {
    bool due = noticeDue;
    noticeDue = false;
    return due;
}

// Binds the key's current value to the upsert, or the key to the delete when it is gone;
// true for the upsert.
bool ProfileStore::BindValue(const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) {
        BindKey(remove, key);
        return false;
    }
    const Value& v = it->second;
    BindKey(upsert, key);
    if (v.type == Type::Int) {
        sqlite3_bind_text(upsert, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 3, v.i);
    } else if (v.type == Type::Float) {
        sqlite3_bind_text(upsert, 2, "float", -1, SQLITE_STATIC);
        sqlite3_bind_double(upsert, 3, v.f);  // every float is exact as a double
    } else {
        sqlite3_bind_text(upsert, 2, "text", -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert, 3, v.s.data(), int(v.s.size()), SQLITE_STATIC);
    }
    return true;
}

// Makes the change of key durable (an empty key with unsavedDeleteAll: the delete of every
// key). While earlier changes are unsaved, they go with it in one transaction.
void ProfileStore::Save(const std::string& key) {
    if (!key.empty()) unsaved.insert(key);
    if (!db) {
        if (!writeFailing) {
            Error("profile: nothing is saved this run; playing on from memory");
            noticeDue = true;
        }
        writeFailing = true;
        return;
    }
    bool ok;
    if (!unsavedDeleteAll && unsaved.size() == 1) {
        ok = Step(BindValue(key) ? upsert : remove);  // the usual case: one statement, one transaction
    } else {
        ok = SaveBacklog();
    }
    if (!ok) {
        Failed(key.empty() ? "delete all keys" : "save key '" + key + "'");
        return;
    }
    unsaved.clear();
    unsavedDeleteAll = false;
    if (writeFailing) {
        Info("profile: saving works again");
        writeFailing = false;
    }
}

bool ProfileStore::SaveBacklog() {
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        stepError = sqlite3_errmsg(db);
        return false;
    }
    bool ok = !unsavedDeleteAll || Step(removeAll);
    for (auto it = unsaved.begin(); ok && it != unsaved.end(); ++it) {
        ok = Step(BindValue(*it) ? upsert : remove);
    }
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        stepError = sqlite3_errmsg(db);
        ok = false;
    }
    if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

// Runs one write in its own transaction.
bool ProfileStore::Step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
        stepError = sqlite3_errmsg(db);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
        return false;
    }

    writesSinceRestart++;
    int failed = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pendingWrites++;
        if (pendingWrites == kCheckpointWrites) {
            wake.notify_one();
        }
        std::swap(failed, checkpointError);
    }
    if (failed != 0) {
        Error(std::string("profile: background checkpoint failed: ") + sqlite3_errstr(failed));
    }
    return true;
}

// Reported once until writes work again, since the game may write every frame.
void ProfileStore::Failed(const std::string& what) {
    if (!writeFailing) {
        Error("profile: could not " + what + ": " + stepError + "; playing on from memory, saving again with the next change");
        noticeDue = true;
    }
    writeFailing = true;
}

void ProfileStore::StartCheckpointer() {
    int rc = sqlite3_open_v2(path.c_str(), &checkpointDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(checkpointDb, "PRAGMA schema_version", nullptr, nullptr, nullptr);  // opens the WAL
        sqlite3_busy_handler(checkpointDb, WaitBriefly, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_open_v2(path.c_str(), &holderDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) sqlite3_busy_handler(holderDb, WaitBriefly, nullptr);
    }
    if (rc != SQLITE_OK) {
        Error("profile: no background checkpoint (" + Describe(checkpointDb, rc) +
              "); writes will checkpoint as they go");
        sqlite3_close(holderDb);
        sqlite3_close(checkpointDb);
        holderDb = checkpointDb = nullptr;
        sqlite3_exec(db, "PRAGMA wal_autocheckpoint=1000", nullptr, nullptr, nullptr);
        return;
    }
    Hold(true);
    checkpointer = std::thread([this] { CheckpointLoop(); });
}

void ProfileStore::StopCheckpointer() {
    if (checkpointer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        checkpointer.join();
    }
    Hold(false);
    sqlite3_close(holderDb);
    sqlite3_close(checkpointDb);
    holderDb = checkpointDb = nullptr;
}

void ProfileStore::CheckpointLoop() {
    // Background work at the lowest priority (on Linux this sets this thread's alone): when it
    // wakes, on its timer or at the writes' count, it waits for the processor instead of
    // taking it from the frame thread in the middle of a write (which made the rare write over
    // a millisecond where both shared a core). Of the locks a write takes it holds only the
    // writes' counter's, for a moment.
    setpriority(PRIO_PROCESS, 0, 19);
    WaitClass(true);
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        wake.wait_for(lock, std::chrono::seconds(1),
                      [this] { return stopping || pendingWrites >= kCheckpointWrites; });
        if (stopping || pendingWrites == 0) {
            continue;
        }
        pendingWrites = 0;
        lock.unlock();
        // Running now, it leaves the idle class while it holds the lock that RestartLog waits
        // for, so that a busy core cannot starve it there.
        WaitClass(false);
        int rc = Checkpoint();
        WaitClass(true);
        lock.lock();
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
            checkpointError = rc;
        }
    }
}

// Linux: a thread of the idle class never preempts the others when it wakes (a nice one still
// did, on its first round after a long sleep); it runs when the core has nothing else to run.
void ProfileStore::WaitClass(bool idle) {
#ifdef SCHED_IDLE
    sched_param none{};
    sched_setscheduler(0, idle ? SCHED_IDLE : SCHED_OTHER, &none);  // this thread alone; nice 19 stays
#else
    (void)idle;
#endif
}

// A read kept open on holderDb. While it lasts, a frame's write never finds the log fully
// copied, so it never starts the log over, which would sync the log's header inside that write.
// Taken while the log holds frames not yet copied, so that it reads from the log.
void ProfileStore::Hold(bool on) {
    if (!holderDb || holding == on) {
        return;
    }
    if (on) {
        holding = sqlite3_exec(holderDb, "BEGIN; SELECT count(*) FROM prefs;", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!holding) sqlite3_exec(holderDb, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(holderDb, "COMMIT", nullptr, nullptr, nullptr);
        holding = false;
    }
}

// Copies the log into the database without ever holding the writer back (PASSIVE). The read
// is taken again first, at the log's end, so the copy goes up to there.
int ProfileStore::Checkpoint() {
    std::lock_guard<std::mutex> lock(checkpointMutex);
    checkpointsBegun++;
    int logFrames = 0;
    int copied = 0;
    Hold(false);
    Hold(true);
    int rc = sqlite3_wal_checkpoint_v2(checkpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    if (rc == SQLITE_OK && logFrames > kLogFramesLimit) {
        Hold(false);  // until the next round, after the write that starts the log over
    }
    checkpointsEnded++;
    return rc;
}

void ProfileStore::RestartLog(bool always) {
    if (!db || (!always && writesSinceRestart < kRestartWrites) || writesSinceRestart == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(checkpointMutex);
    Hold(false);
    // RESTART, not TRUNCATE: the log's blocks stay allocated for the next writes to reuse;
    // journal_size_limit trims a log that grew past it.
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    // The first write of the new log syncs its header: this one, rather than a frame's.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kTouch, nullptr, nullptr, nullptr);
    Hold(true);
    if (rc == SQLITE_OK) {
        writesSinceRestart = 0;
    } else if (rc != SQLITE_BUSY) {
        Error(std::string("profile: checkpoint failed: ") + sqlite3_errstr(rc));
    }
}

void ProfileStore::Info(const std::string& line) const {
    if (log) {
        log->Info(line);
    }
}

void ProfileStore::Error(const std::string& line) const {
    if (log) {
        log->Error(line);
    }
}
