// Drawn frames with the software renderer (SDL's offscreen driver) at 720 x 1280: every real
// level in play at its first part (the game ticks 1/60 s between frames; the heaviest sets the
// goal), the same with the camera moving every frame and with every part drawn every frame, and
// a synthetic busy level: pitch, goal, ball, thirty boxes, six figures of eight primitives and
// sixty widgets with text. LP_NUM_THREADS limits llvmpipe's threads.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include <cctype>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include "platform/Game.h"
#include "tools/Bot.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/Renderer.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "startup/GameBehaviours.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

json Mesh(const std::string& name, const std::string& mesh, json pos, json scale, const char* material = nullptr) {
    json e = {{"name", name}, {"position", pos}, {"scale", scale}, {"mesh", {{"mesh", mesh}}}};
    if (material) e["mesh"]["material"] = material;
    return e;
}

json BusyScene() {
    json e = json::array();
    e.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 5, 0}}, {"rotation", {8, 0, 0}},
                 {"camera", {{"fov", 60}, {"near", 0.3}, {"far", 400}}}});
    e.push_back(Mesh("Pitch", "pitch", {0, 0, -25}, {163, 1, 130}));
    e.push_back(Mesh("Goal", "goal", {0, 0, 40}, {1, 1, 1}));
    e.push_back(Mesh("Stands", "stands", {0, 9, 72}, {220, 18, 18}));
    json ball = Mesh("Ball", "ball", {0, 0.27, 12}, {0.55, 0.55, 0.55});
    ball["body"] = {{"kind", "dynamic"}, {"mass", 0.45}, {"useGravity", false}};
    ball["collider"] = {{"shape", "sphere"}, {"radius", 0.5}};
    e.push_back(ball);
    for (int i = 0; i < 30; i++) e.push_back(Mesh("Box" + std::to_string(i), "box", {-15 + i, 1, 20 + (i % 5) * 3}, {1, 2, 1}, "Red"));
    for (int f = 0; f < 6; f++) {
        json fig = {{"name", "Figure" + std::to_string(f)}, {"position", {-4 + f * 1.4, 0, 30}}, {"animator", json::object()},
                    {"children", json::array()}};
        fig["children"].push_back(Mesh("Torso", "box", {0, 2.9, 0}, {1, 1.4, 0.5}, "Shirt"));
        fig["children"].push_back(Mesh("Hips", "box", {0, 2.05, 0}, {0.95, 0.5, 0.52}));
        fig["children"].push_back(Mesh("Head", "head", {0, 4.05, 0}, {0.75, 0.75, 0.75}));
        for (int side = -1; side <= 1; side += 2) {
            fig["children"].push_back(Mesh("Leg", "capsule", {0.26 * side, 1.05, 0}, {0.38, 0.8, 0.38}));
            fig["children"].push_back(Mesh("Arm", "capsule", {0.68 * side, 2.85, 0}, {0.28, 0.7, 0.28}, "Shirt"));
        }
        fig["children"].push_back(Mesh("Boot", "boot", {0.26, 0.15, 0}, {0.34, 0.3, 0.5}));
        e.push_back(fig);
    }
    json canvas = {{"name", "Canvas"}, {"widget", {{"kind", "canvas"}}}, {"children", json::array()}};
    for (int i = 0; i < 20; i++) {
        float y = 40.0f + i * 60;
        canvas["children"].push_back({{"name", "Row" + std::to_string(i)},
                                      {"widget", {{"kind", "panel"}, {"sprite", "rounded"}, {"rect", {20, y, 680, 54}}, {"color", {0, 0, 0, 0.3}}}}});
        canvas["children"].push_back({{"name", "Icon" + std::to_string(i)},
                                      {"widget", {{"kind", "image"}, {"sprite", i % 2 ? "coin" : "heart"}, {"rect", {26, y + 4, 46, 46}}}}});
        canvas["children"].push_back({{"name", "Text" + std::to_string(i)},
                                      {"widget", {{"kind", "text"}, {"rect", {90, y, 600, 54}}, {"fontSize", 34}, {"align", "left"},
                                                  {"text", i % 3 ? "Level " + std::to_string(i + 1) + " - 3 stars" : "جام حذفی ۱۴۰۳"}}}});
    }
    e.push_back(canvas);
    return {{"scene", "Busy"}, {"render", {{"fog", true}, {"fogStart", 120}, {"fogEnd", 320}}}, {"entities", e}};
}

struct BenchDesktop {
    fs::path dir;
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Game> game;

