// The meshes' drawing data: every mesh the renderer knows is drawable as its parts describe it,
// and a part that asks for what its look cannot do is refused with the reason.

#include <gtest/gtest.h>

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
        for (const std::vector<MeshPart>* version : {&m.parts, &m.coarse, &m.tiny}) {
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
        EXPECT_TRUE(m.tiny.empty() || !m.coarse.empty()) << m.name;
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
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ValidatePart(c.part, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_TRUE(ValidatePart(Triangle(Look::Lit), error)) << error;
}
