// Contacts, triggers, swept tests, collider shapes, the world and handles.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsShapes.h"

namespace {

// Without gravity a body keeps its height and set speed until something touches it, so the tests
// below can read a changed velocity as a push.
BodyDesc Floating(bool continuous = false) {
    BodyDesc b = Dynamic(0.43f);
    b.useGravity = false;
    b.continuous = continuous;
    return b;
}

BodyDesc Kinematic() {
    BodyDesc b;
    b.kind = BodyKind::Kinematic;
    return b;
}

// Steps and collects every contact reported along the way.
std::vector<Contact> StepAll(Physics& p, int steps) {
    std::vector<Contact> all;
    for (int i = 0; i < steps; i++) {
        p.Step();
        // NewContacts() covers the latest step only, so it is copied before the next Step()
        // replaces it.
        all.insert(all.end(), p.NewContacts().begin(), p.NewContacts().end());
    }
    return all;
}

// Either order counts as a match, because a contact is ordered by handle and not by entity number.
bool Has(const std::vector<Contact>& contacts, int a, int b) {
    for (const Contact& c : contacts) {
        if ((c.entityA == a && c.entityB == b) || (c.entityA == b && c.entityB == a)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(PhysicsContacts, ReportedOnceWhenTouchingBeginsAndAgainAfterSeparating) {
    Physics p;
    AddGround(p, 7);
    // The ball falls 0.39 before it touches, which takes about 15 of the 100 steps; the remaining
    // steps at rest must add no second report.
    int ball = p.AddObject(3, Dynamic(0.43f), Sphere(0.11f), {0, 0.5f, 0}, kQuatIdentity, kVecOne);
    std::vector<Contact> first = StepAll(p, 100);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].entityA, 7);  // the lower handle first
    EXPECT_EQ(first[0].entityB, 3);
    EXPECT_FALSE(first[0].trigger);

    // Lifted a hair, but within Bullet's contact threshold (2% of the ball's radius), it is
    // still touching: no flicker.
    for (int i = 0; i < 10; i++) {
        // The threshold is 0.02 * 0.11 = 0.0022, so the lift of 0.0016 stays below it, and the
        // other pose sinks 0.002 into the ground.
        p.SetPose(ball, {0, 0.11f + (i % 2 ? 0.0016f : -0.002f), 0}, kQuatIdentity);
        p.SetVelocity(ball, kVecZero);
        p.Step();
        EXPECT_TRUE(p.NewContacts().empty());
    }

    // Thrown up at 3, the ball rises about 0.46 and is back after some 0.6 s, or 31 steps. That is
    // a real separation, so the landing has to count as one new contact.
    p.SetVelocity(ball, {0, 3, 0});
    std::vector<Contact> second = StepAll(p, 100);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].entityB, 3);
}

TEST(PhysicsContacts, StaticAndKinematicObjectsNeverReportEachOther) {
    Physics p;
    AddGround(p, 0);
    p.AddObject(1, BodyDesc{}, Box(), {0, 0.5f, 0}, kQuatIdentity, kVecOne);
    p.AddObject(2, BodyDesc{}, Box({1, 1, 1}, true), {0, 0.5f, 3}, kQuatIdentity, kVecOne);
    int a = p.AddObject(3, Kinematic(), Box(), {-3, 0.5f, 0}, kQuatIdentity, kVecOne);
    int b = p.AddObject(4, Kinematic(), Box({1, 1, 1}, true), {3, 0.5f, 3}, kQuatIdentity, kVecOne);
    std::vector<Contact> all;
    for (int i = 0; i < 60; i++) {
        // x runs from -3 to 2.9: a is driven right through the static box at z = 0, while b
        // crosses the static trigger at z = 3 the other way. Both also slide along the ground, so
        // solid and trigger overlaps are both covered.
        float x = -3 + 0.1f * float(i);
        p.SetPose(a, {x, 0.5f, 0}, kQuatIdentity);
        p.SetPose(b, {-x, 0.5f, 3}, kQuatIdentity);
        p.Step();
        all.insert(all.end(), p.NewContacts().begin(), p.NewContacts().end());
    }
    EXPECT_TRUE(all.empty());
}

