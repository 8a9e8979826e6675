// The meshes' drawing data: every mesh the renderer knows is drawable as its parts describe it,
// and a part that asks for what its look cannot do is refused with the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/desktop/MeshBuilder.h"

namespace {

MeshPart Triangle(Look look) {
    MeshBuilder b(look);
    b.Triangle(b.Vertex({0, 0, 0}, kVecUp), b.Vertex({1, 0, 0}, kVecUp), b.Vertex({0, 0, 1}, kVecUp));
    return b.Finish();
}

}  // namespace

TEST(MeshDataTest, EveryNamedMeshIsDrawableAsItsPartsSay) {
    std::vector<MeshBuilder::BuiltMesh> all;
    std::string error;
    ASSERT_TRUE(MeshBuilder::BuildAll(all, error)) << error;
    ASSERT_EQ(all.size(), MeshBuilder::Names().size());
    for (const MeshBuilder::BuiltMesh& m : all) {
        size_t finer = 0;
        for (const std::vector<MeshPart>* version : {&m.parts, &m.coarse[0], &m.coarse[1], &m.coarse[2]}) {
            size_t indices = 0;
            for (const MeshPart& p : *version) {
                EXPECT_TRUE(ValidatePart(p, error)) << m.name << ": " << error;
                indices += p.indices.size();
            }
            if (version != &m.parts && !version->empty()) {
                EXPECT_LT(indices, finer) << m.name << ": each coarser version has fewer triangles";
            }
            if (!version->empty()) finer = indices;
        }
        for (int l = 1; l < MeshBuilder::kCoarseLevels; l++) {
            EXPECT_TRUE(m.coarse[l].empty() || !m.coarse[l - 1].empty()) << m.name << ": a level " << l + 1 << " with no level " << l;
            EXPECT_LT(m.below[l], m.below[l - 1]) << m.name << ": a coarser level serves smaller sizes";
        }
    }
    EXPECT_TRUE(MeshBuilder::Build("no-such-mesh").empty());
}

