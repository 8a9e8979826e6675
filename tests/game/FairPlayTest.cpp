// Play that is fair to a real player: every retry of a part draws afresh (a repeatable load is
// asked for, never replayed by accident), and every kind of part plays the same at any frame
// time a machine may draw at.

#include <map>
#include <set>

#include "GameFixture.h"
#include "opponents/AiGkHandler.h"
#include "profile/ProfileKeys.h"
#include "tools/Bot.h"

class FairPlayTest : public GameFixture {
protected:
    void OpenPenalty() {
        Prefs().SetInt(keys::FirstStart, 1);
        Prefs().SetInt(keys::Heart, 5);
        Prefs().SetInt(keys::Part, 1);  // level 1, part 2: a penalty
    }
    // Loads the penalty again, as a retry does, and lets the keeper guess.
    std::string RetryDive() {
        std::string error;
        EXPECT_TRUE(G().scenes.LoadNow("01", error)) << error;
        G().Tick(1.0f / 60);
        Entity* keeper = G().world.FindPath("Part2/Goalkeeper");
        if (!keeper) return "no keeper";
        keeper->Get<AiGkHandler>()->GkActPenalty();
        for (const char* d : {"RightDown", "LeftDown", "RightLong", "RightShort", "LeftLong", "LeftShort"}) {
            if (keeper->animator->GetBool(d)) return d;
        }
        return "stays";
    }
};

TEST_F(FairPlayTest, RetriesOfAPenaltyDrawTheKeepersGuessAfresh) {
    Start();
    OpenPenalty();
    std::map<std::string, int> seen;
    const int retries = 400;
    for (int i = 0; i < retries; i++) seen[RetryDive()]++;
    ASSERT_EQ(seen.count("no keeper"), 0u);
    for (const char* d : {"RightDown", "LeftDown", "RightLong", "RightShort", "LeftLong", "LeftShort"}) {
        EXPECT_NEAR(seen[d] / double(retries), 10.0 / 64, 0.055) << d;  // three standard deviations
    }
    EXPECT_NEAR(seen["stays"] / double(retries), 4.0 / 64, 0.037);
}

TEST_F(FairPlayTest, APinnedLoadAndTheSameStartReplayTheSameDraws) {
    std::vector<std::string> first, again;
    for (auto* run : {&first, &again}) {
        Start(5);  // a new process with the same seed and the same input
        OpenPenalty();
        for (int i = 0; i < 12; i++) run->push_back(RetryDive());
    }
    EXPECT_EQ(first, again);
    EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 1u);  // while retries differ

    // Within one run, a load pinned to a seed plays the same whatever came before it.
    G().PinNextLoadSeed(9);
    std::string pinned = RetryDive();
    for (int i = 0; i < 5; i++) RetryDive();
    G().PinNextLoadSeed(9);
    EXPECT_EQ(RetryDive(), pinned);
}

TEST_F(FairPlayTest, EveryKindOfPartIsArmedAndShotAtAnyFrameTime) {
    struct Case {
        const char* what;
        int level, part;
    } cases[] = {{"penalty", 1, 1}, {"free kick", 2, 0}, {"open play from inside the area", 1, 0},
                 {"open play dribbled into the area", 1, 2}};
    for (float fps : {15.0f, 30.0f, 50.0f, 60.0f, 144.0f, 300.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(int(fps)) + " fps");
            BotSetup s;
            s.workDir = (dir / "bot").string();
            s.frameTime = 1 / fps;
            BotAttempt a = Bot(s).Play(c.level, c.part, BotPlan{0.45f, 0.3f, 0.1f});
            EXPECT_TRUE(a.armed) << a.outcome;
            EXPECT_TRUE(a.shot) << a.outcome << ": the press must shoot, not dribble";
        }
    }
}