// Each kind of pair that can meet is found and reported once, whichever of the two was added
// first; a trigger reports entry and never pushes.
TEST(PhysicsContacts, EveryPairThatCanMeetIsReportedOnce) {
    // The moving body gets entity 1 and the other entity 2. The trigger field is the flag expected
    // on the contact, and it also selects which velocity check applies.
    struct Case {
        const char* name;
        BodyDesc moving;
        ColliderDesc movingShape;
        BodyDesc other;
        ColliderDesc otherShape;
        bool trigger;
    };
    ColliderDesc capsuleTrigger;
    capsuleTrigger.shape = ShapeKind::Capsule;
    capsuleTrigger.radius = 0.3f;
    capsuleTrigger.height = 2;
    capsuleTrigger.isTrigger = true;
    ColliderDesc sphereTrigger = Sphere(0.4f);
    sphereTrigger.isTrigger = true;
    const Case cases[] = {
        {"ball on a ball", Floating(), Sphere(0.2f), Floating(), Sphere(0.2f), false},
        {"box on a box", Floating(), Box(), Floating(), Box(), false},
        {"ball on a static box", Floating(), Sphere(0.2f), BodyDesc{}, Box(), false},
        {"ball on a kinematic capsule", Floating(), Sphere(0.2f), Kinematic(),
         [] { ColliderDesc c; c.shape = ShapeKind::Capsule; c.radius = 0.3f; return c; }(), false},
        {"ball into a box trigger", Floating(), Sphere(0.2f), BodyDesc{}, Box({1, 1, 1}, true), true},
        {"ball into a sphere trigger", Floating(), Sphere(0.2f), BodyDesc{}, sphereTrigger, true},
        {"ball into a kinematic capsule trigger", Floating(), Sphere(0.2f), Kinematic(), capsuleTrigger, true},
        {"box into a box trigger", Floating(), Box({0.4f, 0.4f, 0.4f}), BodyDesc{}, Box({1, 1, 1}, true), true},
        {"sphere trigger onto a box", Floating(), sphereTrigger, BodyDesc{}, Box(), true},
    };
    for (const Case& c : cases) {
        for (bool otherFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (otherFirst ? ", other added first" : ""));
            Physics p;
            int other = -1, moving = -1;
            // Only the order of the handles changes between the two rounds; entity numbers and
            // start positions stay the same, so a result that depends on the order shows up as a
            // failure in one round.
            if (otherFirst) other = p.AddObject(2, c.other, c.otherShape, {0, 5, 0}, kQuatIdentity, kVecOne);
            moving = p.AddObject(1, c.moving, c.movingShape, {-3, 5, 0}, kQuatIdentity, kVecOne);
            if (!otherFirst) other = p.AddObject(2, c.other, c.otherShape, {0, 5, 0}, kQuatIdentity, kVecOne);
            // At 3 units per second a step of 0.02 s covers 0.06, much less than the size of these
            // shapes, so plain overlap finds the pair and no swept test is needed.
            p.SetVelocity(moving, {3, 0, 0});
            std::vector<Contact> all = StepAll(p, 60);  // 3.6 units: into the other or through it
            ASSERT_EQ(all.size(), 1u);
            EXPECT_TRUE(Has(all, 1, 2));
            EXPECT_EQ(all[0].trigger, c.trigger);
            if (c.trigger) {
                EXPECT_NEAR(p.Velocity(moving).x, 3, 1e-4f);
            } else {
                // The limit of 2.5 must hold for a floating partner, which is pushed along and
                // leaves the mover part of its speed, as well as for a fixed one that stops it.
                EXPECT_LT(p.Velocity(moving).x, 2.5f);
            }
            (void)other;
        }
    }
}

