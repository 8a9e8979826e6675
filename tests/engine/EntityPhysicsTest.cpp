// Physics seen through entities: bodies follow and move their entities, contacts reach the
// behaviours of both entities.

#include "EngineFixture.h"

// A ball falling through a trigger onto a floor, with a probe on each. The floor box is 1 high
// around y -0.5, so its top is at y 0; the goal spans y 2 to 3; the ball starts at y 5 with radius
// 0.5 and comes to rest at y 0.5. A test may write its own Main before Boot, but Quiet needs these
// three entities and their probes.
class EntityPhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        // The base step creates the directory and the default scenes; writing Main has to follow
        // it or be overwritten.
        EngineTest::SetUp();
        WriteScene("Main", R"([
          { "name": "Floor", "tag": "Ground", "position": [0, -0.5, 0],
            "collider": { "shape": "box", "size": [20, 1, 20] }, "body": { "kind": "static" },
            "behaviours": [ { "type": "TestProbe" } ] },
          { "name": "Goal", "tag": "GoalTag", "position": [0, 2.5, 0],
            "collider": { "shape": "box", "size": [2, 1, 2], "isTrigger": true },
            "behaviours": [ { "type": "TestProbe" } ] },
          { "name": "Ball", "tag": "BallTag", "position": [0, 5, 0],
            "collider": { "shape": "sphere", "radius": 0.5 }, "body": { "kind": "dynamic", "mass": 0.5 },
            "behaviours": [ { "type": "TestProbe" } ] } ])");
    }
    Entity* Ball() { return Path("Ball"); }
    void Quiet() {
        // Keeps the journal short over long runs. The pointers are not checked, so call it after
        // Boot.
        for (const char* n : {"Floor", "Goal", "Ball"}) Path(n)->Get<TestProbe>()->quietFixed = true;
    }
    static Lines Contacts() {
        Lines out;
        for (const std::string& l : Journal()) {
            if (l.find("OnTrigger") != std::string::npos || l.find("OnCollision") != std::string::npos) out.push_back(l);
        }
        return out;
    }
};

TEST_F(EntityPhysicsTest, ADynamicBallFallsThroughATriggerOntoTheFloor) {
    Boot();
    Quiet();
    Ticks(5, 0.02f);
    EXPECT_LT(Ball()->Position().y, 5) << "the entity follows its body";
    EXPECT_LT(Ball()->Velocity().y, 0);
    Ticks(150, 0.02f);
    EXPECT_NEAR(Ball()->Position().y, 0.5f, 0.05f) << "resting on the floor";
    EXPECT_NEAR(Ball()->Velocity().Length(), 0, 0.05f);
    // The goal lies on the way down, so its pair comes first, and within a pair the entity earlier
    // in the scene is told first. Comparing the whole list also shows that resting on the floor
    // brings no further entries.
    EXPECT_EQ(Contacts(), (Lines{"Goal.OnTriggerEnter(Ball#BallTag)", "Ball.OnTriggerEnter(Goal#GoalTag)",
                                 "Floor.OnCollisionEnter(Ball#BallTag)", "Ball.OnCollisionEnter(Floor#Ground)"}))
        << "each entry once, on both entities";
}

