// The headless runner's script lines and the entity state it prints.

#include <sstream>

#include "EngineFixture.h"
#include "platform/Runner.h"
#include "platform/ProfileStore.h"

using ojson = nlohmann::ordered_json;

// Boots the game through a Runner, as a script would, and collects each JSON object it prints in
// printed instead of sending it to the output.
class RunnerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WriteTemplates(R"({ "Bullet": {} })");
        // Holder refers to other entities by path and to a template by name, so printing it shows
        // how each kind of reference is written back. Handler's Ping is the target of the button's
        // click.
        WriteScene("Main", R"([
          { "name": "Handler", "behaviours": [ { "type": "TestProbe" } ] },
          { "name": "Doomed" },
          { "name": "Canvas", "widget": { "kind": "canvas" }, "children": [
            { "name": "Play", "widget": { "kind": "button", "rect": [260, 590, 200, 100], "text": "Go",
                "onClick": { "target": "Handler", "method": "Ping" } } } ] },
          { "name": "Holder", "position": [1, 2, 3], "rotation": [0, 90, 0],
            "behaviours": [ { "type": "TestHolder", "fields": {
              "count": 4, "target": "Canvas/Play", "targets": ["Handler", "Doomed"], "prefab": "Bullet", "mat": "Red",
              "tint": [0.5, 0.25, 1], "recs": [ { "id": 4, "what": "x" } ] } } ] } ])");
    }
    Runner& Start() {
        Runner::Options o;
        o.seed = 3;
        o.dataDir = (dir / "data").string();
        o.contentDir = ContentDir();
        o.quietLog = true;
        runner = std::make_unique<Runner>(o);
        runner->out = [this](const ojson& j) { printed.push_back(j); };
        // The scene names both types, so they have to be registered before Boot loads it.
        runner->GetGame().types.Add<TestProbe>();
        runner->GetGame().types.Add<TestHolder>();
        std::string error;
        // The check is EXPECT rather than ASSERT because ASSERT returns without a value, which a
        // function returning a reference cannot do.
        EXPECT_TRUE(runner->Boot(error)) << error;
        return *runner;
    }
    bool RunScript(const std::string& script, std::string& error, int& lineNumber) {
        std::istringstream in(script);
        return runner->Run(in, error, lineNumber);
    }
    void TearDown() override {
        // The runner goes first, while the fixture and the folder that holds its data directory
        // still exist.
        runner.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<Runner> runner;
    std::vector<ojson> printed;
};