TEST(PhysicsTriggers, ReportEntryOnceAndNeverPush) {
    Physics p;
    AddGround(p, 0);
    // This trigger spans y from 2 to 4. The falling ball enters it at about step 31 and is out
    // below at about step 46, so the 50 steps cover the whole passage.
    p.AddObject(1, BodyDesc{}, Box({2, 2, 2}, true), {0, 3, 0}, kQuatIdentity, kVecOne);
    int kick = p.AddObject(2, Kinematic(), Box({1, 1, 1}, true), {-3, 0.5f, 5}, kQuatIdentity, kVecOne);
    int falling = p.AddObject(3, Dynamic(0.43f), Sphere(0.11f), {0, 6, 0}, kQuatIdentity, kVecOne);
    int resting = p.AddObject(4, Dynamic(0.43f), Sphere(0.11f), {0, 0.11f, 5}, kQuatIdentity, kVecOne);

    std::vector<Contact> all;
    for (int i = 1; i <= 50; i++) {
        // The kick volume moves 0.12 per step, a speed of 6, and ends at x = 3, having swept over
        // the ball resting at x = 0. A solid box would carry that ball along.
        p.SetPose(kick, {-3 + 0.12f * float(i), 0.5f, 5}, kQuatIdentity);
        p.Step();
        all.insert(all.end(), p.NewContacts().begin(), p.NewContacts().end());
        if (Position(p, falling).y > 0.5f) {
            // Each step adds 9.81 * 0.02 = 0.196 of downward speed, so step 50 should read 9.81.
            // Any push inside the trigger would leave a lasting difference.
            EXPECT_NEAR(p.Velocity(falling).y, -9.81f * 0.02f * float(i), 1e-3f);  // free fall throughout
        }
    }
    int entries = 0;
    for (const Contact& c : all) {
        // The resting ball's contact with the ground is also in the list, but it is solid and is
        // not counted. The triggers were added before the balls, so they hold the lower handles
        // and come first in the pair.
        if (c.trigger) {
            entries++;
            EXPECT_TRUE((c.entityA == 1 && c.entityB == 3) || (c.entityA == 2 && c.entityB == 4));
        }
    }
    EXPECT_EQ(entries, 2);
    EXPECT_LT(std::fabs(p.Velocity(resting).x), 0.01f);
    EXPECT_NEAR(Position(p, resting).x, 0, 0.01f);
}

