/*
 * Builds a throwaway game for engine tests: SetUp makes a fresh directory with default content, a
 * test overwrites what it needs, and Boot then starts a new Game on it with a fixed seed.
 * TestProbe writes its callbacks to the shared Journal and runs the hooks a test has set, while
 * TestHolder offers fields for content to fill. Content has to be written before Boot. Each boot
 * drops the previous game together with its log and journal, and TearDown destroys the game before
 * removing its directory.
 */
#pragma once
// A game on small content written for each test into a fresh temporary directory, with two
// recording behaviours and the log kept in memory. The clock is driven by hand.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Game.h"

// Everything the test behaviours saw, as "Who.Callback" lines, in call order.
inline std::vector<std::string>& Journal() {
    // A static inside an inline function is one object for the whole program, so probes and tests
    // in different source files share this list. It outlives each game and test, hence the
    // clearing in the fixture.
    static std::vector<std::string> lines;
    return lines;
}

// Records every callback; hooks let a test act from inside a callback.
class TestProbe : public Behaviour {
public:
    const char* TypeName() const override { return "TestProbe"; }
    void Fields(FieldVisitor& v) override { v.Field("label", label); }

    TestProbe() {
        // Each handler captures its own copy of the name, since the loop's string is gone when the
        // method is called later.
        for (const char* m : {"Ping", "Pong", "A", "B", "C"}) {
            std::string name = m;
            Method(name, [this, name] { Note(name); });
        }
        MethodInt("Choose", [this](int v) { Note("Choose(" + std::to_string(v) + ")"); });
    }

    std::string Who() const { return label.empty() ? GetEntity().name : label; }
    void Note(const std::string& what) { Journal().push_back(Who() + "." + what); }

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        updates++;
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override {
        fixedUpdates++;
        // Silences the journal line only; the counter and the hook go on.
        if (!quietFixed) Note("FixedUpdate");
        if (onFixed) onFixed(*this);
    }
    void OnTriggerEnter(Entity& other) override { Note("OnTriggerEnter(" + other.name + "#" + other.tag + ")"); }
    void OnCollisionEnter(Entity& other) override { Note("OnCollisionEnter(" + other.name + "#" + other.tag + ")"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

    std::string label;
    int updates = 0;
    int fixedUpdates = 0;
    bool quietFixed = false;
    std::function<void(TestProbe&)> onStart, onUpdate, onFixed, onDestroy;
};

// One field of every kind that content may author.
class TestHolder : public Behaviour {
public:
    struct Rec {
        int id = 0;
        std::string what;
        void Fields(FieldVisitor& v) {
            v.Field("id", id);
            v.Field("what", what);
        }
    };

    const char* TypeName() const override { return "TestHolder"; }
    void Fields(FieldVisitor& v) override {
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("flag", flag);
        v.Field("label", label);
        v.Field("offset", offset);
        v.Field("tint", tint);
        v.Field("target", target);
        v.Field("targets", targets);
        v.Field("prefab", prefab);
        v.Field("mat", mat);
        v.Field("numbers", numbers);
        FieldRecords(v, "recs", recs);
        v.Field("words", words);
    }

    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Color tint;
    EntityRef target;
    std::vector<EntityRef> targets;
    TemplateRef prefab;
    MaterialRef mat;
    std::vector<float> numbers;
    std::vector<Rec> recs;
    std::vector<std::string> words;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at once apart, and the counter does so for
        // the tests of one process: process 812 gets zv-engine-812-0, then zv-engine-812-1. The
        // remove_all clears what an earlier process with the same id may have left.
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("zv-engine-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(dir);
        Journal().clear();
        WriteDefaults();
    }
    // Two materials, no templates, three empty scenes: Main, Second, Third.
    void WriteDefaults() {
        std::filesystem::remove_all(dir / "content");
        std::filesystem::create_directories(dir / "content" / "templates");
        std::filesystem::create_directories(dir / "content" / "scenes");
        Write("materials.json", R"({ "materials": { "Red": { "color": [1, 0, 0, 1] },
                                                    "Blue": { "color": [0, 0, 1, 1] } } })");
        Write("templates/basic.json", R"({ "templates": {} })");
        SetScenes({"Main", "Second", "Third"});
        for (const char* s : {"Main", "Second", "Third"}) WriteScene(s, "[]");
    }
    void TearDown() override {
        // The game goes first: its log sink captures this fixture, and logLines is declared after
        // game, so it would be destroyed before it. Clearing the journal afterwards also drops
        // lines noted during the teardown.
        game.reset();
        Journal().clear();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A file below the content directory.
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::path p = dir / "content" / rel;
        std::filesystem::create_directories(p.parent_path());
        // Replaces a file already there. The temporary stream closes at the end of the statement,
        // so the text is written out before a following Boot reads it.
        std::ofstream(p) << text;
    }
    void SetScenes(const std::vector<std::string>& names) {
        std::string list;
        for (const std::string& n : names) {
            // Names go in unescaped and double as file names: "Main" becomes { "name": "Main",
            // "file": "scenes/Main.json" }. The list is empty only before the first entry, which
            // therefore gets no comma.
            list += (list.empty() ? "" : ", ") + std::string("{ \"name\": \"") + n + "\", \"file\": \"scenes/" + n + ".json\" }";
        }
        Write("scenes.json", "{ \"scenes\": [" + list + "] }");
    }
    void WriteScene(const std::string& name, const std::string& entities) {
        Write("scenes/" + name + ".json", "{ \"scene\": \"" + name + "\", \"entities\": " + entities + " }");
    }
    void WriteTemplates(const std::string& templates) {
        Write("templates/basic.json", "{ \"templates\": " + templates + " }");
    }