    bool OpenWindow(std::string& error) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        window = std::make_unique<DesktopWindow>();
        renderer = std::make_unique<Renderer>();
        dir = fs::temp_directory_path() / ("zv-render-bench-" + std::to_string(::getpid()));
        return window->Open("bench", true, error) && renderer->Init(nullptr, error);
    }

    // The build's content, a level opened at its first part as the level map would, and half a
    // second of play.
    bool StartLevel(int level, std::string& error) {
        if (!OpenWindow(error)) return false;
        GameOptions o;
        o.paths = Paths::Under((dir / "data").string());
        o.logSink = [](const std::string&) {};
        game = std::make_unique<Game>(o);
        RegisterGameBehaviours(game->types);
        if (!game->Boot(error)) return false;
        game->Prefs().SetInt(keys::FirstStart, 1);
        game->Prefs().SetInt(keys::Part, 0);
        if (!game->scenes.LoadNow(game->scenes.NameAt(level), error)) return false;
        for (int i = 0; i < 30; i++) game->Tick(1.0f / 60);
        return true;
    }

    bool Start(std::string& error) {
        if (!OpenWindow(error)) return false;
        fs::create_directories(dir / "content" / "scenes");
        fs::create_directories(dir / "content" / "templates");
        std::ofstream(dir / "content" / "materials.json")
            << R"({"materials": {"Red": {"color": [0.9, 0.2, 0.1, 1]}, "Shirt": {"color": [0.1, 0.3, 0.9, 1]}}})";
        std::ofstream(dir / "content" / "templates" / "none.json") << R"({"templates": {}})";
        std::ofstream(dir / "content" / "scenes.json") << R"({"scenes": [{"name": "Busy", "file": "scenes/Busy.json"}]})";
        std::ofstream(dir / "content" / "scenes" / "Busy.json") << BusyScene().dump();
        GameOptions o;
        o.contentDir = (dir / "content").string();
        o.paths = Paths::Under((dir / "data").string());
        o.logSink = [](const std::string&) {};
        game = std::make_unique<Game>(o);
        RegisterGameBehaviours(game->types);
        if (!game->Boot(error)) return false;
        game->Tick(1.0f / 60);
        return true;
    }
    ~BenchDesktop() {
        game.reset();
        renderer.reset();
        window.reset();
        SDL_Quit();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Times a thread of the process gave up the processor to wait (llvmpipe's rasteriser threads
// sleep between the scenes a frame is split into, and the drawing thread waits for them).
long ProcessWaits() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// One timed frame, drawn and waited for (reading a pixel waits for the rasteriser). Kept out of
// line so that a profiler can count exactly the timed frames (callgrind's --toggle-collect).
__attribute__((noinline)) void DrawTimedFrame(BenchDesktop& b, unsigned char* pixel) {
    b.renderer->Draw(*b.game);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.renderer->Framebuffer());
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

// How a level benchmark's frames follow each other.
enum class Frames {
    Still,         // the same state drawn again and again (the busy scene)
    Play,          // the game ticks 1/60 s between frames: figures idle, the aim sweeps
    CameraMoving,  // play, and the camera sways every frame: nothing stays drawn the same
};

// drawCalls counts the scene's and the UI's; cpuMs is the processor time of every thread (the
// rasterizer's too) per frame, which a loaded machine disturbs less than the wall clock. The
// game's tick between frames is left out of both (its own time is tickMs); waits counts the
// times a thread went to sleep a frame (the rasteriser threads once for each scene). layerRedraws is the
// share of frames that drew the kept layer again, layerParts and frameParts the opaque parts in
// it and drawn each frame, copied the share of the layer copied into a frame, left the share of
// the tiles left as the frame before drew them (neither copied nor drawn), uiQuads the UI's quads
// a frame, uiDrawn those drawn (the rest lie on tiles left), uiDraws the UI's draws.
// ZV_BENCH_FRAMES=DIR saves each benchmark's frame there as NAME.png, to compare looks.
void DrawFrames(benchmark::State& state, BenchDesktop& b, const std::string& name, Frames frames, bool keepLayer) {
    unsigned char pixel[4];
    SceneRenderer& scene = b.renderer->Scene();
    scene.SetKeepLayer(keepLayer);
    Entity* cam = b.game->RenderCamera();
    Vec3 camAt = cam ? cam->Position() : kVecZero;
    long frame = 0;
    // the tick, and where the camera is drawn from
    auto next = [&] {
        if (frames == Frames::Still) return;
        b.game->Tick(1.0f / 60);
        frame++;
        if (frames == Frames::CameraMoving && cam) {
            float t = static_cast<float>(frame) * 0.05f;
            cam->SetPosition(camAt + Vec3{0.8f * std::sin(t), 0.3f * std::sin(t * 0.7f), 0.5f * std::cos(t)});
        }
    };
    // the first frames make what the renderer keeps (the baked pitch, the shaders' variants) and
    // let the level's camera ease to its place, as it does in the first second of a level
    for (int i = 0; i < (frames == Frames::Still ? 1 : 90); i++) {
        next();
        b.renderer->Draw(*b.game);
    }
    if (const char* dir = std::getenv("ZV_BENCH_FRAMES")) {
        std::string error;
        if (!b.renderer->SavePng((fs::path(dir) / (name + ".png")).string(), error)) state.SkipWithError(error.c_str());
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.renderer->Framebuffer());
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    long redraws0 = scene.LayerRedraws();
    double ticks = 0, parts = 0, layerParts = 0, copied = 0, left = 0, uiQuads = 0, uiDrawn = 0, uiDraws = 0;
    double cpu0 = ProcessCpuSeconds();
    long waits0 = ProcessWaits();
    // under callgrind with --instr-atstart=no only the timed frames run instrumented (much faster)
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        state.PauseTiming();
        double t0 = ThreadCpuSeconds();
        next();
        ticks += ThreadCpuSeconds() - t0;
        state.ResumeTiming();
        DrawTimedFrame(b, pixel);
        parts += static_cast<double>(scene.FrameParts());
        layerParts += static_cast<double>(scene.LayerParts());
        copied += scene.CopiedShare();
        left += b.renderer->LeftShare();
        uiQuads += static_cast<double>(b.renderer->Ui().Quads());
        uiDrawn += static_cast<double>(b.renderer->Ui().QuadsDrawn());
        uiDraws += b.renderer->Ui().DrawCalls();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    double n = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["cpuMs"] = (ProcessCpuSeconds() - cpu0 - ticks) * 1e3 / n;
    state.counters["waits"] = static_cast<double>(ProcessWaits() - waits0) / n;
    state.counters["tickMs"] = ticks * 1e3 / n;
    state.counters["drawCalls"] = scene.DrawCalls() + b.renderer->Ui().DrawCalls();
    state.counters["sceneDraws"] = scene.DrawCalls();
    state.counters["triangles"] = static_cast<double>(scene.Triangles());
    state.counters["widgets"] = static_cast<double>(b.game->ui.DrawOrder().size());
    state.counters["layerRedraws"] = static_cast<double>(scene.LayerRedraws() - redraws0) / n;
    state.counters["layerParts"] = layerParts / n;
    state.counters["frameParts"] = parts / n;
    state.counters["copied"] = copied / n;
    state.counters["left"] = left / n;
    state.counters["uiQuads"] = uiQuads / n;
    state.counters["uiDrawn"] = uiDrawn / n;
    state.counters["uiDraws"] = uiDraws / n;
}

void BM_RenderBusyFrame(benchmark::State& state) {
    BenchDesktop b;
    std::string error;
    if (!b.Start(error)) {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    // nothing moves in it: it measures drawing every part
    DrawFrames(state, b, "busy", Frames::Still, false);
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void LevelFrames(benchmark::State& state, const std::string& kind, Frames frames, bool keepLayer) {
    BenchDesktop b;
    std::string error;
    if (!b.StartLevel(static_cast<int>(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    DrawFrames(state, b, "level" + std::to_string(state.range(0)) + kind, frames, keepLayer);
}

// A level in play: the still scenery kept, the figures and the aim drawn each frame.
void BM_RenderLevelFrame(benchmark::State& state) { LevelFrames(state, "", Frames::Play, true); }
// The camera moves every frame (as in the ball's flight): no drawing stays the same.
void BM_RenderLevelFrameCameraMoving(benchmark::State& state) { LevelFrames(state, "_moving", Frames::CameraMoving, true); }
// Play with every part drawn every frame.
void BM_RenderLevelFrameNoLayer(benchmark::State& state) { LevelFrames(state, "_nolayer", Frames::Play, false); }

const bool renderBenchmarksRegistered = [] {
    struct Kind {
        const char* name;
        void (*run)(benchmark::State&);
    };
    const Kind kinds[] = {{"BM_RenderLevelFrame", BM_RenderLevelFrame},
                          {"BM_RenderLevelFrameCameraMoving", BM_RenderLevelFrameCameraMoving},
                          {"BM_RenderLevelFrameNoLayer", BM_RenderLevelFrameNoLayer}};
    for (const Kind& k : kinds) {
        for (int level = 1; level <= Bot::LevelCount(ZV_CONTENT_DIR); level++) {
            benchmark::RegisterBenchmark(k.name, k.run)->Arg(level)->Unit(benchmark::kMillisecond)->MinTime(1.0);
        }
    }
    return true;
}();

}  // namespace
