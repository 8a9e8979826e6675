// Moving obstacles: start delays, rotation, slide and growth with their limits, blinking, the
// random tint, the aim target's sweep, and the obstacles' sounds.

#include "OpponentsFixture.h"
#include "opponents/ObstacleManager.h"
#include "opponents/TargetMove.h"

#include <algorithm>
#include <functional>

class ObstacleTest : public OpponentsTest {
protected:
    // A bar built in code at `at`; set changes the authored fields before it becomes active.
    Entity* MakeObstacle(const Vec3& at, const std::function<void(ObstacleManager&)>& set, const Vec3& scale = kVecOne,
                         const Vec3& euler = kVecZero) {
        Entity* e = game->world.Create("Bar");
        e->SetActive(false);
        e->localPosition = at;
        e->localRotation = Quat::Euler(euler);
        e->localScale = scale;
        MeshRenderer m;
        m.mesh = "box";
        m.material = game->content.MaterialIndex("ObstacleBar");
        e->mesh = m;
        e->collider = ColliderDesc{};
        BodyDesc body;
        body.kind = BodyKind::Kinematic;
        e->body = body;
        game->world.AttachPhysics(*e);
        ObstacleManager* om = game->world.Add<ObstacleManager>(*e);
        set(*om);
        e->SetActive(true);
        return e;
    }
    static float Signed(float deg) { return deg >= 180 ? deg - 360 : deg; }
    int CountNamed(const std::string& name) const {
        int n = 0;
        for (Entity* r : game->world.Roots()) n += r->name == name;
        return n;
    }
};

// Motions start once the random delay, less 0.1 s, is over; both delays come from [0, bound].
TEST_F(ObstacleTest, MotionsWaitTheRandomStartDelay) {
    for (float bound : {0.0f, 2.0f}) {
        float longest = 0;
        for (uint64_t seed = 1; seed <= 12; seed++) {
            SCOPED_TRACE("bound " + std::to_string(bound) + ", seed " + std::to_string(seed));
            Boot("", seed);
            Entity* e = MakeObstacle({0, 3, 0}, [&](ObstacleManager& o) {
                o.randomTimeToMove = bound;
                o.ActiveMove = true;
                o.MoveSpeed = 1;
                o.WorldSpaceMove = true;
            });
            ObstacleManager* om = e->Get<ObstacleManager>();
            float delay = om->MoveTimer;
            EXPECT_GE(delay, 0);
            EXPECT_LE(delay, bound);
            EXPECT_GE(om->HideTimer, 0);
            EXPECT_LE(om->HideTimer, bound);
            int frames = 0;
            while (e->Position().x == 0 && frames < 200) {
                game->Tick(kStep);
                frames++;
            }
            float waited = (frames - 1) * kStep;
            EXPECT_NEAR(waited, std::max(0.0f, delay - 0.1f), kStep + 1e-4f);
            if (bound == 0) {
                EXPECT_EQ(frames, 1) << "moves on the first physics tick";
            }
            longest = std::max(longest, waited);
        }
        EXPECT_LE(longest, std::max(0.0f, bound - 0.1f) + kStep);
    }
}

// Signed angles: 350 degrees is -10. The tick that reads an angle past a limit already turns
// back, so the swing ends at most one step beyond the limit.
TEST_F(ObstacleTest, RotationSwingsBetweenSignedLimits) {
    struct Case {
        float startAngle, basic;
    };
    const Case cases[] = {{0, 0}, {350, 0}, {0, 20}};
    const float limit = 30, step = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.startAngle) + ", base " + std::to_string(c.basic));
        Boot();
        Entity* e = MakeObstacle({0, 3, 0}, [&](ObstacleManager& o) {
            o.SelectAxis = ObstacleManager::Z;
            o.BasicAngel = c.basic;
            o.ActiveRotate = true;
            o.RotateSpeed = 10 * step;
            o.ActiveLimitRotate = true;
            o.LimitRotate = limit;
        }, kVecOne, {0, 0, c.startAngle});
        ObstacleManager* om = e->Get<ObstacleManager>();
        EXPECT_NEAR(Signed(e->EulerAngles().z), Signed(c.startAngle) + c.basic, 1e-3f);
        game->Tick(kStep);
        EXPECT_NEAR(om->LimitAngel, Signed(c.startAngle) + c.basic, 1e-3f);
        float hi = c.basic + limit, lo = c.basic - limit;
        float prev = Signed(e->EulerAngles().z), top = prev, bottom = prev;
        for (int k = 0; k < 80; k++) {
            game->Tick(kStep);
            float a = Signed(e->EulerAngles().z);
            if (prev >= hi) {
                EXPECT_NEAR(a, prev - step, 1e-3f) << "turned back within the crossing tick";
            }
            if (prev <= lo) {
                EXPECT_NEAR(a, prev + step, 1e-3f) << "turned back within the crossing tick";
            }
            top = std::max(top, a);
            bottom = std::min(bottom, a);
            prev = a;
        }
        EXPECT_GE(top, hi);
        EXPECT_LT(top, hi + step);
        EXPECT_LE(bottom, lo);
        EXPECT_GT(bottom, lo - step);
    }
}