TEST(PhysicsTriggers, FastBallCrossingAThinTriggerInOneStepIsReported) {
    struct Case {
        const char* name;
        ColliderDesc trigger;
        Quat rotation;
        float missBy;  // how far beside the trigger the ball passes
        bool continuous;
        bool reported;
    };
    ColliderDesc sphere = Sphere(0.1f);
    sphere.isTrigger = true;
    ColliderDesc capsule;
    capsule.shape = ShapeKind::Capsule;
    capsule.radius = 0.1f;
    capsule.height = 3;
    capsule.isTrigger = true;
    // A box side reaches 1.5, plus 0.11 for the ball makes 1.61, so 1.7 passes beside it. For the
    // sphere and the upright capsule the limit is 0.1 + 0.11 = 0.21: 0.05 hits and 0.3 misses. The
    // capsule turned along z reaches 1.5 that way, so 1.2 hits it, which it would not do upright.
    // The turned box shows its thin side to the ball only if the rotation is applied.
    const Case cases[] = {
        {"box", Box({0.2f, 3, 3}, true), kQuatIdentity, 0, true, true},
        {"box, not continuous", Box({0.2f, 3, 3}, true), kQuatIdentity, 0, false, false},
        {"box turned", Box({3, 3, 0.2f}, true), Quat::Euler(0, 90, 0), 0, true, true},
        {"box passed beside", Box({0.2f, 3, 3}, true), kQuatIdentity, 1.7f, true, false},
        {"sphere", sphere, kQuatIdentity, 0.05f, true, true},
        {"sphere passed beside", sphere, kQuatIdentity, 0.3f, true, false},
        {"capsule", capsule, kQuatIdentity, 0.05f, true, true},
        {"capsule lying along z", capsule, Quat::Euler(90, 0, 0), 1.2f, true, true},
        {"capsule passed beside", capsule, kQuatIdentity, 0.3f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics p;
        p.AddObject(1, BodyDesc{}, c.trigger, {0, 5, 0}, c.rotation, kVecOne);
        int ball = p.AddObject(2, Floating(c.continuous), Sphere(0.11f), {-2, 5, c.missBy}, kQuatIdentity, kVecOne);
        // 200 * 0.02 = 4 units in a single step, from x = -2 to x = 2, so neither end position
        // overlaps the trigger and only the sweep between them can find it.
        p.SetVelocity(ball, {200, 0, 0});
        p.Step();
        ASSERT_NEAR(Position(p, ball).x, 2, 1e-3f);  // both ends well clear of the trigger
        ASSERT_EQ(Has(p.NewContacts(), 1, 2), c.reported);
        if (c.reported) {
            EXPECT_TRUE(p.NewContacts()[0].trigger);
        }
        // The ball is already past and flying away, so a crossing must not be reported a second
        // time, nor a miss turn into a late report.
        EXPECT_TRUE(StepAll(p, 3).empty());
    }
}

TEST(PhysicsContinuous, FastBallNeitherTunnelsThroughAThinWallNorLosesItsBounce) {
    // The ball covers 0.2, 0.6 and 4 units per step against a wall 0.1 thick, so the slowest run
    // can be caught by overlap while the fastest would jump the wall completely.
    for (float speed : {10.0f, 30.0f, 200.0f}) {
        SCOPED_TRACE(speed);
        Physics p;
        p.AddObject(1, BodyDesc{}, Box({0.1f, 4, 4}), {0, 2, 0}, kQuatIdentity, kVecOne);
        BodyDesc b = Floating(true);
        b.bounciness = 0.5f;
        int ball = p.AddObject(2, b, Sphere(0.11f), {-3.37f, 2, 0}, kQuatIdentity, kVecOne);
        p.SetVelocity(ball, {speed, 0, 0});
        std::vector<Contact> all = StepAll(p, 60);
        // The wall's near face is at -0.05 and the radius is 0.11, so a ball that stayed on its
        // own side has its centre below -0.16.
        EXPECT_LT(Position(p, ball).x, -0.16f);
        // A bounciness of 0.5 returns half the speed, with 5% of the incoming speed as tolerance:
        // 30 must come back as -15, give or take 1.5.
        EXPECT_NEAR(p.Velocity(ball).x, -speed * 0.5f, speed * 0.05f);
        EXPECT_EQ(all.size(), 1u);
    }
}

TEST(PhysicsShapes, ScaleCentreAndRotationSetTheColliderExtent) {
    struct Case {
        const char* name;
        ColliderDesc collider;
        Quat rotation;
        Vec3 scale;
        Vec3 direction;  // from the entity's origin
        float extent;    // how far the collider reaches that way
    };
    // The centre offset is scaled along with the size: with a y scale of 2 the centre moves up to
    // 2 and the half height becomes 1, so the top lies at 3.
    ColliderDesc raised = Box({2, 1, 2});
    raised.center = {0, 1, 0};
    ColliderDesc raisedSphere = Sphere(0.5f);
    raisedSphere.center = {0, 1, 0};
    ColliderDesc capsule;
    capsule.shape = ShapeKind::Capsule;
    capsule.radius = 0.5f;
    capsule.height = 2;
    // Scale works on the collider's own axes before rotation, and its sign is ignored: a box 4
    // long in x and turned 90 degrees about z reaches 2 upward. A sphere takes the largest scale
    // of the three, 0.5 * 3 = 1.5. A capsule takes its height from y and its radius from the
    // larger of x and z; when the scaled height of 0.5 is less than the width of 1, the radius of
    // 0.5 decides.
    const Case cases[] = {
        {"box scaled", Box(), kQuatIdentity, {2, 3, 4}, kVecUp, 1.5f},
        {"box scaled, side", Box(), kQuatIdentity, {2, 3, -4}, kVecForward, 2},
        {"box centre is scaled", raised, kQuatIdentity, {1, 2, 1}, kVecUp, 3},
        {"box rotated", Box(), Quat::Euler(0, 0, 90), {4, 1, 1}, kVecUp, 2},
        {"box rotated, side", Box(), Quat::Euler(0, 0, 90), {4, 1, 1}, kVecRight, 0.5f},
        {"sphere takes the largest scale", Sphere(0.5f), kQuatIdentity, {1, 3, -2}, kVecRight, 1.5f},
        {"sphere centre", raisedSphere, kQuatIdentity, {1, 2, 1}, kVecUp, 3},
        {"capsule height", capsule, kQuatIdentity, {2, 3, 1}, kVecUp, 3},
        {"capsule radius", capsule, kQuatIdentity, {2, 3, 1}, kVecForward, 1},
        {"capsule shorter than its width", capsule, kQuatIdentity, {1, 0.25f, 1}, kVecUp, 0.5f},
        {"capsule lying down", capsule, Quat::Euler(0, 0, 90), kVecOne, kVecRight, 1},
    };
    const float r = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics p;
        p.AddObject(1, BodyDesc{}, c.collider, kVecZero, c.rotation, c.scale);
        // The probes bracket the expected surface by 0.02 each way: for an extent of 1.5 their
        // centres are at 1.58 and 1.62, one overlapping the collider and one just clear of it.
        p.AddObject(2, Floating(), Sphere(r), c.direction * (c.extent + r - 0.02f), kQuatIdentity, kVecOne);
        p.AddObject(3, Floating(), Sphere(r), c.direction * (c.extent + r + 0.02f), kQuatIdentity, kVecOne);
        // One step is enough, and more would spoil the test: the two probes overlap each other, so
        // they are pushed away from their measured places. That is also why the checks name the
        // exact pair.
        p.Step();
        EXPECT_TRUE(Has(p.NewContacts(), 1, 2)) << "the probe just inside is not touched";
        EXPECT_FALSE(Has(p.NewContacts(), 1, 3)) << "the probe just outside is touched";
    }
}

