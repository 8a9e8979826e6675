// Effects as data: every mesh the content names is a built mesh or an effect of the table, and
// the table's effects play their time, replay by their seed and move as their motion says.

#include <nlohmann/json.hpp>

#include "DesktopFixture.h"
#include "platform/desktop/EffectParticles.h"
#include "platform/desktop/MeshBuilder.h"

namespace {

// Walks the whole JSON tree and records the string found at mesh.mesh of an object. The type
// checks come first, so a "mesh" of another shape is passed over instead of throwing. The walk
// goes on into an object that matched, which finds nested entities as well, and the set folds
// repeated names.
void MeshNames(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (j.contains("mesh") && j["mesh"].is_object() && j["mesh"].contains("mesh") && j["mesh"]["mesh"].is_string()) {
            out.insert(j["mesh"]["mesh"].get<std::string>());
        }
        for (const auto& [k, v] : j.items()) MeshNames(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) MeshNames(v, out);
    }
}

// Builds into a fresh vector at the origin, so results for two ages or seeds can be compared
// directly.
std::vector<Particle> ParticlesAt(const EffectDesc& fx, float age, int seed) {
    std::vector<Particle> out;
    EffectParticles::Build(fx, {0, 0, 0}, 1, age, seed, out);
    return out;
}

}  // namespace

class EffectParticlesTest : public DesktopTest {};

TEST_F(EffectParticlesTest, EveryMeshTheContentNamesIsBuiltOrAnEffect) {
    BootOnBuildContent();
    std::set<std::string> names;
    for (const char* folder : {"templates", "scenes"}) {
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(ZV_CONTENT_DIR) / folder)) {
            std::ifstream in(f.path());
            // With exceptions off, text that fails to parse becomes a discarded value, neither
            // object nor array, and adds no names.
            MeshNames(nlohmann::json::parse(in, nullptr, false), names);
        }
    }
    const std::vector<std::string>& built = MeshBuilder::Names();
    for (const std::string& n : names) {
        bool isBuilt = std::find(built.begin(), built.end(), n) != built.end();
        // Comparing the two bools with != is an exclusive or: a name known to neither side fails,
        // and so does one known to both.
        EXPECT_TRUE(isBuilt != (game->content.Effect(n) != nullptr)) << "mesh '" << n << "' is one of a built mesh or an effect";
    }
    EXPECT_GE(game->content.Effects().size(), 7u);
}

TEST_F(EffectParticlesTest, EffectsPlayTheirTimeAndReplayBySeed) {
    BootOnBuildContent();
    for (const auto& [name, fx] : game->content.Effects()) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ParticlesAt(fx, 0.3f, 7).empty());
        if (fx.loop > 0) {
            // An age far beyond one pass shows that the loop has no end of its own.
            EXPECT_FALSE(ParticlesAt(fx, 100.3f, 7).empty()) << "a looping effect plays as long as it lives";
        } else {
            // The end is exclusive: an age equal to the duration already yields nothing.
            EXPECT_TRUE(ParticlesAt(fx, fx.duration, 7).empty()) << "a burst is over after its duration";
        }
        // A negative age, before the effect begins, must yield nothing.
        EXPECT_TRUE(ParticlesAt(fx, -0.1f, 7).empty());
        std::vector<Particle> a = ParticlesAt(fx, 0.3f, 7), b = ParticlesAt(fx, 0.3f, 7);
        // Stops the test on unequal sizes, since the loop below indexes both lists by a's size.
        // Positions and sizes are then compared exactly, without tolerance, because the same age
        // and seed must repeat the same result.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); i++) EXPECT_TRUE(a[i].position == b[i].position && a[i].size == b[i].size);
    }
}

TEST_F(EffectParticlesTest, ParticlesMoveAsTheirMotionSays) {
    BootOnBuildContent();
    const EffectDesc* coins = game->content.Effect("fx_coins");
    const EffectDesc* turf = game->content.Effect("fx_turf");
    const EffectDesc* tap = game->content.Effect("fx_tap");
    // Ends the test on a missing effect before the pointers are dereferenced below.
    ASSERT_TRUE(coins && turf && tap);
    // thrown coins rise and fall back; another seed throws them elsewhere
    auto height = [&](float t) { return ParticlesAt(*coins, t, 3)[0].position.y; };
    // The height at 0.4 must exceed those at 0.1 and 0.95, which places the peak between the two
    // outer ages.
    EXPECT_GT(height(0.4f), height(0.1f));
    EXPECT_LT(height(0.95f), height(0.4f));
    EXPECT_FALSE(ParticlesAt(*coins, 0.3f, 3)[1].position == ParticlesAt(*coins, 0.3f, 4)[1].position);
    // turf rests on the ground
    for (float t = 0; t < 1; t += 0.05f) {
        for (const Particle& p : ParticlesAt(*turf, t, 5)) EXPECT_GE(p.position.y, 0.0f);
    }
    // the tap's ring grows while it fades; its dots spread out
    std::vector<Particle> early = ParticlesAt(*tap, 0.1f, 1), late = ParticlesAt(*tap, 0.7f, 1);
    // Particles are paired by index across the two ages, so the counts must agree. The checks rely
    // on the order Build emits them: index 0 is the ring and index 1 a dot.
    ASSERT_EQ(early.size(), late.size());
    EXPECT_EQ(early[0].shape, ParticleShape::Ring);
    EXPECT_GT(late[0].size, early[0].size);
    EXPECT_LT(late[0].color.a, early[0].color.a);
    // The effect is built at the origin, so a position's length is the dot's distance from the
    // centre.
    EXPECT_GT(late[1].position.Length(), early[1].position.Length());
}
