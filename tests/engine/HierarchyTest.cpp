// Finding entities, the transform hierarchy, rotations and seeded random numbers.

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "EngineFixture.h"
#include "platform/Projection.h"
#include "platform/Random.h"

using HierarchyTest = EngineTest;

// Two entities are named Child: an inactive one below Root and, made later, an active root.
// Lookups by name or tag must pass over the first, while paths reach it.
TEST_F(HierarchyTest, FindSeesActiveEntitiesAndFindPathSeesAll) {
    WriteScene("Main", R"([
        { "name": "Root", "tag": "Team",
          "children": [ { "name": "Child", "tag": "Team", "active": false,
                          "children": [ { "name": "Leaf" } ] },
                        { "name": "Other", "tag": "Team" } ] },
        { "name": "Child", "tag": "Solo" } ])");
    Boot();
    Entity* root = Path("Root");
    ASSERT_NE(root, nullptr);
    Entity* hidden = root->GetChild(0);
    Entity* other = root->GetChild(1);
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(hidden->name, "Child");
    EXPECT_EQ(other->name, "Other");
    EXPECT_EQ(root->GetChild(2), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);

    EXPECT_EQ(Path("Root/Child"), hidden) << "paths see inactive entities";
    EXPECT_EQ(Path("Root/Child/Leaf"), hidden->GetChild(0));
    EXPECT_EQ(Path("Root/Nope"), nullptr);
    // The root named Child has no Leaf and the nested one has, so a match here would mean the
    // search had started below a root.
    EXPECT_EQ(Path("Child/Leaf"), nullptr) << "a path with a slash starts at a root";
    EXPECT_EQ(game->world.PathOf(*hidden->GetChild(0)), "Root/Child/Leaf");

    Entity* solo = game->world.Find("Child");
    ASSERT_NE(solo, nullptr);
    EXPECT_EQ(solo->tag, "Solo") << "Find skips the inactive Child made before it";
    EXPECT_EQ(game->world.Find("Leaf"), nullptr) << "inactive through its parent";
    EXPECT_EQ(game->world.FindWithTag("Team"), root);
    EXPECT_EQ(game->world.FindAllWithTag("Team"), (std::vector<Entity*>{root, other}));

    hidden->SetActive(true);
    // Now both are active and the earlier one answers. Leaf comes back with its parent, having
    // never been switched off itself.
    EXPECT_EQ(game->world.Find("Child"), hidden);
    EXPECT_EQ(game->world.Find("Leaf"), hidden->GetChild(0));
    game->Destroy(*root);
    // Nothing has been flushed yet, so being marked for destruction is enough to hide an entity,
    // even from paths.
    EXPECT_EQ(game->world.FindWithTag("Team"), nullptr) << "a dying entity is not found";
    EXPECT_EQ(Path("Root"), nullptr);
}

// Paths from a root follow the roots as they come and go: made, re-parented either way,
// destroyed; the first root of a name in creation order wins.
TEST_F(HierarchyTest, PathsFollowTheRootsAsTheyChange) {
    WriteScene("Main", R"([ { "name": "A", "children": [ { "name": "Leaf" } ] } ])");
    Boot();
    World& w = game->world;
    Entity* a = Path("A");
    Entity* aLeaf = Path("A/Leaf");
    ASSERT_NE(aLeaf, nullptr);

    Entity* b = w.Create("B");
    Entity* bLeaf = w.Create("Leaf", b);
    EXPECT_EQ(Path("B/Leaf"), bLeaf) << "a root made after the last lookup";

    Entity* second = w.Create("A");
    Entity* secondLeaf = w.Create("Leaf", second);
    EXPECT_EQ(Path("A/Leaf"), aLeaf) << "the first A in creation order answers";

    b->SetParent(a);
    EXPECT_EQ(Path("B/Leaf"), nullptr) << "no longer a root";
    EXPECT_EQ(Path("A/B/Leaf"), bLeaf);
    b->SetParent(nullptr);
    EXPECT_EQ(Path("B/Leaf"), bLeaf) << "a root again";
    Entity* cup = w.Create("Cup", a);
    Entity* handle = w.Create("Handle", cup);
    EXPECT_EQ(Path("Cup/Handle"), nullptr);
    cup->SetParent(nullptr);
    EXPECT_EQ(Path("Cup/Handle"), handle) << "a child made a root";

    game->Destroy(*a);
    // Frees the first A with its Leaf, so a and aLeaf must not be used after this. B and Cup were
    // made roots again and are not taken along.
    w.FlushDestroyed();
    EXPECT_EQ(Path("A/Leaf"), secondLeaf) << "the first A is gone";
    std::vector<Entity*> roots = w.Roots();
    // B went from root to child and back, which must not leave it listed twice or dropped.
    EXPECT_EQ(std::count(roots.begin(), roots.end(), b), 1);
    EXPECT_EQ(std::count(roots.begin(), roots.end(), second), 1);
}

