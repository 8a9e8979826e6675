// The plays kept in tools/plays/: runner scripts that walk through the menu as a player does
// and check what they see. Each runs on a fresh profile; every check must hold.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "startup/GameBehaviours.h"
#include "tools/PlayScript.h"

namespace fs = std::filesystem;

namespace {

const fs::path kContent = ZV_CONTENT_DIR;

struct Play {
    const char* file;
    const char* needsScene;  // played only once this scene exists ("" for always)
};

const Play kPlays[] = {
    {"fresh_map.txt", ""}, {"win_levels.txt", ""}, {"chest.txt", ""},      {"upgrade.txt", ""},
    {"kit.txt", ""},       {"final_button.txt", ""}, {"final_level.txt", "41"},
    {"final_won.txt", "41"},
};

void PrintTo(const Play& p, std::ostream* os) { *os << p.file; }

}  // namespace

class PlayTest : public ::testing::TestWithParam<Play> {};

TEST_P(PlayTest, EveryCheckHolds) {
    const Play& play = GetParam();
    if (*play.needsScene && !fs::exists(kContent / "scenes" / (std::string(play.needsScene) + ".json"))) {
        GTEST_SKIP() << play.file << " needs the scene " << play.needsScene;
    }
    fs::path dir = fs::temp_directory_path() / ("zv-play-" + std::to_string(::getpid()) + "-" + play.file);
    fs::remove_all(dir);
    Runner::Options o;
    o.dataDir = dir.string();
    o.quietLog = true;
    o.registerTypes = RegisterGameBehaviours;
    std::ifstream script(kContent.parent_path() / "tools" / "plays" / play.file);
    ASSERT_TRUE(script) << play.file;
    PlayOutcome r = RunPlay(script, o, (kContent / "solutions.json").string());
    for (const std::string& f : r.failures) ADD_FAILURE() << play.file << " " << f;
    EXPECT_TRUE(r.finished) << play.file;
    EXPECT_GT(r.checks, 0) << play.file;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Every play in the folder is in the table.
TEST(PlayList, NamesEveryPlay) {
    for (const auto& f : fs::directory_iterator(kContent.parent_path() / "tools" / "plays")) {
        bool listed = false;
        for (const Play& p : kPlays) listed = listed || f.path().filename() == p.file;
        EXPECT_TRUE(listed) << f.path().filename();
    }
}

INSTANTIATE_TEST_SUITE_P(Plays, PlayTest, ::testing::ValuesIn(kPlays),
                         [](const ::testing::TestParamInfo<Play>& i) {
                             std::string n = i.param.file;
                             n = n.substr(0, n.find('.'));
                             n.erase(std::remove(n.begin(), n.end(), '_'), n.end());
                             return n;
                         });
