/*
 * Keeps accounts, boards, secrets, counters and marks in Redis over one hiredis connection. Public
 * methods other than Open take the mutex, build keys from a prefix and the caller's text, and send
 * commands through Run, which copies the answer into a Reply; Top and SubmitMany also pipeline on
 * the connection directly. A board is two keys: a sorted set of rank keys that gives order and
 * rank, and a hash beside it with the goal and record to show.
 */
#include "server/RedisStore.h"

#include <hiredis/hiredis.h>

#include <cstdlib>
#include <random>

// The defaults are what a caller sees when no answer came: not ok, nil, zero and empty. Callers
// that test nil or the item count therefore treat a lost connection like a missing key.
struct RedisStore::Reply {
    bool ok = false;
    bool nil = true;
    long long integer = 0;
    std::string text;
    std::vector<std::string> items;  // array replies (nil items read as "")
    std::vector<bool> itemNil;
};

static std::string BoardKey(const std::string& board, int64_t week) {
    return "board:" + board + ":" + std::to_string(week);
}

std::unique_ptr<RedisStore> RedisStore::Open(const std::string& where, std::string& error) {
    std::unique_ptr<RedisStore> s(new RedisStore());
    timeval timeout{2, 0};
    // A slash marks a unix socket path. Otherwise the last colon splits host from port:
    // "cache:7000" gives port 7000, plain "cache" gets Redis's usual 6379.
    if (where.find('/') != std::string::npos) {
        s->ctx = redisConnectUnixWithTimeout(where.c_str(), timeout);
    } else {
        size_t colon = where.rfind(':');
        std::string host = colon == std::string::npos ? where : where.substr(0, colon);
        int port = colon == std::string::npos ? 6379 : std::atoi(where.c_str() + colon + 1);
        s->ctx = redisConnectWithTimeout(host.c_str(), port, timeout);
    }
    // hiredis can return a context that only carries an error, so both cases are tested. Returning
    // null destroys the half-built store, whose destructor frees that context.
    if (!s->ctx || s->ctx->err) {
        error = "cannot reach redis at " + where + ": " + (s->ctx ? s->ctx->errstr : "no memory");
        return nullptr;
    }
    if (!s->Run({"PING"}).ok) {
        error = "redis at " + where + " does not answer";
        return nullptr;
    }
    return s;
}

RedisStore::~RedisStore() {
    if (ctx) redisFree(ctx);
}

// Sends one command and waits for its reply. It doesn't lock: callers hold the mutex, which is not
// recursive, and Open runs it before the store is shared. No pipelined reply may be unread at this
// point, or it would be taken for this command's answer.
RedisStore::Reply RedisStore::Run(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    Reply out;
    auto* r = static_cast<redisReply*>(redisCommandArgv(ctx, static_cast<int>(argv.size()), argv.data(), lens.data()));
    if (!r) return out;
    out.ok = r->type != REDIS_REPLY_ERROR;
    out.nil = r->type == REDIS_REPLY_NIL;
    if (r->type == REDIS_REPLY_INTEGER) out.integer = r->integer;
    if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) {
        out.text.assign(r->str, r->len);
    }
    if (r->type == REDIS_REPLY_ARRAY) {
        for (size_t i = 0; i < r->elements; i++) {
            redisReply* e = r->element[i];
            bool isNil = e->type == REDIS_REPLY_NIL;
            // Strings are copied because freeReplyObject below releases the whole reply. itemNil
            // grows in step with items, which is how Load tells a missing field from an empty one.
            out.items.push_back(isNil || !e->str ? "" : std::string(e->str, e->len));
            out.itemNil.push_back(isNil);
        }
    }
    freeReplyObject(r);
    return out;
}

std::string RedisStore::CreateAccount(const std::string& tokenHash) {
    std::lock_guard<std::mutex> lock(mutex);
    std::string id = std::to_string(Run({"INCR", "account:next"}).integer);
    Run({"HSET", "account:" + id, "name", "Player " + id, "email", "", "phone", "", "gold", "0", "level", "0", "avatar", "0"});
    Run({"SET", "token:" + tokenHash, id});
    return id;
}

std::string RedisStore::AccountOfToken(const std::string& tokenHash) {
    std::lock_guard<std::mutex> lock(mutex);
    return Run({"GET", "token:" + tokenHash}).text;
}

std::string RedisStore::AccountOfEmail(const std::string& email) {
    std::lock_guard<std::mutex> lock(mutex);
    return email.empty() ? "" : Run({"GET", "email:" + email}).text;
}

void RedisStore::AddToken(const std::string& id, const std::string& tokenHash) {
    std::lock_guard<std::mutex> lock(mutex);
    Run({"SET", "token:" + tokenHash, id});
}

static int ToInt(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }

