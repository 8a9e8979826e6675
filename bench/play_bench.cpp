// Costs of play on the real levels: the scene reload between parts and one frame of a part.

#include <benchmark/benchmark.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "startup/GameBehaviours.h"
#include "tools/Bot.h"

namespace fs = std::filesystem;

struct LevelGame {
    fs::path dir;
    std::unique_ptr<Game> game;

    explicit LevelGame(int part) {
        dir = fs::temp_directory_path() / ("zv-playbench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        GameOptions o;
        o.paths = Paths::Under(dir.string());
        o.logSink = [](const std::string&) {};
        game = std::make_unique<Game>(o);
        RegisterGameBehaviours(game->types);
        std::string error;
        if (!game->Boot(error)) std::abort();
        game->Prefs().SetInt(keys::FirstStart, 1);
        game->Prefs().SetInt(keys::Part, part);
    }
    ~LevelGame() {
        game.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Level 12, part 2: open play with two chasers, an obstacle, the wall-less goal and the keeper.
static void BM_PartSceneReload(benchmark::State& state) {
    LevelGame g(1);
    std::string error;
    for (auto _ : state) {
        g.game->scenes.LoadNow("12", error);
    }
    state.counters["entities"] = g.game->world.Count();
}
BENCHMARK(BM_PartSceneReload)->Unit(benchmark::kMicrosecond);

// Half a second into the part, then one timed frame a round; a dribble tap now and then keeps
// the ball, the chasers and the camera moving.
static void PlayFrames(benchmark::State& state, Game& game) {
    for (int i = 0; i < 30; i++) game.Tick(1.0f / 60);
    int frame = 0;
    for (auto _ : state) {
        if (frame % 40 == 0) game.input.QueuePointerDown(0, 360, 760);
        if (frame % 40 == 1) game.input.QueuePointerUp(0, 360, 760);
        game.Tick(1.0f / 60);
        frame++;
    }
}

static void BM_PlayFrame(benchmark::State& state) {
    LevelGame g(1);
    std::string error;
    g.game->scenes.LoadNow("12", error);
    PlayFrames(state, *g.game);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

// Every level in the scene list: the reload of a part (the largest level sets the goal) and a
// frame of play (the heaviest one does). Level n is at position n of the list.
static void BM_LevelReload(benchmark::State& state) {
    LevelGame g(0);
    std::string error;
    std::string level = g.game->scenes.NameAt(int(state.range(0)));
    for (auto _ : state) {
        if (!g.game->scenes.LoadNow(level, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["entities"] = g.game->world.Count();
}

static void BM_LevelFrame(benchmark::State& state) {
    LevelGame g(0);
    std::string error;
    if (!g.game->scenes.LoadNow(g.game->scenes.NameAt(int(state.range(0))), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    PlayFrames(state, *g.game);
}

static const bool levelBenchmarksRegistered = [] {
    for (int level = 1; level <= Bot::LevelCount(ZV_CONTENT_DIR); level++) {
        benchmark::RegisterBenchmark("BM_LevelReload", BM_LevelReload)->Arg(level)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_LevelFrame", BM_LevelFrame)->Arg(level)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();
