// The keeper's choice of dive, his penalty guess, and his run-out at a ball dribbled into the
// goal-centre marker's sphere.

#include "OpponentsFixture.h"
#include "opponents/AiGkHandler.h"
#include "opponents/GkCenterHandler.h"
#include "platform/Random.h"

class GoalkeeperTest : public OpponentsTest {
protected:
    // The keeper stands at (0, 0, 1) facing -z; the marker sits on the goal line.
    void BootKeeper(const Vec3& ballAt = {0, 0.5f, -40}, uint64_t seed = 7) {
        Boot(BallJson(ballAt) + R"(, { "template": "Goalkeeper", "name": "Goalkeeper" },
                { "template": "GkCenter", "name": "GkCenter",
                  "behaviours": [ { "type": "GkCenterHandler", "fields": { "AiGkAgent": "Goalkeeper" } } ] })",
             seed);
        keeper = Path("Goalkeeper");
        gk = keeper->Get<AiGkHandler>();
        marker = Path("GkCenter")->Get<GkCenterHandler>();
    }
    void ClearParams() { keeper->animator->bools.clear(); }

    Entity* keeper = nullptr;
    AiGkHandler* gk = nullptr;
    GkCenterHandler* marker = nullptr;
};

TEST_F(GoalkeeperTest, DiveFollowsTheAimOffsetBands) {
    struct Case {
        float i;
        bool ground;
        bool running;
        const char* dive;
    };
    const Case cases[] = {
        {-9, false, false, "RightLong"},   {-4.5f, false, false, "RightLong"}, {-4, false, false, "RightShort"},
        {-2, false, false, "RightShort"},  {-1, false, false, "MiddleUp"},     {0, false, false, "MiddleUp"},
        {1, false, false, "MiddleUp"},     {2, false, false, "LeftShort"},     {4, false, false, "LeftShort"},
        {4.5f, false, false, "LeftLong"},  {9, false, false, "LeftLong"},
        // Ground shots: exactly -S already dives right, +S stays in the middle.
        {-9, true, false, "RightDown"},    {-1, true, false, "RightDown"},     {-0.99f, true, false, "MiddleDown"},
        {0, true, false, "MiddleDown"},    {1, true, false, "MiddleDown"},     {1.01f, true, false, "LeftDown"},
        {9, true, false, "LeftDown"},
        // Still running out: the reaction only sets "run" again.
        {-9, false, true, "run"},          {0, true, true, "run"},
    };
    BootKeeper();
    gk->startShortJump = 1;
    gk->startLongJump = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dive) + " at i = " + std::to_string(c.i) + (c.ground ? " on the ground" : ""));
        ClearParams();
        gk->i = c.i;
        gk->groundShoot = c.ground;
        gk->run = c.running;
        gk->GkAct();
        EXPECT_EQ(TrueParams(*keeper), Names{c.dive});
    }
}

// One draw per penalty, predicted from a copy of the game's generator: 0-9 RightDown,
// 10-19 LeftDown, 20-29 RightLong, 30-39 RightShort, 40-49 LeftLong, 50-59 LeftShort, else none.
TEST_F(GoalkeeperTest, PenaltyGuessIsOneDrawAndNeverReadsTheAim) {
    const char* const byTen[] = {"RightDown", "LeftDown", "RightLong", "RightShort", "LeftLong", "LeftShort"};
    BootKeeper();
    const int trials = 6400;
    std::map<std::string, int> seen;
    for (int s = 0; s < trials; s++) {
        game->random.Seed(1000 + s);
        Random copy = game->random;
        int r = copy.Range(0, 64);
        ClearParams();
        gk->i = (s % 3 - 1) * 9.0f;  // far left, middle, far right
        gk->groundShoot = s % 2 == 0;
        gk->GkActPenalty();
        Names expected = r < 60 ? Names{byTen[r / 10]} : Names{};
        ASSERT_EQ(TrueParams(*keeper), expected) << "draw " << r;
        seen[expected.empty() ? "none" : expected[0]]++;
    }
    for (const char* dive : byTen) {
        EXPECT_NEAR(seen[dive] / double(trials), 10.0 / 64, 0.02) << dive;
    }
    EXPECT_NEAR(seen["none"] / double(trials), 4.0 / 64, 0.015);
}

