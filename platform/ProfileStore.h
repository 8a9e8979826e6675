#pragma once
// The player's profile: settings kept by key, each an int, a float or a text.
//
// Reads are served from memory. Every Set and Delete is its own SQLite transaction on a
// WAL-mode file with synchronous=NORMAL, so it has survived a crash of the process the
// moment the call returns (a power loss may still take the last writes). SQLite's
// automatic checkpoint is off because it can stall the writing call for milliseconds;
// a background thread copies the log into the database from its own connection instead,
// after every 500 writes or each second, in a way that never holds a write back. The log
// is started over (which waits on readers and syncs) only by RestartLog, which the game
// calls where a stall does no harm: at scene loads, pauses and quit.
//
// Types: a read with another type than the stored one logs the key and both types and
// returns the read's default. A Set with another type replaces the value and its type.
//
// Files: a corrupt file is renamed aside (profile.db.corrupt-YYYYMMDD-HHMMSS, with its
// -wal and -shm), never deleted, and a fresh profile is started in its place. A file or
// directory that cannot be opened is left untouched and the store runs in memory only:
// writes last for this run and Persistent() is false.
//
// Not thread-safe: the game calls it from one thread.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class Log;

class ProfileStore {
public:
    // The file and its directories are created owner-only. log may be null; diagnostics
    // name keys, never values.
    explicit ProfileStore(const std::string& path, Log* log = nullptr);
    ~ProfileStore();

    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // $XDG_DATA_HOME/zentrovale/profile.db, else $HOME/.local/share/zentrovale/profile.db.
    static std::string DefaultPath();

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);  // a NaN comes back as a quiet NaN
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    std::vector<std::string> Keys() const;  // every present key, in no particular order
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Copies the whole log into the database and starts it over, so it stops growing. With
    // always false (a scene load) only once some writes have gone into it.
    void RestartLog(bool always);

    // How many calls have had to wait for a lock on the file (none while only this game uses it).
    int LockWaits() const { return lockWaits; }
    // Background checkpoints begun and finished so far (any thread may ask): a call that saw
    // begun move past the finished count it saw before it overlapped one.
    unsigned CheckpointsBegun() const { return checkpointsBegun.load(); }
    unsigned CheckpointsEnded() const { return checkpointsEnded.load(); }

    // False when the file could not be used: nothing is saved this run.
    bool Persistent() const { return db != nullptr; }

    // True once when a change could not be made durable (a full disk, a file-size limit, a
    // store running in memory only), so that the player can be told; again only after
    // saving has worked in between. Changes that failed stay in memory and are saved with
    // the next write that works.
    bool TakeSaveNotice();
    int UnsavedCount() const { return static_cast<int>(unsaved.size()) + (unsavedDeleteAll ? 1 : 0); }

private:
    enum class Type { Int, Float, Text };
    enum class Open { Ok, Corrupt, Unavailable };

    struct Value {
        Type type = Type::Int;
        int i = 0;
        float f = 0.0f;
        std::string s;
    };

    Open OpenFile(std::string& why);
    Open LoadValues(std::string& why);
    bool PrepareWrites();
    void CloseFile();
    bool SetAside(std::string& aside);

    const Value* Find(const std::string& key, Type type) const;
    Value& Slot(const std::string& key, Type type);
    void BindKey(sqlite3_stmt* st, const std::string& key);
    bool Step(sqlite3_stmt* st);
    void Failed(const std::string& what);
    void Save(const std::string& key);
    bool SaveBacklog();
    bool BindValue(const std::string& key);

    void StartCheckpointer();
    void StopCheckpointer();
    void CheckpointLoop();
    static void WaitClass(bool idle);
    int Checkpoint();
    void Hold(bool on);

    void Info(const std::string& line) const;
    void Error(const std::string& line) const;

    std::string path;
    Log* log = nullptr;
    std::unordered_map<std::string, Value> values;

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    bool writeFailing = false;
    bool noticeDue = false;
    std::string stepError;
    // Keys whose last change failed to reach the file, and a failed delete of every key.
    std::unordered_set<std::string> unsaved;
    bool unsavedDeleteAll = false;

    int writesSinceRestart = 0;
    int lockWaits = 0;

    // checkpointDb and holderDb are used under checkpointMutex, by the checkpoint thread and
    // by RestartLog; the rest below is shared under mutex.
    std::mutex checkpointMutex;
    sqlite3* checkpointDb = nullptr;
    sqlite3* holderDb = nullptr;
    bool holding = false;
    std::thread checkpointer;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    int pendingWrites = 0;
    int checkpointError = 0;
    std::atomic<unsigned> checkpointsBegun{0};
    std::atomic<unsigned> checkpointsEnded{0};
};