TEST(MeshDataTest, APartThatItsLookCannotDrawIsRefused) {
    struct Case {
        const char* what;
        MeshPart part;
        const char* says;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, Look look, auto change, const char* says) {
        MeshPart p = Triangle(look);
        change(p);
        cases.push_back({what, p, says});
    };
    add("a pitch without its field size", Look::Pitch, [](MeshPart&) {}, "parameters");
    add("a crowd without a texture", Look::Crowd, [](MeshPart& p) { p.style.params = PartParams::ScaleTiling; p.style.tileX = p.style.tileY = 1; }, "texture");
    add("a texture the renderer lacks", Look::Crowd, [](MeshPart& p) {
        p.style.params = PartParams::ScaleTiling;
        p.style.tileX = p.style.tileY = 1;
        p.style.texture = "bricks";
    }, "bricks");
    add("a texture on a look that samples none", Look::Lit, [](MeshPart& p) { p.style.texture = "crowd"; }, "samples no texture");
    add("a tile of no size", Look::Crowd, [](MeshPart& p) {
        p.style.params = PartParams::ScaleTiling;
        p.style.texture = "crowd";
    }, "positive");
    add("a charge arrow drawn opaque", Look::Arrow, [](MeshPart& p) { p.style.params = PartParams::AnimatorCycle; p.style.cycle = 1; }, "see-through");
    add("a charge arrow with no cycle", Look::Arrow, [](MeshPart& p) {
        p.style.params = PartParams::AnimatorCycle;
        p.style.transparent = true;
    }, "positive");
    add("parameters on a plain look", Look::Lit, [](MeshPart& p) { p.style.params = PartParams::FaceAspect; }, "parameters");
    add("the renderer's own shadow look", Look::Shadow, [](MeshPart& p) { p.style.transparent = true; }, "not a mesh's");
    add("an index past the vertices", Look::Lit, [](MeshPart& p) { p.indices[2] = 7; }, "index 7");
    add("half a triangle", Look::Lit, [](MeshPart& p) { p.indices.pop_back(); }, "whole triangles");
    add("a corner of another colour", Look::Lit, [](MeshPart& p) { p.vertices[1].g = 0.5f; }, "one colour");
    add("a corner of another alpha", Look::Net, [](MeshPart& p) {
        p.style.transparent = true;
        p.vertices[2].a = 0.5f;
    }, "one colour");
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ValidatePart(c.part, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_TRUE(ValidatePart(Triangle(Look::Lit), error)) << error;
}

// The sphere and the ball, in each version: a closed surface (every edge joins two faces, wound
// the same way, so no crack lets the background through), every vertex on the sphere with its
// normal pointing out, and no face further inside it than its version allows: the fine one as
// round as before, the coarse ones within a pixel where they are drawn at their largest
// (MeshBuilder::CoarseBelow pixels across).
TEST(MeshDataTest, RoundMeshesAreClosedAndHugTheirSphere) {
    struct Case {
        const char* mesh;
        int level;
        float worstGap;  // of a face inside the sphere, as a share of the radius; coarse: a pixel
    };
    const Case cases[] = {
        {"sphere", 0, 0.022f}, {"sphere", 1, 0}, {"sphere", 2, 0}, {"sphere", 3, 0},
        {"ball", 0, 0.012f},   {"ball", 1, 0},   {"ball", 2, 0},
    };
    for (Case c : cases) {
        if (c.level > 0) c.worstGap = 1 / (MeshBuilder::CoarseBelow(c.mesh, c.level) / 2);
        std::vector<MeshPart> parts = c.level == 0 ? MeshBuilder::Build(c.mesh) : MeshBuilder::BuildCoarse(c.mesh, c.level);
        ASSERT_EQ(parts.size(), 1u) << c.mesh << " " << c.level;
        const MeshPart& p = parts[0];
        SCOPED_TRACE(std::string(c.mesh) + " level " + std::to_string(c.level));
        auto at = [&](uint32_t i) { return Vec3{p.vertices[i].px, p.vertices[i].py, p.vertices[i].pz}; };
        for (const MeshVertex& v : p.vertices) {
            Vec3 pos{v.px, v.py, v.pz}, n{v.nx, v.ny, v.nz};
            EXPECT_NEAR(pos.Length(), 0.5f, 1e-5f);
            EXPECT_NEAR(Dot(n, pos * 2.0f), 1.0f, 1e-4f);
        }
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        float worst = 0;
        for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
            uint32_t a = p.indices[t], b = p.indices[t + 1], d = p.indices[t + 2];
            edges[{a, b}]++;
            edges[{b, d}]++;
            edges[{d, a}]++;
            Vec3 face = Cross(at(b) - at(a), at(d) - at(a));
            ASSERT_GT(face.Length(), 0.0f) << "a face without area";
            EXPECT_GT(Dot(face, at(a) + at(b) + at(d)), 0.0f) << "a face turned inward";
            // the face's nearest point to the centre is where its plane is nearest
            worst = std::max(worst, 1 - Dot(face.Normalized(), at(a)) / 0.5f);
        }
        for (const auto& e : edges) {
            EXPECT_EQ(e.second, 1) << "edge " << e.first.first << "-" << e.first.second << " twice the same way";
            EXPECT_EQ(edges.count({e.first.second, e.first.first}), 1u) << "edge " << e.first.first << "-" << e.first.second << " on one face only";
        }
        EXPECT_LT(worst, c.worstGap);
    }
}

// A capsule's coarse versions lie about a pixel from its round shape (radius 0.5 about its axis
// from y = -0.5 to 0.5) at the largest size each draws, judged at the middles of its faces and
// their edges: their pole fans up to 1.2 pixels inside.
TEST(MeshDataTest, CoarseCapsulesHugTheirShape) {
    const float pixels[] = {1.25f, 1.1f};
    for (int level = 1; level <= 2; level++) {
        std::vector<MeshPart> parts = MeshBuilder::BuildCoarse("capsule", level);
        ASSERT_EQ(parts.size(), 1u) << "level " << level;
        const MeshPart& p = parts[0];
        auto at = [&](uint32_t i) { return Vec3{p.vertices[i].px, p.vertices[i].py, p.vertices[i].pz}; };
        auto gap = [](const Vec3& q) {
            Vec3 axis{0, std::clamp(q.y, -0.5f, 0.5f), 0};
            return 1 - (q - axis).Length() / 0.5f;
        };
        float worst = 0;
        for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
            Vec3 a = at(p.indices[t]), b = at(p.indices[t + 1]), c = at(p.indices[t + 2]);
            for (const Vec3& q : {(a + b + c) * (1.0f / 3), (a + b) * 0.5f, (b + c) * 0.5f, (c + a) * 0.5f}) worst = std::max(worst, gap(q));
        }
        EXPECT_LT(worst, pixels[level - 1] / (MeshBuilder::CoarseBelow("capsule", level) / 2)) << "level " << level;
    }
}
