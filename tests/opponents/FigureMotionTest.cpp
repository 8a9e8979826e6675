// The figures' motions: where the keeper's dives and saves put his hands, that a dive's
// colliders stop a shot that would score, and the defenders' run, slide, lunge and wall jump.

#include "OpponentsFixture.h"
#include "opponents/AIHandler.h"
#include "opponents/AiGkHandler.h"
#include "opponents/FigureMotion.h"

#include <algorithm>

namespace {

// The tags of everything the ball touches.
class ContactLog : public Behaviour {
public:
    const char* TypeName() const override { return "ContactLog"; }
    void OnCollisionEnter(Entity& other) override { tags.push_back(other.tag); }
    std::vector<std::string> tags;
};

}  // namespace

class FigureMotionTest : public OpponentsTest {
protected:
    // The keeper where the template puts him: (0, 0, 1) facing -z, "Left" toward world -x.
    Entity* BootKeeper(const Vec3& ballAt = {0, 0.5f, -60}) {
        Boot(BallJson(ballAt) + R"(, { "template": "Goalkeeper", "name": "Goalkeeper" })");
        return Path("Goalkeeper");
    }
    Vec3 HandL() const { return Path("Goalkeeper/Body/ShoulderL/HandL")->Position(); }
    Vec3 HandR() const { return Path("Goalkeeper/Body/ShoulderR/HandR")->Position(); }
};

