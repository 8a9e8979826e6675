#pragma once
// A game on small content written for each test, drawn by the real renderer into a hidden
// window of SDL's offscreen driver (no display needed). The window, its OpenGL context and the
// renderer are made once for the whole run; without an OpenGL context the tests skip.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Game.h"
#include "platform/ProfileStore.h"
#include "profile/ProfileKeys.h"
#include "platform/desktop/Renderer.h"
#include "startup/GameBehaviours.h"

// The screenshot tests play at 60 frames a second.
inline constexpr float kFrame = 1.0f / 60.0f;

struct Rgb {
    int r, g, b;
    bool Green() const { return g > r + 25 && g > b + 25; }
    // white and black panels, lit or shaded: no hue
    bool BallColoured() const { return std::max({r, g, b}) - std::min({r, g, b}) < 40; }
    int Diff(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

// Colour c, lit or shaded: the same mix of channels at any brightness.
inline bool LooksLike(Rgb p, const Color& c) {
    int top = std::max({p.r, p.g, p.b});
    float ctop = std::max({c.r, c.g, c.b});
    if (top < 40 || ctop <= 0) return false;
    return std::abs(p.r / float(top) - c.r / ctop) < 0.2f && std::abs(p.g / float(top) - c.g / ctop) < 0.2f &&
           std::abs(p.b / float(top) - c.b / ctop) < 0.2f;
}

// The shared renderer, or null with the reason why none could be made.
Renderer* SharedRenderer(std::string& whyNot);
// A second renderer in the same context that keeps no layer (draws every part every frame), made
// on first use; null without a context.
Renderer* SharedRendererWithoutLayer();

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        renderer = SharedRenderer(why);
        if (!renderer) GTEST_SKIP() << "no OpenGL context with SDL's offscreen driver: " << why;
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() / ("zv-desktop-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "content" / "scenes");
        std::filesystem::create_directories(dir / "content" / "templates");
        Write("templates/none.json", R"({ "templates": {} })");
        Write("scenes.json", R"({ "scenes": [ { "name": "Main", "file": "scenes/Main.json" } ] })");
        Write("materials.json", R"({ "materials": { "Red": { "color": [0.9, 0.1, 0.1, 1] },
                                                    "Shirt": { "color": [0.1, 0.3, 0.9, 1] } } })");
    }
    void TearDown() override {
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / "content" / rel) << text; }

    // A game on this content folder (empty: the build's content) with its data below the fixture's
    // folder and its log kept, booted.
    void Boot(const std::string& contentDir) {
        GameOptions o;
        o.contentDir = contentDir;
        o.paths = Paths::Under((dir / "data").string());
        o.logSink = [this](const std::string& line) { logLines.push_back(line); };
        game = std::make_unique<Game>(o);
        RegisterGameBehaviours(game->types);
        std::string error;
        EXPECT_TRUE(game->Boot(error)) << error;
    }

    // Boots a game on a scene of these entities (a JSON list) and runs its first frame.
    Game& Start(const std::string& entities, const std::string& render = R"({ "fog": false })") {
        Write("scenes/Main.json", "{ \"scene\": \"Main\", \"render\": " + render + ", \"entities\": " + entities + " }");
        Boot((dir / "content").string());
        game->Tick(1.0f / 60);
        return *game;
    }

    // Boots the game on the build's content with a profile past its first start (five hearts,
    // the first kit worn) and returns the profile for the test's own keys.
    ProfileStore& BootOnBuildContent() {
        Boot("");
        ProfileStore& prefs = game->Prefs();
        prefs.SetInt(keys::FirstStart, 1);
        prefs.SetInt(keys::Heart, 5);
        prefs.SetInt(keys::ShirtKey(0), 2);
        prefs.SetInt(keys::ShortsKey(0), 2);
        return prefs;
    }

    // Draws the game's current state and reads it back.
    void Draw() {
        renderer->Draw(*game);
        renderer->ReadPixels(pixels);
        width = renderer->Width();
        height = renderer->Height();
    }
    Rgb At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* p = &pixels[static_cast<size_t>((y * width + x) * 4)];
        return {p[0], p[1], p[2]};
    }
    // Saves the last frame as screenshots/NAME.png below the working directory.
    void Save(const std::string& name) {
        std::filesystem::create_directories("screenshots");
        std::string error;
        EXPECT_TRUE(renderer->SavePng("screenshots/" + name + ".png", error)) << error;
    }
    int LogCount(const std::string& text) const {
        int n = 0;
        for (const std::string& l : logLines) n += l.find(text) != std::string::npos;
        return n;
    }

    Renderer* renderer = nullptr;
    std::filesystem::path dir;
    std::unique_ptr<Game> game;
    std::vector<std::string> logLines;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};