bool RedisStore::Load(const std::string& id, PlayerAccount& out) {
    std::lock_guard<std::mutex> lock(mutex);
    // HMGET on a missing key still answers with six items, all nil, so the name tells whether the
    // account exists; CreateAccount writes one. A failed command gives no items and is caught by
    // the size.
    Reply r = Run({"HMGET", "account:" + id, "name", "email", "phone", "gold", "level", "avatar"});
    if (r.items.size() != 6 || r.itemNil[0]) return false;
    out = {id, r.items[0], r.items[1], r.items[2], ToInt(r.items[3]), ToInt(r.items[4]), ToInt(r.items[5])};
    return true;
}

void RedisStore::Save(const PlayerAccount& a) {
    std::lock_guard<std::mutex> lock(mutex);
    Run({"HSET", "account:" + a.id, "name", a.name, "email", a.email, "phone", a.phone, "gold", std::to_string(a.gold),
         "level", std::to_string(a.level), "avatar", std::to_string(a.avatar)});
    // The index for AccountOfEmail. Accounts without an email stay out, or they would all share
    // the one key "email:".
    if (!a.email.empty()) Run({"SET", "email:" + a.email, a.id});
}

void RedisStore::Submit(const std::string& board, int64_t week, const std::string& id, int goal, double record) {
    std::lock_guard<std::mutex> lock(mutex);
    std::string key = BoardKey(board, week);
    // Higher is better, and rank keys stay below 2^24, which the double scores of a sorted set
    // hold exactly. An equal or lower key leaves the board untouched; a better one rewrites both
    // set and hash, so they describe the same result.
    uint32_t rank = RankKey(goal, record);
    Reply was = Run({"ZSCORE", key, id});
    if (!was.nil && std::strtod(was.text.c_str(), nullptr) >= rank) return;
    Run({"ZADD", key, std::to_string(rank), id});
    Run({"HSET", key + ":scores", id, std::to_string(goal) + " " + std::to_string(record)});
}

void RedisStore::SubmitMany(const std::string& board, int64_t week, int64_t firstId, int64_t n, uint64_t seed) {
    std::lock_guard<std::mutex> lock(mutex);
    std::mt19937_64 rng(seed);
    std::string key = BoardKey(board, week);
    const int64_t batch = 1000;
    for (int64_t done = 0; done < n; done += batch) {
        int64_t m = std::min(batch, n - done);
        for (int64_t i = 0; i < m; i++) {
            std::string id = std::to_string(firstId + done + i);
            int goal = 1 + static_cast<int>(rng() % 60);
            double record = static_cast<double>(rng() % 600000) / 100.0;
            std::string a[] = {"ZADD", key, "GT", std::to_string(RankKey(goal, record)), id};
            const char* argv[5];
            size_t lens[5];
            for (int k = 0; k < 5; k++) {
                argv[k] = a[k].c_str();
                lens[k] = a[k].size();
            }
            // The command is formatted into the connection's output buffer here, so argv and lens
            // can be reused for the HSET.
            redisAppendCommandArgv(ctx, 5, argv, lens);
            std::string h[] = {"HSET", key + ":scores", id, std::to_string(goal) + " " + std::to_string(record)};
            for (int k = 0; k < 4; k++) {
                argv[k] = h[k].c_str();
                lens[k] = h[k].size();
            }
            redisAppendCommandArgv(ctx, 4, argv, lens);
        }
        // Two commands per score, so two replies. Reading them before the next batch bounds the
        // buffers, and a leftover reply would be taken for the answer to a later command.
        for (int64_t i = 0; i < 2 * m; i++) {
            void* r = nullptr;
            if (redisGetReply(ctx, &r) == REDIS_OK && r) freeReplyObject(r);
        }
    }
}

// A board row: the account's name, level and avatar with the score kept beside the set.
BoardRow RedisStore::RowOf(const std::string& key, const std::string& id) {
    BoardRow row;
    row.id = id;
    Reply a = Run({"HMGET", "account:" + id, "name", "level", "avatar"});
    if (a.items.size() == 3) {
        row.name = a.items[0];
        row.level = ToInt(a.items[1]);
        row.avatar = ToInt(a.items[2]);
    }
    // Submit stores goal 12 and record 34.5 as "12 34.500000": strtol stops at the space and
    // strtod goes on from there. Without a stored score both read as 0.
    Reply s = Run({"HGET", key + ":scores", id});
    char* end = nullptr;
    row.goal = static_cast<int>(std::strtol(s.text.c_str(), &end, 10));
    row.record = end ? std::strtod(end, nullptr) : 0;
    return row;
}