TEST_F(GoalkeeperTest, BallInTheMarkerSphereSendsHimOutToTackle) {
    BootKeeper({3, 0.5f, -14});
    Entity* ball = Ball();
    Run(0.1f);
    EXPECT_TRUE(marker->run);
    EXPECT_TRUE(gk->run);
    EXPECT_TRUE(Param(*keeper, "run"));
    float startGap = (ball->Position() - keeper->Position()).Length();

    // A shot's reaction while he is still running out only sets "run" again.
    double before = keeper->animator->changedAt["run"];
    gk->i = 9;
    gk->GkAct();
    EXPECT_EQ(TrueParams(*keeper), Names{"run"});
    EXPECT_GT(keeper->animator->changedAt["run"], before);

    Run(2);
    EXPECT_TRUE(Param(*keeper, "tackle")) << "he reached the ball";
    EXPECT_FALSE(gk->run);
    EXPECT_LT((ball->Position() - keeper->Position()).Length(), startGap - 5);
    Vec3 at = keeper->Position();
    Run(0.5f);
    EXPECT_EQ(keeper->Position(), at) << "he stops where he tackled";

    // After the tackle the reaction dives as usual.
    gk->i = 9;
    gk->groundShoot = false;
    gk->GkAct();
    EXPECT_TRUE(Param(*keeper, "LeftLong"));
}

TEST_F(GoalkeeperTest, ActivationClearsStateAndTakesTheBallByTag) {
    Boot(R"({ "name": "Ball", "tag": "Player", "position": [0, 0.5, -30] },
            { "template": "Goalkeeper", "name": "Goalkeeper",
              "behaviours": [ { "type": "AiGkHandler", "fields": { "run": true, "groundShoot": true } } ] },
            { "template": "GkCenter", "name": "GkCenter",
              "behaviours": [ { "type": "GkCenterHandler",
                                "fields": { "run": true, "AiGkAgent": "Goalkeeper" } } ] })");
    AiGkHandler* keeperAi = Path("Goalkeeper")->Get<AiGkHandler>();
    GkCenterHandler* centre = Path("GkCenter")->Get<GkCenterHandler>();
    EXPECT_FALSE(keeperAi->run);
    EXPECT_FALSE(keeperAi->groundShoot);
    EXPECT_FALSE(centre->run);
    EXPECT_EQ(game->world.Get(keeperAi->Ball), Path("Ball"));
    EXPECT_EQ(game->world.Get(centre->Ball), Path("Ball"));
}

// The marker turns toward the ball about the vertical only, until a shot or a run-out.
TEST_F(GoalkeeperTest, MarkerFacesTheBallUntilTheShot) {
    BootKeeper({-30, 0.5f, -30});  // outside the sphere
    Entity* centre = Path("GkCenter");
    Entity* ball = Ball();
    Run(0.1f);
    Vec3 f = centre->Forward();
    EXPECT_NEAR(f.y, 0, 1e-5f);
    EXPECT_NEAR(f.x, -std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(f.z, -std::sqrt(0.5f), 1e-3f);

    marker->shoot = true;
    ball->SetPosition({30, 0.5f, -30});
    Run(0.1f);
    EXPECT_NEAR(centre->Forward().x, -std::sqrt(0.5f), 1e-3f) << "frozen after the shot";
}

// The controller switches the sphere off at its reaction; the ball then rolls in unnoticed.
TEST_F(GoalkeeperTest, DisabledMarkerSphereIgnoresTheBall) {
    for (bool sphereOn : {true, false}) {
        SCOPED_TRACE(sphereOn ? "sphere on" : "sphere off");
        BootKeeper({2, 0.5f, -30});
        if (!sphereOn) Path("GkCenter")->SetColliderEnabled(false);
        Ball()->SetPosition({2, 0.5f, -10});
        Run(0.5f);
        EXPECT_EQ(marker->run, sphereOn);
        EXPECT_EQ(gk->run, sphereOn);
        EXPECT_EQ(Param(*keeper, "run"), sphereOn);
    }
}
