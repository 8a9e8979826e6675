// Content files: templates and overrides, references, spawning, and refusing bad files.

#include <sys/stat.h>

#include "EngineFixture.h"
#include "platform/StateJson.h"

// Writes JSON content files, boots a game on them and compares the world that was built, or the
// error text, with what the files say. A test writes its templates and scenes before it boots,
// because the first scene is read at boot; later scenes come in through LoadNow, or through
// LoadScene and the tick after it. The fixture adds a shared set of player content and two
// helpers, one leading from a path to its TestHolder, the other from a stored reference to the
// entity it stands for in the present world. TestHolder serves as the sample of field kinds:
// numbers, text, vectors, records, materials, templates and entity references. Bad content must
// leave an empty game at boot, or the running scene untouched later on.
class ContentTest : public EngineTest {
protected:
    void WritePlayerContent() {
        // Player's references (Head, ".", Shadow, Head/Eye) are written relative to the copy's
        // root. Bullet has a position and a rotation of its own so that the spawn test can tell
        // whether they were ignored.
        WriteTemplates(R"({
          "Player": {
            "tag": "Player", "position": [0, 1, 0], "rotation": [0, 90, 0],
            "mesh": { "mesh": "figure", "material": "Red" },
            "behaviours": [
              { "type": "TestHolder", "fields": { "count": 1, "label": "base", "target": "Head",
                                                  "targets": [".", "Shadow", "Head/Eye"],
                                                  "mat": "Blue", "prefab": "Bullet" } },
              { "type": "TestProbe" } ],
            "children": [ { "name": "Shadow", "position": [0, -1, 0] },
                          { "name": "Head", "position": [0, 1, 0], "children": [ { "name": "Eye" } ] } ] },
          "Bullet": {
            "position": [9, 9, 9], "rotation": [0, 45, 0],
            "collider": { "shape": "sphere", "radius": 0.1 }, "body": { "kind": "dynamic", "mass": 0.1 },
            "behaviours": [ { "type": "TestHolder", "fields": { "target": "." } } ] } })");
        // The root named Head comes first on purpose: it competes with the Head inside each Player
        // copy. P1 overrides parts of the template, the second copy overrides nothing, and Holder
        // sets the remaining kinds of field, among them a null reference and a record without an
        // id.
        WriteScene("Main", R"([
          { "name": "Head" },
          { "template": "Player", "name": "P1", "position": [5, 0, 0],
            "behaviours": [ { "type": "TestHolder", "fields": { "label": "over" } } ],
            "children": [ { "name": "Shadow", "active": false }, { "name": "Extra", "tag": "New" } ] },
          { "template": "Player" },
          { "name": "Holder",
            "behaviours": [ { "type": "TestHolder", "fields": {
              "count": -3, "speed": 2, "flag": true, "offset": [1, 2, 3], "tint": [1, 0.5, 0],
              "target": "P1/Head/Eye", "targets": ["Player/Head", "Head", null], "numbers": [1, 2.5],
              "recs": [ { "id": 4, "what": "four" }, { "what": "none" } ], "words": ["one", "two"] } } ] } ])");
    }
    // Gives null both when the path names no entity and when the entity has no TestHolder, so
    // tests assert on the result before they read fields from it.
    TestHolder* HolderAt(const std::string& path) {
        Entity* e = Path(path);
        return e ? e->Get<TestHolder>() : nullptr;
    }
    // Looks the reference up in the world as it is now. Tests can then compare entity pointers,
    // which tells apart entities that share a name.
    Entity* Resolved(const EntityRef& r) { return game->world.Get(r); }
};

TEST_F(ContentTest, ATemplateCopyMergesItsOverrides) {
    WritePlayerContent();
    Boot();
    Entity* p1 = Path("P1");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->tag, "Player") << "kept from the template";
    // The override replaces the whole vector and is not added to the template's [0, 1, 0]: y is 0,
    // not 1.
    EXPECT_TRUE(Near(p1->Position(), {5, 0, 0})) << "overridden";
    EXPECT_TRUE(Near(p1->EulerAngles(), {0, 90, 0}, 1e-3f)) << "kept from the template";
    ASSERT_TRUE(p1->mesh.has_value());
    EXPECT_EQ(p1->mesh->material, game->content.MaterialIndex("Red"));

    // Behaviours merge by type, fields key by key.
    ASSERT_EQ(p1->Behaviours().size(), 2u);
    TestHolder* h = p1->Get<TestHolder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->label, "over");
    // The override gives just a label, so count has to come through from the template. Replacing
    // the fields object as a whole would lose it.
    EXPECT_EQ(h->count, 1);
    EXPECT_NE(p1->Get<TestProbe>(), nullptr);

    // Children merge by name; a new one is added after the template's.
    ASSERT_EQ(p1->ChildCount(), 3);
    EXPECT_EQ(p1->GetChild(0)->name, "Shadow");
    EXPECT_EQ(p1->GetChild(1)->name, "Head");
    EXPECT_EQ(p1->GetChild(2)->name, "Extra");
    EXPECT_FALSE(p1->GetChild(0)->ActiveSelf()) << "overridden";
    EXPECT_TRUE(Near(p1->GetChild(0)->localPosition, {0, -1, 0})) << "kept from the template";
    EXPECT_EQ(p1->GetChild(2)->tag, "New");
    EXPECT_NE(Path("P1/Head/Eye"), nullptr);

    // A copy without overrides takes the template's name and values.
    Entity* plain = Path("Player");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Get<TestHolder>()->label, "base");
    EXPECT_TRUE(Near(plain->Position(), {0, 1, 0}));
    EXPECT_EQ(plain->ChildCount(), 2);
    EXPECT_TRUE(plain->GetChild(0)->ActiveSelf()) << "one copy's override leaves the template alone";
}

