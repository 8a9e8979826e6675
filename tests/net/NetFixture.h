#pragma once
// A game with the backend client on its resident entity, a stand-in UI shell that records
// what the client asks of it, and a scripted server on the loopback. Frames are pumped by hand;
// while requests are out the test blocks on the HTTP client's answer queue, never sleeps.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FaultServer.h"
#include "net/Account.h"
#include "net/LeaderBoard.h"
#include "net/LeaderboardBtn.h"
#include "net/LoginDeepLink.h"
#include "net/NetHandler.h"
#include "net/ZorovoCup.h"
#include "net/leaderboards.h"
#include "net/userInfo.h"
#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"
#include "startup/GameBehaviours.h"
#include "ui/UiHandler.h"

// The UI shell as the client sees it: the named calls are recorded, the covers and panels are
// plain entities.
class ShellProbe : public UiHandler {
public:
    std::vector<std::string> calls;
    EntityRef UI_Loading, TournamentEnter, CupLeaderboard, CupEnter, AccountPanel;

    ShellProbe() {
        for (const char* m : {"OpenNoInternet", "OpenServerMaintenance", "ZorovoBtnModeActive", "OpenAccountPanel"}) {
            std::string name = m;
            Method(name, [this, name] { calls.push_back(name); });
        }
        for (const char* m : {"OpenCupReward", "OpenTourReward"}) {
            std::string name = m;
            MethodInt(name, [this, name](int r) { calls.push_back(name + "(" + std::to_string(r) + ")"); });
        }
    }
    void Fields(FieldVisitor& v) override {
        UiHandler::Fields(v);
        v.Field("UI_Loading", UI_Loading);
        v.Field("TournamentEnter", TournamentEnter);
        v.Field("CupLeaderboard", CupLeaderboard);
        v.Field("CupEnter", CupEnter);
        v.Field("AccountPanel", AccountPanel);
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (auto& c : calls) n += c == call;
        return n;
    }
};

inline std::string J(const char* text) { return text; }

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("zv-net-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "content" / "scenes");
        std::filesystem::create_directories(dir / "content" / "templates");
        Write("materials.json", R"({ "materials": {} })");
        Write("templates/basic.json", R"({ "templates": {
            "Row": { "widget": { "kind": "image" }, "behaviours": [ { "type": "LeaderboardBtn" } ],
                     "children": [ { "name": "Name", "widget": { "kind": "text" } } ] } } })");
        Write("scenes.json", R"({ "scenes": [ { "name": "Main", "file": "scenes/Main.json" },
                                              { "name": "HomeScene", "file": "scenes/Home.json" } ] })");
        Write("scenes/Main.json", R"({ "scene": "Main", "entities": [] })");
        Write("scenes/Home.json", R"({ "scene": "HomeScene", "entities": [] })");
    }
    void TearDown() override {
        game.reset();
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::path p = dir / "content" / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    // Routes by "METHOD path"; unrouted requests get 404.
    void Serve(std::map<std::string, WireReply> routes) {
        server = std::make_unique<FaultServer>([routes](const WireRequest& r) -> std::optional<WireReply> {
            auto it = routes.find(r.method + " " + r.path);
            if (it != routes.end()) return it->second;
            return WireReply{404, ""};
        });
    }
    void ServeScript(FaultServer::Script s) { server = std::make_unique<FaultServer>(std::move(s)); }

    // The game, with the prefs seeded before the client starts. No first tick yet.
    void Boot(std::function<void(ProfileStore&)> seed = {}, std::string launchUrl = "") {
        GameOptions o;
        o.contentDir = (dir / "content").string();
        o.paths = Paths::Under((dir / "data").string());
        o.logSink = [this](const std::string& line) { logLines.push_back(line); };
        o.backendAddress = server ? server->Base() : "";
        o.launchUrl = launchUrl;
        o.start = DateTime::FromCivil(2026, 3, 2, 12, 0, 0);
        game = std::make_unique<Game>(o);
        RegisterGameBehaviours(game->types);
        game->types.Add<ShellProbe>();
        std::string error;
        ASSERT_TRUE(game->Boot(error)) << error;
        if (seed) seed(game->Prefs());
        game->links.opener = [](const std::string&) {};
        MakeShell();
        Entity* e = game->world.Create("NetHandler");
        net = game->world.Add<NetHandler>(*e);
        info = game->world.Add<userInfo>(*e);
        boards = game->world.Add<leaderboards>(*e);
        link = game->world.Add<LoginDeepLink>(*e);
    }
    void MakeShell() {
        Entity* canvas = game->world.Create("Canvas");
        canvas->widget = Widget{};
        canvas->widget->kind = WidgetKind::Canvas;
        Entity* loading = Panel("UI_Loading", canvas);
        loading->SetActive(false);
        Entity* shellEntity = game->world.Create("CanvasMenu", canvas);
        shell = game->world.Add<ShellProbe>(*shellEntity);
        shell->UI_Loading.id = loading->Id();
    }
    Entity* Panel(const std::string& name, Entity* parent, WidgetKind kind = WidgetKind::Panel) {
        Entity* e = game->world.Create(name, parent);
        e->widget = Widget{};
        e->widget->kind = kind;
        return e;
    }
    static EntityRef Ref(Entity* e) {
        EntityRef r;
        r.id = e->Id();
        return r;
    }

    void Frame() { game->Tick(1.0f / 60.0f); }
    // Pumps frames until done() holds, blocking on the answer queue between frames (bounded).
    bool PumpUntil(const std::function<bool()>& done, double realSeconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < until) {
            Frame();
            if (done()) return true;
            if (game->http.InFlight() > 0) game->http.WaitForAnswer(0.1);
        }
        return done();
    }
    // Pumps until no request is out and none arrives for a frame.
    bool Settle(double realSeconds = 10) {
        return PumpUntil([this] { return game->http.InFlight() == 0; }, realSeconds) &&
               (Frame(), PumpUntil([this] { return game->http.InFlight() == 0; }, realSeconds));
    }
    bool LogHas(const std::string& text) const {
        for (const std::string& l : logLines) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::filesystem::path dir;
    std::unique_ptr<FaultServer> server;
    std::unique_ptr<Game> game;
    std::vector<std::string> logLines;
    ShellProbe* shell = nullptr;
    NetHandler* net = nullptr;
    userInfo* info = nullptr;
    leaderboards* boards = nullptr;
    LoginDeepLink* link = nullptr;
};

// A launch answer of a healthy server.
inline WireReply LaunchOk(const std::string& extra = "") {
    return {200, R"({"time":"2026-03-02T12:00:00","maintenance":false,"outdated":false,"httpRetryLimit":2,"httpTimeout":5000)" +
                     extra + "}"};
}
