// The reference backend on each store: score submissions and board reads per second (through
// HTTP on the loopback, as the game sends them) and the rank query on boards of 10^4 and 10^6
// rows, which must cost about the same.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "server/Backend.h"
#include "server/RedisStore.h"
#include "server/SqliteStore.h"

// POSIX leaves this declaration to the program; posix_spawnp needs it to pass the environment on.
extern char** environ;

namespace {

// A private redis-server for the run, on a unix socket in a temporary directory.
struct BenchRedis {
    // The process id keeps runs at the same time in separate directories.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zv-bench-redis-" + std::to_string(getpid()));
    std::string socket = (dir / "r.sock").string();
    pid_t pid = -1;
    BenchRedis() {
        std::filesystem::create_directories(dir);
        std::string d = dir.string();
        // Port 0 turns TCP off, leaving the unix socket as the way in. The empty save rule and
        // appendonly no turn persistence off, so no disk writes enter the timings. The null ends
        // the list, as exec requires.
        const char* argv[] = {"redis-server", "--port", "0", "--unixsocket", socket.c_str(), "--dir", d.c_str(),
                              "--save", "", "--appendonly", "no", nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        // Keeps the server's log out of the benchmark's own output.
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawnp(&pid, "redis-server", &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        // The socket file appears once the server listens. The count bounds the wait, so a server
        // that does not start cannot hang the run.
        for (int i = 0; i < 2000000 && !std::filesystem::exists(socket); i++) sched_yield();
    }
    ~BenchRedis() {
        // The test matters because kill with -1 would signal every process this user may signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Waits for the server to exit before its directory is removed.
            waitpid(pid, nullptr, 0);
        }
        std::filesystem::remove_all(dir);
    }
};

BenchRedis& Redis() {
    // Started on first use, so a run filtered to sqlite launches no server.
    static BenchRedis r;
    return r;
}

std::filesystem::path Dir() {
    static std::filesystem::path d = [] {
        auto p = std::filesystem::temp_directory_path() / ("zv-bench-backend-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        // Builds the path again instead of reading d: this handler is registered before d is
        // complete, so at exit d is destroyed first.
        std::atexit([] { std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("zv-bench-backend-" + std::to_string(getpid()))); });
        return p;
    }();
    return d;
}

std::unique_ptr<Store> Open(int which, const std::string& name) {
    std::string error;
    if (which == 0) return SqliteStore::Open((Dir() / (name + ".db")).string(), error);
    auto r = RedisStore::Open(Redis().socket, error);
    return r;
}

const char* StoreName(int which) { return which == 0 ? "sqlite" : "redis"; }

// One store per kind, with boards of 10^4 and 10^6 rows loaded once.
Store& Loaded(int which) {
    static std::map<int, std::unique_ptr<Store>> stores;
    auto& s = stores[which];
    // The library may call a benchmark several times while it settles on an iteration count;
    // keeping the store spares each call the loading of a million rows.
    if (!s) {
        s = Open(which, "ranks");
        if (auto* sql = dynamic_cast<SqliteStore*>(s.get())) {
            sql->SubmitMany("small", 1, 1, 10000, 7);
            sql->SubmitMany("large", 1, 1, 1000000, 7);
        } else if (auto* red = dynamic_cast<RedisStore*>(s.get())) {
            red->FlushAll();
            red->SubmitMany("small", 1, 1, 10000, 7);
            red->SubmitMany("large", 1, 1, 1000000, 7);
        }
    }
    return *s;
}

}  // namespace

// The rank of a random player: state.range(0) rows on the board.
static void BM_BackendRank(benchmark::State& state) {
    int which = static_cast<int>(state.range(1));
    Store& s = Loaded(which);
    const char* board = state.range(0) > 10000 ? "large" : "small";
    // A fixed seed gives both stores the same sequence of ids.
    std::mt19937 rng(3);
    BoardRow row;
    int rank = 0;
    for (auto _ : state) {
        // With 10000 rows the remainder is 0 to 9999, so the ids run from 1 to 10000.
        std::string id = std::to_string(1 + rng() % state.range(0));
        benchmark::DoNotOptimize(s.Entry(board, 1, id, row, rank));
    }
    state.SetLabel(std::string(StoreName(which)) + ", " + std::to_string(s.BoardSize(board, 1)) + " rows");
}
// The first list is the row count, range(0), and the second the store, range(1): four runs in all.
BENCHMARK(BM_BackendRank)->ArgsProduct({{10000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Requests as the game sends them, one client with keep-alive, to a backend on the loopback
// whose board already holds 10^4 rows. range(0): 0 submissions, 1 board reads.
static void BM_BackendHttp(benchmark::State& state) {
    int which = static_cast<int>(state.range(1));
    std::unique_ptr<Store> store = Open(which, "http" + std::to_string(state.range(0)));
    // Both benchmarks use the one server of Redis(), and Loaded fills its boards once, so the rank
    // runs have to come before this flush, as the order of registration has it.
    if (auto* red = dynamic_cast<RedisStore*>(store.get())) red->FlushAll();
    Backend backend(std::move(store), BackendConfig{});
    // Taken from the backend's own clock, so that the rows go to the board of the week it is
    // serving.
    int64_t week = backend.WeekOf(backend.clock());
    if (auto* sql = dynamic_cast<SqliteStore*>(&backend.GetStore())) sql->SubmitMany("user-weekly", week, 100000, 10000, 5);
    if (auto* red = dynamic_cast<RedisStore*>(&backend.GetStore())) red->SubmitMany("user-weekly", week, 100000, 10000, 5);
    // Port 0 leaves the choice of a free port to the system; the client connects to the one
    // returned.
    int port = backend.Start("127.0.0.1", 0);
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(true);
    // Keeps small requests from being held back by Nagle's algorithm, which would distort the
    // latency.
    c.set_tcp_nodelay(true);
    auto reg = c.Post("/api/register", "", "text/plain");
    std::string token = nlohmann::json::parse(reg->body)["id_token"];
    httplib::Headers auth = {{"Authorization", "Bearer " + token}, {"x-sec", ""}};
    int goal = 1;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            // Goals run 2, 3 and so on to 500, then 1, and repeat, so successive submissions
            // differ.
            std::string body = "{\"goal\":" + std::to_string(1 + goal++ % 500) + ",\"record\":75.0}";
            auto r = c.Post("/api/leaderboards/user-weekly/score", auth, body, "application/json; charset=utf-8");
            if (!r || r->status != 201) state.SkipWithError("submission failed");
        } else {
            auto r = c.Get("/api/leaderboard/user-weekly/compound", auth);
            if (!r || r->status != 200) state.SkipWithError("board read failed");
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(StoreName(which)) + (state.range(0) == 0 ? ", score submissions" : ", board reads (100 rows + me)"));
    backend.Stop();
}
// Wall time is measured because the client thread spends much of a request waiting for the
// server's threads, and its own CPU time would miss that.
BENCHMARK(BM_BackendHttp)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime();
