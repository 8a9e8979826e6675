// Costs of the engine's hot paths: a level-sized scene load and one frame of a busy scene.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Game.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

// Slides its entity back and forth, as an obstacle does.
class BenchSlider : public Behaviour {
public:
    float speed = 1;
    const char* TypeName() const override { return "BenchSlider"; }
    void Fields(FieldVisitor& v) override { v.Field("speed", speed); }
    void FixedUpdate() override {
        Entity& e = GetEntity();
        if (std::fabs(e.localPosition.x) > 8) speed = -speed;
        e.localPosition.x += speed * 0.1f;
    }
};

// Slides its entity to and fro by a metre around where it started, as an obstacle of a part does.
class BenchMover : public Behaviour {
public:
    float speed = 1;
    const char* TypeName() const override { return "BenchMover"; }
    void Fields(FieldVisitor& v) override { v.Field("speed", speed); }
    void Start() override { startX = GetEntity().localPosition.x; }
    void FixedUpdate() override {
        Entity& e = GetEntity();
        if (std::fabs(e.localPosition.x - startX) > 1) speed = -speed;
        e.localPosition.x += speed * 0.02f;
    }
    float startX = 0;
};

static json Box(const std::string& name, float x, float z, bool kinematic) {
    json e = {{"name", name},
              {"position", {x, 1, z}},
              {"collider", {{"shape", "box"}, {"size", {1, 2, 1}}}},
              {"mesh", {{"mesh", "box"}}}};
    if (kinematic) {
        e["body"] = {{"kind", "kinematic"}};
        e["behaviours"] = json::array({{{"type", "BenchSlider"}, {"fields", {{"speed", 0.5 + 0.01 * x}}}}});
    }
    return e;
}

// What every benchmark scene starts with: the main camera, the pitch and the ball.
static json CameraPitchAndBall() {
    json entities = json::array();
    entities.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 6, -14}}, {"camera", json::object()}});
    entities.push_back({{"name", "Pitch"}, {"collider", {{"shape", "box"}, {"size", {80, 1, 120}}}}, {"position", {0, -0.5, 0}}});
    entities.push_back({{"name", "Ball"},
                        {"tag", "Player"},
                        {"position", {0, 0.5, 0}},
                        {"body", {{"kind", "dynamic"}, {"mass", 1}, {"continuous", true}}},
                        {"collider", {{"shape", "sphere"}, {"radius", 0.5}}}});
    return entities;
}

// A level-sized scene: pitch, goal, ball, a keeper and wall figures of several colliders, moving
// obstacles, triggers and a UI of some eighty widgets.
static json LevelScene() {
    json entities = CameraPitchAndBall();
    entities.push_back({{"name", "Goal"}, {"tag", "Goal"}, {"position", {0, 2, 40}},
                        {"collider", {{"shape", "box"}, {"size", {17.6, 5.8, 2}}, {"isTrigger", true}}}});
    for (int i = 0; i < 30; i++) entities.push_back(Box("Obstacle" + std::to_string(i), -8.0f + i * 0.55f, 10.0f + i, true));
    for (int f = 0; f < 6; f++) {
        json figure = {{"name", "Figure" + std::to_string(f)}, {"position", {-4 + f * 1.6, 0, 20}}, {"children", json::array()}};
        for (int limb = 0; limb < 6; limb++) {
            figure["children"].push_back({{"name", "Limb" + std::to_string(limb)},
                                          {"tag", "Defence"},
                                          {"position", {0, 0.3 + limb * 0.3, 0}},
                                          {"body", {{"kind", "kinematic"}}},
                                          {"collider", {{"shape", "capsule"}, {"radius", 0.2}, {"height", 0.6}}}});
        }
        entities.push_back(figure);
    }
    json canvas = {{"name", "CanvasMenu"}, {"widget", {{"kind", "canvas"}}}, {"children", json::array()}};
    for (int p = 0; p < 16; p++) {
        json panel = {{"name", "Panel" + std::to_string(p)}, {"active", p == 0},
                      {"widget", {{"kind", "panel"}, {"stretch", true}}}, {"children", json::array()}};
        for (int w = 0; w < 4; w++) {
            panel["children"].push_back({{"name", "Text" + std::to_string(w)},
                                         {"widget", {{"kind", "text"}, {"rect", {40, 100 + 90 * w, 640, 80}}, {"text", "Label"}}}});
        }
        canvas["children"].push_back(panel);
    }
    entities.push_back(canvas);
    return {{"scene", "Level"}, {"entities", entities}};
}

