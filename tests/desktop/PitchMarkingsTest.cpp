// The baked pitch: its texels hold the distance to the markings where they are, and the grass
// around them, on the texture's mapping of the field.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/desktop/PitchMarkings.h"

TEST(PitchMarkingsTest, TexelsHoldTheMarkingsWhereTheFieldHasThem) {
    const float sx = 163, sz = 252, apron = 30;
    int w = 0, h = 0;
    std::vector<uint8_t> px = PitchMarkings::Bake(sx, sz, apron, w, h);
    ASSERT_EQ(px.size(), static_cast<size_t>(w) * h * 4);
    // the texel nearest to (|x|, u), u the distance from the goal line; as the shader maps it
    auto texel = [&](float ax, float u) {
        int i = static_cast<int>(std::lround(ax / (sx * 0.5f + apron) * (w - 1)));
        int j = static_cast<int>(std::lround((u + apron) / (sz + 2 * apron) * (h - 1)));
        return &px[(static_cast<size_t>(j) * w + i) * 4];
    };
    auto distance = [&](float ax, float u) {
        const uint8_t* t = texel(ax, u);
        return t[0] < 230 ? PitchMarkings::kHalfWidth + (t[0] / 255.0f - 0.5f) * PitchMarkings::kFineRange
                          : t[1] / 255.0f * PitchMarkings::kCoarseRange;
    };
    struct Case {
        const char* what;
        float ax, u, near;  // the distance to the nearest line, about
    };
    const Case cases[] = {
        {"on the goal line", 10, 0, 0},           {"on the touchline", sx / 2, 100, 0},
        {"on the penalty spot", 0, 26.4f, 0},     {"on the penalty area's front", 20, 39.6f, 0},
        {"on the halfway line", 30, 126, 0},      {"inside the goal area", 10, 6, 6},
        {"in front of the penalty area", 30, 34, 5.6f},         {"off the field, past the touchline", sx / 2 + 3, 60, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(distance(c.ax, c.u), c.near, 0.1f);
        EXPECT_NEAR(PitchMarkings::Distance(sx, sz, c.ax, c.u), c.near, 0.05f);
    }
    EXPECT_EQ(texel(20, 80)[0], 255) << "far from every line";
    // the grass: stripes 12 units long, darker off the field
    auto shade = [&](float ax, float u) { return PitchMarkings::kShadeLow + PitchMarkings::kShadeRange * texel(ax, u)[2] / 255.0f; };
    EXPECT_GT(shade(30, 18), shade(30, 6) + 0.1f);
    EXPECT_LT(shade(sx / 2 + 10, 18), shade(30, 18));
}
