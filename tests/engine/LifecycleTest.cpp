// The order of a behaviour's callbacks over its life and within one frame.

#include "EngineFixture.h"

using LifecycleTest = EngineTest;

// Each step clears the journal before it acts, so an expectation lists only that step's callbacks,
// in order. Where the clear is left out, the list spans several actions on purpose.
TEST_F(LifecycleTest, CallbacksFollowTheLifeOfAnEntity) {
    Boot();
    TestProbe* a = MakeProbe("A");
    Entity& e = a->GetEntity();
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable"})) << "an active entity wakes at once";

    Journal().clear();
    game->Tick(0.02f);
    EXPECT_EQ(Journal(), (Lines{"A.Start", "A.FixedUpdate", "A.Update"}));
    Journal().clear();
    game->Tick(0.02f);
    EXPECT_EQ(Journal(), (Lines{"A.FixedUpdate", "A.Update"})) << "Start runs once";

    Journal().clear();
    e.SetActive(false);
    EXPECT_EQ(Journal(), (Lines{"A.OnDisable"}));
    // The journal is not cleared here, so finding the same single line again proves that this tick
    // added nothing.
    game->Tick(0.02f);
    EXPECT_EQ(Journal(), (Lines{"A.OnDisable"})) << "an inactive entity gets no ticks";

    Journal().clear();
    e.SetActive(true);
    game->Tick(0.02f);
    EXPECT_EQ(Journal(), (Lines{"A.OnEnable", "A.FixedUpdate", "A.Update"})) << "no second Awake or Start";

    Journal().clear();
    a->SetEnabled(false);
    game->Tick(0.02f);
    a->SetEnabled(true);
    EXPECT_EQ(Journal(), (Lines{"A.OnDisable", "A.OnEnable"})) << "a disabled behaviour gets no ticks";

    Journal().clear();
    // The id is read while the entity still exists. The tick below removes it, after which e must
    // not be used and only the id can be looked up.
    EntityId id = e.Id();
    game->Destroy(e);
    EXPECT_TRUE(Journal().empty()) << "destruction waits for the end of the frame";
    // Destroy takes effect in two stages: the entity is inactive and no longer found by name at
    // once, but OnDisable, OnDestroy and the removal wait for the next tick's end.
    EXPECT_FALSE(e.ActiveInHierarchy());
    EXPECT_EQ(game->world.Find("A"), nullptr);
    game->Tick(0.02f);
    EXPECT_EQ(Journal(), (Lines{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(game->world.Get(id), nullptr);
}

TEST_F(LifecycleTest, ParentActivityReachesChildrenAndTheirOwnFlagStays) {
    Boot();
    TestProbe* p = MakeProbe("P");
    TestProbe* c = MakeProbe("C", &p->GetEntity());
    Entity& parent = p->GetEntity();
    Entity& child = c->GetEntity();
    // This tick gets Start out of the way, so the steps below see only callbacks caused by their
    // own changes.
    game->Tick(0.02f);

    Journal().clear();
    parent.SetActive(false);
    EXPECT_EQ(Journal(), (Lines{"P.OnDisable", "C.OnDisable"}));
    // ActiveSelf is the child's own flag, which the parent leaves alone; ActiveInHierarchy also
    // needs the parents to be active. That is why the child can come back with its parent, or stay
    // off if its own flag was cleared.
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());

    Journal().clear();
    child.SetActive(false);  // already inactive in the hierarchy: no callback
    parent.SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"P.OnEnable"})) << "a child switched off itself stays off";
    child.SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"P.OnEnable", "C.OnEnable"}));

    // Destroying the parent takes the child with it.
    Journal().clear();
    game->Destroy(parent);
    EXPECT_FALSE(child.ActiveInHierarchy());
    game->Tick(0.02f);
    EXPECT_EQ(JournalWith("OnDestroy"), (Lines{"P.OnDestroy", "C.OnDestroy"}));
    EXPECT_EQ(JournalWith("Update"), Lines{});
    EXPECT_EQ(game->world.Count(), 0);
}