std::vector<BoardRow> RedisStore::Top(const std::string& board, int64_t week, int count) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<BoardRow> rows;
    if (count <= 0) return rows;
    std::string key = BoardKey(board, week);
    // ZREVRANGE includes its end index, hence count - 1. Without the early return above, a count
    // of 0 would ask for index -1, the last element, and fetch the whole board.
    Reply ids = Run({"ZREVRANGE", key, "0", std::to_string(count - 1)});
    // Every row's account and score in one round trip.
    for (const std::string& id : ids.items) {
        std::string account = "account:" + id, scores = key + ":scores";
        const char* hm[] = {"HMGET", account.c_str(), "name", "level", "avatar"};
        redisAppendCommandArgv(ctx, 5, hm, nullptr);
        const char* hg[] = {"HGET", scores.c_str(), id.c_str()};
        redisAppendCommandArgv(ctx, 3, hg, nullptr);
    }
    // Replies arrive in the order the commands were queued, so this loop walks the same ids and
    // takes exactly two per id, account first, then score.
    for (const std::string& id : ids.items) {
        BoardRow row;
        row.id = id;
        void* raw = nullptr;
        if (redisGetReply(ctx, &raw) == REDIS_OK && raw) {
            auto* a = static_cast<redisReply*>(raw);
            if (a->type == REDIS_REPLY_ARRAY && a->elements == 3) {
                auto text = [](redisReply* e) { return e->str ? std::string(e->str, e->len) : std::string(); };
                row.name = text(a->element[0]);
                row.level = ToInt(text(a->element[1]));
                row.avatar = ToInt(text(a->element[2]));
            }
            freeReplyObject(raw);
        }
        raw = nullptr;
        if (redisGetReply(ctx, &raw) == REDIS_OK && raw) {
            auto* r = static_cast<redisReply*>(raw);
            std::string v = r->str ? std::string(r->str, r->len) : "";
            char* end = nullptr;
            row.goal = static_cast<int>(std::strtol(v.c_str(), &end, 10));
            row.record = end ? std::strtod(end, nullptr) : 0;
            freeReplyObject(raw);
        }
        rows.push_back(row);
    }
    return rows;
}

bool RedisStore::Entry(const std::string& board, int64_t week, const std::string& id, BoardRow& row, int& rank) {
    std::lock_guard<std::mutex> lock(mutex);
    std::string key = BoardKey(board, week);
    Reply score = Run({"ZSCORE", key, id});
    if (score.nil) return false;
    // 1 + the players strictly better; equal scores share a rank.
    Reply better = Run({"ZCOUNT", key, "(" + score.text, "+inf"});
    // With rank keys 50, 40, 40 and 30, both 40s have one better and get rank 2; the 30 gets rank
    // 4.
    rank = static_cast<int>(better.integer + 1);
    row = RowOf(key, id);
    return true;
}

int64_t RedisStore::BoardSize(const std::string& board, int64_t week) {
    std::lock_guard<std::mutex> lock(mutex);
    return Run({"ZCARD", BoardKey(board, week)}).integer;
}

void RedisStore::PutSecret(const std::string& key, const std::string& value, int64_t expiresAt) {
    std::lock_guard<std::mutex> lock(mutex);
    Run({"SET", "secret:" + key, value + "\n" + std::to_string(expiresAt)});
}

std::string RedisStore::TakeSecret(const std::string& key, int64_t now, bool remove) {
    std::lock_guard<std::mutex> lock(mutex);
    // GETDEL reads and deletes in one step, so a secret taken with remove goes to one caller, even
    // with several clients. The expiry sits after the last newline, so the value may contain
    // newlines itself. A secret that expires at 160 is already gone at now = 160.
    Reply r = Run({remove ? "GETDEL" : "GET", "secret:" + key});
    size_t nl = r.text.rfind('\n');
    if (r.nil || nl == std::string::npos) return "";
    if (std::strtoll(r.text.c_str() + nl + 1, nullptr, 10) <= now) {
        Run({"DEL", "secret:" + key});
        return "";
    }
    return r.text.substr(0, nl);
}

int RedisStore::Bump(const std::string& key, int64_t now, int64_t expiresAt) {
    std::lock_guard<std::mutex> lock(mutex);
    // The window's end is kept beside the counter, so the server's clock decides it.
    Reply until = Run({"GET", "counter-until:" + key});
    // With expiresAt 160, calls at 100 and 159 return 1 and 2; at 160 the window is over and the
    // count restarts at 1. Inside a running window the new expiresAt is ignored.
    if (until.nil || std::strtoll(until.text.c_str(), nullptr, 10) <= now) {
        Run({"SET", "counter-until:" + key, std::to_string(expiresAt)});
        Run({"SET", "counter:" + key, "0"});
    }
    return static_cast<int>(Run({"INCR", "counter:" + key}).integer);
}

bool RedisStore::MarkOnce(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    // SETNX answers 1 only to the call that creates the key; a failed command leaves integer 0 and
    // reads as already marked.
    return Run({"SETNX", "mark:" + key, "1"}).integer == 1;
}

void RedisStore::FlushAll() {
    std::lock_guard<std::mutex> lock(mutex);
    Run({"FLUSHALL"});
}