TEST_F(ContentTest, ReferencesResolveByPathAndInsideACopyFromItsRoot) {
    WritePlayerContent();
    Boot();
    // Runs the same checks on the copy with overrides and on the plain one. Their equal relative
    // paths must lead to different entities, each inside its own copy.
    for (const char* copy : {"P1", "Player"}) {
        SCOPED_TRACE(copy);
        Entity* root = Path(copy);
        TestHolder* h = HolderAt(copy);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(Resolved(h->target), Path(std::string(copy) + "/Head")) << "its own Head, not the root named Head";
        ASSERT_EQ(h->targets.size(), 3u);
        EXPECT_EQ(Resolved(h->targets[0]), root);
        EXPECT_EQ(Resolved(h->targets[1]), Path(std::string(copy) + "/Shadow"));
        EXPECT_EQ(Resolved(h->targets[2]), Path(std::string(copy) + "/Head/Eye"));
        ASSERT_TRUE(h->prefab.IsSet());
        // The reference carries a pointer to the template's description, and it is the same object
        // that the content store hands out, not a copy of it.
        EXPECT_EQ(h->prefab.desc, game->content.Template("Bullet"));
        EXPECT_EQ(game->GetMaterial(h->mat)->name, "Blue");
    }

    TestHolder* h = HolderAt("Holder");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, -3);
    EXPECT_EQ(h->speed, 2.0f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->offset, (Vec3{1, 2, 3}));
    // The scene gives three numbers for the colour; the missing alpha becomes 1.
    EXPECT_EQ(h->tint, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(Resolved(h->target), Path("P1/Head/Eye"));
    ASSERT_EQ(h->targets.size(), 3u);
    EXPECT_EQ(Resolved(h->targets[0]), Path("Player/Head"));
    EXPECT_EQ(Resolved(h->targets[1]), game->world.Roots()[0]) << "a bare name: the first entity of that name";
    // A null in the list keeps its place as an unset reference, which is why targets has 3 entries
    // and not 2.
    EXPECT_FALSE(h->targets[2].IsSet());
    EXPECT_EQ(h->numbers, (std::vector<float>{1, 2.5f}));
    ASSERT_EQ(h->recs.size(), 2u);
    EXPECT_EQ(h->recs[0].id, 4);
    EXPECT_EQ(h->recs[0].what, "four");
    // The second record leaves out id, which stays at 0, and its text does not shift to the record
    // before.
    EXPECT_EQ(h->recs[1].id, 0);
    EXPECT_EQ(h->recs[1].what, "none");
    EXPECT_EQ(h->words, (std::vector<std::string>{"one", "two"}));
    // The streamed logLines.front() is evaluated just when the check fails, so an empty log does
    // not lead to a call of front() on an empty container.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

// Fields are converted once when the scene is read; every later load must set the same values
// and resolve references against its own new entities.
TEST_F(ContentTest, EveryLoadOfASceneSetsTheSameFieldsAsTheFirst) {
    WritePlayerContent();
    Boot();
    // Turns the state of the three holders into text, so that one comparison covers all the fields
    // the state contains and a failure prints the difference.
    auto states = [&] {
        std::vector<std::string> out;
        for (const char* path : {"P1", "Player", "Holder"}) out.push_back(EntityStateJson(*game, *Path(path)).dump());
        return out;
    };
    std::vector<std::string> first = states();
    // The id is copied out before the reloads, since the entities of the first load are replaced
    // and a pointer to Eye could not be used afterwards.
    EntityId firstEye = Path("P1/Head/Eye")->Id();
    std::string error;
    // Two more loads after the one at boot: the second reload also catches a first reload that
    // altered the stored field values.
    for (int load = 0; load < 2; load++) {
        ASSERT_TRUE(game->scenes.LoadNow("Main", error)) << error;
        EXPECT_EQ(states(), first);
        // Equal state text is not enough here. The reference has to lead to the Eye of the present
        // load; a reference kept from an earlier load would name an entity that is gone.
        EXPECT_EQ(Resolved(HolderAt("Holder")->target), Path("P1/Head/Eye"));
    }
    EXPECT_FALSE(Path("P1/Head/Eye")->Id() == firstEye) << "a new entity each load";
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

// Early and the button both come before the entity they name, so references cannot be resolved
// while entities are created one by one in file order. The test covers a path, a bare name in a
// list and a button's click target.
TEST_F(ContentTest, ReferencesMayNameEntitiesLaterInTheScene) {
    WriteScene("Main", R"([
      { "name": "Early", "behaviours": [ { "type": "TestHolder", "fields": { "target": "Later/Kid", "targets": ["Later"] } } ] },
      { "name": "Canvas", "widget": { "kind": "canvas" }, "children": [
        { "name": "Go", "widget": { "kind": "button", "rect": [0, 0, 100, 100],
            "onClick": { "target": "Later", "method": "Ping" } } } ] },
      { "name": "Later", "behaviours": [ { "type": "TestProbe" } ], "children": [ { "name": "Kid" } ] } ])");
    Boot();
    EXPECT_TRUE(logLines.empty()) << logLines.front();
    TestHolder* h = HolderAt("Early");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Resolved(h->target), Path("Later/Kid"));
    ASSERT_EQ(h->targets.size(), 1u);
    EXPECT_EQ(Resolved(h->targets[0]), Path("Later"));
    EXPECT_EQ(game->world.Get(Path("Canvas/Go")->widget->onClick.target), Path("Later"));
}

