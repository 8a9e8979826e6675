#pragma once
// The store in Redis: accounts as hashes, each board and week a sorted set scored by the rank
// key (a rank is one ZCOUNT, O(log n)), secrets and counters as
// keys with an expiry. Every command goes as an argument vector: no value is parsed as a command.

#include <mutex>

#include "server/Store.h"

struct redisContext;

class RedisStore : public Store {
public:
    // "PATH" (a unix socket, contains "/") or "HOST:PORT".
    static std::unique_ptr<RedisStore> Open(const std::string& where, std::string& error);
    ~RedisStore() override;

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

    // Bulk load for benchmarks: n scores, pipelined.
    void SubmitMany(const std::string& board, int64_t week, int64_t firstId, int64_t n, uint64_t seed);
    void FlushAll();  // tests: an empty database

private:
    RedisStore() = default;
    struct Reply;
    Reply Run(const std::vector<std::string>& args);
    BoardRow RowOf(const std::string& key, const std::string& id);

    redisContext* ctx = nullptr;
    std::mutex mutex;
};
