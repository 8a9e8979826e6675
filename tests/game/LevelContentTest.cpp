// Every level as authored: its scene loads cleanly; the Force and Cut it is meant for rise along
// the map within the tables; every part can be won with them, by the plan the bot found for it
// (content/solutions.json; the bot writes it with `zentrovale-bot solve`), at 60 and at 30 frames
// a second; the camera keeps the ball in view until the kick and shows the goal mouth at the
// start; and the score line follows the play from part to part. The per-level checks run as one
// case per level.

#include <fstream>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "platform/Projection.h"
#include "play/SceneHandler.h"
#include "profile/ProfileKeys.h"
#include "tools/Bot.h"
#include "ui/UiHandler.h"
#include "startup/GameBehaviours.h"

static nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

class LevelContentTest : public GameFixture {};

// The level scenes on disk: 01, 02, ... up to the first gap.
static int LevelCount() {
    int n = 0;
    while (std::filesystem::exists(std::string(ZV_CONTENT_DIR) + "/scenes/" + Bot::LevelScene(n + 1) + ".json")) n++;
    return n;
}

static std::vector<int> LevelNumbers() {
    std::vector<int> all;
    for (int n = 1; n <= LevelCount(); n++) all.push_back(n);
    return all;
}

// One case per level: the level's number is the parameter.
class EachLevelTest : public GameFixture, public ::testing::WithParamInterface<int> {
protected:
    int Level() const { return GetParam(); }
    nlohmann::json Scene() const {
        return ReadJson(std::string(ZV_CONTENT_DIR) + "/scenes/" + Bot::LevelScene(Level()) + ".json");
    }
    BotSetup Setup() const {
        BotSetup setup;
        setup.workDir = (dir / "bot").string();
        nlohmann::json scene = Scene();
        setup.forceLevel = scene["meta"].value("forceLevel", -1);
        setup.cutLevel = scene["meta"].value("cutLevel", -1);
        return setup;
    }
    nlohmann::json Plans() const {
        nlohmann::json solutions = ReadJson(std::string(ZV_CONTENT_DIR) + "/solutions.json");
        if (!solutions.is_object() || !solutions.contains("levels")) return nullptr;
        return solutions["levels"][Bot::LevelScene(Level())]["parts"];
    }
    static BotPlan PlanOf(const nlohmann::json& p) {
        return {p["tapInterval"].get<float>(), p["pressAt"].get<float>(), p["hold"].get<float>()};
    }
};

