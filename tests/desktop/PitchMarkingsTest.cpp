// The pitch's geometry: the grass cells tile the field and its apron with no crack or overlap,
// each of its stripe's shade, and the markings' strips hold every line, each strip's own
// distance agreeing with the field's markings where it lies; no piece longer than the fog,
// worked out at the vertices, interpolates across.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/desktop/PitchMarkings.h"

namespace {

const float kSizeX = 163, kSizeZ = 252, kApron = 30;

// Field coordinates (x, u) of the level's pitch in its mesh's unit space.
float UnitX(float x) { return x / (kSizeX + 2 * kApron); }
float UnitZ(float u) { return (kSizeZ * 0.5f - u) / (kSizeZ + 2 * kApron); }

// The triangles of g holding the unit-space point (x, z), with its barycentric weights.
struct Hit {
    size_t first;  // the triangle's first index
    float w[3];
};
std::vector<Hit> Holding(const PitchMarkings::Geometry& g, float x, float z) {
    std::vector<Hit> hits;
    for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        const MeshVertex &a = g.vertices[g.indices[t]], &b = g.vertices[g.indices[t + 1]], &c = g.vertices[g.indices[t + 2]];
        float area = (b.px - a.px) * (c.pz - a.pz) - (c.px - a.px) * (b.pz - a.pz);
        if (std::fabs(area) < 1e-12f) continue;
        float wb = ((x - a.px) * (c.pz - a.pz) - (c.px - a.px) * (z - a.pz)) / area;
        float wc = ((b.px - a.px) * (z - a.pz) - (x - a.px) * (b.pz - a.pz)) / area;
        float wa = 1 - wb - wc;
        if (wa >= 0 && wb >= 0 && wc >= 0) hits.push_back({t, {wa, wb, wc}});
    }
    return hits;
}

// A marking strip's own distance from its line at a point inside it, as the shader works it out.
float StripDistance(const PitchMarkings::Geometry& g, const Hit& h) {
    float px = 0, pz = 0;
    for (int k = 0; k < 3; k++) {
        const MeshVertex& v = g.vertices[g.indices[h.first + k]];
        px += h.w[k] * v.u;
        pz += h.w[k] * v.v;
    }
    const MeshVertex& s = g.vertices[g.indices[h.first + 2]];
    if (s.a > 0) return std::fabs(std::hypot(px, pz) - s.a);
    float ex = std::max(std::fabs(px) - s.r, 0.0f), ez = std::max(std::fabs(pz) - s.g, 0.0f);
    return std::max(std::hypot(ex, ez) - s.b, 0.0f);
}

// The longest edge of a triangle, in world units: the fog is worked out at the vertices.
float LongestEdge(const PitchMarkings::Geometry& g, size_t t) {
    float most = 0;
    for (int k = 0; k < 3; k++) {
        const MeshVertex &a = g.vertices[g.indices[t + k]], &b = g.vertices[g.indices[t + (k + 1) % 3]];
        most = std::max(most, std::hypot((a.px - b.px) * (kSizeX + 2 * kApron), (a.pz - b.pz) * (kSizeZ + 2 * kApron)));
    }
    return most;
}

}  // namespace