TEST_F(RunnerTest, AScriptDrivesTheGameAndPrintsJsonLines) {
    Runner& r = Start();
    Game& g = r.GetGame();
    std::vector<int64_t> escapeDown, secondaryDown;
    g.world.FindPath("Handler")->Get<TestProbe>()->onUpdate = [&](TestProbe& self) {
        if (self.GetGame().input.GetKeyDown(Key::Escape)) escapeDown.push_back(self.GetGame().time.frameCount);
        if (self.GetGame().input.GetPointerDown(Input::kSecondary)) secondaryDown.push_back(self.GetGame().time.frameCount);
    };
    const std::string script = R"(# a comment, then an empty line

frame_time 0.02
frames 2
seconds 0.1
scene
click Canvas/Play
press 360 640
frames 1
release 360 640
frames 1
key Escape
press 10 10 secondary
frames 1
release 10 10 secondary
frames 1
set_time 2027-03-04 05:06:07
pref_set_int coins 42
pref_get_int coins
pref_set_string name Zed Q
pref_get_string name
pref_has nothing
print Canvas/Play
print Holder
)";
    std::string error;
    int lineNumber = 0;
    ASSERT_TRUE(RunScript(script, error, lineNumber)) << lineNumber << ": " << error;

    // Two frames plus 0.1 / 0.02 = 5 make 7 when scene prints. Of the other 8, four come from the
    // "frames 1" lines and four are run by commands themselves, so a command that starts running
    // more or fewer frames shifts the numbers below.
    EXPECT_EQ(g.time.frameCount, 15);
    EXPECT_NEAR(g.time.time, 0.3, 1e-5);
    EXPECT_EQ(Calls(), (Lines{"Handler.Ping", "Handler.Ping"})) << "click and press/release both click";
    EXPECT_EQ(escapeDown, (std::vector<int64_t>{12}));
    EXPECT_EQ(secondaryDown, (std::vector<int64_t>{14}));
    EXPECT_EQ(g.time.localNow.ToString(), "2027-03-04 05:06:07");
    EXPECT_EQ(g.Prefs().GetInt("coins"), 42);

    // The commands that print are scene, pref_get_int, pref_get_string, pref_has and the two
    // prints; the setters print nothing.
    ASSERT_EQ(printed.size(), 6u);
    EXPECT_EQ(printed[0]["cmd"], "scene");
    EXPECT_EQ(printed[0]["name"], "Main");
    EXPECT_EQ(printed[0]["index"], 0);
    // Comments and empty lines count, so the number matches what an editor shows for the script.
    EXPECT_EQ(printed[0]["line"], 6);
    EXPECT_EQ(printed[0]["frame"], 7);
    EXPECT_NEAR(printed[0]["time"].get<double>(), 0.14, 1e-5);
    EXPECT_EQ(printed[1]["cmd"], "pref_get_int");
    EXPECT_EQ(printed[1]["key"], "coins");
    EXPECT_EQ(printed[1]["value"], 42);
    // The value is the rest of the line, inner space included, not just the next word.
    EXPECT_EQ(printed[2]["value"], "Zed Q");
    EXPECT_EQ(printed[3]["value"], false);

    const ojson& play = printed[4]["entity"];
    EXPECT_EQ(play["path"], "Canvas/Play");
    EXPECT_EQ(play["widget"]["text"], "Go");
    EXPECT_EQ(play["widget"]["rect"], ojson::array({260, 590, 200, 100}));
    EXPECT_EQ(play["widget"]["interactable"], true);
}

TEST_F(RunnerTest, PrintShowsTransformAndEveryFieldWithReferencesAsPaths) {
    Runner& r = Start();
    Game& g = r.GetGame();
    g.Destroy(*g.world.FindPath("Doomed"));
    std::string error;
    // The frame completes the destroy, so the print below meets a reference to an entity that is
    // really gone.
    ASSERT_TRUE(r.Execute("frames 1", error)) << error;
    ASSERT_TRUE(r.Execute("print Holder", error)) << error;
    ASSERT_EQ(printed.size(), 1u);
    // e and f refer into the printed vector. Another print while they are in use could move its
    // elements and leave them dangling.
    const ojson& e = printed[0]["entity"];
    EXPECT_EQ(e["name"], "Holder");
    EXPECT_EQ(e["active"], true);
    EXPECT_EQ(e["position"], ojson::array({1, 2, 3}));
    EXPECT_NEAR(e["rotation"][1].get<double>(), 90, 1e-3);
    ASSERT_EQ(e["behaviours"].size(), 1u);
    EXPECT_EQ(e["behaviours"][0]["type"], "TestHolder");
    EXPECT_EQ(e["behaviours"][0]["enabled"], true);
    const ojson& f = e["behaviours"][0]["fields"];
    EXPECT_EQ(f["count"], 4);
    EXPECT_EQ(f["target"], "Canvas/Play");
    EXPECT_EQ(f["targets"], ojson::parse(R"(["Handler", null])")) << "a destroyed entity prints as null";
    EXPECT_EQ(f["prefab"], "Bullet");
    EXPECT_EQ(f["mat"], "Red");
    // The scene gives three components; the fourth prints as 1.
    EXPECT_EQ(f["tint"], ojson::array({0.5, 0.25, 1, 1}));
    EXPECT_EQ(f["recs"], ojson::parse(R"([ { "id": 4, "what": "x" } ])"));
    // ordered_json keeps keys in the order they were added, so this list checks the printing
    // order. It also includes fields the scene never set, such as speed and words.
    std::vector<std::string> keys;
    for (auto& [k, v] : f.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"count", "speed", "flag", "label", "offset", "tint", "target", "targets",
                                               "prefab", "mat", "numbers", "recs", "words"}))
        << "fields in declaration order";
}

