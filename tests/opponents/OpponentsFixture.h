#pragma once
// A game on the real materials and templates with one small scene, "Pitch": a ground and
// whatever entities a test adds. The clock is driven by hand, one physics step per frame.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Game.h"
#include "startup/GameBehaviours.h"

class OpponentsTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("zv-opponents-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(dir);
        std::filesystem::path content = dir / "content";
        std::filesystem::create_directories(content / "templates");
        std::filesystem::create_directories(content / "scenes");
        std::filesystem::path real = ZV_CONTENT_DIR;
        std::filesystem::copy_file(real / "materials.json", content / "materials.json");
        for (const auto& f : std::filesystem::directory_iterator(real / "templates")) {
            std::filesystem::copy_file(f.path(), content / "templates" / f.path().filename());
        }
        Write("scenes.json", R"({ "scenes": [ { "name": "Pitch", "file": "scenes/Pitch.json" } ] })");
    }
    void TearDown() override {
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / "content" / rel) << text; }

    // Boots on the scene: the ground, then the given entities (a JSON list's items, without brackets).
    Game& Boot(const std::string& entities = "", uint64_t seed = 7) {
        std::string list = R"({ "name": "Ground", "position": [0, -0.5, 0],
                                "collider": { "shape": "box", "size": [400, 1, 400] } })";
        if (!entities.empty()) list += ", " + entities;
        Write("scenes/Pitch.json", R"({ "scene": "Pitch", "gravity": [0, -23.5, 0], "entities": [)" + list + "] }");
        game.reset();
        logLines.clear();
        GameOptions o;
        o.seed = seed;
        o.contentDir = (dir / "content").string();
        o.paths = Paths::Under((dir / "data").string());
        o.logSink = [this](const std::string& line) { logLines.push_back(line); };
        game = std::make_unique<Game>(o);
        RegisterGameBehaviours(game->types);
        std::string error;
        if (!game->Boot(error)) {
            ADD_FAILURE() << error;
            throw std::runtime_error("boot failed: " + error);
        }
        return *game;
    }

    // A copy of a template where the template puts it, or at a position with no rotation.
    Entity* Spawn(const std::string& name) {
        const EntityDesc* d = game->content.Template(name);
        if (!d) throw std::runtime_error("no template " + name);
        return game->Spawn(*d);
    }
    Entity* SpawnAt(const std::string& name, const Vec3& at) {
        const EntityDesc* d = game->content.Template(name);
        if (!d) throw std::runtime_error("no template " + name);
        return game->Spawn(*d, &at);
    }

    // The level's ball as a scene entity (opponents take it by tag when they become active):
    // radius 0.5, mass 0.35, swept collisions; no drag, so a shot flies true.
    static std::string BallJson(const Vec3& at) {
        std::string p = std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z);
        return R"({ "name": "Ball", "tag": "Player", "position": [)" + p + R"(],
                    "collider": { "shape": "sphere", "radius": 0.5 },
                    "body": { "kind": "dynamic", "mass": 0.35, "continuous": true } })";
    }
    Entity* Ball() const { return game->world.FindPath("Ball"); }
    // The same ball made in code, for tests where nobody looks for it.
    Entity* MakeBall(const Vec3& at) {
        Entity* b = game->world.Create("Ball");
        b->tag = "Player";
        b->localPosition = at;
        ColliderDesc c;
        c.shape = ShapeKind::Sphere;
        c.radius = 0.5f;
        BodyDesc body;
        body.kind = BodyKind::Dynamic;
        body.mass = 0.35f;
        body.continuous = true;
        b->collider = c;
        b->body = body;
        game->world.AttachPhysics(*b);
        return b;
    }

    void Run(float seconds) {
        int frames = static_cast<int>(std::lround(seconds / kStep));
        for (int k = 0; k < frames; k++) game->Tick(kStep);
    }
    Entity* Path(const std::string& path) const { return game->world.FindPath(path); }
    bool LogHasError() const {
        for (const std::string& l : logLines) {
            if (l.find("error") != std::string::npos || l.find("ERROR") != std::string::npos) return true;
        }
        return false;
    }
    static bool Param(const Entity& e, const std::string& p) { return e.animator && e.animator->GetBool(p); }
    // The animator's parameters that are true, in name order.
    static std::vector<std::string> TrueParams(const Entity& e) {
        std::vector<std::string> out;
        if (!e.animator) return out;
        for (const auto& [name, on] : e.animator->bools) {
            if (on) out.push_back(name);
        }
        return out;
    }

    std::filesystem::path dir;
    std::unique_ptr<Game> game;
    std::vector<std::string> logLines;
};

using Names = std::vector<std::string>;