TEST_F(LevelContentTest, EveryLevelSceneLoadsWithoutAContentError) {
    std::vector<std::string> errors;
    GameOptions o;
    o.paths = Paths::Under((dir / "load").string());
    o.logSink = [&](const std::string& line) {
        if (line.find("error") != std::string::npos) errors.push_back(line);
    };
    Game game(o);
    RegisterGameBehaviours(game.types);
    std::string error;
    ASSERT_TRUE(game.Boot(error)) << error;
    ASSERT_TRUE(game.content.ValidateAllScenes(error)) << error;
    int levels = 0;
    for (const std::string& name : game.content.SceneNames()) {
        ASSERT_TRUE(game.scenes.LoadNow(name, error)) << name << ": " << error;
        for (int i = 0; i < 5; i++) game.Tick(1.0f / 60);
        if (name.size() == 2) levels++;
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_GE(levels, 12);
    // Level N sits at position N of the scene list.
    for (int n = 1; n <= levels; n++) EXPECT_EQ(game.content.SceneIndex(Bot::LevelScene(n)), n);
}

TEST_P(EachLevelTest, EveryPartIsWinnableWithTheAbilitiesTheLevelIsMeantFor) {
    BotSetup setup = Setup();
    ASSERT_GE(setup.forceLevel, 0) << "the level states the Force level it is meant for";
    ASSERT_GE(setup.cutLevel, 0) << "the level states the Cut level it is meant for";
    Bot bot(setup);
    nlohmann::json plans = Plans();
    int count = bot.PartCount(Level());
    ASSERT_GE(count, 1);
    ASSERT_TRUE(plans.is_array());
    ASSERT_EQ(static_cast<int>(plans.size()), count) << "a plan for every part";
    for (int part = 0; part < count; part++) {
        ASSERT_TRUE(plans[part].is_object()) << "part " << part + 1 << " has no winning plan";
        BotPlan plan = PlanOf(plans[part]);
        for (float fps : {60.0f, 30.0f}) {
            BotAttempt a = bot.PlayAt(Level(), part, plan, 1 / fps);
            EXPECT_TRUE(a.goal) << "part " << part + 1 << " at " << fps << " fps: " << plan.ToString() << " -> " << a.outcome;
        }
    }
}

// The Force and Cut a level is meant for stay within the tables the game reads them from (no
// level asks for more than the top upgrade), never fall along the map, and reach the top by the
// last level.
TEST_F(LevelContentTest, TheAbilitiesMeantForEachLevelRiseAlongTheMapToTheTopWithinTheTables) {
    const int levels = LevelCount();
    ASSERT_GE(levels, 12);
    int prevForce = 0, prevCut = 0, lastForce = 0, lastCut = 0;
    for (int n = 1; n <= levels; n++) {
        SCOPED_TRACE("level " + Bot::LevelScene(n));
        nlohmann::json scene = ReadJson(std::string(ZV_CONTENT_DIR) + "/scenes/" + Bot::LevelScene(n) + ".json");
        size_t forces = 0, cuts = 0;
        for (const auto& e : scene["entities"]) {
            if (e.value("name", "") != "CanvasMenu") continue;
            forces = e["behaviours"][0]["fields"]["forces"].size();
            cuts = e["behaviours"][0]["fields"]["cuts"].size();
        }
        ASSERT_EQ(forces, 10u);
        ASSERT_EQ(cuts, 10u);
        int force = scene["meta"].value("forceLevel", -1), cut = scene["meta"].value("cutLevel", -1);
        EXPECT_GE(force, prevForce);
        EXPECT_GE(cut, prevCut);
        EXPECT_LT(force, static_cast<int>(forces));
        EXPECT_LT(cut, static_cast<int>(cuts));
        prevForce = force;
        prevCut = cut;
        lastForce = force;
        lastCut = cut;
    }
    if (levels >= 41) {
        EXPECT_EQ(lastForce, 9);
        EXPECT_EQ(lastCut, 9);
    }
}

// Where the main camera shows a point on the 720 x 1280 view; far off when behind the camera.
static Vec2 OnScreen(Game& game, const Vec3& p) {
    Vec2 s{-1e4f, -1e4f};
    Entity* cam = game.MainCamera();
    if (!cam || !WorldToScreen(*cam, p, 720, 1280, s)) return {-1e4f, -1e4f};
    return s;
}

TEST_P(EachLevelTest, TheCameraKeepsTheBallInViewUntilTheKickAndShowsTheGoalAtTheStart) {
    nlohmann::json plans = Plans();
    ASSERT_TRUE(plans.is_array());
    const float margin = 60, bottom = 1280 - 130;  // clear of the counters along the bottom
    Bot bot(Setup());
    const int parts = bot.PartCount(Level());  // each count boots a game of its own
    for (int part = 0; part < parts; part++) {
        SCOPED_TRACE("part " + std::to_string(part + 1));
        ASSERT_TRUE(plans[part].is_object());
        int frame = 0, outside = 0;
        std::string where;
        bot.onFrame = [&](Game& game, bool kicked) {
            if (frame++ == 0) {
                // The goal mouth: both posts from the ground to the bar.
                for (Vec3 corner : {Vec3{-8.8f, 0, 0}, Vec3{8.8f, 0, 0}, Vec3{-8.8f, 5.86f, 0}, Vec3{8.8f, 5.86f, 0}}) {
                    Vec2 s = OnScreen(game, corner);
                    EXPECT_TRUE(s.x >= 0 && s.x <= 720 && s.y >= 0 && s.y <= 1280)
                        << "goal corner (" << corner.x << ", " << corner.y << ") shows at " << s.x << ", " << s.y;
                }
            }
            if (kicked) return;
            Vec2 s = OnScreen(game, game.world.FindWithTag("Player")->Position());
            if (s.x < margin || s.x > 720 - margin || s.y < margin || s.y > bottom) {
                if (outside++ == 0) where = std::to_string(s.x) + ", " + std::to_string(s.y) + " at frame " + std::to_string(frame);
            }
        };
        bot.Play(Level(), part, PlanOf(plans[part]));
        EXPECT_GT(frame, 1);
        EXPECT_EQ(outside, 0) << "the ball leaves the view before the kick, first at " << where;
    }
}

TEST_F(LevelContentTest, EachPartStartsAtThePreviousScorePlusThePlayersGoalInTheWornColour) {
    Start();
    Prefs().SetInt(keys::FirstStart, 1);
    Prefs().SetInt(keys::ShirtKey(0), 0);
    Prefs().SetInt(keys::ShirtKey(6), 2);  // the player wears shirt colour 6
    std::string error;
    for (int level = 1; G().content.SceneIndex(Bot::LevelScene(level)) == level; level++) {
        SCOPED_TRACE("level " + Bot::LevelScene(level));
        Prefs().SetInt(keys::Part, 0);
        ASSERT_TRUE(G().scenes.LoadNow(Bot::LevelScene(level), error)) << error;
        G().Tick(1.0f / 60);
        SceneHandler* sh = G().world.FindPath("SceneHandler")->Get<SceneHandler>();
        UiHandler* ui = UiHandler::instace;
        ASSERT_EQ(sh->result.size(), sh->Part.size());
        for (size_t i = 1; i < sh->result.size(); i++) {
            EXPECT_EQ(sh->result[i].team1, sh->result[i - 1].team1) << "part " << i + 1 << ": the opponents did not score";
            EXPECT_EQ(sh->result[i].team2, sh->result[i - 1].team2 + 1) << "part " << i + 1 << ": the player's goal";
            EXPECT_GE(sh->result[i].time, sh->result[i - 1].time) << "part " << i + 1 << ": the clock runs on";
        }
        // The player's side shows on the right, in the worn shirt's colour, marked as the player's.
        ASSERT_GT(ui->Colors.size(), 6u);
        Entity* mine = G().world.Get(sh->training ? ui->TrainColor : ui->Team2Color);
        ASSERT_TRUE(mine && mine->widget);
        EXPECT_EQ(mine->widget->color, ui->Colors[6]);
        EXPECT_TRUE(G().world.Get(sh->training ? ui->ResultTrain : ui->ResultComp)->FindChild("You"));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EachLevelTest, ::testing::ValuesIn(LevelNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + Bot::LevelScene(info.param); });
