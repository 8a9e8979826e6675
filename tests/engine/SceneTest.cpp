// Scene loads at the end of the frame, resident entities, and the shared materials.

#include <memory>

#include "EngineFixture.h"
#include "platform/StateJson.h"

// Boots a game on three small scenes and checks what a scene load does to entities, probes and
// materials. A request through game->scenes is only noted at first; the swap comes at the end of a
// Tick, so the tests assert before that Tick and again after it. SetUp writes the scenes before a
// test calls Boot. Probes record their calls in a shared journal, which the first test clears
// before the frames it compares call by call.
class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The tests rely on Main, Second and Third standing at positions 0, 1 and 2. A fourth
        // scene would make position 3 valid and break the refusal case that asks for it.
        WriteScene("Main", R"([
            { "name": "Keeper", "resident": true, "behaviours": [ { "type": "TestProbe" } ] },
            { "name": "Local", "behaviours": [ { "type": "TestProbe" } ],
              "children": [ { "name": "Pocket" } ] },
            { "name": "Painted", "mesh": { "mesh": "box", "material": "Red" },
              "behaviours": [ { "type": "TestHolder", "fields": { "mat": "Red" } } ] },
            { "name": "AlsoRed", "mesh": { "mesh": "sphere", "material": "Red" } },
            { "name": "Blue", "mesh": { "mesh": "sphere", "material": "Blue" } } ])");
        WriteScene("Second", R"([
            { "name": "SecondThing", "behaviours": [ { "type": "TestProbe" } ] },
            { "name": "RedToo", "mesh": { "mesh": "box", "material": "Red" } } ])");
        WriteScene("Third", R"([ { "name": "ThirdThing" } ])");
    }
    Material* MaterialOf(const std::string& path) {
        // A missing entity and an entity without a mesh both give nullptr, so assert on the result
        // before reading a colour from it.
        Entity* e = Path(path);
        return e && e->mesh ? game->GetMaterial(MaterialRef{e->mesh->material}) : nullptr;
    }
};

TEST_F(SceneTest, ALoadReplacesTheSceneAtTheEndOfTheFrameAndResidentsStay) {
    Boot();
    EXPECT_EQ(game->scenes.ActiveName(), "Main");
    EXPECT_EQ(game->scenes.ActiveIndex(), 0);
    TestProbe* carried = MakeProbe("Carried");
    carried->GetEntity().MarkResident();
    // Local is not resident and goes away with Main. Pocket outlives it because marking it
    // resident detaches it, which is why it is later looked up by its bare name.
    Entity* pocket = Path("Local/Pocket");
    ASSERT_NE(pocket, nullptr);
    pocket->MarkResident();  // a child is made a root first
    EXPECT_EQ(pocket->Parent(), nullptr);
    // Gets the probes' first Start calls out of the way, so the exact journal below holds just the
    // updates and the swap.
    game->Tick(0.005f);
    int loads = game->scenes.LoadCount();

    ASSERT_TRUE(game->scenes.LoadScene("Second"));
    EXPECT_EQ(game->scenes.ActiveName(), "Main") << "nothing happens before the end of the frame";
    EXPECT_NE(Path("Local"), nullptr);
    Journal().clear();
    game->Tick(0.005f);  // no physics tick
    EXPECT_EQ(game->scenes.ActiveName(), "Second");
    EXPECT_EQ(game->scenes.ActiveIndex(), 1);
    EXPECT_EQ(game->scenes.LoadCount(), loads + 1);
    EXPECT_EQ(Journal(), (Lines{"Keeper.Update", "Local.Update", "Carried.Update", "Local.OnDisable", "Local.OnDestroy",
                                "SecondThing.Awake", "SecondThing.OnEnable"}))
        << "the old scene still ticks in the frame of the request; residents are not woken again";
    for (const char* gone : {"Local", "Painted", "AlsoRed"}) EXPECT_EQ(Path(gone), nullptr) << gone;
    for (const char* kept : {"Keeper", "Carried", "Pocket", "SecondThing", "RedToo"}) {
        EXPECT_NE(game->world.Find(kept), nullptr) << kept;
    }
    EXPECT_TRUE(Path("Keeper")->IsResident()) << "resident from the content file";

    Journal().clear();
    game->Tick(0.01f);
    // Start waits for the first frame after the swap. The filter drops that frame's other calls,
    // and no resident appears because none is started a second time.
    EXPECT_EQ(JournalWith("Start"), (Lines{"SecondThing.Start"}));

    ASSERT_TRUE(game->scenes.LoadScene(2));
    game->Tick(0.01f);
    EXPECT_EQ(game->scenes.ActiveName(), "Third");
    EXPECT_EQ(Path("SecondThing"), nullptr);
    EXPECT_NE(Path("ThirdThing"), nullptr);
    EXPECT_NE(Path("Keeper"), nullptr);
}