// The parent is at (1, 2, 3) with yaw 90 and scale 2. The child's local (1, 0, 0) is scaled to (2,
// 0, 0), turned to (0, 0, -2) and added, giving (1, 2, 1).
TEST_F(HierarchyTest, TransformsComposeThroughARotatedScaledParent) {
    Boot();
    Entity* parent = game->world.Create("Parent");
    parent->localPosition = {1, 2, 3};
    parent->localRotation = Quat::Euler(0, 90, 0);
    parent->localScale = {2, 2, 2};
    Entity* child = game->world.Create("Child", parent);
    child->localPosition = {1, 0, 0};
    child->localRotation = Quat::Euler(0, 90, 0);
    child->localScale = {1, 3, 1};

    // Yaw 90: local +x points along world -z, local +z along world +x.
    EXPECT_TRUE(Near(child->Position(), {1, 2, 1}));
    EXPECT_TRUE(Near(child->Forward(), {0, 0, -1}));
    EXPECT_TRUE(Near(child->LossyScale(), {2, 6, 2}));
    EXPECT_TRUE(Near(parent->TransformPoint({0, 1, 1}), {3, 4, 3}));

    // World setters round-trip through the local values.
    const Vec3 points[] = {{0, 0, 0}, {5, -1, 2}, {-3, 7, 0.5f}};
    for (const Vec3& p : points) {
        child->SetPosition(p);
        EXPECT_TRUE(Near(child->Position(), p));
    }
    child->SetPosition({3, 2, 3});
    EXPECT_TRUE(Near(child->localPosition, {0, 0, 1})) << "world +x is the parent's local +z, halved by its scale";
    child->SetRotation(kQuatIdentity);
    EXPECT_TRUE(SameRotation(child->Rotation(), kQuatIdentity));
    EXPECT_TRUE(SameRotation(child->localRotation, Quat::Euler(0, -90, 0)));

    child->SetEulerAngles({0, 45, 0});
    EXPECT_TRUE(Near(child->EulerAngles(), {0, 45, 0}, 1e-3f));
    // Moves one world unit, whatever the parent's scale of 2: sine and cosine of 45 degrees are
    // both the square root of 0.5.
    child->Translate({0, 0, 1}, false);  // along its own forward
    EXPECT_TRUE(Near(child->Position(), Vec3{3, 2, 3} + Vec3{std::sqrt(0.5f), 0, std::sqrt(0.5f)}));
}