TEST_F(EntityPhysicsTest, SwitchedOffOrInactiveCollidersReportNothing) {
    struct Case {
        const char* what;
        std::function<void(Game&, Entity& goal)> change;
    };
    const Case cases[] = {
        {"collider switched off", [](Game&, Entity& g) { g.SetColliderEnabled(false); }},
        {"entity inactive", [](Game&, Entity& g) { g.SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot();
        Quiet();
        c.change(*game, *Path("Goal"));
        Ticks(100, 0.02f);
        EXPECT_EQ(Contacts(), (Lines{"Floor.OnCollisionEnter(Ball#BallTag)", "Ball.OnCollisionEnter(Floor#Ground)"}));
        EXPECT_NEAR(Ball()->Position().y, 0.5f, 0.05f);
    }
}

TEST_F(EntityPhysicsTest, ContactsReachBehavioursThatAreDisabled) {
    Boot();
    Quiet();
    // Disables the behaviour alone, leaving the goal's collider at work.
    Path("Goal")->Get<TestProbe>()->SetEnabled(false);  // entries still reach it
    Ticks(100, 0.02f);
    EXPECT_EQ(Contacts().front(), "Goal.OnTriggerEnter(Ball#BallTag)");
}

TEST_F(EntityPhysicsTest, AKinematicBodyMovedByCodePushesTheBall) {
    WriteScene("Main", R"([
      { "name": "Floor", "position": [0, -0.5, 0], "collider": { "shape": "box", "size": [40, 1, 40] } },
      { "name": "Ball", "position": [0, 0.5, 0],
        "collider": { "shape": "sphere", "radius": 0.5 }, "body": { "kind": "dynamic", "mass": 0.5 } },
      { "name": "Pusher", "position": [-2, 0.5, 0], "collider": { "shape": "box", "size": [1, 1, 1] },
        "body": { "kind": "kinematic" }, "behaviours": [ { "type": "TestProbe" } ] } ])");
    Boot();
    Entity* pusher = Path("Pusher");
    pusher->Get<TestProbe>()->onFixed = [](TestProbe& self) {
        self.GetEntity().Translate({0.04f, 0, 0}, true);  // 2 m/s
    };
    // The box front starts at x -1.5 and the ball's near side at -0.5, so at 0.04 a tick they meet
    // after 25 ticks. After 20 the front is at -0.7.
    Ticks(20, 0.02f);
    EXPECT_NEAR(Ball()->Position().x, 0, 0.01f) << "not reached yet";
    Ticks(60, 0.02f);
    EXPECT_NEAR(pusher->Position().x, -2 + 80 * 0.04f, 1e-3f) << "the kinematic body follows its entity";
    // Touching, the centres are 0.5 + 0.5 = 1 apart; 0.9 leaves room for some overlap in the
    // contact.
    EXPECT_GT(Ball()->Position().x, pusher->Position().x + 0.9f) << "pushed ahead of the box";
    EXPECT_GT(Ball()->Velocity().x, 0.5f);
}

// Force times step over mass: 10 * 0.02 / 2 = 0.1 along x and -4 * 0.02 / 2 = -0.04 along z.
// Gravity is off so that the forces alone set the velocity.
TEST_F(EntityPhysicsTest, AddForceChangesVelocityByForceTimesStepOverMassInTheNextTick) {
    WriteTemplates(R"({ "Shot": { "collider": { "shape": "sphere", "radius": 0.5 },
                                  "body": { "kind": "dynamic", "mass": 2, "useGravity": false } } })");
    WriteScene("Main", R"([
      { "name": "Ball", "position": [0, 50, 0], "collider": { "shape": "sphere", "radius": 0.5 },
        "body": { "kind": "dynamic", "mass": 2, "useGravity": false, "drag": 0 },
        "behaviours": [ { "type": "TestProbe" } ] } ])");
    struct Case {
        const char* what;
        std::function<Entity*(Game&)> body;  // the body to push, just before a physics tick
    };
    const Case cases[] = {
        {"loaded with the scene, before its first physics tick", [](Game& g) { return g.world.FindPath("Ball"); }},
        {"just spawned",
         [](Game& g) {
             // Away from the scene's own ball at x 0, so the two cannot touch.
             const Vec3 at{20, 50, 0};
             return g.Spawn(*g.content.Template("Shot"), &at);
         }},
        {"just reactivated",
         [](Game& g) {
             Entity* b = g.world.FindPath("Ball");
             b->SetActive(false);
             // One tick passes while it is off, so the ball has missed a step when it returns and
             // is pushed before its next one.
             g.Tick(0.02f);
             b->SetActive(true);
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot();
        game->Tick(0.01f);  // Start, no physics tick
        Entity* ball = c.body(*game);
        ASSERT_NE(ball, nullptr);
        // Drops time left over from earlier ticks, so that the 0.02 s ticks below start from a
        // whole step.
        game->time.fixedAccumulator = 0;
        ball->AddForce({10, 0, 0});
        ball->AddForce({0, 0, -4});  // forces before one step add up
        EXPECT_EQ(ball->Velocity(), kVecZero) << "nothing before the step";
        game->Tick(0.02f);  // one physics tick
        EXPECT_TRUE(Near(ball->Velocity(), {10 * 0.02f / 2, 0, -4 * 0.02f / 2}, 1e-6f));
        game->Tick(0.02f);
        EXPECT_TRUE(Near(ball->Velocity(), {0.1f, 0, -0.04f}, 1e-6f)) << "the force acts over one step only";
    }

    // Applied from FixedUpdate, every tick.
    Entity* ball = Ball();
    // The game booted for the last case is still running and is used from here on.
    TestProbe* probe = ball->Get<TestProbe>();
    ball->SetVelocity(kVecZero);
    probe->onFixed = [](TestProbe& self) { self.GetEntity().AddForce({0, 4, 0}); };
    game->Tick(0.06f);  // three ticks
    EXPECT_NEAR(ball->Velocity().y, 3 * 4 * 0.02f / 2, 1e-6f);

    // Teleporting a dynamic body moves the body too.
    probe->onFixed = nullptr;
    // With no speed, gravity or force left, the next step should leave the ball where it is put.
    // The check comes after that step because a body left behind would pull the entity back to its
    // old place.
    ball->SetVelocity(kVecZero);
    ball->SetPosition({3, 7, 1});
    game->Tick(0.02f);
    EXPECT_TRUE(Near(ball->Position(), {3, 7, 1}, 1e-4f));
}

// A collider takes its pose from the whole chain of its parents, each step: a static deck below
// a scaled, turned platform that code moves after the load catches the ball where it now is.
TEST_F(EntityPhysicsTest, AColliderBelowAMovedParentGoesWhereTheParentTakesIt) {
    // Heights from the scene: the platform's scale of 2 makes each 0.5 offset 1, so the deck's
    // centre is at y 2; its half thickness becomes 0.2 and the ball's radius adds 0.5, giving 2.7.
    // A ball that missed the deck would fall on to the floor, whose top is at y -10.
    WriteScene("Main", R"([
      { "name": "Floor", "position": [0, -10.5, 0], "collider": { "shape": "box", "size": [40, 1, 40] } },
      { "name": "Platform", "rotation": [0, 90, 0], "scale": [2, 2, 2], "children": [
        { "name": "Stand", "position": [0, 0.5, 0], "children": [
          { "name": "Deck", "position": [0, 0.5, 0], "collider": { "shape": "box", "size": [2, 0.2, 2] } } ] } ] },
      { "name": "Ball", "position": [10, 5, 0],
        "collider": { "shape": "sphere", "radius": 0.5 }, "body": { "kind": "dynamic", "mass": 0.5 } } ])");
    Boot();
    // Lets one step place the deck at the old position first, so the move below has something to
    // correct.
    Ticks(1, 0.02f);
    Path("Platform")->localPosition = {10, 0, 0};
    Ticks(100, 0.02f);
    EXPECT_NEAR(Path("Platform/Stand/Deck")->Position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(Ball()->Position().y, 2.0f + 0.2f + 0.5f, 0.05f) << "resting on the moved deck, scaled twice";
    EXPECT_NEAR(Ball()->Position().x, 10, 0.05f);
}

// Poses are kept between steps for entities whose chain has not changed: a collider attached
// below a parent that moved while nothing below it had a collider still goes where the parent is.
TEST_F(EntityPhysicsTest, AColliderAttachedBelowAParentMovedMeanwhileGoesWhereItNowIs) {
    WriteScene("Main", R"([
      { "name": "Floor", "position": [0, -10.5, 0], "collider": { "shape": "box", "size": [40, 1, 40] } },
      { "name": "Platform", "children": [
        { "name": "Stand", "position": [0, 1, 0], "children": [
          { "name": "Deck", "collider": { "shape": "box", "size": [2, 0.2, 2] } } ] } ] } ])");
    Boot();
    Ticks(2, 0.02f);
    // From here until NewDeck is attached, nothing below the platform has a collider, and the
    // platform moves in that gap.
    game->world.Destroy(*Path("Platform/Stand/Deck"));
    Ticks(2, 0.02f);
    Path("Platform")->localPosition = {10, 0, 0};
    Ticks(2, 0.02f);
    Entity* deck = game->world.Create("NewDeck", Path("Platform/Stand"));
    // The descriptor is only filled in here; AttachPhysics is called once its last field is set.
    deck->collider = ColliderDesc{};
    deck->collider->size = {2, 0.2f, 2};
    game->world.AttachPhysics(*deck);
    Ticks(2, 0.02f);
    Entity* ball = game->world.Create("Ball");
    ball->localPosition = {10, 3, 0};
    ball->body = BodyDesc{};
    ball->body->kind = BodyKind::Dynamic;
    ball->collider = ColliderDesc{};
    ball->collider->shape = ShapeKind::Sphere;
    game->world.AttachPhysics(*ball);
    Ticks(100, 0.02f);
    // The stand is at y 1 and the deck's half thickness is 0.1. A deck left at the platform's old
    // x of 0 would reach only to x 1 and let the ball at x 10 fall past.
    EXPECT_NEAR(ball->Position().y, 1 + 0.1f + 0.5f, 0.05f) << "resting on the new deck";
    EXPECT_NEAR(ball->Position().x, 10, 0.05f);
}