TEST_F(LifecycleTest, AwakeWaitsForTheFirstActivationAndStartForTheFirstEnable) {
    Boot();
    Entity* e = game->world.Create("Late");
    // The entity must be off before the behaviour is added, since adding one to an active entity
    // would wake it immediately.
    e->SetActive(false);
    TestProbe* probe = game->world.Add<TestProbe>(*e);
    game->Tick(0.02f);
    EXPECT_TRUE(Journal().empty()) << "no callback before the entity is first active";

    e->SetActive(true);
    // SetActive has already run Awake and OnEnable by now. Disabling before the tick shows that
    // Start belongs to the tick and is held back until one finds the behaviour enabled.
    probe->SetEnabled(false);
    game->Tick(0.02f);
    EXPECT_EQ(Journal(), (Lines{"Late.Awake", "Late.OnEnable", "Late.OnDisable"}));

    Journal().clear();
    probe->SetEnabled(true);
    game->Tick(0.02f);
    EXPECT_EQ(Journal(), (Lines{"Late.OnEnable", "Late.Start", "Late.FixedUpdate", "Late.Update"}));
}

TEST_F(LifecycleTest, SceneEntitiesAllWakeBeforeAnyStartsAndSeeTheirFieldsInAwake) {
    // C is given the label "Kid" to tell whether fields are set before Awake: if they came later,
    // its first line would carry another name. Q is inactive and so must not appear at all.
    WriteScene("Main", R"([
        { "name": "P", "behaviours": [ { "type": "TestProbe" } ],
          "children": [ { "name": "C", "behaviours": [ { "type": "TestProbe", "fields": { "label": "Kid" } } ] } ] },
        { "name": "Q", "active": false, "behaviours": [ { "type": "TestProbe" } ] },
        { "name": "R", "behaviours": [ { "type": "TestProbe" } ] } ])");
    Boot();
    EXPECT_EQ(Journal(), (Lines{"P.Awake", "P.OnEnable", "Kid.Awake", "Kid.OnEnable", "R.Awake", "R.OnEnable"}));
    Journal().clear();
    game->Tick(0.01f);  // no physics tick
    EXPECT_EQ(Journal(), (Lines{"P.Start", "Kid.Start", "R.Start", "P.Update", "Kid.Update", "R.Update"}));
}

TEST_F(LifecycleTest, ChangesMadeDuringUpdateTakeEffectInTheSameFrame) {
    Boot();
    TestProbe* a = MakeProbe("A");
    TestProbe* b = MakeProbe("B");
    TestProbe* c = MakeProbe("C");
    TestProbe* d = nullptr;
    // With quietFixed set, the physics tick writes no FixedUpdate lines, which leaves the order
    // within Update easy to read.
    for (TestProbe* p : {a, b, c}) p->quietFixed = true;
    // All three get Start and one Update here. That one update is the count still expected of B at
    // the end of the next frame.
    game->Tick(0.02f);

    a->onUpdate = [&](TestProbe&) {
        b->GetEntity().SetActive(false);
        game->Destroy(c->GetEntity());
        d = MakeProbe("D");
        d->quietFixed = true;
        // Dropping the hook keeps the next frame from making a second D.
        a->onUpdate = nullptr;
    };
    Journal().clear();
    game->Tick(0.02f);
    // SetActive(false) calls OnDisable on the spot, while Destroy is deferred. So C's lines come
    // last, even though C was destroyed before D was made.
    EXPECT_EQ(Journal(), (Lines{"A.Update", "B.OnDisable", "D.Awake", "D.OnEnable", "C.OnDisable", "C.OnDestroy"}))
        << "B and C come after A, yet get no Update; D first ticks next frame";
    EXPECT_EQ(b->updates, 1);

    Journal().clear();
    game->Tick(0.02f);
    EXPECT_EQ(Journal(), (Lines{"D.Start", "A.Update", "D.Update"}));
}