// The step is read before the turn, so the crossing tick still moves one step outward.
TEST_F(ObstacleTest, SlideGoesOneStepBeyondTheLimit) {
    Boot();
    Entity* e = MakeObstacle({1, 3, 0}, [](ObstacleManager& o) {
        o.ActiveMove = true;
        o.MoveSpeed = 5;
        o.WorldSpaceMove = true;
        o.ActiveLimitMove = true;
        o.LimitMove = 2;
    });
    std::vector<float> xs;
    for (int k = 0; k < 7; k++) {
        game->Tick(kStep);
        xs.push_back(e->Position().x);
    }
    EXPECT_EQ(xs, (std::vector<float>{1.5f, 2, 2.5f, 3, 3.5f, 3, 2.5f}));
    float lowest = 10;
    for (int k = 0; k < 30; k++) {
        game->Tick(kStep);
        lowest = std::min(lowest, e->Position().x);
    }
    EXPECT_EQ(lowest, -1.5f);
}

TEST_F(ObstacleTest, SlideFollowsTheWorldOrTheOwnAxis) {
    for (bool world : {true, false}) {
        SCOPED_TRACE(world ? "world axis" : "own axis");
        Boot();
        Entity* e = MakeObstacle({0, 3, 0}, [&](ObstacleManager& o) {
            o.ActiveMove = true;
            o.MoveSpeed = 5;
            o.WorldSpaceMove = world;
        }, kVecOne, {0, 90, 0});
        Run(0.1f);
        Vec3 expected = world ? Vec3(2.5f, 3, 0) : Vec3(0, 3, -2.5f);  // turned 90 about y, its x is world -z
        EXPECT_NEAR(e->Position().x, expected.x, 1e-4f);
        EXPECT_NEAR(e->Position().z, expected.z, 1e-4f);
    }
}

// Without ReverseAtMax growth ends for good after the first tick at or above MaxScale (an
// authored 0 means 30 times the start scale); with it the scale swings between its bounds.
TEST_F(ObstacleTest, GrowthStopsOrReversesAtMaxScale) {
    Boot();
    Entity* e = MakeObstacle({0, 3, 0}, [](ObstacleManager& o) {
        o.SelectAxis = ObstacleManager::Y;
        o.ActiveScale = true;
        o.ScaleSpeed = 10;
        o.MaxScale = 0;
    });
    ObstacleManager* om = e->Get<ObstacleManager>();
    EXPECT_EQ(om->MaxScale, 30);
    EXPECT_EQ(om->DefaultScale, 1);
    Run(2);
    EXPECT_EQ(e->localScale.y, 31) << "the tick that reached 30 still grew";
    EXPECT_EQ(om->ScaleSpeed, 0);
    Run(1);
    EXPECT_EQ(e->localScale.y, 31);
    EXPECT_EQ(e->localScale.x, 1);

    Boot();
    e = MakeObstacle({0, 3, 0}, [](ObstacleManager& o) {
        o.SelectAxis = ObstacleManager::X;
        o.ActiveScale = true;
        o.ScaleSpeed = 5;
        o.MaxScale = 1.5f;
        o.ReverseAtMax = true;
    }, {2, 1, 1});
    EXPECT_EQ(e->Get<ObstacleManager>()->MaxScale, 3);
    float lo = 10, hi = 0;
    for (int k = 0; k < 40; k++) {
        game->Tick(kStep);
        lo = std::min(lo, e->localScale.x);
        hi = std::max(hi, e->localScale.x);
    }
    EXPECT_EQ(hi, 3.5f);
    EXPECT_EQ(lo, 1.5f);
}

// The first shown phase is shorter than OnTime by the random start of HideTimer.
TEST_F(ObstacleTest, BlinkingAlternatesShownAndHidden) {
    Boot("", 11);
    Entity* e = MakeObstacle({0, 3, 0}, [](ObstacleManager& o) {
        o.ActiveHideSystem = true;
        o.OnTime = 0.6f;
        o.OffTime = 0.3f;
        o.randomTimeToMove = 0.4f;
    });
    float head = e->Get<ObstacleManager>()->HideTimer;
    std::vector<float> changes;
    bool shown = true;
    for (int k = 1; k <= 150; k++) {
        game->Tick(kStep);
        if (e->mesh->enabled != shown) {
            shown = e->mesh->enabled;
            changes.push_back(k * kStep);
            EXPECT_EQ(e->ColliderEnabled(), shown);
        }
    }
    ASSERT_GE(changes.size(), 4u);
    EXPECT_NEAR(changes[0], 0.6f - head, kStep + 1e-4f);
    EXPECT_NEAR(changes[1] - changes[0], 0.3f, kStep + 1e-4f);
    EXPECT_NEAR(changes[2] - changes[1], 0.6f, kStep + 1e-4f);
    EXPECT_NEAR(changes[3] - changes[2], 0.3f, kStep + 1e-4f);
}