TEST_F(RunnerTest, ABadLineIsRefusedWithAMessageAndChangesNothing) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Each range has a case just outside it or of the wrong kind: 10000001 is one frame over the
    // limit, and 2026-02-30 has the right shape but is no calendar day. Bad UTF-8 gives the same
    // message whatever the command, without the command's name in front.
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"frames x", "frames: expected a number"},
        {"frames", "frames: expected a number"},
        {"frames nan", "frames: expected a number"},
        {"frames 1.5", "frames: expected a whole number of frames"},
        {"frames -2", "frames: expected a whole number of frames"},
        {"frames 3 4", "frames: unexpected '4'"},
        {"seconds -1", "seconds: out of range"},
        {"frame_time 0", "frame_time: must lie in [0.001, 1] seconds"},
        {"frame_time 1e-7", "frame_time: must lie in [0.001, 1] seconds"},
        {"frame_time 1e-300", "frame_time: must lie in [0.001, 1] seconds"},
        {"frame_time 2", "frame_time: must lie in [0.001, 1] seconds"},
        {"frames 10000001", "frames: expected a whole number of frames"},
        {"pref_set_string Name \xff\xfe", "the line is not UTF-8 text"},
        {"pref_set_int \xc0\xaf 1", "the line is not UTF-8 text"},
        {"permission grant \xed\xa0\x80", "the line is not UTF-8 text"},
        {"press 10", "press: expected a number"},
        {"press 1 2 tertiary", "press: the button is primary or secondary"},
        {"key Banana", "key: unknown key 'Banana'"},
        {"key", "key: expected a key name"},
        {"set_time tomorrow", "set_time: expected yyyy-MM-dd HH:mm:ss"},
        {"set_time 2026-02-30 10:00:00", "set_time: expected yyyy-MM-dd HH:mm:ss"},
        {"pref_set_int coins 1.5", "pref_set_int: expected a 32-bit whole number"},
        {"pref_set_int coins", "pref_set_int: expected a number"},
        {"print Nobody", "print: no entity 'Nobody'"},
        {"click Nobody", "click: no entity 'Nobody'"},
        {"click", "click: expected an entity path"},
        {"screen 0 10", "screen: size out of range"},
    };
    // One runner takes all the lines, so a change left by any of them would show in the checks
    // after the loop.
    Runner& r = Start();
    Game& g = r.GetGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        EXPECT_FALSE(r.Execute(c.line, error));
        EXPECT_EQ(error, c.message);
    }
    EXPECT_EQ(g.time.frameCount, 0);
    EXPECT_FALSE(g.Prefs().HasKey("coins"));
    // The frame time is still the starting 1/60, although four of the lines tried to set it.
    EXPECT_FLOAT_EQ(r.FrameTime(), 1.0f / 60.0f);
    EXPECT_TRUE(printed.empty());
}

TEST_F(RunnerTest, SecondsAreRefusedPastTheFrameLimitAtTheCurrentFrameTime) {
    Runner& r = Start();
    std::string error;
    // The limit counts frames, not seconds. At 1/60 a frame, 100000 seconds would be 6000000
    // frames and allowed; at 0.001 it is 100000000, ten times the limit.
    ASSERT_TRUE(r.Execute("frame_time 0.001", error)) << error;
    EXPECT_FALSE(r.Execute("seconds 100000", error));
    EXPECT_EQ(error, "seconds: more than 10000000 frames at this frame time");
    EXPECT_EQ(r.GetGame().time.frameCount, 0);
    // 0.01 / 0.001 must come to exactly 10 frames; rounding in the division may not lose or add
    // one.
    ASSERT_TRUE(r.Execute("seconds 0.01", error)) << error;
    EXPECT_EQ(r.GetGame().time.frameCount, 10);
}

TEST_F(RunnerTest, AScriptStopsAtItsFirstBadLineAndNamesIt) {
    Runner& r = Start();
    std::string error;
    int lineNumber = 0;
    EXPECT_FALSE(RunScript("frames 1\n\n# note\nbogus 1\nframes 5\n", error, lineNumber));
    EXPECT_EQ(lineNumber, 4);
    EXPECT_EQ(error, "unknown command 'bogus'");
    EXPECT_EQ(r.GetGame().time.frameCount, 1) << "nothing after the bad line runs";
}