    std::string ContentDir() const { return (dir / "content").string(); }

    // more: registers further behaviour types after the test's own (one may replace them).
    bool TryBoot(std::string& error, const std::function<void(BehaviourTypes&)>& more = nullptr) {
        // The old game is destroyed before the lists are cleared, so nothing it reports on its way
        // out shows up as output of the new one.
        game.reset();
        logLines.clear();
        Journal().clear();
        GameOptions o;
        o.seed = 7;
        o.contentDir = ContentDir();
        // Lies beside the content and is not cleared here, so files a game leaves in it are there
        // for the next boot in the same test.
        o.paths = Paths::Under((dir / "data").string());
        o.logSink = [this](const std::string& line) { logLines.push_back(line); };
        game = std::make_unique<Game>(o);
        game->types.Add<TestProbe>();
        game->types.Add<TestHolder>();
        // Runs after the two Adds, and before Boot so that content can name the added types.
        if (more) more(game->types);
        return game->Boot(error);
    }
    Game& Boot() {
        std::string error;
        bool ok = TryBoot(error);
        EXPECT_TRUE(ok) << error;
        // A gtest ASSERT needs a void function, so the failure is recorded above and the throw
        // stops the test before it uses a game that did not boot.
        if (!ok) throw std::runtime_error("boot failed: " + error);
        return *game;
    }

    // An active root (or child) entity with a probe, made in code.
    TestProbe* MakeProbe(const std::string& name, Entity* parent = nullptr) {
        Entity* e = game->world.Create(name, parent);
        return game->world.Add<TestProbe>(*e);
    }
    Entity* Path(const std::string& path) const { return game->world.FindPath(path); }

    void Ticks(int n, float dt) {
        for (int i = 0; i < n; i++) game->Tick(dt);
    }
    bool LogHas(const std::string& text) const {
        for (const std::string& l : logLines) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // The journal lines that contain text, in order.
    static std::vector<std::string> JournalWith(const std::string& text) {
        std::vector<std::string> out;
        for (const std::string& l : Journal()) {
            if (l.find(text) != std::string::npos) out.push_back(l);
        }
        return out;
    }
    // The journal lines of methods called by name (delayed calls, UI bindings).
    static std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (const std::string& l : Journal()) {
            // Cuts at the first dot, "Ball.Ping" to "Ping", so labels and names must hold no dot.
            // The rfind from position 0 matches only text that begins with "Choose(".
            std::string what = l.substr(l.find('.') + 1);
            if (what == "Ping" || what == "Pong" || what == "A" || what == "B" || what == "C" ||
                what.rfind("Choose(", 0) == 0) {
                out.push_back(l);
            }
        }
        return out;
    }
    static int JournalCount(const std::string& line) {
        int n = 0;
        for (const std::string& l : Journal()) n += l == line;
        return n;
    }

    std::filesystem::path dir;
    std::unique_ptr<Game> game;
    std::vector<std::string> logLines;
};

using Lines = std::vector<std::string>;

inline ::testing::AssertionResult Near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    // Each axis is compared by itself, with eps included. A NaN fails the comparison and so the
    // assertion.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// Two rotations that turn the axes alike (Quat::Angle of nearly equal rotations is coarse).
inline ::testing::AssertionResult SameRotation(const Quat& a, const Quat& b, float eps = 1e-4f) {
    // Two directions at right angles fix a rotation, the third axis following from them. Comparing
    // turned vectors also makes q and -q equal, as they are the same rotation.
    for (const Vec3& axis : {kVecForward, kVecUp}) {
        ::testing::AssertionResult r = Near(a * axis, b * axis, eps);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}
