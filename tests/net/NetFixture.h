/*
 * Gives each test its own content folder, game and, if it asks for one, server. SetUp writes the
 * smallest content the game boots from; the test then calls Serve or ServeScript before Boot,
 * because Boot copies the server's address into the game's options. Boot adds the client's
 * behaviours but runs no frame, so a test can still adjust them before it moves time on with
 * Frame, PumpUntil or Settle. Log lines collect in logLines through the game's sink, and the log
 * helpers search them there.
 */
#pragma once
// A game with the backend client on its resident entity, the UI shell with the panels the
// client opens, and a scripted server on the loopback. Frames are pumped by hand;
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

// game and the raw pointers are null until Boot has run, so helpers that pump frames or look into
// the world need it first.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        // The process id keeps parallel runs apart and serial keeps apart the tests of one
        // process, so the names end in -0, -1 and so on.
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
        // Both scenes are empty; the shell and the client entity are created in code by Boot.
        Write("scenes/Main.json", R"({ "scene": "Main", "entities": [] })");
        Write("scenes/Home.json", R"({ "scene": "HomeScene", "entities": [] })");
    }
    void TearDown() override {
        // The game goes before the server it talks to, and the folder goes last. With ec a failed
        // removal is ignored instead of throwing out of the teardown.
        game.reset();
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::path p = dir / "content" / rel;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // Write returns.
        std::ofstream(p) << text;
    }

    // Routes by "METHOD path"; unrouted requests get 404.
    void Serve(std::map<std::string, WireReply> routes) {
        // The lambda holds its own copy of the routes, since it outlives this call. A key looks
        // like "GET /x", with one space. The 404 is a real answer, so a missing route is not
        // retried as silence would be.
        server = std::make_unique<FaultServer>([routes](const WireRequest& r) -> std::optional<WireReply> {
            auto it = routes.find(r.method + " " + r.path);
            if (it != routes.end()) return it->second;
            return WireReply{404, ""};
        });
    }
    // Unlike a route table, a script can return nullopt to leave a request unanswered, or change
    // its replies from call to call.
    void ServeScript(FaultServer::Script s) { server = std::make_unique<FaultServer>(std::move(s)); }

    // The game, with the prefs seeded before the client starts. No first tick yet.
    void Boot(std::function<void(ProfileStore&)> seed = {}, std::string launchUrl = "") {
        GameOptions o;
        o.contentDir = (dir / "content").string();
        o.paths = Paths::Under((dir / "data").string());
        o.logSink = [this](const std::string& line) { logLines.push_back(line); };
        // Read once, here: a server made after Boot is not known to the game.
        o.backendAddress = server ? server->Base() : "";
        o.launchUrl = launchUrl;
        // The same moment that LaunchOk reports, so the game's clock and the server's agree at the
        // start.
        o.start = DateTime::FromCivil(2026, 3, 2, 12, 0, 0);
        game = std::make_unique<Game>(o);
        RegisterGameBehaviours(game->types);
        std::string error;
        // A failure here returns from Boot only; the calling test carries on unless it checks for
        // it.
        ASSERT_TRUE(game->Boot(error)) << error;
        if (seed) seed(game->Prefs());
        // Links that the game opens during a test go nowhere.
        game->links.opener = [](const std::string&) {};
        game->network.SetMode(Network::Mode::Reachable);
        // The panels are made first, so they exist by the time the client's behaviours are added.
        MakeShell();
        Entity* e = game->world.Create("NetHandler");
        net = game->world.Add<NetHandler>(*e);
        info = game->world.Add<userInfo>(*e);
        boards = game->world.Add<leaderboards>(*e);
        link = game->world.Add<LoginDeepLink>(*e);
    }
    // The UI shell with the panels the client opens, all hidden.
    void MakeShell() {
        Entity* canvas = game->world.Create("Canvas");
        canvas->widget = Widget{};
        canvas->widget->kind = WidgetKind::Canvas;
        Entity* shellEntity = game->world.Create("CanvasMenu", canvas);
        ui = game->world.Add<UiHandler>(*shellEntity);
        // Pairs each panel's name with the address of the shell's reference, so one loop both
        // creates the panel and fills in the reference. They start hidden so that a panel found
        // showing was opened later.
        for (auto [name, ref] : std::vector<std::pair<const char*, EntityRef*>>{
                 {"UI_Loading", &ui->UI_Loading}, {"NoInternet", &ui->NoInternet},
                 {"ServerMaintenance", &ui->ServerMaintenance}, {"ButtonCup", &ui->ButtonCup},
                 {"CupReward", &ui->CupReward}, {"TournamentReward", &ui->TournamentReward},
                 {"AccountPanel", &ui->AccountPanel}}) {
            Entity* e = Panel(name, canvas);
            e->SetActive(false);
            *ref = Ref(e);
        }
    }
    bool Shown(const EntityRef& r) const {
        // A reference whose entity is gone counts as not shown. Only the entity's own flag is
        // read, not that of its parents.
        Entity* e = game->world.Get(r);
        return e && e->ActiveSelf();
    }
    int ErrorPaths() const {
        int n = 0;
        // rfind from position 0 matches only at the start of the line, so "onError" further in is
        // not counted. The comparison adds 1 or 0.
        for (const std::string& l : logLines) n += l.rfind("onError", 0) == 0;
        return n;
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
        // The limit is real time, while each frame advances the game by a fixed 1/60 s however
        // long it takes.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < until) {
            Frame();
            if (done()) return true;
            // The wait is kept short so that frames and the deadline are still served when an
            // answer is slow. With nothing in flight the next frame follows at once.
            if (game->http.InFlight() > 0) game->http.WaitForAnswer(0.1);
        }
        return done();
    }
    // Pumps until no request is out and none arrives for a frame.
    bool Settle(double realSeconds = 10) {
        // A handler or a later frame may send a follow-up request, so one moment with nothing in
        // flight is not enough: another frame runs and the wait repeats. Each wait has its own
        // limit, so the default can take about 20 s in all.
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
    // These belong to the game's world and are not to be deleted; they dangle once game is reset
    // or booted again.
    UiHandler* ui = nullptr;
    NetHandler* net = nullptr;
    userInfo* info = nullptr;
    leaderboards* boards = nullptr;
    LoginDeepLink* link = nullptr;
};

// A launch answer of a healthy server.
inline WireReply LaunchOk(const std::string& extra = "") {
    // extra lands just before the closing brace, so it has to begin with a comma, as in ,"x":1.
    return {200, R"({"time":"2026-03-02T12:00:00","maintenance":false,"outdated":false,"httpRetryLimit":2,"httpTimeout":5000)" +
                     extra + "}"};
}