// The world position is worked out from the root down; it must stay, bit for bit, the parent's
// position plus its rotation applied to its scaled local position, as the stored bot plans were
// played with. An entity made in a freed entity's storage starts as a new one.
TEST_F(HierarchyTest, WorldPositionsComposeExactlyAsParentByParentAndReusedEntitiesStartFresh) {
    Boot();
    std::vector<Entity*> chain;
    for (int i = 0; i < 7; i++) {
        Entity* e = game->world.Create("Link" + std::to_string(i), chain.empty() ? nullptr : chain.back());
        // Awkward fractions, mixed turns and uneven scales, negative on odd links, so that another
        // grouping or order of the arithmetic is likely to change the last bits.
        e->localPosition = {0.37f * i - 1.1f, 1.3f / (i + 1), -0.71f * i};
        e->localRotation = Quat::Euler(13.7f * i, -29.3f + i, 7.1f * i * i);
        e->localScale = {1 + 0.13f * i, 0.9f, i % 2 ? -1.7f : 1.1f};
        chain.push_back(e);
    }
    Vec3 position = chain[0]->localPosition;
    Quat rotation = chain[0]->localRotation;
    Vec3 scale = chain[0]->localScale;
    for (size_t i = 1; i < chain.size(); i++) {
        // Position is worked out first, because it needs the parent's rotation and scale, which
        // the next two lines replace with this link's own.
        position = position + rotation * Scale(scale, chain[i]->localPosition);
        rotation = rotation * chain[i]->localRotation;
        scale = Scale(scale, chain[i]->localScale);
        Vec3 got = chain[i]->Position();
        // Compares bytes, as a tolerance would hide a changed rounding and == would not tell 0
        // from -0.
        EXPECT_EQ(0, std::memcmp(&got, &position, sizeof(Vec3))) << "link " << i;
        Vec3 viaParent = chain[i - 1]->TransformPoint(chain[i]->localPosition);
        EXPECT_EQ(0, std::memcmp(&viaParent, &position, sizeof(Vec3))) << "link " << i;
        // The pose of the three at once is the same bits as each asked alone.
        Vec3 posePosition, poseScale;
        Quat poseRotation;
        chain[i]->WorldPose(posePosition, poseRotation, poseScale);
        Quat aloneRotation = chain[i]->Rotation();
        Vec3 aloneScale = chain[i]->LossyScale();
        EXPECT_EQ(0, std::memcmp(&posePosition, &position, sizeof(Vec3))) << "link " << i;
        EXPECT_EQ(0, std::memcmp(&poseRotation, &aloneRotation, sizeof(Quat))) << "link " << i;
        EXPECT_EQ(0, std::memcmp(&poseScale, &aloneScale, sizeof(Vec3))) << "link " << i;
    }

    // Read while the entity exists: after the flush the pointers in chain are dead, and only the
    // id may still be asked about.
    EntityId last = chain.back()->Id();
    // Destroying the first link takes the six below it along.
    game->world.Destroy(*chain[0]);
    game->world.FlushDestroyed();
    Entity* fresh = game->world.Create("Fresh");
    // The checks cover what a reused entity could carry over from its predecessor: children,
    // behaviours, optional parts, transform and active state.
    EXPECT_EQ(fresh->name, "Fresh");
    EXPECT_EQ(fresh->ChildCount(), 0);
    EXPECT_TRUE(fresh->Behaviours().empty());
    EXPECT_FALSE(fresh->collider || fresh->widget || fresh->animator);
    EXPECT_TRUE(Near(fresh->Position(), kVecZero));
    EXPECT_TRUE(Near(fresh->LossyScale(), {1, 1, 1}));
    EXPECT_EQ(fresh->localRotation.w, 1.0f);
    EXPECT_TRUE(fresh->ActiveInHierarchy());
    EXPECT_EQ(game->world.Get(last), nullptr) << "handles to the freed ones stay dead";
}

TEST_F(HierarchyTest, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    Boot();
    Entity* parent = game->world.Create("Parent");
    parent->localPosition = {10, 0, 0};
    parent->localRotation = Quat::Euler(0, 0, 90);
    parent->localScale = {2, 2, 2};

    Entity* kept = game->world.Create("Kept");
    kept->localPosition = {1, 2, 3};
    kept->localRotation = Quat::Euler(30, 0, 0);
    kept->SetParent(parent, true);
    EXPECT_EQ(kept->Parent(), parent);
    EXPECT_EQ(parent->ChildCount(), 1);
    EXPECT_TRUE(Near(kept->Position(), {1, 2, 3}));
    EXPECT_TRUE(SameRotation(kept->Rotation(), Quat::Euler(30, 0, 0)));

    Entity* moved = game->world.Create("Moved");
    moved->localPosition = {1, 0, 0};
    moved->SetParent(parent, false);
    EXPECT_TRUE(Near(moved->localPosition, {1, 0, 0}));
    // Local (1, 0, 0) is scaled to (2, 0, 0) and turned by the roll of 90 from right to up: (10,
    // 0, 0) + (0, 2, 0).
    EXPECT_TRUE(Near(moved->Position(), {10, 2, 0}));

    kept->SetParent(nullptr, true);
    EXPECT_EQ(kept->Parent(), nullptr);
    EXPECT_EQ(parent->ChildCount(), 1);
    EXPECT_TRUE(Near(kept->localPosition, {1, 2, 3}));

    // Into an inactive parent: it goes inactive with it.
    TestProbe* p = MakeProbe("Probe");
    parent->SetActive(false);
    // Drops the lines from creating the probe, so that what remains comes from the re-parenting
    // alone.
    Journal().clear();
    p->GetEntity().SetParent(parent, true);
    EXPECT_FALSE(p->GetEntity().ActiveInHierarchy());
    EXPECT_EQ(Journal(), (Lines{"Probe.OnDisable"}));
}

