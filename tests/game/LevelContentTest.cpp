// Every level as authored: its scene loads cleanly; every part can be won with the abilities
// the level is meant for, by the plan the bot found for it (content/solutions.json; the bot
// writes it with `zentrovale-bot solve`), at 60 and at 30 frames a second; the camera keeps the
// ball in view until the kick and shows the goal mouth at the start; and the score line follows
// the play from part to part.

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

TEST_F(LevelContentTest, EveryPartIsWinnableWithTheAbilitiesTheLevelIsMeantFor) {
    const std::string content = ZV_CONTENT_DIR;
    nlohmann::json solutions = ReadJson(content + "/solutions.json");
    ASSERT_TRUE(solutions.is_object() && solutions.contains("levels"));
    int parts = 0;
    for (int level = 1;; level++) {
        nlohmann::json scene = ReadJson(content + "/scenes/" + Bot::LevelScene(level) + ".json");
        if (scene.is_discarded()) break;
        SCOPED_TRACE("level " + Bot::LevelScene(level));
        BotSetup setup;
        setup.workDir = (dir / "bot").string();
        setup.forceLevel = scene["meta"].value("forceLevel", -1);
        setup.cutLevel = scene["meta"].value("cutLevel", -1);
        ASSERT_GE(setup.forceLevel, 0) << "the level states the Force level it is meant for";
        ASSERT_GE(setup.cutLevel, 0) << "the level states the Cut level it is meant for";
        Bot bot(setup);
        const nlohmann::json& plans = solutions["levels"][Bot::LevelScene(level)]["parts"];
        int count = bot.PartCount(level);
        ASSERT_EQ(static_cast<int>(plans.size()), count) << "a plan for every part";
        for (int part = 0; part < count; part++) {
            const nlohmann::json& p = plans[part];
            ASSERT_TRUE(p.is_object()) << "part " << part + 1 << " has no winning plan";
            BotPlan plan{p["tapInterval"].get<float>(), p["pressAt"].get<float>(), p["hold"].get<float>()};
            for (float fps : {60.0f, 30.0f}) {
                BotAttempt a = bot.PlayAt(level, part, plan, 1 / fps);
                EXPECT_TRUE(a.goal) << "part " << part + 1 << " at " << fps << " fps: " << plan.ToString() << " -> "
                                    << a.outcome;
            }
            parts++;
        }
    }
    EXPECT_GE(parts, 36);
}

// Where the main camera shows a point on the 720 x 1280 view; far off when behind the camera.
static Vec2 OnScreen(Game& game, const Vec3& p) {
    Vec2 s{-1e4f, -1e4f};
    Entity* cam = game.MainCamera();
    if (!cam || !WorldToScreen(*cam, p, 720, 1280, s)) return {-1e4f, -1e4f};
    return s;
}

TEST_F(LevelContentTest, TheCameraKeepsTheBallInViewUntilTheKickAndShowsTheGoalAtTheStart) {
    const std::string content = ZV_CONTENT_DIR;
    nlohmann::json solutions = ReadJson(content + "/solutions.json");
    ASSERT_TRUE(solutions.is_object() && solutions.contains("levels"));
    const float margin = 60, bottom = 1280 - 130;  // clear of the counters along the bottom
    for (int level = 1; std::filesystem::exists(content + "/scenes/" + Bot::LevelScene(level) + ".json"); level++) {
        BotSetup setup;
        setup.workDir = (dir / "bot").string();
        Bot bot(setup);
        const nlohmann::json& plans = solutions["levels"][Bot::LevelScene(level)]["parts"];
        for (int part = 0; part < bot.PartCount(level); part++) {
            SCOPED_TRACE("level " + Bot::LevelScene(level) + " part " + std::to_string(part + 1));
            const nlohmann::json& p = plans[part];
            ASSERT_TRUE(p.is_object());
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
            bot.Play(level, part, BotPlan{p["tapInterval"].get<float>(), p["pressAt"].get<float>(), p["hold"].get<float>()});
            EXPECT_GT(frame, 1);
            EXPECT_EQ(outside, 0) << "the ball leaves the view before the kick, first at " << where;
        }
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