// Both hands inside a box of world x and y at the given time after the parameter was set.
TEST_F(FigureMotionTest, KeeperHandsReachWhereEachSaveIsFor) {
    struct Case {
        const char* param;
        float t, xMin, xMax, yMin, yMax;
    };
    const Case cases[] = {
        {"LeftLong", 1.02f, -8.3f, -7.5f, 2.3f, 3.4f},   // the post at middle height, at full stretch
        {"RightLong", 1.02f, 7.5f, 8.3f, 2.3f, 3.4f},
        {"LeftShort", 0.82f, -5.3f, -4.0f, 3.0f, 4.9f},  // 4 to 5 out
        {"RightShort", 0.82f, 4.0f, 5.3f, 3.0f, 4.9f},
        {"LeftDown", 0.82f, -7.0f, -6.0f, 0.0f, 1.3f},   // low along the ground
        {"RightDown", 0.82f, 6.0f, 7.0f, 0.0f, 1.3f},
        {"MiddleUp", 0.6f, -1.5f, 1.5f, 5.86f, 6.6f},    // above the bar
        {"MiddleDown", 0.5f, -0.8f, 0.8f, 0.0f, 0.6f},   // on the ground in the middle
        {"LeftLong", 0.4f, -4.0f, 1.5f, 1.5f, 5.0f},     // still winding up: half the reach of the stretch
        {"LeftDown", 0.3f, -2.5f, 2.5f, 0.0f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        Entity* keeper = BootKeeper();
        keeper->SetBool(c.param, true);
        Run(c.t);
        for (const Vec3& h : {HandL(), HandR()}) {
            EXPECT_GE(h.x, c.xMin);
            EXPECT_LE(h.x, c.xMax);
            EXPECT_GE(h.y, c.yMin);
            EXPECT_LE(h.y, c.yMax);
            EXPECT_LT(h.z, 1) << "in front of where he stood";
        }
        EXPECT_EQ(keeper->Get<FigureMotion>()->playing, c.param);
    }
}

// Shots on parabolas from (-3, 0.5, -30). One toward (-7, 3, 0) that takes 1.05 s scores without
// a dive and is stopped by the long dive at the kick or 0.15 s after it; the same spot reached in
// 0.6 s beats the dive, which is still reaching; a shot straight at him is saved by his body.
// Two runs of the same save end bit for bit the same.
TEST_F(FigureMotionTest, TheDiveTakesTimeSoAPlacedShotBeatsItAndOneAtHimIsSaved) {
    struct Outcome {
        bool scored = false;
        std::vector<std::string> tags;
        Vec3 ballEnd, ballVelocity, handEnd;
    };
    auto shoot = [&](Vec3 to, float flight, float diveDelay) {
        const Vec3 from{-3, 0.5f, -30};
        const float g = 23.5f;
        BootKeeper(from);
        Entity* ball = Ball();
        ContactLog* log = game->world.Add<ContactLog>(*ball);
        AiGkHandler* gk = Path("Goalkeeper")->Get<AiGkHandler>();
        Vec3 v = (to - from) / flight;
        v.y += 0.5f * g * flight;
        ball->SetVelocity(v);
        Outcome out;
        for (int k = 1; k <= 100; k++) {
            if (diveDelay >= 0 && std::fabs((k - 1) * kStep - diveDelay) < kStep / 2) {
                gk->i = 0 - to.x;  // goal centre x - aim target x
                gk->groundShoot = false;
                gk->GkAct();
            }
            game->Tick(kStep);
            Vec3 p = ball->Position();
            if (p.z > 0.5f && std::fabs(p.x) < 8.8f && p.y < 5.86f) out.scored = true;
        }
        out.tags = log->tags;
        out.ballEnd = ball->Position();
        out.ballVelocity = ball->Velocity();
        out.handEnd = HandR();
        return out;
    };
    const Vec3 post{-7, 3, 0};
    Outcome open = shoot(post, 1.05f, -1);
    EXPECT_TRUE(open.scored) << "the shot is on target";
    EXPECT_GT(open.ballVelocity.z, 15);
    for (float delay : {0.0f, 0.15f}) {
        SCOPED_TRACE("dive " + std::to_string(delay) + " s after the kick");
        Outcome saved = shoot(post, 1.05f, delay);
        EXPECT_FALSE(saved.scored);
        EXPECT_NE(std::find(saved.tags.begin(), saved.tags.end(), "GK"), saved.tags.end());
        EXPECT_LT(saved.ballVelocity.z, 10) << "the hands took the pace off it";
        Outcome again = shoot(post, 1.05f, delay);
        EXPECT_EQ(again.ballEnd, saved.ballEnd);
        EXPECT_EQ(again.handEnd, saved.handEnd);
        EXPECT_EQ(again.tags, saved.tags);
    }
    EXPECT_TRUE(shoot(post, 0.6f, 0).scored) << "a quick shot by the post beats the dive";
    Outcome atHim = shoot({0, 2.5f, 0}, 0.6f, 0);
    EXPECT_FALSE(atHim.scored) << "a shot straight at him is saved";
    EXPECT_NE(std::find(atHim.tags.begin(), atHim.tags.end(), "GK"), atHim.tags.end());
}

// Defenders face -z here, toward a ball far in front; their motions move them that way.
TEST_F(FigureMotionTest, DefenderMotions) {
    auto boot = [&](bool wall) {
        Boot(BallJson({0, 0.5f, -60}) + R"(, { "template": "DefenceZone", "name": "Zone", "position": [0, 0, -20],
             "behaviours": [ { "type": "AIHandler", "fields": { "speed": 0, "wallDefence": )" +
             std::string(wall ? "true" : "false") + " } } ] }");
        Run(kStep);
        return game->world.Get(Path("Zone")->Get<AIHandler>()->CurrentAgent);
    };
    auto at = [&](Entity* d, const char* path) { return d->FindChild("Body")->FindChild(path); };

    {
        SCOPED_TRACE("run swings the legs both ways");
        Entity* d = boot(false);
        d->SetBool("run", true);
        float lo = 99, hi = -99;
        for (int k = 0; k < 40; k++) {
            game->Tick(kStep);
            float x = at(d, "HipL")->localRotation.EulerAngles().x;
            x = x >= 180 ? x - 360 : x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        EXPECT_LT(lo, -25);
        EXPECT_GT(hi, 20);
        EXPECT_EQ(d->Position(), Vec3(0, 0, -20)) << "the behaviour moves the root, not the motion";
    }
    {
        SCOPED_TRACE("tackle slides in feet first");
        Entity* d = boot(false);
        d->SetBool("tackle", true);
        Run(0.7f);
        Vec3 boot = at(d, "HipR")->FindChild("BootR")->Position();
        EXPECT_LT(boot.z, -20 - 3.5f);
        EXPECT_LT(boot.y, 0.8f);
        EXPECT_LT(d->FindChild("Body")->Position().y, 0.6f);
    }
    {
        SCOPED_TRACE("attack lunges");
        Entity* d = boot(false);
        d->SetBool("attack", true);
        Run(0.4f);
        EXPECT_LT(d->FindChild("Body")->Position().z, -20 - 1.1f);
        EXPECT_LT(at(d, "ShoulderL")->FindChild("HandL")->Position().z, -20 - 2.5f);
    }
    {
        SCOPED_TRACE("wall jump: 1.2 up at 0.25 s, down at 0.5 s, arms up with stand");
        Entity* d = boot(true);
        float rest = d->FindChild("Body")->Position().y;
        d->SetBool("j", true);
        d->SetBool("stand", true);
        Run(0.26f);
        EXPECT_NEAR(d->FindChild("Body")->Position().y, rest + 1.2f, 0.1f);
        float head = d->FindChild("Body")->FindChild("Head")->Position().y;
        EXPECT_GT(at(d, "ShoulderL")->FindChild("HandL")->Position().y, head);
        Run(0.26f);
        EXPECT_NEAR(d->FindChild("Body")->Position().y, rest, 0.1f);
    }
}
