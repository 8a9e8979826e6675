#pragma once
// The football's panels baked into a cube map once, so a pixel of the ball costs one texture
// read instead of the nearest of 32 panel centres. Twelve black pentagons sit at an
// icosahedron's vertices, twenty white hexagons at a dodecahedron's. The texels of face f (in
// GL's order: +x, -x, +y, -y, +z, -z) hold
//   r  the black share: 1 in a pentagon, 0 in a hexagon
//   g  how far the nearest panel's centre is ahead of the next one: gap * kGapScale, where the
//      seams are drawn (the gap is 0 on a seam)

#include <cstdint>
#include <vector>

#include "platform/Math.h"

class BallPattern {
public:
    static constexpr int kFace = 128;  // texels along a face's side
    static constexpr float kGapScale = 8.0f;

    // Which panel the direction from the ball's centre falls in, and its gap to the next.
    static bool Black(const Vec3& direction, float& gap);
    // The direction a face's texel (column i, row j) stands for, as GL reads a cube map.
    static Vec3 Direction(int face, int i, int j);
    // RG texels of one face, row by row.
    static std::vector<uint8_t> Bake(int face);
};
