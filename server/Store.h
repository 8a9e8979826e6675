#pragma once
// The reference backend's storage: accounts, weekly boards, and short-lived secrets (phone
// codes, sign-in codes, rate-limit counters). Two stores behind it: SQLite (one file, the
// embedded default) and Redis (sorted sets and hashes, for more players than one machine holds).
// Ranking costs O(log n) in both: no request walks a board.
//
// Stores are safe to call from the server's worker threads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PlayerAccount {
    std::string id;
    std::string name;
    std::string email;  // empty for a guest
    std::string phone;  // verified number, empty until verified
    int gold = 0;
    int level = 0;
    int avatar = 0;
};

struct BoardRow {
    std::string id;
    int avatar = 0;
    std::string name;
    int level = 0;
    int goal = 0;
    double record = 0;  // seconds
};

class Store {
public:
    virtual ~Store() = default;

    // A new guest account reached by the token of that hash; its id.
    virtual std::string CreateAccount(const std::string& tokenHash) = 0;
    virtual std::string AccountOfToken(const std::string& tokenHash) = 0;  // "" when unknown
    virtual std::string AccountOfEmail(const std::string& email) = 0;
    virtual void AddToken(const std::string& id, const std::string& tokenHash) = 0;
    virtual bool Load(const std::string& id, PlayerAccount& out) = 0;
    virtual void Save(const PlayerAccount& a) = 0;

    // Keeps the better of the stored and the new score: more goals, then less time.
    virtual void Submit(const std::string& board, int64_t week, const std::string& id, int goal, double record) = 0;
    virtual std::vector<BoardRow> Top(const std::string& board, int64_t week, int count) = 0;
    // The player's row and rank (1 = first; equal scores share a rank). False without a score.
    virtual bool Entry(const std::string& board, int64_t week, const std::string& id, BoardRow& row, int& rank) = 0;
    virtual int64_t BoardSize(const std::string& board, int64_t week) = 0;

    // A secret value under key until expiresAt (unix seconds); Take reads it and, when remove,
    // deletes it. "" when absent or expired.
    virtual void PutSecret(const std::string& key, const std::string& value, int64_t expiresAt) = 0;
    virtual std::string TakeSecret(const std::string& key, int64_t now, bool remove) = 0;
    // Adds one to the counter of key, which lives until expiresAt; the new count.
    virtual int Bump(const std::string& key, int64_t now, int64_t expiresAt) = 0;
    // True only the first time key is marked.
    virtual bool MarkOnce(const std::string& key) = 0;
};

// "sqlite:PATH" or "redis:SOCKET" (a unix socket path) or "redis:HOST:PORT". Null with the
// reason on failure.
std::unique_ptr<Store> OpenStore(const std::string& address, std::string& error);

// The board order as one number: more goals first (up to 1023), then less time in whole
// seconds (up to 16383; equal seconds share a rank). Fits 24 bits.
uint32_t RankKey(int goal, double record);