TEST_F(SceneTest, AnUnknownSceneIsRefusedAndTheCurrentOneStays) {
    struct Case {
        const char* what;
        std::function<bool(Scenes&)> load;
        const char* logged;
    };
    // The asynchronous form returns an operation instead of a bool. A refused one comes back
    // already done, and the negation turns that into the same false as in the other cases.
    const Case cases[] = {
        {"name", [](Scenes& s) { return s.LoadScene("Nowhere"); }, "unknown scene 'Nowhere'"},
        {"position past the end", [](Scenes& s) { return s.LoadScene(3); }, "no scene at position 3 of 3"},
        {"negative position", [](Scenes& s) { return s.LoadScene(-1); }, "no scene at position -1"},
        {"asynchronous", [](Scenes& s) { return !s.LoadSceneAsync("Nowhere")->isDone; }, "unknown scene 'Nowhere'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot();
        EXPECT_FALSE(c.load(game->scenes));
        EXPECT_TRUE(LogHas(std::string("error: scene load: ") + c.logged));
        EXPECT_FALSE(game->scenes.HasPending());
        // Two frames, because an asynchronous load finishes one frame later than a plain one and a
        // wrongly kept request would show only then.
        Ticks(2, 0.01f);
        EXPECT_EQ(game->scenes.ActiveName(), "Main");
        EXPECT_NE(Path("Local"), nullptr);
    }
}

TEST_F(SceneTest, AnUnknownRequestDoesNotCancelAnEarlierValidOne) {
    Boot();
    ASSERT_TRUE(game->scenes.LoadScene("Third"));
    EXPECT_FALSE(game->scenes.LoadScene("Nowhere"));
    game->Tick(0.01f);
    EXPECT_EQ(game->scenes.ActiveName(), "Third");
}

TEST_F(SceneTest, AnAsynchronousLoadFinishesAtTheEndOfTheFrameAfterTheRequest) {
    Boot();
    Entity* local = Path("Local");
    TestProbe* probe = local->Get<TestProbe>();
    std::shared_ptr<AsyncOperation> op;
    // Asking from inside Update puts the request in the middle of a frame, whose end must not
    // complete it. The callback clears itself so that the second frame does not ask again and
    // replace op.
    probe->onUpdate = [&](TestProbe& self) {
        op = game->scenes.LoadSceneAsync("Second");
        self.onUpdate = nullptr;
    };
    game->Tick(0.01f);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone);
    EXPECT_LT(op->progress, 1);
    EXPECT_EQ(game->scenes.ActiveName(), "Main");
    EXPECT_NE(Path("Local"), nullptr);

    game->Tick(0.01f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1);
    EXPECT_EQ(game->scenes.ActiveName(), "Second");
    EXPECT_EQ(Path("Local"), nullptr);
}

TEST_F(SceneTest, AMaterialIsSharedByEveryUserAndKeptAcrossLoads) {
    Boot();
    TestHolder* holder = Path("Painted")->Get<TestHolder>();
    ASSERT_NE(holder, nullptr);
    // The material is reached through a behaviour's field and through two meshes. Comparing
    // pointers proves one shared object, where comparing colours would also pass for equal copies.
    Material* viaRef = game->GetMaterial(holder->mat);
    ASSERT_NE(viaRef, nullptr);
    EXPECT_EQ(viaRef->name, "Red");
    EXPECT_EQ(MaterialOf("Painted"), viaRef);
    EXPECT_EQ(MaterialOf("AlsoRed"), viaRef);

    const Color green{0, 1, 0, 1};
    viaRef->color = green;
    EXPECT_EQ(MaterialOf("AlsoRed")->color, green);
    EXPECT_EQ(MaterialOf("Blue")->color, (Color{0, 0, 1, 1})) << "other materials are untouched";
    EXPECT_EQ(EntityStateJson(*game, *Path("AlsoRed"))["mesh"]["color"], nlohmann::ordered_json::array({0, 1, 0, 1}));

    ASSERT_TRUE(game->scenes.LoadScene("Second"));
    game->Tick(0.01f);
    ASSERT_NE(MaterialOf("RedToo"), nullptr);
    EXPECT_EQ(MaterialOf("RedToo")->color, green) << "a scene load keeps the changed colour";
    // References outside the table, below or above, give nullptr.
    EXPECT_EQ(game->GetMaterial(MaterialRef{-1}), nullptr);
    EXPECT_EQ(game->GetMaterial(MaterialRef{99}), nullptr);
}
