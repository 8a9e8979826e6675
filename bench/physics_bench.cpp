// One physics step of a typical set piece: the ball, the pitch, walls and defenders, and a goal
// trigger. About 6 microseconds on a fast machine.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/Physics.h"

static void BM_PhysicsStep(benchmark::State& state) {
    Physics physics;
    ColliderDesc box;
    BodyDesc still;
    physics.AddObject(0, still, ColliderDesc{ShapeKind::Box, {}, {60, 1, 100}}, {0, -0.5f, 0}, kQuatIdentity,
                      kVecOne);
    for (int i = 0; i < 24; i++) {
        float x = float(i % 6) * 4 - 10;
        float z = float(i / 6) * 6 + 8;
        physics.AddObject(1 + i, still, box, {x, 0.5f, z}, kQuatIdentity, {0.6f, 1.8f, 0.4f});
    }
    BodyDesc moving;
    moving.kind = BodyKind::Kinematic;
    int keepers[5];
    for (int i = 0; i < 5; i++) {
        keepers[i] = physics.AddObject(30 + i, moving, box, {float(i) * 2 - 4, 0.9f, 36}, kQuatIdentity,
                                       {0.5f, 1.8f, 0.3f});
    }
    ColliderDesc goal;
    goal.isTrigger = true;
    physics.AddObject(40, still, goal, {0, 1.2f, 40}, kQuatIdentity, {7.3f, 2.4f, 0.2f});

    BodyDesc ballBody;
    ballBody.kind = BodyKind::Dynamic;
    ballBody.mass = 0.43f;
    ballBody.bounciness = 0.5f;
    ballBody.continuous = true;
    ColliderDesc ballShape{ShapeKind::Sphere};
    ballShape.radius = 0.11f;
    int ball = physics.AddObject(50, ballBody, ballShape, {0, 0.11f, 0}, kQuatIdentity, kVecOne);
    physics.SetVelocity(ball, {1.5f, 2, 12});

    int frame = 0;
    for (auto _ : state) {
        float t = float(frame++) * physics.FixedStep();
        for (int i = 0; i < 5; i++) {
            physics.SetPose(keepers[i], {float(i) * 2 - 4 + std::sin(t + float(i)), 0.9f, 36}, kQuatIdentity);
        }
        physics.Step();
        benchmark::DoNotOptimize(physics.NewContacts().data());
        if (frame % 150 == 0) {
            physics.SetPose(ball, {0, 0.11f, 0}, kQuatIdentity);
            physics.SetVelocity(ball, {1.5f, 2, 12});
        }
    }
}
BENCHMARK(BM_PhysicsStep);
