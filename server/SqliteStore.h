#pragma once
// The store in one SQLite file (WAL). A board's ranks come from a Fenwick tree over the
// 24-bit rank key kept in its own table: a submission updates at most 24 of its rows and a
// rank reads at most 24, each by primary key, whatever the size of the board.

#include <map>
#include <mutex>

#include "server/Store.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStore : public Store {
public:
    static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string& error);
    ~SqliteStore() override;

    std::string CreateAccount(const std::string& tokenHash) override;
    std::string AccountOfToken(const std::string& tokenHash) override;
    std::string AccountOfEmail(const std::string& email) override;
    void AddToken(const std::string& id, const std::string& tokenHash) override;
    bool Load(const std::string& id, PlayerAccount& out) override;
    void Save(const PlayerAccount& a) override;
    void Submit(const std::string& board, int64_t week, const std::string& id, int goal, double record) override;
    std::vector<BoardRow> Top(const std::string& board, int64_t week, int count) override;
    bool Entry(const std::string& board, int64_t week, const std::string& id, BoardRow& row, int& rank) override;
    int64_t BoardSize(const std::string& board, int64_t week) override;
    void PutSecret(const std::string& key, const std::string& value, int64_t expiresAt) override;
    std::string TakeSecret(const std::string& key, int64_t now, bool remove) override;
    int Bump(const std::string& key, int64_t now, int64_t expiresAt) override;
    bool MarkOnce(const std::string& key) override;

    // Bulk load for benchmarks: n new players' scores in one transaction.
    void SubmitMany(const std::string& board, int64_t week, int64_t firstId, int64_t n, uint64_t seed);

private:
    SqliteStore() = default;
    void Fenwick(const std::string& board, int64_t week, uint32_t key, int delta);
    int64_t CountUpTo(const std::string& board, int64_t week, uint32_t key);
    void SubmitLocked(const std::string& board, int64_t week, const std::string& id, int goal, double record);

    sqlite3* db = nullptr;
    std::map<const char*, sqlite3_stmt*> statements;  // prepared once, by their text
    std::mutex mutex;
};
