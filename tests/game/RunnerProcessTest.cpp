// The game's executable as the automation interface: a script in, JSON lines out.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ProfileStore.h"

namespace fs = std::filesystem;

// Runs the built game as a child process and judges it by its exit code and by what it prints.
// Each test owns a temporary directory; RunScript writes the script there, starts the runner
// through a shell and gathers both output streams. Text is kept whole for message checks, and the
// lines that parse as JSON are also kept in order for value checks. The profile lives in the same
// directory, so a second RunScript in one test continues from what the first one stored.
struct ProcessResult {
    // Stays -1 if the process could not be started or did not exit normally, so it cannot be taken
    // for success.
    int exitCode = -1;
    // Holds only output that parsed as JSON; plain messages appear in raw alone, so an index here
    // is not a line number of the output.
    std::vector<nlohmann::json> lines;
    std::string raw;
};

class RunnerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run side by side apart, and clearing the
        // directory first drops a profile left under the same name.
        dir = fs::temp_directory_path() / ("zv-proc-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The overload taking an error code does not throw, so a failed clean-up cannot end the
        // test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The extra options go after the standard ones, which lets a test pass a second --script that
    // takes the place of the first.
    ProcessResult RunScript(const std::string& script, const std::string& extra = "") {
        fs::path file = dir / "script.txt";
        // The unnamed stream closes at the end of this statement, so the script is fully on disk
        // before the runner starts.
        std::ofstream(file) << script;
        std::string cmd = std::string(ZV_RUNNER_PATH) + " --quiet --seed 3 --data-dir '" + (dir / "data").string() +
                          "' --script '" + file.string() + "' " + extra + " 2>&1";
        ProcessResult r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        // A line longer than the buffer arrives in several reads; joining them in raw before
        // splitting keeps its JSON whole.
        char buf[4096];
        while (fgets(buf, sizeof buf, p)) r.raw += buf;
        int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream in(r.raw);
        std::string line;
        while (std::getline(in, line)) {
            // With exceptions turned off a line that is not JSON comes back as discarded and is
            // skipped.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded()) r.lines.push_back(j);
        }
        return r;
    }

    fs::path dir;
};

TEST_F(RunnerProcessTest, FreshProfileIsSeededAndTheMenuOpensAfterOneAndAHalfSeconds) {
    // A run killed during a Cup run left its flag behind.
    ProcessResult first = RunScript("pref_set_int TourType 1\npref_has TourType\n");
    ASSERT_EQ(first.exitCode, 0) << first.raw;

    // Only the scene and pref commands print, which gives the seven lines checked below. At 0.25 s
    // a frame the three scene lines are printed at 0.25, 1.5 and 1.75 s.
    ProcessResult r = RunScript(
        "frame_time 0.25\n"
        "frames 1\n"
        "scene\n"
        "pref_get_int FirstStart\n"
        "pref_get_int heart\n"
        "pref_get_int shirt0\n"
        "pref_has TourType\n"
        "frames 5\n"
        "scene\n"
        "frames 1\n"
        "scene\n");
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    ASSERT_EQ(r.lines.size(), 7u) << r.raw;
    EXPECT_EQ(r.lines[0]["name"], "01-LoadingScene");
    EXPECT_EQ(r.lines[1]["value"], 1);
    EXPECT_GT(r.lines[2]["value"].get<int>(), 0);
    EXPECT_EQ(r.lines[3]["value"], 2);
    EXPECT_EQ(r.lines[4]["value"], false);
    // Started at 0.25 s: still loading at 1.5 s, the menu at 1.75 s.
    EXPECT_EQ(r.lines[5]["name"], "01-LoadingScene");
    // Exact comparison works because 0.25 and its multiples have exact binary forms.
    EXPECT_DOUBLE_EQ(r.lines[5]["time"].get<double>(), 1.5);
    EXPECT_EQ(r.lines[6]["name"], "Menu");
    EXPECT_DOUBLE_EQ(r.lines[6]["time"].get<double>(), 1.75);
}

TEST_F(RunnerProcessTest, PrintShowsAnEntitysState) {
    // Two seconds take the run past the start-up scene, so the menu's entities exist.
    ProcessResult r = RunScript("seconds 2\nprint CanvasMenu/MainPanel/Title\n");
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    ASSERT_EQ(r.lines.size(), 1u) << r.raw;
    const auto& e = r.lines[0]["entity"];
    EXPECT_EQ(e["path"], "CanvasMenu/MainPanel/Title");
    EXPECT_EQ(e["active"], true);
    EXPECT_EQ(e["widget"]["text"], "zentrovale");
    EXPECT_GT(e["widget"]["rect"][2].get<double>(), 0);
}

