// Drawing between physics steps: a body moved by the physics ticks is drawn part of the way
// between its last two steps, so its drawn motion advances every frame at 30, 60 and 144 frames
// a second, where the raw pose stands still on some frames; what moves outside the physics shows
// where it is.

#include <algorithm>

#include "EngineFixture.h"

class MotionHistoryTest : public EngineTest {
protected:
    // A drawn box that the physics ticks carry along x at 10 units a second.
    Entity* Mover() {
        TestProbe* p = MakeProbe("Mover");
        Entity* e = &p->GetEntity();
        e->mesh = MeshRenderer{};
        e->mesh->mesh = "box";
        p->quietFixed = true;
        p->onFixed = [this](TestProbe& self) {
            Entity& me = self.GetEntity();
            me.SetPosition(me.Position() + Vec3{10 * game->time.fixedDeltaTime, 0, 0});
        };
        return e;
    }
    float Share() const { return static_cast<float>(game->time.fixedAccumulator / game->time.fixedDeltaTime); }
};

TEST_F(MotionHistoryTest, DrawnMotionAdvancesEveryFrameAtAnyFrameRate) {
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(std::to_string(int(fps)) + " fps");
        Boot();
        game->motion.enabled = true;
        Entity* e = Mover();
        const float dt = 1 / fps;
        Ticks(10, dt);
        std::vector<float> drawn, raw;
        for (int i = 0; i < 60; i++) {
            game->Tick(dt);
            drawn.push_back(game->motion.At(*e, Share()).position.x);
            raw.push_back(e->Position().x);
        }
        float lo = 1e9f, hi = -1e9f;
        int rawStill = 0;
        for (size_t i = 1; i < drawn.size(); i++) {
            lo = std::min(lo, drawn[i] - drawn[i - 1]);
            hi = std::max(hi, drawn[i] - drawn[i - 1]);
            rawStill += raw[i] == raw[i - 1];
        }
        EXPECT_NEAR(lo, 10 * dt, 10 * dt * 0.02f) << "every frame moves by the frame's share";
        EXPECT_NEAR(hi, 10 * dt, 10 * dt * 0.02f);
        if (fps > 50) {
            EXPECT_GT(rawStill, 0) << "the physics pose alone stands still on some frames";
        }
        // Drawing trails the physics by at most one step.
        EXPECT_LE(raw.back() - drawn.back(), 10 * game->time.fixedDeltaTime + 1e-4f);
    }
}

TEST_F(MotionHistoryTest, WhatMovesOutsideThePhysicsOrIsOffShowsWhereItIs) {
    Boot();
    Entity* e = Mover();
    Ticks(6, 1.0f / 60);
    EXPECT_EQ(game->motion.At(*e, 0.5f).position, e->Position()) << "off: nothing is recorded";

    game->motion.enabled = true;
    Ticks(6, 1.0f / 60);
    EXPECT_NE(game->motion.At(*e, 0.5f).position, e->Position());
    e->SetPosition({-40, 0, 0});  // a jump made in a frame tick, not by the physics
    EXPECT_EQ(game->motion.At(*e, 0.5f).position, Vec3(-40, 0, 0));
}