// The table keeps the pitch short of straight up or down, where one set of angles in range is
// expected back: -30 returns as 330 and 720 as 0.
TEST_F(HierarchyTest, EulerAnglesRoundTripAndFollowTheZThenXThenYOrder) {
    struct Case {
        Vec3 in;
        Vec3 out;  // each in [0, 360)
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},   {{-30, 45, 0}, {330, 45, 0}},
        {{80, 170, -60}, {80, 170, 300}}, {{0, 270, 0}, {0, 270, 0}},   {{0, -90, 180}, {0, 270, 180}},
        {{45, 0, 90}, {45, 0, 90}},     {{359, 1, 359}, {359, 1, 359}}, {{0, 720, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
        Quat q = Quat::Euler(c.in);
        Vec3 e = q.EulerAngles();
        for (int i = 0; i < 3; i++) {
            // Measures around the circle: 359.999 against 0 differs by 359.999, and 360 - d gives
            // the true 0.001.
            float d = std::fmod(std::fabs(e[i] - c.out[i]), 360.0f);
            EXPECT_LT(std::min(d, 360 - d), 0.01f) << "axis " << i << ": " << e[i];
            EXPECT_GE(e[i], 0);
            EXPECT_LT(e[i], 360);
        }
        EXPECT_TRUE(SameRotation(Quat::Euler(e), q));
    }
    // Looking straight down or up: the angles change but the rotation survives.
    for (Vec3 in : {Vec3{90, 30, 0}, Vec3{-90, 0, 40}, Vec3{90, 10, 20}}) {
        // At pitch 90 or -90, yaw and roll turn about the same line, so many pairs of angles mean
        // one rotation and only the rotation is compared.
        EXPECT_TRUE(SameRotation(Quat::Euler(Quat::Euler(in).EulerAngles()), Quat::Euler(in)));
    }

    // Pitch 90 looks down, yaw 90 looks right, roll 90 turns right into up.
    EXPECT_TRUE(Near(Quat::Euler(90, 0, 0) * kVecForward, {0, -1, 0}));
    // Checks with one angle fix the direction of each turn, those with two fix the order. With y
    // before x, the pitch-and-yaw check would end at +y instead of -z.
    EXPECT_TRUE(Near(Quat::Euler(0, 90, 0) * kVecForward, {1, 0, 0}));
    EXPECT_TRUE(Near(Quat::Euler(0, 0, 90) * kVecRight, {0, 1, 0}));
    // x is applied before y: pitched down, then turned, right ends along -z.
    EXPECT_TRUE(Near(Quat::Euler(90, 90, 0) * kVecRight, {0, 0, -1}));
    // z is applied before x: right rolls into up, then pitches into forward.
    EXPECT_TRUE(Near(Quat::Euler(90, 0, 90) * kVecRight, {0, 0, 1}));
}

TEST_F(HierarchyTest, LookRotationPointsForwardWithUpNearWorldUp) {
    const Vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {3, 4, 5}, {-1, -2, 0.5f}, {0, 1, 0}, {0, -5, 0}};
    for (const Vec3& d : directions) {
        SCOPED_TRACE(::testing::Message() << d.x << ", " << d.y << ", " << d.z);
        Quat q = Quat::LookRotation(d);
        // The inputs vary in length, while a turned unit vector keeps length 1, so the direction
        // is normalized first.
        EXPECT_TRUE(Near(q * kVecForward, d.Normalized(), 1e-4f));
        Vec3 right = q * kVecRight;
        EXPECT_NEAR(right.Length(), 1, 1e-4f);
        // Skips the two vertical directions: world up then lies along the view line and cannot
        // settle the roll.
        if (std::fabs(d.Normalized().y) < 0.99f) {
            EXPECT_NEAR(right.y, 0, 1e-4f) << "no roll";
            EXPECT_GT((q * kVecUp).y, 0);
        }
    }
    Boot();
    Entity* e = game->world.Create("Looker");
    e->localPosition = {1, 1, 1};
    // Takes a point, not a direction: seen from (1, 1, 1) this one is straight along +z and the
    // next along +x.
    e->LookAt({1, 1, 11});
    EXPECT_TRUE(SameRotation(e->Rotation(), kQuatIdentity));
    e->LookAt({4, 1, 1});
    EXPECT_TRUE(Near(e->EulerAngles(), {0, 90, 0}, 1e-3f));
}