TEST_F(LifecycleTest, ChangesMadeDuringFixedUpdateReachTheRestOfTheFrame) {
    Boot();
    TestProbe* a = MakeProbe("A");
    TestProbe* b = MakeProbe("B");
    game->Tick(0.01f);  // started, no physics tick yet

    TestProbe* s = nullptr;
    // The hook runs in the first of the two physics ticks, before B has had its turn, and then
    // removes itself so the second tick spawns nothing more.
    a->onFixed = [&](TestProbe&) {
        game->Destroy(b->GetEntity());
        s = MakeProbe("S");
        a->onFixed = nullptr;
    };
    Journal().clear();
    // The 0.01 left over from the previous tick plus 0.04 makes 0.05, enough for two physics ticks
    // but not a third.
    game->Tick(0.04f);  // two physics ticks
    EXPECT_EQ(Journal(), (Lines{"A.FixedUpdate", "S.Awake", "S.OnEnable", "S.Start", "A.FixedUpdate", "S.FixedUpdate",
                                "A.Update", "S.Update", "B.OnDisable", "B.OnDestroy"}))
        << "B gets neither FixedUpdate nor Update once destroyed; S starts before the next physics tick, which it "
           "then gets, so the frame time does not decide whether it sees that tick";
}

TEST_F(LifecycleTest, SpawnedEntitiesWakeAsAWholeTreeAfterTheirFieldsAreSet) {
    WriteTemplates(R"({ "Pair": { "behaviours": [ { "type": "TestProbe", "fields": { "label": "Top" } } ],
                                  "children": [ { "name": "Low", "behaviours": [ { "type": "TestProbe" } ] } ] } })");
    Boot();
    const EntityDesc* pair = game->content.Template("Pair");
    ASSERT_NE(pair, nullptr);
    TestProbe* spawner = MakeProbe("Spawner");
    Entity* made = nullptr;
    spawner->onUpdate = [&](TestProbe&) {
        made = game->Spawn(*pair);
        spawner->onUpdate = nullptr;
    };
    Journal().clear();
    game->Tick(0.01f);
    ASSERT_NE(made, nullptr);
    // Spawn wakes the whole tree before it returns, parent first, but Start is left to the next
    // frame. "Top" in the Awake line shows the template's fields were already set.
    EXPECT_EQ(Journal(), (Lines{"Spawner.Start", "Spawner.Update", "Top.Awake", "Top.OnEnable", "Low.Awake", "Low.OnEnable"}));
    Journal().clear();
    // The two ticks add up to 0.015, still short of a physics tick, so no FixedUpdate line
    // appears.
    game->Tick(0.005f);
    EXPECT_EQ(Journal(), (Lines{"Top.Start", "Low.Start", "Spawner.Update", "Top.Update", "Low.Update"}));
}

TEST_F(LifecycleTest, OnDestroyMayLookUpAndDestroyOtherEntities) {
    Boot();
    TestProbe* a = MakeProbe("A");
    TestProbe* b = MakeProbe("B");
    TestProbe* c = MakeProbe("C");
    MakeProbe("Survivor")->GetEntity().tag = "Keep";
    game->Tick(0.01f);
    std::vector<std::string> seen;
    TestProbe* phoenix = nullptr;
    // This hook runs in the middle of the end-of-frame flush, when A has gone and B is going, so
    // lookups must cope with a world that is only partly cleaned up.
    b->onDestroy = [&](TestProbe& self) {
        World& w = self.GetGame().world;
        Entity* s = w.Find("Survivor");
        seen.push_back(s ? s->name : "none");
        seen.push_back(std::to_string(w.FindAllWithTag("Keep").size()));
        seen.push_back(w.FindPath("A") ? "A" : "no A");
        w.Destroy(c->GetEntity());  // one more, in the same flush
        phoenix = MakeProbe("Phoenix");  // may take the slot A just left
    };
    game->Destroy(a->GetEntity());
    game->Destroy(b->GetEntity());
    Journal().clear();
    game->Tick(0.01f);
    EXPECT_EQ(seen, (std::vector<std::string>{"Survivor", "1", "no A"}));
    EXPECT_EQ(JournalWith("OnDestroy"), (Lines{"A.OnDestroy", "B.OnDestroy", "C.OnDestroy"}));
    // Five entities were made, then Phoenix; A, B and C are gone, which leaves Survivor and
    // Phoenix.
    EXPECT_EQ(game->world.Count(), 2);
    ASSERT_NE(phoenix, nullptr);
    // Phoenix was born after the last frame's updates, so this is its first. A slot listed twice
    // after reuse would show as two updates here or as an extra root below.
    game->Tick(0.005f);
    EXPECT_EQ(phoenix->updates, 1) << "ticked once a frame";
    EXPECT_EQ(game->world.Roots().size(), 2u);
}