// The pitch, a ball and n kinematic boxes sliding to and fro, in rows of thirty.
static json MoversScene(int n) {
    json entities = CameraPitchAndBall();
    // Three metres apart, so that they move as obstacles do, none touching another.
    for (int i = 0; i < n; i++) {
        json box = Box("Mover" + std::to_string(i), -45.0f + float(i % 30) * 3, 10.0f + float(i / 30) * 3, true);
        box["behaviours"] = json::array({{{"type", "BenchMover"}, {"fields", {{"speed", 1 + 0.01 * (i % 7)}}}}});
        entities.push_back(box);
    }
    return {{"scene", "Movers" + std::to_string(n)}, {"entities", entities}};
}

static const int kMovers[] = {10, 30, 100, 300, 1000};

struct BenchGame {
    fs::path dir;
    std::unique_ptr<Game> game;

    BenchGame() {
        dir = fs::temp_directory_path() / ("zv-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir / "content" / "scenes");
        fs::create_directories(dir / "content" / "templates");
        std::ofstream(dir / "content" / "materials.json") << R"({"materials": {}})";
        json list = json::array({{{"name", "Level"}, {"file", "scenes/Level.json"}}, {{"name", "Other"}, {"file", "scenes/Other.json"}}});
        for (int n : kMovers) {
            std::string name = "Movers" + std::to_string(n);
            list.push_back({{"name", name}, {"file", "scenes/" + name + ".json"}});
            std::ofstream(dir / "content" / "scenes" / (name + ".json")) << MoversScene(n).dump();
        }
        std::ofstream(dir / "content" / "scenes.json") << json{{"scenes", list}}.dump();
        std::ofstream(dir / "content" / "scenes" / "Level.json") << LevelScene().dump();
        std::ofstream(dir / "content" / "scenes" / "Other.json") << R"({"scene": "Other"})";
        GameOptions o;
        o.contentDir = (dir / "content").string();
        o.paths = Paths::Under((dir / "data").string());
        o.logSink = [](const std::string&) {};
        game = std::make_unique<Game>(o);
        game->types.Add<BenchSlider>();
        game->types.Add<BenchMover>();
        std::string error;
        if (!game->Boot(error)) {
            std::fprintf(stderr, "bench: %s\n", error.c_str());
            std::abort();
        }
    }
    ~BenchGame() {
        game.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

static void BM_LevelSceneLoad(benchmark::State& state) {
    BenchGame b;
    std::string error;
    for (auto _ : state) {
        b.game->scenes.LoadNow("Level", error);
    }
    state.counters["entities"] = b.game->world.Count();
}
BENCHMARK(BM_LevelSceneLoad)->Unit(benchmark::kMicrosecond);

static void BM_BusyFrameTick(benchmark::State& state) {
    BenchGame b;
    std::string error;
    b.game->scenes.LoadNow("Level", error);
    b.game->Tick(1.0f / 60);
    for (auto _ : state) {
        b.game->Tick(0.02f);  // one physics step a frame
    }
}
BENCHMARK(BM_BusyFrameTick)->Unit(benchmark::kMicrosecond);

// One frame with one physics step, n kinematic movers: the cost should grow in step with n.
static void BM_MoversFrame(benchmark::State& state) {
    BenchGame b;
    std::string error;
    if (!b.game->scenes.LoadNow("Movers" + std::to_string(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    b.game->Tick(1.0f / 60);
    for (auto _ : state) {
        b.game->Tick(0.02f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));  // movers a second
}
BENCHMARK(BM_MoversFrame)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Tearing down a scene of n entities (roots with four children each, a behaviour on each root):
// linear in n.
static void BM_SceneTeardown(benchmark::State& state) {
    BenchGame b;
    int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        b.game->world.BeginBuild();
        for (int i = 0; i < n / 5; i++) {
            Entity* root = b.game->world.Create("Root" + std::to_string(i));
            b.game->world.Add<BenchSlider>(*root);
            for (int c = 0; c < 4; c++) b.game->world.Create("Child", root);
        }
        b.game->world.FinishBuild();
        state.ResumeTiming();
        b.game->world.DestroyScene();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneTeardown)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
