// Defence zones and their defenders: chasers that run at the ball and tackle or attack it, and
// wall members that may jump when the ball arrives.

#include "OpponentsFixture.h"
#include "opponents/AIHandler.h"
#include "opponents/AiAgent.h"
#include "platform/Random.h"

#include <algorithm>
#include <set>

class DefenderTest : public OpponentsTest {
protected:
    // One zone at (0, 0, -20) with the given AIHandler fields.
    AIHandler* BootZone(const std::string& fields, const Vec3& ballAt = {0, 0.5f, -40}, uint64_t seed = 7) {
        Boot(BallJson(ballAt) + R"(, { "template": "DefenceZone", "name": "Zone", "position": [0, 0, -20],
                  "behaviours": [ { "type": "AIHandler", "fields": )" + fields + " } ] }",
             seed);
        Run(kStep);  // the zone's Start spawns its defender
        zone = Path("Zone")->Get<AIHandler>();
        agentEntity = game->world.Get(zone->CurrentAgent);
        agent = agentEntity ? agentEntity->Get<AiAgent>() : nullptr;
        return zone;
    }
    // Horizontal angle between the defender's facing and the way to the ball, in degrees.
    float OffBall(const Entity& ball) const {
        Vec3 to = ball.Position() - agentEntity->Position();
        to.y = 0;
        Vec3 f = agentEntity->Forward();
        return std::acos(Clamp(Dot(f, to.Normalized()), -1, 1)) * 57.29578f;
    }

    static void Teleport(Entity& ball, const Vec3& at) {
        ball.SetPosition(at);
        ball.SetVelocity(kVecZero);
        ball.SetAngularVelocity(kVecZero);
    }
    // Wall draws until one jumps.
    void Jump() {
        for (;;) {
            Random copy = game->random;
            int r = copy.Range(0, 23);
            agent->WallDefenceAct();
            if (r < 20) return;
        }
    }

    AIHandler* zone = nullptr;
    Entity* agentEntity = nullptr;
    AiAgent* agent = nullptr;
};