TEST_F(ContentTest, AReferenceToAMissingEntityRefusesTheSceneAndTheCurrentOneStays) {
    WriteScene("Main", R"([ { "name": "Stay" } ])");
    WriteScene("Second", R"([ { "name": "Holder", "behaviours": [ { "type": "TestHolder",
                                "fields": { "target": "Nobody", "count": 2 } } ] } ])");
    Boot();
    std::string error;
    // The missing entity has to be found before the running scene is taken down. Were it noticed
    // during the build, Stay would already be gone and there would be nothing to go back to.
    EXPECT_FALSE(game->scenes.LoadNow("Second", error));
    EXPECT_NE(error.find("Second.json: entity 'Holder': TestHolder: field 'target': no entity 'Nobody'"), std::string::npos)
        << error;
    EXPECT_EQ(game->scenes.ActiveName(), "Main");
    EXPECT_NE(Path("Stay"), nullptr);
}

// A scene may rely on a resident entity that an earlier scene left behind.
TEST_F(ContentTest, AReferenceMayNameAResidentEntityOfAnEarlierScene) {
    WriteScene("Main", R"([ { "name": "Keeper", "resident": true } ])");
    WriteScene("Second", R"([ { "name": "Holder", "behaviours": [ { "type": "TestHolder",
                                "fields": { "target": "Keeper" } } ] } ])");
    Boot();
    std::string error;
    // Nothing in Second.json is called Keeper. The load can succeed because the check also counts
    // the resident that Main left in the world.
    ASSERT_TRUE(game->scenes.LoadNow("Second", error)) << error;
    EXPECT_EQ(Resolved(HolderAt("Holder")->target), Path("Keeper"));
}

// A scene's references are worked out from its description once; each load must still find
// what a search of the built world finds: a resident entity of the same name or root path
// comes first (and stops doing so once renamed), a root path takes the first root under which
// the rest is found, a copy looks below itself first.
TEST_F(ContentTest, ReferencesOfEveryLoadNameWhatASearchOfTheWorldFinds) {
    // Box's references mix names inside the copy (Inner, "."), a path to another root (Twin/Leaf)
    // and bare names that exist outside it (Kid, Keeper), so a search that starts at the copy also
    // has to go on in the rest of the world.
    WriteTemplates(R"({ "Box": { "children": [ { "name": "Inner" } ],
      "behaviours": [ { "type": "TestHolder", "fields": { "target": "Twin/Leaf", "targets": [".", "Inner", "Kid", "Keeper"] } } ] } })");
    WriteScene("Main", R"([ { "name": "Keeper", "resident": true, "children": [ { "name": "Kid" } ] } ])");
    // Each of the awkward names occurs twice. Keeper and Keeper/Kid compete with the resident left
    // by Main, and the first Twin has no Leaf, so Twin and Twin/Leaf lead to different roots.
    WriteScene("Second", R"([
      { "name": "Holder", "behaviours": [ { "type": "TestHolder", "fields": {
          "target": "Keeper", "targets": ["Keeper/Kid", "Twin", "Twin/Leaf", "Kid", "Copy/Inner", "Copy", "Inner"] } } ] },
      { "name": "Keeper", "children": [ { "name": "Kid" } ] },
      { "name": "Twin" },
      { "name": "Twin", "children": [ { "name": "Leaf" } ] },
      { "template": "Box", "name": "Copy" },
      { "name": "Canvas", "widget": { "kind": "canvas" }, "children": [
        { "name": "Go", "widget": { "kind": "button", "rect": [0, 0, 10, 10],
            "onClick": { "target": "Keeper", "method": "Ping", "argEntity": "Twin/Leaf" } } } ] } ])");
    Boot();
    Entity* resident = Path("Keeper");
    ASSERT_NE(resident, nullptr);
    std::string error;
    // Compares a holder's references with a live search. paths[0] belongs to target and the rest
    // to targets in order, hence paths.size() - 1 and the index i - 1. For an entity outside a
    // copy root is null, and the search then covers the whole world.
    auto expectSearchResults = [&](const char* holder, Entity* root, const std::vector<std::string>& paths) {
        SCOPED_TRACE(holder);
        TestHolder* h = HolderAt(holder);
        ASSERT_NE(h, nullptr);
        // The "." is answered here with the copy's root; the other paths go to ResolveEntityPath.
        auto search = [&](const std::string& p) { return root && p == "." ? root : ResolveEntityPath(game->world, root, p); };
        ASSERT_EQ(h->targets.size(), paths.size() - 1);
        EXPECT_EQ(Resolved(h->target), search(paths[0])) << paths[0];
        for (size_t i = 1; i < paths.size(); i++) EXPECT_EQ(Resolved(h->targets[i - 1]), search(paths[i])) << paths[i];
    };
    auto expectAll = [&] {
        expectSearchResults("Holder", nullptr, {"Keeper", "Keeper/Kid", "Twin", "Twin/Leaf", "Kid", "Copy/Inner", "Copy", "Inner"});
        expectSearchResults("Copy", Path("Copy"), {"Twin/Leaf", ".", "Inner", "Kid", "Keeper"});
        const Widget& go = *Path("Canvas/Go")->widget;
        EXPECT_EQ(game->world.Get(go.onClick.target), ResolveEntityPath(game->world, nullptr, "Keeper"));
        EXPECT_EQ(game->world.Get(go.onClick.argEntity), Path("Twin/Leaf"));
    };
    // The first pass works the references out and the second uses them again with new entities, so
    // both have to agree with the search.
    for (int load = 0; load < 2; load++) {
        ASSERT_TRUE(game->scenes.LoadNow("Second", error)) << error;
        expectAll();
        // expectAll compares two lookups with each other, and both could be wrong in the same way.
        // These lines fix the answer to known entities.
        EXPECT_EQ(Resolved(HolderAt("Holder")->target), resident) << "the resident comes first";
        EXPECT_EQ(Resolved(HolderAt("Holder")->targets[0]), resident->GetChild(0));
        // The roots are in order of creation: the resident Keeper is 0, then Holder 1, the scene's
        // own Keeper 2, the Twin without children 3 and the Twin with Leaf 4.
        EXPECT_EQ(Resolved(HolderAt("Holder")->targets[2]), game->world.Roots()[4]->GetChild(0)) << "the second Twin's Leaf";
    }
    // After the rename the same scene has to resolve differently: Keeper now means the scene's own
    // entity. An answer remembered from the earlier loads would still point to the resident. The
    // child keeps its name, so a bare Kid goes on finding the resident's.
    resident->name = "Retired";  // names may change at run time
    ASSERT_TRUE(game->scenes.LoadNow("Second", error)) << error;
    expectAll();
    Entity* own = Path("Keeper");
    ASSERT_NE(own, resident);
    EXPECT_EQ(Resolved(HolderAt("Holder")->target), own);
    EXPECT_EQ(Resolved(HolderAt("Copy")->targets[2]), resident->GetChild(0)) << "a bare name: the resident's Kid was made first";
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

