// Forces, drag, gravity, kinematic and static motion, materials and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PhysicsShapes.h"

namespace {

// Steps small Physics worlds and compares the motion with closed-form results, such as speed
// gained from a force or stopping distance under friction. A test adds bodies, keeps the handles
// AddObject returns, changes the bodies between steps and reads velocity, pose or contacts back
// after Step. Forces must be added before the step they act in. The determinism tests at the end
// drive a scripted Scene and, where two worlds get the same calls, require equal bits.
const Vec3 kGravity{0, -9.81f, 0};

// A dynamic body whose spin is not damped.
BodyDesc Undamped(float mass = 1) {
    BodyDesc b = Dynamic(mass);
    b.angularDrag = 0;
    return b;
}

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST(PhysicsForce, ChangesVelocityByForceTimesStepOverMassForOneStepOnly) {
    struct Case {
        float mass, step;
        Vec3 force, gravity;
    };
    const Case cases[] = {
        {1, 0.02f, {10, 0, 0}, {0, 0, 0}},
        {0.43f, 0.02f, {3, 250, -40}, kGravity},
        {80, 0.01f, {-900, 50, 1200}, kGravity},
        {2, 1.0f / 60, {0, 0, 7}, {0, -2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        Physics p(c.step, c.gravity);
        int h = p.AddObject(0, Undamped(c.mass), Sphere(0.5f), {0, 10, 0}, kQuatIdentity, kVecOne);
        Vec3 v0{1, 2, 3};
        p.SetVelocity(h, v0);
        // Given in two parts, so the result is right only if forces within one step add up instead
        // of replacing each other.
        p.AddForce(h, c.force * 0.25f);
        p.AddForce(h, c.force * 0.75f);
        p.Step();
        // Only the force is divided by mass; gravity is already an acceleration. For mass 80, z
        // gains 1200 * 0.01 / 80 = 0.15.
        Vec3 v1 = v0 + c.force * (c.step / c.mass) + c.gravity * c.step;
        ExpectNear(p.Velocity(h), v1, 2e-5f * std::max(1.0f, v1.Length()));
        // No force is added before this step, so only gravity may change the velocity.
        p.Step();
        ExpectNear(p.Velocity(h), v1 + c.gravity * c.step, 2e-5f * std::max(1.0f, v1.Length()));
    }
}

TEST(PhysicsForce, TorqueChangesAngularVelocityByTorqueTimesStepOverInertia) {
    Physics p(0.02f, kVecZero);
    int h = p.AddObject(0, Undamped(2), Sphere(0.5f), kVecZero, kQuatIdentity, kVecOne);
    // With inertia 0.2 and a 0.02 step, y gains 1 * 0.02 / 0.2 = 0.1 and z half of that.
    p.AddTorque(h, {0, 1, 0.5f});
    p.Step();
    // Solid sphere: I = 2/5 m r^2 = 0.2.
    ExpectNear(p.AngularVelocity(h), {0, 0.1f, 0.05f}, 1e-6f);
    p.Step();
    ExpectNear(p.AngularVelocity(h), {0, 0.1f, 0.05f}, 1e-6f);
}

TEST(PhysicsForce, ForceAddedOutOfTheWorldIsDropped) {
    Physics p(0.02f, kVecZero);
    int h = p.AddObject(0, Undamped(), Sphere(0.5f), kVecZero, kQuatIdentity, kVecOne);
    // A force is lost in two ways: added while the body is out, or added while it is in but taken
    // out before the next step. With no gravity, anything left over shows as a nonzero velocity.
    p.SetInWorld(h, false);
    p.AddForce(h, {100, 0, 0});
    p.SetInWorld(h, true);
    p.Step();
    EXPECT_EQ(p.Velocity(h), kVecZero);
    p.AddForce(h, {0, 100, 0});
    p.SetInWorld(h, false);
    p.SetInWorld(h, true);
    p.Step();
    EXPECT_EQ(p.Velocity(h), kVecZero);
}

TEST(PhysicsDrag, EachStepScalesVelocityByOneOverOnePlusDragTimesStep) {
    struct Case {
        float drag, angularDrag, step;
        int steps;
    };
    // The last case divides speed by 1 + 50 * 0.02 = 2 in each step, leaving 1/32 after five, and
    // spin by 1 + 200 * 0.02 = 5, leaving 1/3125.
    const Case cases[] = {
        {0, 0, 0.02f, 10},
        {0.5f, 0.05f, 0.02f, 50},
        {3, 1, 0.01f, 20},
        {50, 200, 0.02f, 5},  // far past where Bullet's own damping formula gives out in float
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        Physics p(c.step, kVecZero);
        BodyDesc b = Undamped();
        b.drag = c.drag;
        b.angularDrag = c.angularDrag;
        int h = p.AddObject(0, b, Sphere(0.5f), kVecZero, kQuatIdentity, kVecOne);
        Vec3 v0{3, 0, -4}, w0{0, 2, 1};
        p.SetVelocity(h, v0);
        p.SetAngularVelocity(h, w0);
        for (int i = 0; i < c.steps; i++) {
            p.Step();
        }
        float keep = std::pow(1 + c.drag * c.step, -float(c.steps));
        float angularKeep = std::pow(1 + c.angularDrag * c.step, -float(c.steps));
        // The margin is relative: 5 is the length of v0 and 2 roughly that of w0, both shrunk like
        // the result. The tiny constant is a floor for when little is left.
        ExpectNear(p.Velocity(h), v0 * keep, 1e-5f * 5 * keep + 1e-12f);
        ExpectNear(p.AngularVelocity(h), w0 * angularKeep, 1e-5f * 2 * angularKeep + 1e-12f);
    }
}

TEST(PhysicsDrag, SetFixedStepChangesWhatOneStepDoes) {
    Physics p;
    EXPECT_FLOAT_EQ(p.FixedStep(), 0.02f);
    BodyDesc b = Undamped();
    b.drag = 1;
    int h = p.AddObject(0, b, Sphere(0.5f), kVecZero, kQuatIdentity, kVecOne);
    p.SetVelocity(h, {10, 0, 0});
    // Set after the body exists, so the new step has to reach bodies already in the world.
    p.SetFixedStep(0.01f);
    p.SetFixedStep(0);  // ignored
    EXPECT_FLOAT_EQ(p.FixedStep(), 0.01f);
    p.Step();
    EXPECT_NEAR(p.Velocity(h).x, 10 / 1.01f, 1e-5f);
    // Gravity gives 9.81 * 0.01 = 0.0981; the margin also admits 0.0971, the value when drag is
    // applied after gravity.
    EXPECT_NEAR(p.Velocity(h).y, -0.0981f, 0.002f);
}

TEST(PhysicsGravity, DefaultsToEarthIsSettableAndSparesBodiesWithoutIt) {
    Physics p;
    BodyDesc floating = Undamped();
    floating.useGravity = false;
    int falling = p.AddObject(0, Undamped(), Sphere(0.5f), {0, 10, 0}, kQuatIdentity, kVecOne);
    int still = p.AddObject(1, floating, Sphere(0.5f), {5, 10, 0}, kQuatIdentity, kVecOne);
    p.Step();
    ExpectNear(p.Velocity(falling), {0, -9.81f * 0.02f, 0}, 1e-6f);
    // Speed gained so far is kept: one step of the new gravity adds 0.02 to x and -0.04 to y.
    p.SetGravity({1, -2, 0});
    p.Step();
    ExpectNear(p.Velocity(falling), {0.02f, -9.81f * 0.02f - 0.04f, 0}, 1e-6f);
    EXPECT_EQ(p.Velocity(still), kVecZero);
    EXPECT_EQ(Position(p, still), Vec3(5, 10, 0));
}

TEST(PhysicsKinematic, MovingBoxPushesARestingBallAndKeepsItsPose) {
    Physics p;
    AddGround(p);
    int ball = p.AddObject(1, Undamped(0.5f), Sphere(0.5f), {0, 0.5f, 0}, kQuatIdentity, kVecOne);
    BodyDesc kb;
    kb.kind = BodyKind::Kinematic;
    int pusher = p.AddObject(2, kb, Box(), {-1.5f, 0.5f, 0}, kQuatIdentity, kVecOne);
    for (int i = 0; i < 10; i++) {
        p.Step();
    }
    int pushes = 0;
    for (int i = 1; i <= 40; i++) {
        // The box face starts at x = -1 and the ball's near side at -0.5, so at 0.04 a step they
        // meet around step 13.
        Vec3 at{-1.5f + 0.04f * float(i), 0.5f, 0};  // 2 units a second
        p.SetPose(pusher, at, kQuatIdentity);
        p.Step();
        for (const Contact& c : p.NewContacts()) {
            // The pair must be reported once in the whole run, not in each step of touching, and
            // with the ball's entity first.
            pushes += (c.entityA == 1 && c.entityB == 2 && !c.trigger);
        }
        Vec3 pos;
        Quat rot;
        p.GetPose(pusher, pos, rot);
        EXPECT_EQ(pos, at);
        EXPECT_EQ(rot, kQuatIdentity);
    }
    EXPECT_EQ(pushes, 1);
    // SetPose takes no velocity; a kinematic body's comes from the distance moved in the step,
    // here 0.04 / 0.02 = 2.
    ExpectNear(p.Velocity(pusher), {2, 0, 0}, 1e-3f);
    float boxFace = 0.1f + 0.5f;
    EXPECT_GT(Position(p, ball).x, boxFace + 0.5f - 0.05f);  // ahead of the box, not inside it
    EXPECT_GT(p.Velocity(ball).x, 1.5f);
}

// A turning body's bounds turn with it: an arm lying along x, turned a quarter about y over
// twenty steps, reaches a ball lying beside its far end on z.
TEST(PhysicsKinematic, TurningArmHitsWhatItsTurnReaches) {
    Physics p;
    AddGround(p);
    int ball = p.AddObject(1, Undamped(0.5f), Sphere(0.3f), {0, 0.3f, 2.5f}, kQuatIdentity, kVecOne);
    BodyDesc kb;
    kb.kind = BodyKind::Kinematic;
    // Half the length is 3, past the ball at z = 2.5, but before the turn the arm covers only z
    // from -0.1 to 0.1. Bounds left as they were would never meet the ball.
    int arm = p.AddObject(2, kb, Box({6, 0.5f, 0.2f}), {0, 0.3f, 0}, kQuatIdentity, kVecOne);
    p.Step();
    int hits = 0;
    for (int i = 1; i <= 20; i++) {
        p.SetPose(arm, {0, 0.3f, 0}, Quat::Euler(0, -4.5f * float(i), 0));
        p.Step();
        for (const Contact& c : p.NewContacts()) hits += (c.entityA == 1 && c.entityB == 2);
    }
    EXPECT_EQ(hits, 1);
    Vec3 v = p.Velocity(ball);
    EXPECT_GT(std::sqrt(v.x * v.x + v.z * v.z), 3.0f);  // swept along by the arm (about 10 units/s there)
    EXPECT_GT(p.AngularVelocity(arm).Length(), 3.0f);  // about pi/2 over 0.4 s
}

TEST(PhysicsKinematic, ReturningToTheWorldIsATeleportNotAMotion) {
    Physics p;
    AddGround(p);
    int ball = p.AddObject(1, Undamped(0.5f), Sphere(0.5f), {0, 0.5f, 0}, kQuatIdentity, kVecOne);
    BodyDesc kb;
    kb.kind = BodyKind::Kinematic;
    int box = p.AddObject(2, kb, Box(), {-10, 0.5f, 0}, kQuatIdentity, kVecOne);
    p.Step();
    p.SetInWorld(box, false);
    // Read as motion, 9 units in one 0.02 step would be 450 units a second and would fling the
    // ball away.
    p.SetPose(box, {-1.0f, 0.5f, 0}, kQuatIdentity);  // face touching the ball
    p.SetInWorld(box, true);
    p.Step();
    EXPECT_EQ(p.Velocity(box), kVecZero);
    EXPECT_LT(p.Velocity(ball).Length(), 0.5f);
}

TEST(PhysicsStatic, SetPoseMovesAStaticObject) {
    Physics p;
    int ball = p.AddObject(1, Undamped(), Sphere(0.5f), {5, 2, 0}, kQuatIdentity, kVecOne);
    int platform = p.AddObject(0, BodyDesc{}, Box({2, 1, 2}), kVecZero, kQuatIdentity, kVecOne);
    p.Step();
    // Until now the platform ended at x = 1, clear of the ball's path. Its top is at 0.5, so the
    // ball comes to rest with its centre at 1.0; there is no ground to catch it otherwise.
    p.SetPose(platform, {5, 0, 0}, kQuatIdentity);
    for (int i = 0; i < 100; i++) {
        p.Step();
    }
    EXPECT_NEAR(Position(p, ball).y, 1.0f, 0.02f);
    EXPECT_EQ(Position(p, platform), Vec3(5, 0, 0));
}

TEST(PhysicsMaterial, BounceHeightIsBouncinessSquaredOfTheDrop) {
    // Rebound speed is bounciness times impact speed, and height goes with speed squared, so a
    // drop of 2 gives 0, 0.5 and 1.28.
    for (float bounciness : {0.0f, 0.5f, 0.8f}) {
        SCOPED_TRACE(bounciness);
        Physics p;
        AddGround(p);
        BodyDesc b = Undamped(0.43f);
        b.bounciness = bounciness;
        int ball = p.AddObject(1, b, Sphere(0.11f), {0, 2.11f, 0}, kQuatIdentity, kVecOne);
        bool bounced = false;
        float apex = 0;
        for (int i = 0; i < 150; i++) {
            p.Step();
            // Height counts only once the ball has moved up, or the drop itself would be the
            // highest point. With no bounce the apex stays 0. Later bounces are lower, so the
            // maximum belongs to the first.
            bounced = bounced || p.Velocity(ball).y > 0.5f;
            if (bounced) {
                apex = std::max(apex, Position(p, ball).y - 0.11f);
            }
        }
        EXPECT_NEAR(apex, 2 * bounciness * bounciness, 0.08f);
    }
}

TEST(PhysicsMaterial, FrictionCombinesAsTheGeometricMean) {
    struct Case {
        float body, ground, combined;
    };
    // sqrt(0.9 * 0.4) = 0.6, where an arithmetic mean would give 0.65. In the last case one
    // frictionless surface removes all friction.
    const Case cases[] = {{0.6f, 0.6f, 0.6f}, {0.9f, 0.4f, 0.6f}, {0.3f, 0.3f, 0.3f}, {0, 0.6f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Physics p;
        AddGround(p, 0, c.ground);
        BodyDesc b = Undamped();
        b.friction = c.body;
        int box = p.AddObject(1, b, Box(), {0, 0.5f, 0}, kQuatIdentity, kVecOne);
        for (int i = 0; i < 10; i++) {
            p.Step();
        }
        float x0 = Position(p, box).x;
        p.SetVelocity(box, {5, 0, 0});
        // 100 steps are 2 s; the slowest stop, at 0.3, takes 5 / (0.3 * 9.81), about 1.7 s, so a
        // box with friction is at rest when measured.
        for (int i = 0; i < 100; i++) {
            p.Step();
        }
        if (c.combined == 0) {
            EXPECT_NEAR(p.Velocity(box).x, 5, 0.01f);
        } else {
            // Stopping distance is v^2 / (2 * mu * g): about 2.12 at 0.6 and 4.25 at 0.3. Zero
            // friction would divide by zero, hence the branch above.
            float distance = 25 / (2 * c.combined * 9.81f);
            EXPECT_NEAR(Position(p, box).x - x0, distance, distance * 0.05f);
        }
    }
}

TEST(PhysicsMaterial, BallRollsToAStopOnGrass) {
    Physics p;
    AddGround(p);
    int ball = p.AddObject(1, Undamped(0.43f), Sphere(0.11f), {0, 0.11f, 0}, kQuatIdentity, kVecOne);
    p.SetVelocity(ball, {0, 0, 8});
    int steps = 0;
    // At least 50 steps run before the speed counts, and the cap of 2000, or 40 s, turns a ball
    // that never stops into a failure.
    while (steps < 2000 && (steps < 50 || p.Velocity(ball).Length() > 0.001f)) {
        p.Step();
        steps++;
    }
    EXPECT_LT(steps, 2000);
    EXPECT_LT(p.AngularVelocity(ball).Length(), 0.01f);
    // Sliding all the way with friction 0.6 would end after 64 / (2 * 0.6 * 9.81), about 5.4.
    EXPECT_GT(Position(p, ball).z, 10);  // a roll, not a skid
    EXPECT_NEAR(Position(p, ball).y, 0.11f, 0.01f);
}

namespace {

// A little of everything: a bouncing continuous ball, spinning boxes, a moving kinematic,
// a trigger, forces and an object that leaves and comes back.
struct Scene {
    Physics own;
    // Refers to own or to the caller's world, which must then outlive the Scene.
    Physics& p;
    int ball, spinner, keeper;
    std::vector<int> all;

    Scene() : Scene(own) {}
    explicit Scene(Physics& into) : p(into) {
        // The ground goes first: the teardown test counts on all[0] being it when it removes
        // everything else.
        all.push_back(AddGround(p));
        for (int i = 0; i < 8; i++) {
            Quat r = Quat::Euler(0, float(i) * 23, float(i) * 7);
            // The first box stands unturned at x = -4 with its top at y = 2; the teardown test
            // later drops a ball there.
            all.push_back(p.AddObject(10 + i, BodyDesc{}, Box({1, 2, 0.5f}), {float(i) - 4, 1, 6}, r, kVecOne));
        }
        BodyDesc bb = Undamped(0.43f);
        bb.bounciness = 0.6f;
        // At 14 units a second the ball covers 0.28 in a step, more than its diameter of 0.22, so
        // checks at step ends alone could miss thin things.
        bb.continuous = true;
        bb.drag = 0.1f;
        ball = p.AddObject(1, bb, Sphere(0.11f), {0, 1, 0}, kQuatIdentity, kVecOne);
        spinner = p.AddObject(2, Undamped(3), Box({0.5f, 0.5f, 0.5f}), {1, 3, 2}, Quat::Euler(10, 20, 30), kVecOne);
        BodyDesc kb;
        kb.kind = BodyKind::Kinematic;
        keeper = p.AddObject(3, kb, Box({0.6f, 1.8f, 0.4f}), {0, 0.9f, 8}, kQuatIdentity, kVecOne);
        ColliderDesc goal = Box({6, 2, 0.2f});
        goal.isTrigger = true;
        all.push_back(p.AddObject(4, BodyDesc{}, goal, {0, 1, 9}, kQuatIdentity, kVecOne));
        all.insert(all.end(), {ball, spinner, keeper});
        p.SetVelocity(ball, {0.7f, 4, 14});
        p.SetAngularVelocity(spinner, {3, 1, 0});
    }

    void Frame(int i) {
        // All input depends on the frame number alone, so two scenes given the same numbers get
        // the same calls.
        p.SetPose(keeper, {std::sin(float(i) * 0.05f) * 2, 0.9f, 8}, Quat::Euler(0, float(i), 0));
        p.AddForce(ball, {0.3f, 0, -0.2f});
        p.AddTorque(spinner, {0, 0.5f, 0});
        if (i == 120) {
            p.SetInWorld(spinner, false);
        }
        if (i == 140) {
            p.SetInWorld(spinner, true);
            p.SetVelocity(ball, {-3, 6, 12});
        }
        p.Step();
    }
};

// Stricter than ==: 0.0 and -0.0 differ here.
bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(PhysicsDeterminism, SameCallsGiveBitIdenticalPosesStepByStep) {
    Scene a, b;
    int contacts = 0;
    for (int i = 0; i < 400; i++) {
        a.Frame(i);
        b.Frame(i);
        for (size_t k = 0; k < a.all.size(); k++) {
            Vec3 pa, pb;
            Quat ra, rb;
            a.p.GetPose(a.all[k], pa, ra);
            b.p.GetPose(b.all[k], pb, rb);
            ASSERT_TRUE(SameBits(pa, pb)) << "step " << i << " object " << k;
            ASSERT_TRUE(SameBits(ra, rb)) << "step " << i << " object " << k;
            ASSERT_TRUE(SameBits(a.p.Velocity(a.all[k]), b.p.Velocity(b.all[k])));
        }
        // Must stop the test on a mismatch, since the loop below indexes both lists by the size of
        // the first.
        ASSERT_EQ(a.p.NewContacts().size(), b.p.NewContacts().size());
        for (size_t k = 0; k < a.p.NewContacts().size(); k++) {
            EXPECT_EQ(a.p.NewContacts()[k].entityA, b.p.NewContacts()[k].entityA);
            EXPECT_EQ(a.p.NewContacts()[k].entityB, b.p.NewContacts()[k].entityB);
        }
        contacts += int(a.p.NewContacts().size());
    }
    EXPECT_GT(contacts, 3);  // the scene really does collide
}

// A scene's teardown keeps its removals until its end; a load then plays in a world as new,
// whether the old world was dropped whole or the objects left kept it.
TEST(PhysicsDeterminism, AfterATeardownTheRemovedObjectsAreGoneAndTheNextSceneDoesNotDependOnThem) {
    for (bool keepGround : {false, true}) {
        SCOPED_TRACE(keepGround);
        Physics used;
        Scene first(used);
        for (int i = 0; i < 200; i++) first.Frame(i);
        used.BeginTeardown();
        for (size_t k = keepGround ? 1 : 0; k < first.all.size(); k++) used.RemoveObject(first.all[k]);
        EXPECT_FALSE(used.InWorld(first.ball)) << "gone at once";
        // A removed handle may still be used during teardown: the write is ignored and the
        // velocity reads zero.
        used.SetVelocity(first.ball, {1, 1, 1});
        EXPECT_EQ(used.Velocity(first.ball), kVecZero);
        used.EndTeardown();
        EXPECT_EQ(used.ResetIfEmpty(), !keepGround);
        if (keepGround) {
            // Where a removed box stood, a dropped ball falls through to the ground.
            int ball = used.AddObject(30, Dynamic(), Sphere(0.25f), {-4, 2.6f, 6}, kQuatIdentity, kVecOne);
            std::vector<Contact> contacts;
            for (int i = 0; i < 90; i++) {
                used.Step();
                contacts.insert(contacts.end(), used.NewContacts().begin(), used.NewContacts().end());
            }
            EXPECT_NEAR(Position(used, ball).y, 0.25f, 0.02f);
            ASSERT_EQ(contacts.size(), 1u);
            // The ground is entity 0 and the ball 30, so the sum is 30 in either order; a leftover
            // first box, entity 10, would give 40 and hold the ball at 2.25.
            EXPECT_EQ(contacts[0].entityA + contacts[0].entityB, 30);
            EXPECT_TRUE(used.InWorld(first.all[0]));
            continue;
        }
        // One scene runs in the reset world and one in a new world, so state left over from the
        // first scene would show up as a differing bit.
        Scene second(used), fresh;
        for (int i = 0; i < 300; i++) {
            second.Frame(i);
            fresh.Frame(i);
            for (size_t k = 0; k < fresh.all.size(); k++) {
                Vec3 pa, pb;
                Quat ra, rb;
                second.p.GetPose(second.all[k], pa, ra);
                fresh.p.GetPose(fresh.all[k], pb, rb);
                ASSERT_TRUE(SameBits(pa, pb)) << "step " << i << " object " << k;
                ASSERT_TRUE(SameBits(ra, rb)) << "step " << i << " object " << k;
            }
            ASSERT_EQ(second.p.NewContacts().size(), fresh.p.NewContacts().size()) << "step " << i;
        }
    }
}
