// The clock: physics ticks from the accumulator, delayed calls, routines and timed destroys.

#include "EngineFixture.h"

using ClockTest = EngineTest;

// Runs each row in a newly booted game and counts the physics ticks of each frame. The expected
// counts fit a step of 0.02 s of scaled time: a frame of 0.05 s gives 2 ticks and leaves 0.01,
// then 0.06 gives 3 and leaves nothing. At half speed a 0.02 s frame adds 0.01, so every second
// frame ticks. A frame of 1 s holds 50 steps, of which 8 run.
TEST_F(ClockTest, PhysicsTicksFollowScaledTime) {
    struct Case {
        const char* what;
        float dt;
        float timeScale;
        std::vector<int> ticks;  // physics ticks of each frame
    };
    const Case cases[] = {
        {"frames longer than a step carry the rest", 0.05f, 1, {2, 3, 2, 3, 2}},
        {"frames shorter than a step", 0.016f, 1, {0, 1, 1, 1, 1, 0}},
        {"half speed", 0.02f, 0.5f, {0, 1, 0, 1}},
        {"double speed", 0.02f, 2, {2, 2, 2}},
        {"stopped time", 0.1f, 0, {0, 0, 0}},
        {"a stalled frame is capped, its backlog dropped", 1.0f, 1, {8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot();
        TestProbe* p = MakeProbe("P");
        p->quietFixed = true;
        game->time.timeScale = c.timeScale;
        double expectedTime = 0;
        for (size_t i = 0; i < c.ticks.size(); i++) {
            int before = p->fixedUpdates;
            game->Tick(c.dt);
            // This sum follows the scaled delta, while unscaledTime is checked against plain dt,
            // so mixing up the two clocks shows in the rows whose scale is not 1.
            expectedTime += c.dt * c.timeScale;
            EXPECT_EQ(p->fixedUpdates - before, c.ticks[i]) << "frame " << i + 1;
            EXPECT_FLOAT_EQ(game->time.deltaTime, c.dt * c.timeScale);
            EXPECT_FLOAT_EQ(game->time.unscaledDeltaTime, c.dt);
        }
        EXPECT_NEAR(game->time.time, expectedTime, 1e-5);
        EXPECT_NEAR(game->time.unscaledTime, c.dt * c.ticks.size(), 1e-5);
        EXPECT_EQ(game->time.frameCount, static_cast<int64_t>(c.ticks.size()));
    }
}

TEST_F(ClockTest, AfterAStalledFrameTheNextFrameRunsOneStep) {
    Boot();
    TestProbe* p = MakeProbe("P");
    p->quietFixed = true;
    // 5 s holds 250 steps of 0.02 s, of which 8 run. If the rest stayed in the accumulator, the
    // next frame would reach the cap again instead of running 1.
    game->Tick(5.0f);
    EXPECT_EQ(p->fixedUpdates, 8);
    game->Tick(0.02f);
    EXPECT_EQ(p->fixedUpdates, 9) << "the backlog of a stalled frame is dropped, not replayed";
}

TEST_F(ClockTest, TheLocalDateTimeAdvancesByRealTime) {
    Boot();
    game->time.localNow = DateTime::FromCivil(2026, 12, 31, 23, 59, 59);
    // With scaled time stopped, the 4 * 0.5 = 2 real seconds must still carry the date over
    // midnight, month and year.
    game->time.timeScale = 0;
    Ticks(4, 0.5f);
    EXPECT_EQ(game->time.localNow.ToString(), "2027-01-01 00:00:01");
}

TEST_F(ClockTest, ADelayedCallRunsAtTheFirstFrameItIsDue) {
    Boot();
    TestProbe* p = MakeProbe("P");
    std::vector<double> ranAt;
    p->Invoke("Ping", 1.5f);
    EXPECT_TRUE(p->IsInvoking("Ping"));
    // Forty frames cover about 4 s, well past the 1.5 s delay, so a call that repeated would add a
    // second entry to ranAt.
    for (int i = 0; i < 40; i++) {
        size_t before = JournalWith("Ping").size();
        game->Tick(0.1f);
        if (JournalWith("Ping").size() > before) ranAt.push_back(game->time.time);
    }
    ASSERT_EQ(ranAt.size(), 1u);
    EXPECT_GE(ranAt[0], 1.5);
    // ranAt[0] - 0.1 is the time of the frame before, which has to lie short of 1.5. The 1e-6
    // margin keeps rounding in the summed 0.1f steps from hiding a call that came one frame late.
    EXPECT_LT(ranAt[0] - 0.1, 1.5 - 1e-6) << "not one frame later than due";
    EXPECT_FALSE(p->IsInvoking("Ping"));
}

TEST_F(ClockTest, AZeroDelayCallRunsInTheNextFrame) {
    Boot();
    TestProbe* p = MakeProbe("P");
    p->quietFixed = true;
    game->Tick(0.02f);
    p->onUpdate = [](TestProbe& self) {
        self.Invoke("Ping", 0);
        self.onUpdate = nullptr;
    };
    // Drops the first frame's entries, so the lists below show just this: a call scheduled during
    // Update waits for the next frame even with delay 0, and there it runs after Update.
    Journal().clear();
    game->Tick(0.02f);
    EXPECT_EQ(Journal(), (Lines{"P.Update"}));
    game->Tick(0.02f);
    EXPECT_EQ(Journal(), (Lines{"P.Update", "P.Update", "P.Ping"}));
}

TEST_F(ClockTest, DueCallsRunInDueOrderTiesInSchedulingOrder) {
    Boot();
    TestProbe* p = MakeProbe("P");
    TestProbe* q = MakeProbe("Q");
    p->Invoke("A", 0.3f);
    q->Invoke("B", 0.1f);
    p->Invoke("C", 0.2f);
    q->Invoke("A", 0.2f);  // same due time as P.C, scheduled later
    p->Invoke("B", 0.5f);  // not yet due
    game->time.timeScale = 0;
    game->Tick(0.4f);
    EXPECT_EQ(Calls(), Lines{}) << "nothing is due while time stands still";
    game->time.timeScale = 1;
    // This one frame makes four calls due together. They run by due time 0.1, 0.2, 0.2, 0.3, which
    // is neither the order of the Invoke lines nor grouped by behaviour.
    game->Tick(0.4f);
    EXPECT_EQ(Calls(), (Lines{"Q.B", "P.C", "Q.A", "P.A"}));
    EXPECT_TRUE(p->IsInvoking("B"));
}

TEST_F(ClockTest, CancelInvokeByNameCancelsOnlyThatNameOfThatBehaviour) {
    Boot();
    TestProbe* p = MakeProbe("P");
    TestProbe* q = MakeProbe("Q");
    p->Invoke("A", 0.1f);
    p->Invoke("A", 0.2f);
    p->Invoke("B", 0.1f);
    q->Invoke("A", 0.1f);
    p->CancelInvoke("A");
    EXPECT_FALSE(p->IsInvoking("A"));
    EXPECT_TRUE(p->IsInvoking("B"));
    EXPECT_TRUE(q->IsInvoking("A"));
    Ticks(3, 0.1f);
    EXPECT_EQ(Calls(), (Lines{"P.B", "Q.A"}));

    Journal().clear();
    p->Invoke("A", 0.1f);
    p->Invoke("B", 0.1f);
    q->Invoke("C", 0.1f);
    p->CancelInvoke();
    Ticks(3, 0.1f);
    EXPECT_EQ(Calls(), (Lines{"Q.C"})) << "CancelInvoke() cancels all of P's and nothing of Q's";
}

TEST_F(ClockTest, CallsOfADestroyedEntityAreDroppedEvenWhenItsSlotIsReused) {
    Boot();
    TestProbe* p = MakeProbe("Gone");
    p->Invoke("Ping", 0.1f);
    // The call is due at 0.1 s but its entity goes at 0.01 s. A pending call has to be tied to the
    // entity itself and not to its slot, or Ping could reach the successor.
    game->Destroy(p->GetEntity());
    game->Tick(0.01f);  // destroyed at the end of this frame
    TestProbe* successor = MakeProbe("Successor");  // may take the freed slot
    (void)successor;
    Ticks(5, 0.1f);
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(ClockTest, AnUnknownMethodIsLoggedAndNothingIsScheduled) {
    Boot();
    TestProbe* p = MakeProbe("P");
    p->Invoke("NoSuchMethod", 0.1f);
    // The name is looked up by Invoke itself: the error is in the log before a frame has run.
    EXPECT_FALSE(p->IsInvoking("NoSuchMethod"));
    EXPECT_TRUE(LogHas("error: TestProbe: no method 'NoSuchMethod'"));
    Ticks(3, 0.1f);
}

TEST_F(ClockTest, RoutinesWaitForFramesScaledAndRealSeconds) {
    Boot();
    TestProbe* p = MakeProbe("P");
    p->quietFixed = true;
    std::vector<std::pair<int, int64_t>> steps;  // step number, frame
    int n = 0;
    p->onStart = [&](TestProbe& self) {
        // The routine outlives this onStart call, so it works on the test's locals by reference
        // and does not use self.
        self.StartRoutine([&]() -> Wait {
            n++;
            steps.push_back({n, game->time.frameCount});
            switch (n) {
                case 1: return Wait::NextFrame();
                case 2: return Wait::ForSeconds(0.5f);
                case 3: return Wait::ForRealSeconds(0.5f);
                case 4: return Wait::ForSeconds(0.25f);
                default: return Wait::Finish();
            }
        });
    };
    // 0.125 is exact in binary, so the sums carry no rounding and waits of 0.5 and 0.25 s end
    // after exactly 4 and 2 frames.
    game->Tick(0.125f);  // frame 1: Start, the first step in this frame's pass
    game->Tick(0.125f);  // 2: the frame after
    Ticks(4, 0.125f);    // 3..6: 0.5 scaled seconds after step 2 -> step 3 at frame 6
    game->time.timeScale = 0;
    Ticks(4, 0.125f);  // 7..10: real seconds pass while scaled time stands -> step 4 at frame 10
    Ticks(20, 0.125f);  // a scaled wait never ends while time stands
    EXPECT_EQ(steps, (std::vector<std::pair<int, int64_t>>{{1, 1}, {2, 2}, {3, 6}, {4, 10}}));
    game->time.timeScale = 1;
    Ticks(5, 0.125f);  // frames 31..35: step 5 at frame 32, then finished
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[4].second, 32);
    EXPECT_EQ(n, 5) << "a finished routine runs no more";
}

TEST_F(ClockTest, ARoutineStopsWhenItsEntityIsDeactivated) {
    struct Case {
        const char* what;
        bool reactivateBeforeNextFrame;
    };
    for (const Case& c : {Case{"deactivated for a frame", false}, Case{"deactivated and reactivated at once", true}}) {
        SCOPED_TRACE(c.what);
        Boot();
        TestProbe* p = MakeProbe("P");
        int steps = 0;
        p->StartRoutine([&]() {
            steps++;
            return Wait::NextFrame();
        });
        Ticks(3, 0.02f);
        EXPECT_EQ(steps, 3);
        p->GetEntity().SetActive(false);
        // In the other case no frame sees the entity inactive, so SetActive(false) has to stop the
        // routine there and then. A check made during the frame would miss it.
        if (!c.reactivateBeforeNextFrame) game->Tick(0.02f);
        p->GetEntity().SetActive(true);
        Ticks(3, 0.02f);
        EXPECT_EQ(steps, 3) << "a stopped routine does not come back with its entity";
    }
}

TEST_F(ClockTest, ARoutineGoesOnWhileItsBehaviourIsOnlyDisabled) {
    Boot();
    TestProbe* p = MakeProbe("P");
    int steps = 0;
    p->StartRoutine([&]() {
        steps++;
        return Wait::NextFrame();
    });
    p->SetEnabled(false);
    Ticks(3, 0.02f);
    EXPECT_EQ(steps, 3);
    // Until here the routine took its step in each frame although the behaviour was disabled; an
    // explicit stop works on a disabled behaviour too.
    p->StopAllRoutines();
    Ticks(2, 0.02f);
    EXPECT_EQ(steps, 3);
}

TEST_F(ClockTest, TimedDestroyHappensAtTheFirstFrameItIsDueInScaledTime) {
    Boot();
    TestProbe* p = MakeProbe("Doomed");
    p->quietFixed = true;
    EntityId id = p->GetEntity().Id();
    game->Destroy(p->GetEntity(), 2.0f);
    Ticks(3, 0.5f);  // time 1.5
    ASSERT_NE(game->world.Get(id), nullptr);
    EXPECT_TRUE(game->world.Get(id)->ActiveInHierarchy());
    game->time.timeScale = 0;
    Ticks(4, 0.5f);
    ASSERT_NE(game->world.Get(id), nullptr) << "the delay is in scaled time";
    game->time.timeScale = 1;
    Journal().clear();
    // In the frame it is due, the entity still gets its Update, and the teardown follows:
    // OnDisable before OnDestroy.
    game->Tick(0.5f);  // time 2.0
    EXPECT_EQ(game->world.Get(id), nullptr);
    EXPECT_EQ(Journal(), (Lines{"Doomed.Update", "Doomed.OnDisable", "Doomed.OnDestroy"}));
}