// The games of one process share what they parsed from the same files; each still sees the
// files as they are at its boot (an edit that keeps the size too) and plays with its own materials.
TEST_F(ContentTest, ALaterGameReadsTheFilesAsTheyAreAtItsBootAndKeepsItsOwnMaterials) {
    // Writes a template file and a scene that differ between calls only in count and label. With a
    // one-digit count and a three-letter label the file sizes stay equal, so a change cannot be
    // told by size.
    auto write = [&](int count, const char* label) {
        WriteTemplates(std::string(R"({ "Thing": { "behaviours": [ { "type": "TestHolder", "fields": { "count": )") +
                       std::to_string(count) + " } } ] } }");
        WriteScene("Main", std::string(R"([ { "template": "Thing" }, { "name": "Holder", "behaviours": [
                                            { "type": "TestHolder", "fields": { "label": ")") + label + R"(" } } ] } ])");
    };
    write(1, "one");
    Boot();
    ASSERT_NE(HolderAt("Thing"), nullptr);
    EXPECT_EQ(HolderAt("Thing")->count, 1);
    EXPECT_EQ(HolderAt("Holder")->label, "one");
    int red = game->content.MaterialIndex("Red");
    // Paints the first game's Red green. If games shared their material table, the next game would
    // start with r = 0.
    game->content.Materials()[red].color = {0, 1, 0, 1};
    // Moves the first game out of the fixture so that it stays alive while Boot puts a new one in
    // its place; both material tables can then be compared.
    std::unique_ptr<Game> first = std::move(game);

    Boot();
    EXPECT_EQ(HolderAt("Thing")->count, 1);
    EXPECT_FLOAT_EQ(game->content.Materials()[red].color.r, 1) << "the first game's change stays its own";
    EXPECT_FLOAT_EQ(first->content.Materials()[red].color.g, 1);

    // Rewrites the files after two games have read them. Results kept from the earlier parse have
    // to be given up for the template file and for the scene alike.
    write(2, "two");  // the same sizes
    Boot();
    EXPECT_EQ(HolderAt("Thing")->count, 2) << "the template as it is now";
    EXPECT_EQ(HolderAt("Holder")->label, "two") << "the scene as it is now";
    // A template file that was good at earlier boots and is bad now has to be refused: success in
    // an earlier game must not stand in for checking the new text.
    WriteTemplates(R"({ "Thing": { "behaviours": [ { "type": "TestHolder", "fields": { "count": "x" } } ] } })");
    std::string error;
    EXPECT_FALSE(TryBoot(error));
    EXPECT_NE(error.find("basic.json: template 'Thing': TestHolder: field 'count': expected a whole number"), std::string::npos)
        << error;
}

// Another behaviour class under a shipped name, for a game that registers one.
class NarrowHolder : public Behaviour {
public:
    const char* TypeName() const override { return "TestHolder"; }
    void Fields(FieldVisitor& v) override { v.Field("count", count); }
    int count = 0;
};