TEST_F(RunnerProcessTest, BadScriptsStopWithTheLineAndAReason) {
    // Messages are looked for as substrings, so several give just the start. The limits are
    // clearly passed: 20000 s at 0.001 s is 20 million frames against 10 million allowed. The 1e-7
    // frame time must be refused on its own line, before the long wait after it begins.
    struct Case {
        std::string script;
        std::string message;
    } cases[] = {
        {"frames 1\nfly 3\n", "line 2: unknown command 'fly'"},
        {"frames many\n", "line 1: frames: expected a number"},
        {"print Nobody\n", "line 1: print: no entity 'Nobody'"},
        {"set_time yesterday\n", "line 1: set_time: expected"},
        {"key Q\n", "line 1: key: unknown key 'Q'"},
        {"pref_set_int coin 1.5\n", "line 1: pref_set_int: expected a 32-bit whole number"},
        {"frames 1\nframe_time 1e-7\nseconds 1000\n", "line 2: frame_time: must lie in"},
        {"frame_time 1e-300\n", "line 1: frame_time: must lie in"},
        {"frame_time 0.001\nseconds 20000\n", "line 2: seconds: more than 10000000 frames"},
        {"pref_set_string Displayname \xff\xfe\n", "line 1: the line is not UTF-8 text"},
        {"frames 1\n" + std::string(70000, 'x') + "\n", "line 2: longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        ProcessResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, 3) << c.script;
        EXPECT_NE(r.raw.find(c.message), std::string::npos) << r.raw;
    }
}

TEST_F(RunnerProcessTest, AScriptThatCannotBeReadOrNeverEndsItsLineIsAnError) {
    fs::create_directories(dir / "folder");
    ProcessResult folder = RunScript("", "--script '" + (dir / "folder").string() + "'");
    EXPECT_EQ(folder.exitCode, 3) << folder.raw;
    EXPECT_NE(folder.raw.find("line 1: the script cannot be read"), std::string::npos) << folder.raw;

    // This source never delivers a newline or an end, so the reader has to give up at the length
    // limit instead of waiting for the line to finish.
    ProcessResult zeros = RunScript("", "--script /dev/zero");
    EXPECT_EQ(zeros.exitCode, 3) << zeros.raw;
    EXPECT_NE(zeros.raw.find("line 1: longer than 65536 bytes"), std::string::npos) << zeros.raw;
}

TEST_F(RunnerProcessTest, ControlBytesOfABadLineAreEscapedOnTheTerminal) {
    // The bytes are valid UTF-8, with \xc2\x9b encoding the control character U+009B, so the line
    // passes the encoding check and reaches the unknown-command message.
    ProcessResult r = RunScript("fly\x1b[2J\x07\xc2\x9b!\n");
    EXPECT_EQ(r.exitCode, 3) << r.raw;
    EXPECT_NE(r.raw.find("unknown command 'fly\\x1b[2J\\x07\\xc2\\x9b!'"), std::string::npos) << r.raw;
    // Newline is the one control byte allowed; bytes from 0x80 up fail whether char is signed or
    // not.
    for (char c : r.raw) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(static_cast<unsigned char>(c));
}

// A text stored by an older build or another tool that is not UTF-8 is printed with
// replacement characters rather than ending the run.
TEST_F(RunnerProcessTest, AStoredTextThatIsNotUtf8IsPrintedReplaced) {
    {
        // The inner block closes the store before the runner opens the same file. The path is the
        // runner's --data-dir followed by its own data/profile.db.
        ProfileStore store((dir / "data" / "data" / "profile.db").string());
        store.SetString("Displayname", "bad\xff\xfe");
        // The script does not read this entry; it is there so that a malformed key in the profile
        // is covered as well.
        store.SetString("key\xc3", "x");
    }
    ProcessResult r = RunScript("pref_get_string Displayname\npref_get_string Displayname\n");
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    ASSERT_EQ(r.lines.size(), 2u) << r.raw;
    // Each of the two bad bytes turns into one U+FFFD, written here as ef bf bd.
    EXPECT_EQ(r.lines[0]["value"], "bad\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(r.lines[1]["value"], r.lines[0]["value"]) << "the stored value reads the same every time";
}

TEST_F(RunnerProcessTest, BadOptionsAreRefused) {
    ProcessResult r = RunScript("frames 1\n", "--date tomorrow");
    // Refused options exit with 2, while script errors exit with 3.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.raw.find("--date expects"), std::string::npos) << r.raw;
}

TEST_F(RunnerProcessTest, WithoutADisplayTheBotPlaysTheFirstLevels) {
    // No script is given and both display variables are removed, which leads the runner to its bot
    // demo. The command is built by hand because RunScript always passes a script.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(ZV_RUNNER_PATH) + " --data-dir '" +
                      (dir / "demo").string() + "' 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("no display found"), std::string::npos) << out;
    for (const char* part : {"level 01 part 1 scored", "level 02 part 3 scored", "level 03 part 3 scored"}) {
        EXPECT_NE(out.find(part), std::string::npos) << part;
    }
    EXPECT_NE(out.find("keeper "), std::string::npos);  // each attempt says what the keeper did
}
