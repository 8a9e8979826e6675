/*
 * Keeps the game's data in one SQLite file, with statements run through Q, a short-lived handle on
 * a cached prepared statement. Public methods after Open hold the mutex for their whole body, and
 * the private helpers rely on that. A submitted score becomes one integer in RankKey, which is
 * stored in its row and counted in a Fenwick tree; Top reads the rows in order, while Entry and
 * BoardSize count with the tree. Rows and tree must change in one transaction.
 */
#include "server/SqliteStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <random>
#include <unordered_map>

namespace {

// One prepared statement, reset on scope exit. Values are always bound, never spliced.
class Q {
public:
    // The cache is keyed by the pointer, not the characters, so sql must be a string literal or
    // otherwise outlive the store. If preparing fails, the slot stays null: Row returns false, Run
    // does nothing, and the next use tries again. Two live Qs must not share a statement, as they
    // would move the same cursor.
    Q(sqlite3* db, std::map<const char*, sqlite3_stmt*>& cache, const char* sql) {
        sqlite3_stmt*& slot = cache[sql];
        if (!slot) sqlite3_prepare_v2(db, sql, -1, &slot, nullptr);
        st = slot;
    }
    ~Q() {
        if (st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
    Q& Text(int i, const std::string& v) {
        // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the bytes,
        // so temporaries may be bound.
        sqlite3_bind_text(st, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Q& Int(int i, int64_t v) {
        sqlite3_bind_int64(st, i, v);
        return *this;
    }
    Q& Real(int i, double v) {
        sqlite3_bind_double(st, i, v);
        return *this;
    }
    bool Row() { return st && sqlite3_step(st) == SQLITE_ROW; }
    void Run() {
        if (st) sqlite3_step(st);
    }
    std::string ColText(int c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, c)) : "";
    }
    int64_t ColInt(int c) { return sqlite3_column_int64(st, c); }
    double ColReal(int c) { return sqlite3_column_double(st, c); }

private:
    sqlite3_stmt* st = nullptr;
};

// This can run again on an existing file without losing its data. scores_order matches the ORDER
// BY in Top, which spares a sort. fenwick is sparse: a node without a row counts as 0.
const char* kSchema = R"(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
CREATE TABLE IF NOT EXISTS accounts(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '', gold INTEGER NOT NULL DEFAULT 0,
  level INTEGER NOT NULL DEFAULT 0, avatar INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS accounts_email ON accounts(email) WHERE email <> '';
CREATE TABLE IF NOT EXISTS tokens(hash TEXT PRIMARY KEY, account INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, week INTEGER NOT NULL, account INTEGER NOT NULL,
  goal INTEGER NOT NULL, record REAL NOT NULL, rankkey INTEGER NOT NULL, PRIMARY KEY(board, week, account)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_order ON scores(board, week, rankkey DESC, account);
CREATE TABLE IF NOT EXISTS fenwick(board TEXT NOT NULL, week INTEGER NOT NULL, node INTEGER NOT NULL,
  n INTEGER NOT NULL, PRIMARY KEY(board, week, node)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS secrets(key TEXT PRIMARY KEY, value TEXT NOT NULL, expires INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS counters(key TEXT PRIMARY KEY, n INTEGER NOT NULL, expires INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS marks(key TEXT PRIMARY KEY) WITHOUT ROWID;
)";

// Rank keys: 10 bits of goals over 14 bits of whole seconds, so the tree has 2^24 leaves.
constexpr int64_t kMaxGoal = 1023;
constexpr int64_t kMaxSeconds = 16383;
constexpr int64_t kDomain = int64_t(1) << 24;
constexpr uint32_t kTopKey = (1u << 24) - 1;

}  // namespace

// Packs a result into one integer where larger is better: more goals first, then fewer seconds.
// Goal 3 in 12.4 s gives 3 * 16384 + (16383 - 12) = 65523, in 13 s 65522; goal 4 gives at least
// 65536 whatever the time. Records that round to the same second tie. Both parts are clamped, so
// the key stays below 2^24.
uint32_t RankKey(int goal, double record) {
    int64_t g = goal < 0 ? 0 : goal > kMaxGoal ? kMaxGoal : goal;
    double r = std::round(record);
    // Written as !(r > 0) so that NaN also becomes 0; casting it to an integer would be undefined.
    int64_t secs = !(r > 0) ? 0 : r > kMaxSeconds ? kMaxSeconds : static_cast<int64_t>(r);
    return static_cast<uint32_t>((g << 14) | (kMaxSeconds - secs));
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string& error) {
    std::unique_ptr<SqliteStore> s(new SqliteStore());
    if (sqlite3_open_v2(path.c_str(), &s->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (s->db ? sqlite3_errmsg(s->db) : "no memory");
        return nullptr;
    }
    chmod(path.c_str(), 0600);  // tokens live here, hashed but still private
    sqlite3_busy_timeout(s->db, 2000);
    char* msg = nullptr;
    if (sqlite3_exec(s->db, kSchema, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = std::string("cannot prepare the store: ") + (msg ? msg : "");
        sqlite3_free(msg);
        return nullptr;
    }
    return s;
}

SqliteStore::~SqliteStore() {
    // Statements go first: a connection closed while some are alive lingers until the last is
    // finalized.
    for (auto& [sql, st] : statements) sqlite3_finalize(st);
    if (db) sqlite3_close_v2(db);
}

std::string SqliteStore::CreateAccount(const std::string& tokenHash) {
    std::lock_guard<std::mutex> lock(mutex);
    // The default name contains the id, which exists only after the insert, hence the later
    // UPDATE. The last rowid belongs to the connection, so the mutex keeps another thread's insert
    // from changing it in between.
    Q(db, statements, "INSERT INTO accounts DEFAULT VALUES").Run();
    std::string id = std::to_string(sqlite3_last_insert_rowid(db));
    Q(db, statements, "INSERT OR REPLACE INTO tokens(hash, account) VALUES(?, ?)").Text(1, tokenHash).Text(2, id).Run();
    Q(db, statements, "UPDATE accounts SET name = ? WHERE id = ?").Text(1, "Player " + id).Text(2, id).Run();
    return id;
}

std::string SqliteStore::AccountOfToken(const std::string& tokenHash) {
    std::lock_guard<std::mutex> lock(mutex);
    Q q(db, statements, "SELECT account FROM tokens WHERE hash = ?");
    q.Text(1, tokenHash);
    return q.Row() ? std::to_string(q.ColInt(0)) : "";
}

std::string SqliteStore::AccountOfEmail(const std::string& email) {
    std::lock_guard<std::mutex> lock(mutex);
    // Repeating email <> '' lets SQLite use the partial index accounts_email, which needs a query
    // that implies the index's condition. It also makes an empty email find nobody.
    Q q(db, statements, "SELECT id FROM accounts WHERE email = ? AND email <> '' LIMIT 1");
    q.Text(1, email);
    return q.Row() ? std::to_string(q.ColInt(0)) : "";
}

void SqliteStore::AddToken(const std::string& id, const std::string& tokenHash) {
    std::lock_guard<std::mutex> lock(mutex);
    Q(db, statements, "INSERT OR REPLACE INTO tokens(hash, account) VALUES(?, ?)").Text(1, tokenHash).Text(2, id).Run();
}

bool SqliteStore::Load(const std::string& id, PlayerAccount& out) {
    std::lock_guard<std::mutex> lock(mutex);
    Q q(db, statements, "SELECT name, email, phone, gold, level, avatar FROM accounts WHERE id = ?");
    // Ids are strings outside and integers in the tables; column affinity converts the bound text,
    // so "42" finds row 42.
    q.Text(1, id);
    if (!q.Row()) return false;
    out.id = id;
    out.name = q.ColText(0);
    out.email = q.ColText(1);
    out.phone = q.ColText(2);
    out.gold = static_cast<int>(q.ColInt(3));
    out.level = static_cast<int>(q.ColInt(4));
    out.avatar = static_cast<int>(q.ColInt(5));
    return true;
}

void SqliteStore::Save(const PlayerAccount& a) {
    std::lock_guard<std::mutex> lock(mutex);
    Q(db, statements, "UPDATE accounts SET name = ?, email = ?, phone = ?, gold = ?, level = ?, avatar = ? WHERE id = ?")
        .Text(1, a.name).Text(2, a.email).Text(3, a.phone).Int(4, a.gold).Int(5, a.level).Int(6, a.avatar).Text(7, a.id)
        .Run();
}

// Adds delta to each node whose range covers key. The index is key + 1 because at 0 the step i &
// -i is 0 and the loop would never move. Key 4 starts at 5, then goes to 6, 8, 16 and on by
// doubling to 2^24.
void SqliteStore::Fenwick(const std::string& board, int64_t week, uint32_t key, int delta) {
    for (int64_t i = int64_t(key) + 1; i <= kDomain; i += i & -i) {
        Q(db, statements, "INSERT INTO fenwick(board, week, node, n) VALUES(?, ?, ?, ?) "
              "ON CONFLICT(board, week, node) DO UPDATE SET n = n + excluded.n")
            .Text(1, board).Int(2, week).Int(3, i).Int(4, delta).Run();
    }
}

// Counts the scores with a key up to and including this one by adding disjoint ranges. Key 6 reads
// nodes 7, 6 and 4, which cover the indices 7, 5-6 and 1-4. kTopKey needs only node 2^24, so a
// board's total is one read.
int64_t SqliteStore::CountUpTo(const std::string& board, int64_t week, uint32_t key) {
    int64_t sum = 0;
    for (int64_t i = int64_t(key) + 1; i > 0; i -= i & -i) {
        Q q(db, statements, "SELECT n FROM fenwick WHERE board = ? AND week = ? AND node = ?");
        q.Text(1, board).Int(2, week).Int(3, i);
        if (q.Row()) sum += q.ColInt(0);
    }
    return sum;
}

// Keeps a player's best score per board and week. The old key leaves the tree when the new one
// enters, or the player would count twice.
void SqliteStore::SubmitLocked(const std::string& board, int64_t week, const std::string& id, int goal, double record) {
    uint32_t key = RankKey(goal, record);
    Q old(db, statements, "SELECT rankkey FROM scores WHERE board = ? AND week = ? AND account = ?");
    old.Text(1, board).Int(2, week).Text(3, id);
    if (old.Row()) {
        uint32_t was = static_cast<uint32_t>(old.ColInt(0));
        if (was >= key) return;  // the stored score is as good or better
        Fenwick(board, week, was, -1);
    }
    Q(db, statements, "INSERT OR REPLACE INTO scores(board, week, account, goal, record, rankkey) VALUES(?, ?, ?, ?, ?, ?)")
        .Text(1, board).Int(2, week).Text(3, id).Int(4, goal).Real(5, record).Int(6, key).Run();
    Fenwick(board, week, key, +1);
}

void SqliteStore::Submit(const std::string& board, int64_t week, const std::string& id, int goal, double record) {
    std::lock_guard<std::mutex> lock(mutex);
    // IMMEDIATE takes the write lock before the old score is read, so no other connection can
    // change it in between. A tree that disagreed with the rows would give wrong ranks, so both
    // are committed together.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    SubmitLocked(board, week, id, goal, record);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void SqliteStore::SubmitMany(const std::string& board, int64_t week, int64_t firstId, int64_t n, uint64_t seed) {
    std::lock_guard<std::mutex> lock(mutex);
    std::mt19937_64 rng(seed);
    // Every score passes through node 2^24 and many share other high nodes, so counting in memory
    // writes each touched node once. The ids must be new to this board and week: the tree counts a
    // score whether or not its insert succeeds.
    std::unordered_map<int64_t, int64_t> nodes;  // the tree's counts, written once at the end
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int64_t i = 0; i < n; i++) {
        int goal = 1 + static_cast<int>(rng() % 60);
        double record = static_cast<double>(rng() % 600000) / 100.0;
        uint32_t key = RankKey(goal, record);
        Q(db, statements, "INSERT INTO scores(board, week, account, goal, record, rankkey) VALUES(?, ?, ?, ?, ?, ?)")
            .Text(1, board).Int(2, week).Text(3, std::to_string(firstId + i)).Int(4, goal).Real(5, record).Int(6, key).Run();
        for (int64_t k = int64_t(key) + 1; k <= kDomain; k += k & -k) nodes[k]++;
    }
    for (auto [node, count] : nodes) {
        Q(db, statements, "INSERT INTO fenwick(board, week, node, n) VALUES(?, ?, ?, ?) "
              "ON CONFLICT(board, week, node) DO UPDATE SET n = n + excluded.n")
            .Text(1, board).Int(2, week).Int(3, node).Int(4, count).Run();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

std::vector<BoardRow> SqliteStore::Top(const std::string& board, int64_t week, int count) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<BoardRow> rows;
    // LEFT JOIN keeps scores whose account has no row, which SubmitMany can create; their name
    // reads as "" and level and avatar as 0. Equal keys are ordered by account id.
    Q q(db, statements, "SELECT s.account, a.avatar, a.name, a.level, s.goal, s.record FROM scores s "
            "LEFT JOIN accounts a ON a.id = s.account "
            "WHERE s.board = ? AND s.week = ? ORDER BY s.rankkey DESC, s.account LIMIT ?");
    q.Text(1, board).Int(2, week).Int(3, count);
    while (q.Row()) {
        rows.push_back({std::to_string(q.ColInt(0)), static_cast<int>(q.ColInt(1)), q.ColText(2),
                        static_cast<int>(q.ColInt(3)), static_cast<int>(q.ColInt(4)), q.ColReal(5)});
    }
    return rows;
}

bool SqliteStore::Entry(const std::string& board, int64_t week, const std::string& id, BoardRow& row, int& rank) {
    std::lock_guard<std::mutex> lock(mutex);
    Q q(db, statements, "SELECT s.goal, s.record, s.rankkey, a.avatar, a.name, a.level FROM scores s "
            "LEFT JOIN accounts a ON a.id = s.account WHERE s.board = ? AND s.week = ? AND s.account = ?");
    q.Text(1, board).Int(2, week).Text(3, id);
    if (!q.Row()) return false;
    row = {id, static_cast<int>(q.ColInt(3)), q.ColText(4), static_cast<int>(q.ColInt(5)), static_cast<int>(q.ColInt(0)),
           q.ColReal(1)};
    uint32_t key = static_cast<uint32_t>(q.ColInt(2));
    int64_t total = CountUpTo(board, week, kTopKey);
    // With keys 50, 40, 40 and 30, a 40 gets 4 - 3 + 1 = 2 and the 30 gets 4 - 4 + 1 = 4; ties
    // share a rank.
    rank = static_cast<int>(total - CountUpTo(board, week, key) + 1);  // 1 + those strictly better
    return true;
}

int64_t SqliteStore::BoardSize(const std::string& board, int64_t week) {
    std::lock_guard<std::mutex> lock(mutex);
    return CountUpTo(board, week, kTopKey);
}

void SqliteStore::PutSecret(const std::string& key, const std::string& value, int64_t expiresAt) {
    std::lock_guard<std::mutex> lock(mutex);
    Q(db, statements, "INSERT OR REPLACE INTO secrets(key, value, expires) VALUES(?, ?, ?)").Text(1, key).Text(2, value).Int(3, expiresAt).Run();
}

std::string SqliteStore::TakeSecret(const std::string& key, int64_t now, bool remove) {
    std::lock_guard<std::mutex> lock(mutex);
    Q q(db, statements, "SELECT value, expires FROM secrets WHERE key = ?");
    q.Text(1, key);
    std::string value;
    // A secret is dead once expires <= now, and is then deleted even without remove. An empty
    // value counts as absent.
    if (q.Row() && q.ColInt(1) > now) value = q.ColText(0);
    if (remove || value.empty()) Q(db, statements, "DELETE FROM secrets WHERE key = ?").Text(1, key).Run();
    return value;
}

int SqliteStore::Bump(const std::string& key, int64_t now, int64_t expiresAt) {
    std::lock_guard<std::mutex> lock(mutex);
    // Drops a finished window, so the upsert starts again at 1 with the new expiry. In a running
    // window only n grows; the first expiry stays, so repeated calls can't prolong it.
    Q(db, statements, "DELETE FROM counters WHERE key = ? AND expires <= ?").Text(1, key).Int(2, now).Run();
    Q(db, statements, "INSERT INTO counters(key, n, expires) VALUES(?, 1, ?) ON CONFLICT(key) DO UPDATE SET n = n + 1")
        .Text(1, key).Int(2, expiresAt).Run();
    Q q(db, statements, "SELECT n FROM counters WHERE key = ?");
    q.Text(1, key);
    return q.Row() ? static_cast<int>(q.ColInt(0)) : 1;
}

bool SqliteStore::MarkOnce(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    Q(db, statements, "INSERT OR IGNORE INTO marks(key) VALUES(?)").Text(1, key).Run();
    // An ignored insert changes 0 rows. The count is per connection, so it must be read before the
    // mutex is released.
    return sqlite3_changes(db) == 1;
}