// A scene another game loaded is still checked against what this game has: the residents of
// the scenes it loaded itself and the behaviour classes it registered.
TEST_F(ContentTest, ALaterGameChecksASceneAgainstItsOwnEarlierScenesAndBehaviourTypes) {
    WriteScene("Third", R"([ { "name": "Keeper", "resident": true } ])");
    WriteScene("Second", R"([ { "name": "Holder", "behaviours": [ { "type": "TestHolder",
                                "fields": { "target": "Keeper", "label": "x" } } ] } ])");
    Boot();
    std::string error;
    // Third has to be loaded before Second, because its resident Keeper is what Second's reference
    // names.
    ASSERT_TRUE(game->scenes.LoadNow("Third", error)) << error;
    ASSERT_TRUE(game->scenes.LoadNow("Second", error)) << error;

    // The new game's world has no Keeper. Second.json was accepted a moment ago by the game
    // before, but that verdict depended on that game's residents and must not be carried over.
    Boot();
    EXPECT_FALSE(game->scenes.LoadNow("Second", error)) << "this game never loaded the scene that leaves Keeper";
    EXPECT_NE(error.find("Second.json: entity 'Holder': TestHolder: field 'target': no entity 'Keeper'"), std::string::npos)
        << error;
    error.clear();
    // Once this game has loaded Third itself, the same unchanged Second.json is accepted.
    ASSERT_TRUE(game->scenes.LoadNow("Third", error)) << error;
    EXPECT_TRUE(game->scenes.LoadNow("Second", error)) << error;

    error.clear();
    // This game registers NarrowHolder through the callback. Third is loaded first again so that
    // Keeper exists and the refusal of Second can come from the unknown field alone.
    ASSERT_TRUE(TryBoot(error, [](BehaviourTypes& t) { t.Add<NarrowHolder>(); })) << error;
    ASSERT_TRUE(game->scenes.LoadNow("Third", error)) << error;
    EXPECT_FALSE(game->scenes.LoadNow("Second", error));
    EXPECT_NE(error.find("Second.json: entity 'Holder': TestHolder: field 'label': unknown field"), std::string::npos)
        << error;
}

TEST_F(ContentTest, SpawnPlacesACopyAtAPositionWithoutRotationOrUnderAParent) {
    WritePlayerContent();
    Boot();
    TemplateRef bullet = HolderAt("P1")->prefab;
    const Vec3 at{1, 2, 3};
    // The position is passed by pointer, and null means the template's own values, as in the
    // Player spawn below. Here the position replaces Bullet's [9, 9, 9], and its 45 degree turn is
    // dropped as well.
    Entity* b = game->Spawn(bullet, &at);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Near(b->Position(), at));
    EXPECT_TRUE(SameRotation(b->Rotation(), kQuatIdentity)) << "a spawn at a position has no rotation";
    EXPECT_EQ(Resolved(b->Get<TestHolder>()->target), b) << "'.' is the new copy";
    game->Tick(0.02f);
    // Bullet's body is dynamic, so one 0.02 s physics step is enough for it to fall a little. An
    // entity spawned without a body would stay at y = 2.
    EXPECT_LT(b->Position().y, at.y) << "it got its physics body";

    Entity* parent = Path("Holder");
    // Moves the parent away from the origin so that local and world positions differ: the child's
    // local [0, 1, 0] becomes [10, 1, 0] in the world.
    parent->localPosition = {10, 0, 0};
    Entity* child = game->Spawn(*game->content.Template("Player"), nullptr, parent);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_TRUE(Near(child->localPosition, {0, 1, 0})) << "the template's values, local to the parent";
    EXPECT_TRUE(Near(child->Position(), {10, 1, 0}));
    EXPECT_EQ(Resolved(child->Get<TestHolder>()->target), child->FindChild("Head"));
    EXPECT_EQ(game->world.PathOf(*child->FindChild("Head")), "Holder/Player/Head");

    Entity* placed = game->Spawn(bullet, &at, parent);
    ASSERT_NE(placed, nullptr);
    // With the parent at x = 10, the world position [1, 2, 3] requires a local position of [-9, 2,
    // 3]. Storing the given position as local would put the entity at x = 11.
    EXPECT_TRUE(Near(placed->Position(), at)) << "the position is a world position";
    EXPECT_EQ(placed->Parent(), parent);

    // A reference with a name but no description stands for a template that was not found. Spawn
    // gives back null and logs the name instead of reading through the null pointer.
    EXPECT_EQ(game->Spawn(TemplateRef{"Ghost", nullptr}), nullptr);
    EXPECT_TRUE(LogHas("error: spawn: no template 'Ghost'"));
}

// open + n times, then the innermost value, then close n times.
static std::string Nested(const std::string& open, const std::string& close, int n, const std::string& inner = "") {
    std::string out;
    for (int i = 0; i < n; i++) out += open;
    out += inner;
    for (int i = 0; i < n; i++) out += close;
    return out;
}

// Templates T0 .. Tn-1, each holding a copy of the next: no cycle, but deep.
static std::string DeepTemplateChain(int n) {
    std::string list;
    for (int i = 0; i < n; i++) {
        list += (i ? ", " : "") + std::string("\"T") + std::to_string(i) + "\": { " +
                (i + 1 < n ? "\"children\": [ { \"name\": \"k\", \"template\": \"T" + std::to_string(i + 1) + "\" } ]" : "") +
                " }";
    }
    return "{ \"templates\": { " + list + " } }";
}

