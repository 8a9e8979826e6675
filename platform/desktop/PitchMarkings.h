#pragma once
// The pitch's grass and markings baked into a texture once per field size, so a pixel of grass
// costs one texture read instead of the distance to every line. The markings mirror across the
// field, so the texture covers one half: s = |x| / (half width + apron), t = (u + apron) /
// (length + 2 apron), u the distance from the goal line. Its texels hold
//   r  the distance to the nearest line near its edge: 0.5 + (d - kHalfWidth) / kFineRange
//   g  the distance to the nearest line, coarsely: d / kCoarseRange
//   b  the grass's brightness (stripes, patches, darker off the field): (f - kShadeLow) / kShadeRange

#include <cstdint>
#include <vector>

class PitchMarkings {
public:
    static constexpr float kTexel = 0.15f;  // world units; under the lines' half width, so an edge interpolates exactly
    static constexpr float kHalfWidth = 0.18f;
    static constexpr float kFineRange = 1.0f;
    static constexpr float kCoarseRange = 8.0f;
    static constexpr float kShadeLow = 0.75f, kShadeRange = 0.45f;

    // A field of sizeX x sizeZ units with an apron beyond it: RGBA texels, width x height.
    static std::vector<uint8_t> Bake(float sizeX, float sizeZ, float apron, int& width, int& height);
    // The distance from (|x|, u) to the nearest line's centre, and the grass's brightness there.
    static float Distance(float sizeX, float sizeZ, float ax, float u);
    static float Shade(float sizeZ, float x, float u, bool inField);
};
