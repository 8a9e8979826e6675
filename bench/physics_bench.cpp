// One physics step of a set piece: the ball, the pitch, a wall of defenders and other obstacles,
// a goalkeeper line that moves every frame, and the goal trigger.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/Physics.h"

static ColliderDesc Box(Vec3 size, bool trigger = false) {
    ColliderDesc c;
    c.size = size;
    c.isTrigger = trigger;
    return c;
}

static void BM_PhysicsStep(benchmark::State& state) {
    Physics physics;
    BodyDesc still;
    // One unit thick and centred at -0.5, so the top of the pitch lies at height 0.
    physics.AddObject(0, still, Box({60, 1, 100}), {0, -0.5f, 0}, kQuatIdentity, kVecOne);
    for (int i = 0; i < 24; i++) {
        // Four rows of six: i = 0 stands at x -10, z 8, and i = 23 at x 10, z 26.
        Vec3 at{float(i % 6) * 4 - 10, 0.9f, float(i / 6) * 6 + 8};
        physics.AddObject(1 + i, still, Box({0.6f, 1.8f, 0.4f}), at, kQuatIdentity, kVecOne);
    }
    BodyDesc moving;
    moving.kind = BodyKind::Kinematic;
    int keepers[5];
    for (int i = 0; i < 5; i++) {
        Vec3 at{float(i) * 2 - 4, 0.9f, 36};
        keepers[i] = physics.AddObject(30 + i, moving, Box({0.5f, 1.8f, 0.3f}), at, kQuatIdentity, kVecOne);
    }
    physics.AddObject(40, still, Box({7.3f, 2.4f, 0.2f}, true), {0, 1.2f, 40}, kQuatIdentity, kVecOne);

    BodyDesc ballBody;
    ballBody.kind = BodyKind::Dynamic;
    ballBody.mass = 0.43f;
    ballBody.bounciness = 0.5f;
    ballBody.continuous = true;
    ColliderDesc ballShape;
    ballShape.shape = ShapeKind::Sphere;
    // Equal to the height of both spots, so the ball starts resting on the pitch.
    ballShape.radius = 0.11f;
    // Kicks in turn into the wall and through it at the goal.
    const Vec3 spots[2] = {{2, 0.11f, 0}, {0, 0.11f, 0}};
    // The first kick runs straight along x = 2, where a column of the wall stands. The second
    // leaves x = 0 and has drifted only 0.1 by z = 8, between the columns at -2 and 2.
    const Vec3 kicks[2] = {{0, 3, 14}, {0.3f, 2, 24}};
    int ball = physics.AddObject(50, ballBody, ballShape, spots[0], kQuatIdentity, kVecOne);
    physics.SetVelocity(ball, kicks[0]);

    int frame = 0;
    for (auto _ : state) {
        // Time comes from the frame count, not a clock, so the keepers move alike in every run.
        float t = float(frame++) * physics.FixedStep();
        for (int i = 0; i < 5; i++) {
            physics.SetPose(keepers[i], {float(i) * 2 - 4 + std::sin(t + float(i)), 0.9f, 36}, kQuatIdentity);
        }
        physics.Step();
        benchmark::DoNotOptimize(physics.NewContacts().data());
        // frame is already raised here: 150 gives the second kick, 300 the first again. Spin is
        // cleared as well, or it would carry over into the next kick.
        if (frame % 150 == 0) {
            int k = frame / 150 % 2;
            physics.SetPose(ball, spots[k], kQuatIdentity);
            physics.SetVelocity(ball, kicks[k]);
            physics.SetAngularVelocity(ball, kVecZero);
        }
    }
}
BENCHMARK(BM_PhysicsStep);