// Each row describes one way to spoil the content and the pieces of text the error has to contain.
// The pieces name the file, the place inside it and the reason, as far as the row lists them, so
// wording between them may change freely.
TEST_F(ContentTest, BadFilesAreRefusedWithTheFileTheEntityAndTheField) {
    struct Case {
        const char* what;
        // Written over the default content, so a row lists just the files it changes or adds. Two
        // entries are needed where the fault arises between files, such as a template and its bad
        // override.
        std::vector<std::pair<std::string, std::string>> files;  // below the content directory
        std::vector<std::string> expected;                       // parts of the error
    };
    // Wraps a list of entities as the file of the scene Main, the one that is read at boot, so a
    // fault in it makes the boot itself fail.
    auto scene = [](const std::string& entities) {
        return std::pair<std::string, std::string>{"scenes/Main.json", "{ \"scene\": \"Main\", \"entities\": " + entities + " }"};
    };
    // The number rows sit just past their limits: 2147483648 is one more than the largest signed
    // 32-bit number, -2147483649 one less than the smallest, and 1e39 exceeds the largest float,
    // about 3.4e38. The 10,000-deep rows have to end in an error and not in exhausted stack space.
    // In the row with 40 chained templates the file's own nesting is shallow, and the depth
    // appears when the copies are expanded.
    const std::vector<Case> cases = {
        {"unknown entity field", {scene(R"([ { "name": "E", "colour": [1, 1, 1] } ])")},
         {"Main.json", "entity 'E'", "field 'colour'", "unknown field"}},
        {"wrong type", {scene(R"([ { "name": "E", "position": "up" } ])")}, {"Main.json", "entity 'E'", "field 'position'"}},
        {"wrong type in a child", {scene(R"([ { "name": "E", "children": [ { "name": "Kid", "active": "yes" } ] } ])")},
         {"Main.json", "'E'/Kid", "field 'active'"}},
        {"unknown behaviour type", {scene(R"([ { "name": "E", "behaviours": [ { "type": "Nope" } ] } ])")},
         {"Main.json", "entity 'E'", "no behaviour type 'Nope'"}},
        {"behaviour field of the wrong type",
         {scene(R"([ { "name": "E", "behaviours": [ { "type": "TestHolder", "fields": { "count": "three" } } ] } ])")},
         {"Main.json", "entity 'E'", "TestHolder", "field 'count'", "whole number"}},
        {"unknown behaviour field",
         {scene(R"([ { "name": "E", "behaviours": [ { "type": "TestHolder", "fields": { "bogus": 1 } } ] } ])")},
         {"entity 'E'", "TestHolder", "field 'bogus'", "unknown field"}},
        {"unknown field of a record",
         {scene(R"([ { "name": "E", "behaviours": [ { "type": "TestHolder", "fields": { "recs": [ { "oops": 1 } ] } } ] } ])")},
         {"entity 'E'", "field 'recs[0].oops'"}},
        {"unknown template", {scene(R"([ { "template": "Ghost", "name": "G" } ])")},
         {"Main.json", "entity 'G'", "field 'template'", "no template 'Ghost'"}},
        {"unknown template in a field",
         {scene(R"([ { "name": "E", "behaviours": [ { "type": "TestHolder", "fields": { "prefab": "Ghost" } } ] } ])")},
         {"entity 'E'", "field 'prefab'", "no template 'Ghost'"}},
        {"unknown material of a mesh", {scene(R"([ { "name": "E", "mesh": { "mesh": "box", "material": "Plaid" } } ])")},
         {"Main.json", "entity 'E'", "field 'material'", "no material 'Plaid'"}},
        {"unknown material in a field",
         {scene(R"([ { "name": "E", "behaviours": [ { "type": "TestHolder", "fields": { "mat": "Plaid" } } ] } ])")},
         {"entity 'E'", "field 'mat'", "no material 'Plaid'"}},
        {"bad JSON", {{"scenes/Main.json", "{ \"scene\": \"Main\", \"entities\": [ { "}}, {"Main.json", "not valid JSON"}},
        {"missing scene file", {{"scenes.json", R"({ "scenes": [ { "name": "Main", "file": "scenes/Gone.json" } ] })"}},
         {"Gone.json", "cannot be read"}},
        {"scene named otherwise than in the list", {{"scenes/Main.json", R"({ "scene": "Other", "entities": [] })"}},
         {"Main.json", "'Other'", "'Main'"}},
        {"body without collider", {scene(R"([ { "name": "E", "body": { "kind": "dynamic" } } ])")},
         {"Main.json", "entity 'E'", "field 'body'", "needs a collider"}},
        {"dynamic body without mass",
         {scene(R"([ { "name": "E", "body": { "mass": 0 }, "collider": { "shape": "box" } } ])")},
         {"entity 'E'", "body", "field 'mass'"}},
        {"unknown widget kind", {scene(R"([ { "name": "E", "widget": { "kind": "wobble" } } ])")},
         {"Main.json", "entity 'E'", "widget", "field 'kind'", "unknown widget kind 'wobble'"}},
        {"button binding without a method",
         {scene(R"([ { "name": "E", "widget": { "kind": "button", "onClick": { "target": "X" } } } ])")},
         {"entity 'E'", "onClick", "needs a method"}},
        {"bad template",
         {{"templates/extra.json", R"({ "templates": { "T": { "children": [ { "name": "C", "scale": [1, 2] } ] } } })"}},
         {"extra.json", "template 'T'", "/C", "field 'scale'"}},
        {"template defined twice",
         {{"templates/a.json", R"({ "templates": { "T": {} } })"}, {"templates/b.json", R"({ "templates": { "T": {} } })"}},
         {"b.json", "template 'T'", "a.json"}},
        {"bad override of a template",
         {{"templates/extra.json", R"({ "templates": { "T": { "behaviours": [ { "type": "TestHolder" } ] } } })"},
          scene(R"([ { "template": "T", "name": "Copy",
                       "behaviours": [ { "type": "TestHolder", "fields": { "count": 1.5 } } ] } ])")},
         {"Main.json", "entity 'Copy'", "field 'count'"}},
        {"bad material", {{"materials.json", R"({ "materials": { "M": { "color": "red" } } })"}},
         {"materials.json", "material 'M'", "field 'color'"}},
        {"no scene list", {{"scenes.json", R"({ "scenes": [] })"}}, {"scenes.json"}},
        {"effects not in a table", {{"effects.json", R"({ "fx": [] })"}}, {"effects.json", "expected"}},
        {"effect without emitters", {{"effects.json", R"({ "effects": { "fx_a": { "duration": 1 } } })"}},
         {"effects.json", "effect 'fx_a'", "emitters"}},
        {"effect of no time", {{"effects.json", R"({ "effects": { "fx_a": { "duration": 0, "emitters": [ { "motion": "grow", "shape": "ring" } ] } } })"}},
         {"effect 'fx_a'", "field 'duration'", "positive"}},
        {"unknown motion of an emitter",
         {{"effects.json", R"({ "effects": { "fx_a": { "emitters": [ { "motion": "grow", "shape": "dot" }, { "motion": "spiral", "shape": "dot" } ] } } })"}},
         {"effect 'fx_a' emitter 1", "field 'motion'", "grow, burst"}},
        {"unknown shape of an emitter", {{"effects.json", R"({ "effects": { "fx_a": { "emitters": [ { "motion": "burst", "shape": "star" } ] } } })"}},
         {"emitter 0", "field 'shape'"}},
        {"emitter of no particles",
         {{"effects.json", R"({ "effects": { "fx_a": { "emitters": [ { "motion": "burst", "shape": "dot", "count": 0 } ] } } })"}},
         {"emitter 0", "field 'count'"}},
        {"emitter living negative time",
         {{"effects.json", R"({ "effects": { "fx_a": { "emitters": [ { "motion": "rise", "shape": "heart", "life": -1 } ] } } })"}},
         {"emitter 0", "field 'life'", "negative"}},
        {"unknown field of an emitter",
         {{"effects.json", R"({ "effects": { "fx_a": { "emitters": [ { "motion": "orbit", "shape": "spark", "speed": 2 } ] } } })"}},
         {"emitter 0", "field 'speed'", "unknown field"}},
        {"emitter's range of the wrong type",
         {{"effects.json", R"({ "effects": { "fx_a": { "emitters": [ { "motion": "thrown", "shape": "coin", "up": 5 } ] } } })"}},
         {"emitter 0", "field 'up'"}},
        {"template holding a copy of itself",
         {{"templates/extra.json", R"({ "templates": { "A": { "children": [ { "template": "A" } ] } } })"}},
         {"extra.json", "template 'A'", "cycle", "'A' -> 'A'"}},
        {"templates holding copies of each other",
         {{"templates/extra.json", R"({ "templates": { "A": { "children": [ { "name": "b", "template": "B" } ] },
                                                       "B": { "children": [ { "name": "a", "template": "A" } ] } } })"}},
         {"extra.json", "template 'A'", "cycle", "'A' -> 'B' -> 'A'"}},
        {"children nested 10,000 deep", {scene("[" + Nested("{ \"name\": \"E\", \"children\": [", "] }", 10000) + "]")},
         {"Main.json", "entity 'E/E/E", "nested deeper"}},
        {"a field's arrays nested 10,000 deep",
         {scene(R"([ { "name": "E", "behaviours": [ { "type": "TestHolder", "fields": { "numbers": )" +
                Nested("[", "]", 10000) + " } } ] } ]")},
         {"Main.json", "entity 'E'", "nested deeper"}},
        {"objects in meta nested 10,000 deep",
         {{"scenes/Main.json", R"({ "scene": "Main", "meta": )" + Nested("{ \"a\": ", "}", 10000, "1") + " }"}},
         {"Main.json", "nested deeper"}},
        {"a deep override merged into a template copy",
         {{"templates/extra.json", R"({ "templates": { "T": { "behaviours": [ { "type": "TestHolder" } ] } } })"},
          scene(R"([ { "template": "T", "name": "Copy", "behaviours": [ { "type": "TestHolder", "fields": { "recs": )" +
                Nested("{ \"what\": ", "}", 10000, "1") + " } } ] } ]")},
         {"Main.json", "entity 'Copy'", "nested deeper"}},
        {"entities nested deep through templates",
         {{"templates/extra.json", DeepTemplateChain(40)}, scene(R"([ { "template": "T0", "name": "Top" } ])")},
         {"extra.json", "nested deeper"}},
        {"whole number past 32 bits",
         {scene(R"([ { "name": "E", "behaviours": [ { "type": "TestHolder", "fields": { "count": 2147483648 } } ] } ])")},
         {"Main.json", "entity 'E'", "field 'count'", "out of range"}},
        {"whole number below 32 bits",
         {scene(R"([ { "name": "E", "camera": { "depth": -2147483649 } } ])")}, {"Main.json", "entity 'E'", "field 'depth'", "out of range"}},
        {"number past a float", {scene(R"([ { "name": "E", "behaviours": [ { "type": "TestHolder", "fields": { "speed": 1e300 } } ] } ])")},
         {"Main.json", "entity 'E'", "field 'speed'", "out of range"}},
        {"vector past a float", {scene(R"([ { "name": "E", "position": [0, 1e39, 0] } ])")}, {"Main.json", "entity 'E'", "field 'position'"}},
        {"reference to a missing entity",
         {scene(R"([ { "name": "E", "children": [ { "name": "Kid", "behaviours": [ { "type": "TestHolder",
                                                               "fields": { "targets": ["E", "Gone"] } } ] } ] } ])")},
         {"Main.json", "entity 'E/Kid'", "field 'targets'", "no entity 'Gone'"}},
        {"button bound to a missing entity",
         {scene(R"([ { "name": "E", "widget": { "kind": "button", "onClick": { "target": "X", "method": "Ping" } } } ])")},
         {"Main.json", "entity 'E'", "no entity 'X'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the default files back before the row's own are written, so the boot fails for this
        // row's reason and not for what an earlier row left.
        WriteDefaults();
        for (const auto& [file, text] : c.files) Write(file, text);
        std::string error;
        EXPECT_FALSE(TryBoot(error));
        // The pieces are looked for one by one, in no set order. Each missing piece is reported
        // together with the full error text.
        for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << part << " in: " << error;
        game->Tick(0.02f);  // a refused game still runs its (empty) frames
        // A refused boot must not leave half of a scene behind: entities read before the fault was
        // met do not count either.
        EXPECT_EQ(game->world.Count(), 0);
    }
}

