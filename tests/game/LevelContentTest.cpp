// Every level as authored: its scene loads cleanly, and every part can be won with the abilities
// the level is meant for, by the plan the bot found for it (content/solutions.json; the bot
// writes it with `zentrovale-bot solve`).

#include <fstream>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "profile/ProfileKeys.h"
#include "tools/Bot.h"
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
            BotAttempt a = bot.Play(level, part, plan);
            EXPECT_TRUE(a.goal) << "part " << part + 1 << ": " << plan.ToString() << " -> " << a.outcome;
            parts++;
        }
    }
    EXPECT_GE(parts, 36);
}