TEST(PhysicsShapes, SetScaleGrowsAndShrinksColliders) {
    Physics p;
    // The trigger reaches x = 0.5 and the ball begins at 0.9. Scaled to 3 it reaches 1.5 and to
    // 2.5 it reaches 1.25, so both growths take in the ball, and shrinking in between makes the
    // second one a new contact.
    int grower = p.AddObject(1, BodyDesc{}, Box({1, 1, 1}, true), kVecZero, kQuatIdentity, kVecOne);
    p.AddObject(2, Floating(), Sphere(0.1f), {1, 0, 0}, kQuatIdentity, kVecOne);
    EXPECT_TRUE(StepAll(p, 2).empty());
    p.SetScale(grower, {3, 1, 1});
    p.Step();
    EXPECT_TRUE(Has(p.NewContacts(), 1, 2));
    p.SetScale(grower, {1, 1, 1});
    EXPECT_TRUE(StepAll(p, 2).empty());
    p.SetScale(grower, {0, 0, 0});  // a vanished obstacle must not break Bullet
    EXPECT_TRUE(StepAll(p, 2).empty());
    p.SetScale(grower, {2.5f, 1, 1});
    p.Step();
    EXPECT_TRUE(Has(p.NewContacts(), 1, 2));

    // A dynamic ball scaled up stands higher on the ground, and still falls like before.
    AddGround(p, 3);
    int ball = p.AddObject(4, Dynamic(), Sphere(0.5f), {10, 0.5f, 0}, kQuatIdentity, kVecOne);
    StepAll(p, 20);
    // The radius goes from 0.5 to 1 while the centre is still at 0.5, so the ball starts half sunk
    // into the ground. The contact has to lift it to y = 1 without throwing it sideways.
    p.SetScale(ball, {2, 2, 2});
    StepAll(p, 100);
    EXPECT_NEAR(Position(p, ball).y, 1, 0.02f);
    EXPECT_NEAR(Position(p, ball).x, 10, 0.02f);
}

TEST(PhysicsWorld, ObjectsOutOfTheWorldNeitherMoveNorTouch) {
    Physics p;
    int ground = AddGround(p, 0);
    int ball = p.AddObject(1, Dynamic(), Sphere(0.5f), {0, 0.5f, 0}, kQuatIdentity, kVecOne);
    ASSERT_EQ(StepAll(p, 10).size(), 1u);

    // Out of the world the ball keeps its handle and pose, but gravity no longer acts on it, so
    // the position must match exactly after ten steps.
    p.SetInWorld(ball, false);
    EXPECT_FALSE(p.InWorld(ball));
    Vec3 before = Position(p, ball);
    EXPECT_TRUE(StepAll(p, 10).empty());
    EXPECT_EQ(Position(p, ball), before);
    p.SetInWorld(ball, true);
    // The repeated call must change nothing; a ball entered twice could report its contact twice.
    p.SetInWorld(ball, true);
    EXPECT_EQ(StepAll(p, 10).size(), 1u);  // touching again is a new contact

    // The two rhythms go through all four in and out combinations every six steps, so pairs are
    // made and dropped again and again with either side leaving first.
    for (int i = 0; i < 500; i++) {
        p.SetInWorld(ball, i % 2 == 1);
        p.SetInWorld(ground, i % 3 != 0);
        p.Step();
    }
    p.SetInWorld(ground, false);
    p.SetInWorld(ball, true);
    before = Position(p, ball);
    EXPECT_TRUE(StepAll(p, 20).empty());
    // 20 steps are 0.4 s, in which a free fall covers about 0.8, so a drop of more than 0.5 shows
    // that the absent ground gives no support.
    EXPECT_LT(Position(p, ball).y, before.y - 0.5f);  // nothing holds it up
}

