// The files the game keeps beside its content: whatever is found in their place, a start
// never fails on them, and what the game writes is the owner's alone.

#include <sys/stat.h>

#include "EngineFixture.h"
#include "platform/ProfileStore.h"

namespace fs = std::filesystem;

// Plants directories, broken text or wide-open modes where the game keeps its own files, then
// boots and checks the log, the values in memory and what is on disk. Anything planted has to be
// there before Boot. A second Boot in the same test reads what the first run left behind, which is
// how saved values are proven. The helpers ask the file system directly and not the game.
class StateFilesTest : public EngineTest {
protected:
    fs::path StateDir() const { return dir / "data" / "state"; }
    fs::path DataDir() const { return dir / "data" / "data"; }
    static unsigned Mode(const fs::path& p) {
        struct stat st;
        // A failed stat gives 01000, a bit outside the 0777 mask, so a missing file can never
        // match an expected mode such as 0600.
        return stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000;
    }
    bool AsideExists(const fs::path& file) const {
        for (const auto& e : fs::directory_iterator(file.parent_path())) {
            // rfind with position 0 is a starts-with test: permissions.json.corrupt- with any
            // ending matches, permissions.json itself does not.
            if (e.path().filename().string().rfind(file.filename().string() + ".corrupt-", 0) == 0) return true;
        }
        return false;
    }
};

TEST_F(StateFilesTest, APermissionsFileThatIsADirectoryOrCorruptGivesTheDefaultsAndAStart) {
    fs::create_directories(StateDir() / "permissions.json");
    Boot();
    EXPECT_TRUE(LogHas("permissions: cannot read")) << "a diagnostic names the file";
    EXPECT_TRUE(LogHas("is a directory"));
    EXPECT_FALSE(game->permissions.IsGranted("notify"));
    game->permissions.Request("notify");  // kept for this run although it cannot be saved
    EXPECT_EQ(game->permissions.RequestCount("notify"), 1);
    EXPECT_TRUE(fs::is_directory(StateDir() / "permissions.json")) << "left as it was found";

    // The directory is still empty, so a plain remove clears the name for the regular file written
    // next, an object cut off after its colon.
    fs::remove(StateDir() / "permissions.json");
    std::ofstream(StateDir() / "permissions.json") << "{ \"notify\": ";
    Boot();
    EXPECT_TRUE(LogHas("is not a JSON object"));
    EXPECT_TRUE(AsideExists(StateDir() / "permissions.json")) << "the corrupt file is kept aside";
    game->permissions.Set("notify", true);
    Boot();
    EXPECT_TRUE(game->permissions.IsGranted("notify")) << "a fresh file in its place";
}

TEST_F(StateFilesTest, ANameThatIsNotUtf8NeverReachesThePermissionsFile) {
    Boot();
    // The byte ff never occurs in UTF-8, and c3 opens a two-byte character whose second byte is
    // absent. The good name is set last, to show that the bad ones before it do not spoil the
    // saved file.
    game->permissions.Set("bad\xff", true);
    game->permissions.Request("also\xc3");
    game->permissions.Set("notify", true);
    Boot();
    EXPECT_TRUE(game->permissions.IsGranted("notify")) << "the file was written and reads back";
    EXPECT_FALSE(game->permissions.IsGranted("bad\xff"));
    EXPECT_FALSE(LogHas("not a JSON object"));
}

TEST_F(StateFilesTest, AnAnalyticsFileThatIsADirectoryIsADiagnostic) {
    fs::create_directories(StateDir() / "analytics.jsonl");
    Boot();
    game->analytics.Initialize();
    game->analytics.DesignEvent("Tournament", game->time.localNow);
    EXPECT_TRUE(LogHas("analytics: ")) << "reported, and the game goes on";
}

TEST_F(StateFilesTest, EveryFileWrittenIsOwnerOnlyAndItsDirectories0700) {
    fs::create_directories(StateDir());
    fs::create_directories(DataDir());
    // The directories and the analytics file exist beforehand with mode 0777, so the game has to
    // narrow what it finds and not merely create new files well.
    fs::permissions(StateDir(), fs::perms::all);
    fs::permissions(DataDir(), fs::perms::all);
    std::ofstream(StateDir() / "analytics.jsonl") << "";
    fs::permissions(StateDir() / "analytics.jsonl", fs::perms::all);
    ::umask(022);
    Boot();
    game->analytics.Initialize();
    game->permissions.Set("notify", true);
    game->Prefs().SetInt("coin", 5);
    // Under umask 022 a file created with 0666 ends as 0644 and a directory created with 0777 as
    // 0755, so 0600 and 0700 must be asked for explicitly.
    EXPECT_EQ(Mode(StateDir()), 0700u);
    EXPECT_EQ(Mode(DataDir()), 0700u);
    EXPECT_EQ(Mode(StateDir() / "analytics.jsonl"), 0600u);
    EXPECT_EQ(Mode(StateDir() / "permissions.json"), 0600u);
    EXPECT_EQ(Mode(DataDir() / "profile.db"), 0600u);
}

TEST_F(StateFilesTest, AProfileThatCannotBeSavedIsToldOnceOnScreenAndPlayGoesOn) {
    WriteTemplates(R"({ "SaveNotice": { "resident": true, "widget": { "kind": "canvas" },
                                        "behaviours": [ { "type": "HideAfter", "fields": { "seconds": 2 } } ] } })");
    fs::create_directories(DataDir() / "profile.db");  // nothing can be saved this run
    Boot();
    game->Tick(0.1f);
    EXPECT_EQ(Path("SaveNotice"), nullptr) << "nothing to say before a change is lost";

    game->Prefs().SetInt("coin", 7);
    game->Tick(0.1f);
    Entity* notice = Path("SaveNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->ActiveInHierarchy());
    EXPECT_EQ(game->Prefs().GetInt("coin"), 7) << "play goes on from memory";

    // 30 frames of 0.1 s make 3 s, past the 2 s that the template gives HideAfter.
    Ticks(30, 0.1f);
    EXPECT_FALSE(notice->ActiveInHierarchy()) << "a small notice that goes away";
    // This change is lost too, yet the notice stays hidden. Path still finds it because hiding
    // deactivates the entity and does not destroy it.
    game->Prefs().SetInt("coin", 8);
    game->scenes.LoadScene("Second");
    Ticks(3, 0.1f);
    EXPECT_FALSE(Path("SaveNotice")->ActiveInHierarchy()) << "said once, not at every change";
}