TEST(PitchMarkingsTest, TheGrassTilesTheFieldInStripesDarkerOffIt) {
    PitchMarkings::Geometry g = PitchMarkings::Grass(kSizeX, kSizeZ, kApron);
    ASSERT_FALSE(g.indices.empty());
    double area = 0;
    for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        const MeshVertex &a = g.vertices[g.indices[t]], &b = g.vertices[g.indices[t + 1]], &c = g.vertices[g.indices[t + 2]];
        // (b - a) x (c - a) along +y: the face is up, as the pitch mesh's
        float up = (c.px - a.px) * (b.pz - a.pz) - (b.px - a.px) * (c.pz - a.pz);
        EXPECT_GT(up, 0) << "triangle " << t / 3;
        EXPECT_LT(LongestEdge(g, t), PitchMarkings::kPiece * 1.25f) << "triangle " << t / 3;
        area += 0.5 * up;
    }
    EXPECT_NEAR(area, 1.0, 1e-4) << "the field and its apron, once";
    // every point is in exactly one cell (off the cells' edges), of the shade there
    for (float u = -kApron + 0.37f; u < kSizeZ + kApron; u += 5.3f) {
        for (float x = -kSizeX / 2 - kApron + 0.21f; x < kSizeX / 2 + kApron; x += 7.1f) {
            std::vector<Hit> hits = Holding(g, UnitX(x), UnitZ(u));
            ASSERT_EQ(hits.size(), 1u) << "at x " << x << ", u " << u;
            bool inField = std::fabs(x) < kSizeX / 2 && u > 0 && u < kSizeZ;
            float shade = g.vertices[g.indices[hits[0].first]].u;
            EXPECT_FLOAT_EQ(shade, PitchMarkings::Stripe(u) * (inField ? 1.0f : PitchMarkings::kOffField)) << "at x " << x << ", u " << u;
        }
    }
    // the stripes alternate every stripe's length, light and dark
    EXPECT_GT(PitchMarkings::Stripe(18), PitchMarkings::Stripe(6) + 0.1f);
    EXPECT_GT(PitchMarkings::Stripe(18), PitchMarkings::Stripe(30) + 0.1f);
    EXPECT_LT(PitchMarkings::Shade(kSizeZ, 90, 18, false), PitchMarkings::Shade(kSizeZ, 30, 18, true));
}

TEST(PitchMarkingsTest, TheStripsHoldEveryLineWhereTheFieldHasIt) {
    PitchMarkings::Geometry g = PitchMarkings::Lines(kSizeX, kSizeZ, kApron);
    for (size_t t = 0; t + 2 < g.indices.size(); t += 3) EXPECT_LT(LongestEdge(g, t), PitchMarkings::kPiece * 1.25f) << "triangle " << t / 3;
    struct Case {
        const char* what;
        float x, u;
    };
    const Case onLines[] = {
        {"the goal line", 10, 0},           {"the touchline", kSizeX / 2, 100},  {"the far touchline", -kSizeX / 2, 240},
        {"the penalty spot", 0, 26.4f},     {"the penalty area's front", 20, 39.6f}, {"the penalty area's side", -48.4f, 20},
        {"the goal area's side", 22, 5},    {"the arc's top", 0, 26.4f + 21.96f}, {"the arc's side", 17, 26.4f + 13.9f},
        {"the halfway line", -30, 126},     {"the centre circle", 21.96f, 126},  {"the centre spot", 0, 126},
        {"a corner's arc", -kSizeX / 2 + 1.7f, 1.7f},
    };
    for (const Case& c : onLines) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(PitchMarkings::Distance(kSizeX, kSizeZ, std::fabs(c.x), c.u), 0.05f);
        std::vector<Hit> hits = Holding(g, UnitX(c.x), UnitZ(c.u));
        ASSERT_FALSE(hits.empty()) << "no strip";
        float nearest = 1e9f;
        for (const Hit& h : hits) nearest = std::min(nearest, StripDistance(g, h));
        EXPECT_LT(nearest, 0.05f);
    }
    // Across the field: wherever a line shows, a strip holds it, and the strips' distance is the
    // field's; where no strip is, no line shows.
    for (float u = -5.13f; u < kSizeZ + 5; u += 0.61f) {
        for (float x = -kSizeX / 2 - 3.07f; x < kSizeX / 2 + 3; x += 0.83f) {
            float d = PitchMarkings::Distance(kSizeX, kSizeZ, std::fabs(x), u);
            std::vector<Hit> hits = Holding(g, UnitX(x), UnitZ(u));
            if (hits.empty()) {
                EXPECT_GT(d, PitchMarkings::kHalfWidth) << "a line with no strip at x " << x << ", u " << u;
                continue;
            }
            float nearest = 1e9f;
            for (const Hit& h : hits) nearest = std::min(nearest, StripDistance(g, h));
            if (d < PitchMarkings::kHalfWidth) EXPECT_NEAR(nearest, d, 0.01f) << "at x " << x << ", u " << u;
            else EXPECT_GT(nearest, PitchMarkings::kHalfWidth) << "a line where there is none at x " << x << ", u " << u;
        }
    }
}