TEST(PhysicsWorld, SwitchedOffColliderStartsOutOfTheWorld) {
    Physics p;
    ColliderDesc trigger = Box({0.2f, 3, 3}, true);
    // AddObject still returns a usable handle for a switched-off collider, which SetInWorld can
    // bring in later.
    trigger.enabled = false;
    int goal = p.AddObject(1, BodyDesc{}, trigger, {0, 5, 0}, kQuatIdentity, kVecOne);
    EXPECT_FALSE(p.InWorld(goal));
    int ball = p.AddObject(2, Floating(true), Sphere(0.11f), {-2, 5, 0}, kQuatIdentity, kVecOne);
    p.SetVelocity(ball, {200, 0, 0});
    EXPECT_TRUE(StepAll(p, 1).empty());

    p.SetInWorld(goal, true);
    EXPECT_TRUE(p.InWorld(goal));
    // The first flight left the ball at x = 2, so the reversed speed takes it back through the
    // same trigger in one step. The two flights differ only in direction and in whether the
    // trigger is in the world.
    p.SetVelocity(ball, {-200, 0, 0});
    p.Step();
    EXPECT_TRUE(Has(p.NewContacts(), 1, 2));
}

TEST(PhysicsHandles, RemovedAndInvalidHandlesAreHarmless) {
    Physics p;
    AddGround(p, 0);
    int ball = p.AddObject(1, Dynamic(), Sphere(0.5f), {0, 0.5f, 0}, kQuatIdentity, kVecOne);
    ASSERT_EQ(StepAll(p, 5).size(), 1u);
    p.RemoveObject(ball);
    // Removing the same handle twice must have no further effect, in particular on whatever object
    // receives that handle next.
    p.RemoveObject(ball);

    // The next object may get the old handle; it must not inherit the old contact.
    int again = p.AddObject(2, Dynamic(), Sphere(0.5f), {0, 0.5f, 0}, kQuatIdentity, kVecOne);
    EXPECT_EQ(p.Kind(again), BodyKind::Dynamic);
    std::vector<Contact> contacts = StepAll(p, 5);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].entityB, 2);

    int removed = p.AddObject(3, Dynamic(), Sphere(0.5f), {5, 0.5f, 0}, kQuatIdentity, kVecOne);
    p.RemoveObject(removed);
    // Three kinds of bad handle: negative, already removed, and far beyond those given out.
    // Setters must ignore them, and getters must answer with zero, identity, Static or false.
    for (int h : {-1, removed, 12345}) {
        p.SetInWorld(h, true);
        p.SetPose(h, kVecOne, kQuatIdentity);
        p.SetScale(h, {2, 2, 2});
        p.SetVelocity(h, kVecOne);
        p.SetAngularVelocity(h, kVecOne);
        p.AddForce(h, kVecOne);
        p.AddTorque(h, kVecOne);
        // The value starts away from the expected one, so the check fails if GetPose returns
        // without writing to it.
        Vec3 pos = kVecOne;
        Quat rot{1, 0, 0, 0};
        p.GetPose(h, pos, rot);
        EXPECT_EQ(pos, kVecZero);
        EXPECT_EQ(rot, kQuatIdentity);
        EXPECT_FALSE(p.InWorld(h));
        EXPECT_EQ(p.Kind(h), BodyKind::Static);
        EXPECT_EQ(p.Velocity(h), kVecZero);
        EXPECT_EQ(p.AngularVelocity(h), kVecZero);
    }
    // The removed ball would touch the ground at x = 5 if SetInWorld had revived it, and the live
    // ball would report again if a stray call had moved it off the ground.
    EXPECT_TRUE(StepAll(p, 5).empty());
    EXPECT_EQ(Position(p, again), Vec3(0, 0.5f, 0));
}
