/*
 * Works out a football's panel pattern and turns it into cube map texels. Bake walks one face,
 * gets a direction for each texel from Direction, and asks Black which panel wins there and by how
 * much. No state is kept between calls, so faces can be baked in any order.
 */
#include "platform/desktop/BallPattern.h"

#include <algorithm>
#include <cmath>

bool BallPattern::Black(const Vec3& direction, float& gap) {
    const float P = 0.8506508f, O = 0.5257311f;                 // icosahedron vertices, normalised
    const float A = 0.5773503f, B = 0.3568221f, C = 0.9341724f;  // dodecahedron vertices, normalised
    static const Vec3 pent[12] = {{0, O, P}, {0, -O, P}, {0, O, -P}, {0, -O, -P}, {O, P, 0},  {-O, P, 0},
                                  {O, -P, 0}, {-O, -P, 0}, {P, 0, O}, {-P, 0, O}, {P, 0, -O}, {-P, 0, -O}};
    static const Vec3 hexa[20] = {{A, A, A},  {A, A, -A},  {A, -A, A},  {A, -A, -A}, {-A, A, A},  {-A, A, -A}, {-A, -A, A},
                                  {-A, -A, -A}, {B, 0, C},  {-B, 0, C},  {B, 0, -C},  {-B, 0, -C}, {0, C, B},   {0, -C, B},
                                  {0, C, -B},  {0, -C, -B}, {C, B, 0},   {-C, B, 0},  {C, -B, 0},  {-C, -B, 0}};
    Vec3 n = direction.Normalized();
    // Weighted dot products never fall below about -1.03, so starting at -2 lets the first two
    // panels fill both places.
    float best = -2, second = -2;
    bool black = false;
    auto consider = [&](float s, bool pentagon) {
        // Strictly greater: on a tie the earlier panel stays, and pentagons are tried first.
        if (s > best) {
            second = best;
            best = s;
            black = pentagon;
        } else if (s > second) {
            second = s;
        }
    };
    for (const Vec3& p : pent) consider(Dot(n, p), true);
    // hexagons lie nearer the centre than pentagons: weighed so the edges fall where they are
    for (const Vec3& h : hexa) consider(Dot(n, h) * 1.02653f, false);
    gap = best - second;
    return black;
}

Vec3 BallPattern::Direction(int face, int i, int j) {
    // Texel centres, not edges: i = 0 gives -0.992 and i = 127 gives 0.992. The vector returned is
    // not of unit length; Black normalises it.
    float sc = (i + 0.5f) / kFace * 2 - 1, tc = (j + 0.5f) / kFace * 2 - 1;
    switch (face) {
        case 0: return {1, -tc, -sc};
        case 1: return {-1, -tc, sc};
        case 2: return {sc, 1, tc};
        case 3: return {sc, -1, -tc};
        case 4: return {sc, -tc, 1};
        default: return {-sc, -tc, -1};
    }
}

std::vector<uint8_t> BallPattern::Bake(int face) {
    std::vector<uint8_t> px(static_cast<size_t>(kFace * kFace * 2));
    for (int j = 0; j < kFace; j++) {
        for (int i = 0; i < kFace; i++) {
            float gap = 0;
            bool black = Black(Direction(face, i, j), gap);
            uint8_t* t = &px[static_cast<size_t>((j * kFace + i) * 2)];
            t[0] = black ? 255 : 0;
            // A gap of 0.05 is stored as 102; from 0.125 up it stays at 255.
            t[1] = static_cast<uint8_t>(std::lround(std::clamp(gap * kGapScale, 0.0f, 1.0f) * 255));
        }
    }
    return px;
}
