// Costs of play on the real levels: the scene reload between parts and one frame of a part.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "startup/GameBehaviours.h"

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

static void BM_PlayFrame(benchmark::State& state) {
    LevelGame g(1);
    std::string error;
    g.game->scenes.LoadNow("12", error);
    for (int i = 0; i < 30; i++) g.game->Tick(1.0f / 60);
    int frame = 0;
    for (auto _ : state) {
        // A dribble tap now and then keeps the ball, the chasers and the camera moving.
        if (frame % 40 == 0) g.game->input.QueuePointerDown(0, 360, 760);
        if (frame % 40 == 1) g.game->input.QueuePointerUp(0, 360, 760);
        g.game->Tick(1.0f / 60);
        frame++;
    }
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);