// A ball dropped onto a hidden bar: it still lands on it only with StayCollider.
TEST_F(ObstacleTest, HiddenObstacleBlocksOnlyWithStayCollider) {
    for (bool stay : {true, false}) {
        SCOPED_TRACE(stay ? "StayCollider" : "collider off");
        Boot();
        Entity* e = MakeObstacle({0, 3, 0}, [&](ObstacleManager& o) {
            o.ActiveHideSystem = true;
            o.OnTime = 0;
            o.OffTime = 100;
            o.StayCollider = stay;
        }, {6, 0.4f, 2});
        Entity* ball = MakeBall({0, 6, 0});
        Run(1.5f);
        EXPECT_FALSE(e->mesh->enabled);
        EXPECT_EQ(e->ColliderEnabled(), stay);
        EXPECT_NEAR(ball->Position().y, stay ? 3.7f : 0.5f, 0.05f);
    }
}

TEST_F(ObstacleTest, TintComesFromColorRangeOrStays) {
    const Color a{1, 0, 0, 1}, b{0, 1, 0, 1}, c{0, 0, 1, 1};
    const std::vector<std::vector<Color>> ranges = {{}, {b}, {a, b, c}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.size());
        Boot();
        Material& m = game->content.Materials()[game->content.MaterialIndex("ObstacleBar")];
        Color authored = m.color;
        Entity* e = MakeObstacle({0, 3, 0}, [&](ObstacleManager& o) { o.ColorRange = range; });
        Color drawn = e->mesh->DrawColor(&m);
        EXPECT_EQ(m.color, authored);  // the shared material keeps its colour for other obstacles
        if (range.empty()) {
            EXPECT_EQ(drawn, authored);
        } else {
            EXPECT_NE(std::find(range.begin(), range.end(), drawn), range.end());
        }
    }
}

// The aim target sweeps along x between its limits like an obstacle's slide, until the shot
// controller disables it.
TEST_F(ObstacleTest, AimTargetSweepsUntilDisabled) {
    Boot(R"({ "template": "AimTarget", "name": "AimTarget", "position": [0, 2.9, 0],
              "behaviours": [ { "type": "TargetMove", "fields": { "LimitMove": 3, "MoveSpeed": 10 } } ] })");
    Entity* target = Path("AimTarget");
    EXPECT_FALSE(target->collider.has_value());
    std::vector<float> xs;
    for (int k = 0; k < 14; k++) {
        game->Tick(kStep);
        xs.push_back(target->Position().x);
    }
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 4, 3, 2, 1, 0, -1, -2, -3, -4, -3, -2}));
    target->Get<TargetMove>()->SetEnabled(false);
    Run(1);
    EXPECT_EQ(target->Position().x, -2);
    EXPECT_EQ(target->Position().y, 2.9f);
}

// Every new contact of the ball makes the sound again; without a sound set, nothing is made.
TEST_F(ObstacleTest, BarSoundsAtEachBallContact) {
    for (bool withSound : {true, false}) {
        SCOPED_TRACE(withSound ? "with sound" : "no sound");
        std::string sfx = withSound ? "" : R"(, { "type": "ObsHandler", "fields": { "Sfx": null } })";
        Boot(R"({ "template": "ObstacleBar", "name": "Bar", "position": [0, 3, 0],
                  "behaviours": [ { "type": "ObstacleManager", "fields": { "ColorRange": [] } })" + sfx + "] }");
        Entity* ball = MakeBall({0, 6, 0});
        Run(0.6f);
        int first = CountNamed("SfxObstacle");
        ball->SetPosition({0, 6, 0});
        ball->SetVelocity(kVecZero);
        Run(0.6f);
        EXPECT_EQ(first, withSound ? 1 : 0);
        EXPECT_EQ(CountNamed("SfxObstacle"), withSound ? 2 : 0);
        EXPECT_FALSE(LogHasError());
    }
}

// The figure stands still until the ball passes through its trigger; then it waves and calls.
TEST_F(ObstacleTest, FigureComesToLifeWhenTheBallPassesThrough) {
    Boot(R"({ "template": "ObstacleFigure", "name": "Figure", "position": [0, 0, -10],
              "behaviours": [ { "type": "ObstacleManager", "fields": { "ActiveMove": false } } ] })");
    Entity* figure = Path("Figure");
    Entity* shoulder = Path("Figure/Body/ShoulderL");
    Entity* ball = MakeBall({-20, 0.5f, -10});
    Run(0.5f);
    EXPECT_FALSE(figure->animator->enabled);
    EXPECT_TRUE(shoulder->localRotation == kQuatIdentity) << "still";
    EXPECT_EQ(CountNamed("SfxObstacleAvatar"), 0);

    ball->SetPosition({1.1f, 0.5f, -10});  // inside the trigger, clear of the limbs
    Run(0.1f);
    EXPECT_TRUE(figure->animator->enabled);
    EXPECT_EQ(CountNamed("SfxObstacleAvatar"), 1);
    std::vector<float> heights;
    for (int k = 0; k < 40; k++) {
        game->Tick(kStep);
        heights.push_back(Path("Figure/Body/ShoulderL/HandL")->Position().y);
    }
    auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    EXPECT_GT(*lo, 4.5f) << "the arms are up";
    EXPECT_GT(*hi - *lo, 0.05f) << "and waving";
}