TEST_F(ContentTest, ABadLaterSceneIsRefusedWhenLoadedAndTheCurrentOneStays) {
    WriteScene("Main", R"([ { "name": "Stay", "behaviours": [ { "type": "TestProbe" } ] } ])");
    WriteScene("Second", R"([ { "name": "E", "behaviours": [ { "type": "Nope" } ] } ])");
    Boot();  // only the first scene is read at start
    std::string error;
    // Boot succeeded because Second.json had not been looked at. ValidateAllScenes goes through
    // the later scenes too and reports the fault without loading anything.
    EXPECT_FALSE(game->content.ValidateAllScenes(error));
    EXPECT_NE(error.find("Second.json"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(game->scenes.LoadNow("Second", error));
    EXPECT_NE(error.find("no behaviour type 'Nope'"), std::string::npos) << error;
    // Nowhere is missing from the scene list, so this fails on the name, whereas Second is a
    // listed scene whose file is bad.
    EXPECT_FALSE(game->scenes.LoadNow("Nowhere", error));
    EXPECT_NE(error.find("unknown scene 'Nowhere'"), std::string::npos) << error;
    EXPECT_EQ(game->scenes.ActiveName(), "Main");

    // LoadScene accepts the request because the name is known; the file is read during the next
    // tick. By then there is no caller to return an error to, so the failure goes to the log.
    EXPECT_TRUE(game->scenes.LoadScene("Second"));
    game->Tick(0.02f);
    EXPECT_TRUE(LogHas("error: scene load:"));
    EXPECT_TRUE(LogHas("Second.json"));
    EXPECT_EQ(game->scenes.ActiveName(), "Main");
    ASSERT_NE(Path("Stay"), nullptr);
    EXPECT_TRUE(Path("Stay")->ActiveInHierarchy());
    Journal().clear();
    game->Tick(0.02f);
    // Exactly one Update shows that the old scene still runs after the failed load and was not
    // built a second time beside itself.
    EXPECT_EQ(JournalWith("Stay.Update").size(), 1u);
}

// Something other than a readable file where a content file should be is a bad file too.
TEST_F(ContentTest, ADirectoryOrFifoInPlaceOfAContentFileIsRefused) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // Changes the default content on disk. It is a function and not a list of texts, as in the
        // test of bad files, because a directory or a FIFO cannot be expressed as file contents.
        std::function<void()> make;
        const char* file;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"materials as a directory", [&] { fs::remove(dir / "content/materials.json"); fs::create_directories(dir / "content/materials.json"); },
         "materials.json", "is a directory"},
        {"a template file as a directory", [&] { fs::create_directories(dir / "content/templates/more.json"); }, "more.json",
         "is a directory"},
        {"the scene as a FIFO",
         [&] {
             // The default scene file has to go first, since mkfifo fails when the path exists. A
             // plain open of a FIFO for reading waits for a writer, so a loader that did not check
             // the kind of file would hang here instead of reporting an error.
             fs::remove(dir / "content/scenes/Main.json");
             ASSERT_EQ(mkfifo((dir / "content/scenes/Main.json").c_str(), 0600), 0);
         },
         "Main.json", "not a regular file"},
        {"a scene list entry naming a folder", [&] { Write("scenes.json", R"({ "scenes": [ { "name": "Main", "file": "scenes" } ] })"); },
         "scenes", "is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The defaults come first and make then spoils them. In the other order WriteDefaults
        // would work against the directory or FIFO that was just put in place.
        WriteDefaults();
        c.make();
        std::string error;
        EXPECT_FALSE(TryBoot(error));
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