TEST_F(HierarchyTest, ScreenPointsAndRaysThroughACameraAgree) {
    Boot();
    Entity* cam = game->world.Create("Cam");
    cam->camera = Camera{};
    cam->camera->fieldOfView = 60;
    cam->localPosition = {0, 6, -14};
    cam->localRotation = Quat::Euler(12, 0, 0);
    const int w = 720, h = 1280;

    Vec2 p;
    ASSERT_TRUE(WorldToScreen(*cam, cam->Position() + cam->Forward() * 10, w, h, p));
    EXPECT_NEAR(p.x, w / 2.0f, 1e-2f);
    EXPECT_NEAR(p.y, h / 2.0f, 1e-2f);
    ASSERT_TRUE(WorldToScreen(*cam, cam->Position() + cam->Forward() * 10 + cam->Up() + cam->Right(), w, h, p));
    EXPECT_GT(p.x, w / 2.0f) << "right is right";
    EXPECT_LT(p.y, h / 2.0f) << "up is up: y grows downward";
    // Half the vertical field of view above the axis is the top edge.
    Vec3 top = cam->Position() + cam->Rotation() * (Quat::Euler(-30, 0, 0) * kVecForward) * 5;
    // Negative pitch looks up, and 30 is half the field of view of 60. The distance of 5 does not
    // matter to where the point lands.
    ASSERT_TRUE(WorldToScreen(*cam, top, w, h, p));
    EXPECT_NEAR(p.y, 0, 0.5f);
    EXPECT_FALSE(WorldToScreen(*cam, cam->Position() - cam->Forward() * 5, w, h, p)) << "behind the camera";

    const Vec3 points[] = {{0, 0, 0}, {3, 0.5f, 11}, {-4, 2, 5}, {1, 10, 30}};
    for (const Vec3& point : points) {
        SCOPED_TRACE(::testing::Message() << point.x << ", " << point.y << ", " << point.z);
        ASSERT_TRUE(WorldToScreen(*cam, point, w, h, p));
        Vec3 origin, dir;
        // The way back: distance is lost in the projection, so the ray can only give the camera's
        // position and a unit direction towards the point.
        ScreenRay(*cam, p.x, p.y, w, h, origin, dir);
        EXPECT_TRUE(Near(origin, cam->Position()));
        EXPECT_TRUE(Near(dir, (point - origin).Normalized(), 1e-4f));
    }
}

TEST(RandomTest, IntegerRangeExcludesTheUpperBoundAndCoversTheRest) {
    Random r(42);
    std::map<int, int> seen;
    // 20000 draws over the 20 values from -10 to 9 average 1000 each, with a spread of about 31,
    // so 700 is far below chance. The fixed seed makes the counts the same on each run.
    for (int i = 0; i < 20000; i++) seen[r.Range(-10, 10)]++;
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.begin()->first, -10);
    EXPECT_EQ(seen.rbegin()->first, 9);
    for (auto& [v, n] : seen) EXPECT_GT(n, 700) << v;  // about 1000 each

    // Where the range is empty or reversed, the first argument comes back.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    for (int i = 0; i < 100; i++) EXPECT_EQ(r.Range(3, 4), 3);
    for (int i = 0; i < 1000; i++) {
        // The float version is allowed to return its upper bound, unlike the integer one.
        float f = r.Range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
    }
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    Random a(99), b(99), c(100);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 50; i++) {
        sa.push_back(a.Next());
        sb.push_back(b.Next());
        sc.push_back(c.Next());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    a.Seed(99);
    EXPECT_EQ(a.Next(), sa[0]) << "reseeding starts the sequence again";
    // Some generators stick at one value when their state is all zero, so more than five different
    // values are wanted from ten draws.
    Random zero(0);
    std::set<uint32_t> draws;
    for (int i = 0; i < 10; i++) draws.insert(zero.Next());
    EXPECT_GT(draws.size(), 5u) << "seed 0 still draws";
}