TEST_F(DefenderTest, ZoneSpawnsItsDefenderWithItsModes) {
    struct Case {
        const char* fields;
        const char* made;
        bool tackleMode, attackMode, wallDefence;
        float speed;
    };
    const Case cases[] = {
        {R"({ "speed": 6, "tackleMode": true, "attackMode": true })", "Defender", true, false, false, 6},
        {R"({ "speed": 5, "tackleMode": false, "attackMode": true })", "Defender", false, true, false, 5},
        {R"({ "speed": 4, "tackleMode": false, "attackMode": false })", "Defender", false, false, false, 4},
        {R"({ "speed": 9, "wallDefence": true })", "WallDefender", false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        BootZone(c.fields);
        ASSERT_TRUE(agent);
        EXPECT_EQ(agentEntity->name, c.made);
        EXPECT_EQ(agentEntity->Parent(), Path("Zone"));
        EXPECT_EQ(agentEntity->Position(), Vec3(0, 0, -20));
        EXPECT_EQ(agent->tackleMode, c.tackleMode);
        EXPECT_EQ(agent->attackMode, c.attackMode);
        EXPECT_EQ(agent->wallDefence, c.wallDefence);
        EXPECT_EQ(agent->speed, c.speed) << "a wall member keeps its own speed";
    }
}

// The ball rests in the zone; the chaser runs at it and commits on reaching it, or, with
// neither mode, runs on into it and keeps turning toward it.
TEST_F(DefenderTest, ChaserRunsAtTheBallAndCommits) {
    struct Case {
        const char* fields;
        const char* commit;  // nullptr: neither
    };
    const Case cases[] = {
        {R"({ "speed": 8, "tackleMode": true, "attackMode": true })", "tackle"},
        {R"({ "speed": 8, "attackMode": true, "tackleMode": false })", "attack"},
        {R"({ "speed": 8, "tackleMode": false, "attackMode": false })", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        BootZone(c.fields, {1, 0.5f, -14});
        Entity* ball = Ball();
        Run(0.1f);
        EXPECT_TRUE(agent->run);
        EXPECT_TRUE(Param(*agentEntity, "run"));
        Run(1.5f);
        if (c.commit) {
            Names expected{c.commit, "run"};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(TrueParams(*agentEntity), expected);
            EXPECT_FALSE(agent->run);
            EXPECT_EQ(agent->tackle, std::string(c.commit) == "tackle");
            EXPECT_EQ(agent->attack, std::string(c.commit) == "attack");
            Vec3 at = agentEntity->Position();
            Quat facing = agentEntity->Rotation();
            Teleport(*ball, {-10, 0.5f, -20});
            Run(0.5f);
            EXPECT_EQ(agentEntity->Position(), at) << "stopped";
            EXPECT_TRUE(agentEntity->Rotation() == facing) << "no longer turning";
        } else {
            EXPECT_EQ(TrueParams(*agentEntity), Names{"run"});
            EXPECT_TRUE(agent->run);
            EXPECT_FALSE(agent->tackle || agent->attack);
            Teleport(*ball, {-10, 0.5f, -25});
            Vec3 at = agentEntity->Position();
            Run(0.3f);
            EXPECT_GT((agentEntity->Position() - at).Length(), 1.5f) << "still running";
            EXPECT_LT(OffBall(*ball), 1) << "still turning toward the ball";
        }
    }
}

TEST_F(DefenderTest, WallMemberNeverRuns) {
    BootZone(R"({ "wallDefence": true })", {-15, 0.5f, -20});
    Entity* ball = Ball();
    agent->DefenceStart();
    Run(0.3f);
    EXPECT_FALSE(agent->run);
    EXPECT_FALSE(Param(*agentEntity, "run"));
    EXPECT_EQ(agentEntity->Position(), Vec3(0, 0, -20));
    EXPECT_LT(OffBall(*ball), 1) << "but it faces the ball";

    Teleport(*ball, {0.5f, 0.5f, -18});  // into the zone and the defender's reach
    Run(0.3f);
    EXPECT_FALSE(agent->run);
    EXPECT_FALSE(agent->tackle || agent->attack);
    EXPECT_EQ(agentEntity->Position(), Vec3(0, 0, -20));
}

// Each entry of the ball into the zone is a new alarm.
TEST_F(DefenderTest, BallEnteringTheZoneAgainRepeatsTheReaction) {
    for (bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "wall" : "chaser");
        BootZone(wall ? R"({ "wallDefence": true })" : R"({ "speed": 0, "tackleMode": false })");
        Entity* ball = Ball();
        for (int entry = 0; entry < 2; entry++) {
            SCOPED_TRACE(entry);
            agentEntity->animator->bools.clear();
            Teleport(*ball, {0, 0.5f, -26});  // inside the zone, out of the defender's reach
            Run(0.1f);
            EXPECT_FALSE(TrueParams(*agentEntity).empty());
            if (!wall) {
                EXPECT_EQ(TrueParams(*agentEntity), Names{"run"});
            }
            Teleport(*ball, {0, 0.5f, -40});
            Run(0.6f);
        }
    }
}

// Draws predicted from a copy of the generator: 0-9 jump "stand", 10-19 jump "idle", 20-22 no
// jump; 0-4 and 10-14 also stop turning. The jump flag is up for 0.5 s.
TEST_F(DefenderTest, WallJumpDraw) {
    BootZone(R"({ "wallDefence": true })");
    std::set<int> draws;
    for (int s = 0; s < 300; s++) {
        game->random.Seed(500 + s);
        Random copy = game->random;
        int r = copy.Range(0, 23);
        draws.insert(r);
        agentEntity->animator->bools.clear();
        agent->wdNotLook = false;
        agent->WallDefenceAct();
        Names expected = r <= 9 ? Names{"j", "stand"} : r <= 19 ? Names{"idle", "j"} : Names{"notjump"};
        ASSERT_EQ(TrueParams(*agentEntity), expected) << "draw " << r;
        ASSERT_EQ(agent->wdNotLook, r <= 4 || (r >= 10 && r <= 14)) << "draw " << r;
        ASSERT_EQ(agent->IsInvoking("SetOffWallDefence"), r <= 19) << "draw " << r;
        agent->CancelInvoke();
    }
    EXPECT_EQ(draws.size(), 23u) << "every draw seen";

    Jump();
    Run(0.48f);
    EXPECT_TRUE(Param(*agentEntity, "j"));
    Run(0.04f);
    EXPECT_FALSE(Param(*agentEntity, "j"));
    EXPECT_TRUE(Param(*agentEntity, "stand") || Param(*agentEntity, "idle")) << "only the jump flag comes down";
}

// A second draw within the half second keeps the flag up a full half second from the new jump.
TEST_F(DefenderTest, NewWallJumpRestartsTheHalfSecond) {
    BootZone(R"({ "wallDefence": true })");
    Jump();
    Run(0.3f);
    Jump();
    Run(0.4f);
    EXPECT_TRUE(Param(*agentEntity, "j"));
    Run(0.12f);
    EXPECT_FALSE(Param(*agentEntity, "j"));
}
