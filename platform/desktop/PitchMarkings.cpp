#include "platform/desktop/PitchMarkings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The markings, in world units from the goal line: goal area, penalty area, penalty spot, the
// arc's radius (and the centre circle's), the halfway line; the corner arcs' radius.
static constexpr float kGoalAreaHalf = 22, kGoalAreaDepth = 13.2f, kPenaltyHalf = 48.4f, kPenaltyDepth = 39.6f, kSpot = 26.4f,
                       kArc = 21.96f, kHalfway = 126, kCorner = 2.4f, kSpotGrow = 0.12f;
// A line's core reaches a little past its half width; the rest of its edge is added on screen.
static constexpr float kCore = PitchMarkings::kHalfWidth + 0.02f;

const Color PitchMarkings::kGrass{0.2f, 0.56f, 0.2f, 1};

// In [1, 2): the top 23 bits of the mixed keys as a float's fraction.
static float GrassHash(uint32_t x, uint32_t y) {
    uint32_t bits = (((x ^ y) * PitchMarkings::kLatticeMix) >> 9) | 0x3F800000u;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

static uint32_t KeyX(int i) { return static_cast<uint32_t>(i) * PitchMarkings::kLatticeStepX + PitchMarkings::kLatticeStartX; }
static uint32_t KeyZ(int j) { return static_cast<uint32_t>(j) * PitchMarkings::kLatticeStepZ + PitchMarkings::kLatticeStartZ; }

float PitchMarkings::LatticeValue(int i, int j) { return GrassHash(KeyX(i), KeyZ(j)) - 1; }

static float Smooth(float f) { return f * f * (3 - 2 * f); }

// Smooth value noise on a unit lattice.
static float GrassNoise(float x, float y) {
    float ix = std::floor(x), iy = std::floor(y), fx = Smooth(x - ix), fy = Smooth(y - iy);
    int i = static_cast<int>(ix), j = static_cast<int>(iy);
    float a = PitchMarkings::LatticeValue(i, j), b = PitchMarkings::LatticeValue(i + 1, j), c = PitchMarkings::LatticeValue(i, j + 1),
          d = PitchMarkings::LatticeValue(i + 1, j + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float PitchMarkings::Stripe(float u) {
    float b = u / kStripeLength;
    return b - 2 * std::floor(b / 2) >= 1 ? 1.1f : 0.9f;
}

float PitchMarkings::Patches(float fieldX, float fieldZ) { return 0.95f + 0.09f * GrassNoise(std::fabs(fieldX) * 0.4f, fieldZ * 0.4f); }

static float Len(float x, float y) { return std::sqrt(x * x + y * y); }
// A line across the field at u = u0 for |x| <= hx, and one along it at |x| = x0 for u0 <= u <= u1.
static float Across(float ax, float u, float u0, float hx) { return Len(std::max(ax - hx, 0.0f), u - u0); }
static float Along(float ax, float u, float x0, float u0, float u1) { return Len(ax - x0, std::max(std::max(u0 - u, u - u1), 0.0f)); }

float PitchMarkings::Distance(float sizeX, float sizeZ, float ax, float u) {
    float hx = sizeX * 0.5f;
    float d = Across(ax, u, 0, hx);
    d = std::min(d, Along(ax, u, hx, 0, sizeZ));
    d = std::min(d, std::min(Along(ax, u, kGoalAreaHalf, 0, kGoalAreaDepth), Across(ax, u, kGoalAreaDepth, kGoalAreaHalf)));
    d = std::min(d, std::min(Along(ax, u, kPenaltyHalf, 0, kPenaltyDepth), Across(ax, u, kPenaltyDepth, kPenaltyHalf)));
    float toSpot = Len(ax, u - kSpot);
    d = std::min(d, std::max(toSpot - kSpotGrow, 0.0f));
    if (u > kPenaltyDepth) d = std::min(d, std::fabs(toSpot - kArc));
    if (kHalfway <= sizeZ + 0.01f) {
        float toMid = Len(ax, u - kHalfway);
        d = std::min(d, std::min(Across(ax, u, kHalfway, hx), std::min(std::fabs(toMid - kArc), std::max(toMid - kSpotGrow, 0.0f))));
    }
    float cx = hx - ax, cy = u;
    if (cx >= 0 && cy >= 0) d = std::min(d, std::fabs(Len(cx, cy) - kCorner));
    return d;
}

float PitchMarkings::Shade(float sizeZ, float x, float u, bool inField) {
    return Stripe(u) * Patches(x, sizeZ * 0.5f - u) * (inField ? 1.0f : kOffField);
}

namespace {

// Writes field-coordinate geometry into the pitch mesh's unit space.
struct FieldWriter {
    PitchMarkings::Geometry& g;
    float spanX, spanZ;  // the field with its apron

    uint32_t Vertex(float x, float z, Vec3 n, float u, float v, const Color& c) {
        g.vertices.push_back({x / spanX, 0, z / spanZ, n.x, n.y, n.z, u, v, c.r, c.g, c.b, c.a});
        return static_cast<uint32_t>(g.vertices.size() - 1);
    }
    // Faces up, as the pitch mesh's: (b - a) x (c - a) along +y.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const MeshVertex &p = g.vertices[a], &q = g.vertices[b], &r = g.vertices[c];
        float up = (r.px - p.px) * (q.pz - p.pz) - (q.px - p.px) * (r.pz - p.pz);
        g.indices.insert(g.indices.end(), {a, up < 0 ? c : b, up < 0 ? b : c});
    }
    // corners in order around the quad, either way
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

}  // namespace

PitchMarkings::Geometry PitchMarkings::Grass(float sizeX, float sizeZ, float apron) {
    Geometry g;
    FieldWriter w{g, sizeX + 2 * apron, sizeZ + 2 * apron};
    float hx = sizeX * 0.5f, hz = sizeZ * 0.5f;
    // columns under kPiece wide (the stripes are shorter)
    std::vector<float> xs{-hx - apron};
    auto span = [&xs](float to, int pieces) {
        float from = xs.back();
        for (int k = 1; k <= pieces; k++) xs.push_back(k == pieces ? to : from + (to - from) * k / pieces);
    };
    span(-hx, static_cast<int>(std::ceil(apron / kPiece)));
    span(hx, static_cast<int>(std::ceil(sizeX / kPiece)));
    span(hx + apron, static_cast<int>(std::ceil(apron / kPiece)));
    // the cells' edges in u: the stripes' ends, the goal line and the field's far end
    std::vector<float> us{-apron, 0, sizeZ, sizeZ + apron};
    for (float s = std::ceil(-apron / kStripeLength) * kStripeLength; s < sizeZ + apron; s += kStripeLength) us.push_back(s);
    std::sort(us.begin(), us.end());
    us.erase(std::unique(us.begin(), us.end(), [](float a, float b) { return std::fabs(a - b) < 1e-3f; }), us.end());
    for (size_t j = 0; j + 1 < us.size(); j++) {
        float u0 = us[j], u1 = us[j + 1], mid = (u0 + u1) * 0.5f;
        if (!(u0 >= -apron && u1 <= sizeZ + apron)) continue;
        for (size_t i = 0; i + 1 < xs.size(); i++) {
            bool inField = std::fabs(xs[i] + xs[i + 1]) * 0.5f < hx && mid > 0 && mid < sizeZ;
            float shade = Stripe(mid) * (inField ? 1.0f : kOffField);
            // near the goal line (u0) is +z
            uint32_t a = w.Vertex(xs[i], hz - u1, kVecUp, shade, 0, kGrass), b = w.Vertex(xs[i + 1], hz - u1, kVecUp, shade, 0, kGrass),
                     c = w.Vertex(xs[i + 1], hz - u0, kVecUp, shade, 0, kGrass), d = w.Vertex(xs[i], hz - u0, kVecUp, shade, 0, kGrass);
            w.Quad(a, d, c, b);
        }
    }
    return g;
}

namespace {

struct LineWriter {
    FieldWriter w;

    // A straight line or a spot: the points within grow of the box of half extents (ex, ez)
    // around (cx, cz).
    // In pieces under kPiece long, across which the fog interpolates.
    void Box(float cx, float cz, float ex, float ez, float grow) {
        Color shape{ex, ez, grow, 0};
        float rx = ex + grow + kCore, rz = ez + grow + kCore;
        bool alongX = ex >= ez;
        float length = 2 * (alongX ? rx : rz);
        int pieces = std::max(1, static_cast<int>(std::ceil(length / PitchMarkings::kPiece)));
        uint32_t prev[2] = {0, 0};
        for (int i = 0; i <= pieces; i++) {
            float t = -1 + 2.0f * i / pieces, end = i == 0 ? -1.0f : i == pieces ? 1.0f : 0.0f;
            uint32_t next[2];
            for (int side = 0; side < 2; side++) {
                float s = side ? 1.0f : -1.0f;
                float x = alongX ? t * rx : s * rx, z = alongX ? s * rz : t * rz;
                Vec3 n = alongX ? Vec3{end, 0, s} : Vec3{s, 0, end};
                next[side] = w.Vertex(cx + x, cz + z, n, x, z, shape);
            }
            if (i > 0) w.Quad(prev[0], next[0], next[1], prev[1]);
            prev[0] = next[0];
            prev[1] = next[1];
        }
    }

    // A circle of radius r around (cx, cz) from angle a0 to a1 (radians, from +x toward +z).
    // clipZ: where set, the arc's ends are cut along the line z = clipZ (their corners slide
    // along it), else radially.
    void Arc(float cx, float cz, float r, float a0, float a1, int segments, bool clip = false, float clipZ = 0) {
        Color shape{0, 0, 0, r};
        float half = (a1 - a0) / segments * 0.5f;
        float inner = r - kCore, outer = (r + kCore) / std::cos(half);  // the chords stay outside the core
        uint32_t prevIn = 0, prevOut = 0;
        for (int i = 0; i <= segments; i++) {
            float a = a0 + (a1 - a0) * i / segments, ca = std::cos(a), sa = std::sin(a);
            Vec3 n{ca, 0, sa};
            float ix = inner * ca, iz = inner * sa, ox = outer * ca, oz = outer * sa;
            Vec3 nIn = n * -1.0f, nOut = n;
            if (clip && (i == 0 || i == segments)) {
                // on the cut: at the same z, the circles' x
                float dz = clipZ - cz;
                float side = ca < 0 ? -1.0f : 1.0f;
                iz = oz = dz;
                ix = side * std::sqrt(std::max(inner * inner - dz * dz, 0.0f));
                ox = side * std::sqrt(std::max(outer * outer - dz * dz, 0.0f));
                nIn = {-side, 0, 0};
                nOut = {side, 0, 0};
            }
            uint32_t vi = w.Vertex(cx + ix, cz + iz, nIn, ix, iz, shape), vo = w.Vertex(cx + ox, cz + oz, nOut, ox, oz, shape);
            if (i > 0) w.Quad(prevIn, vi, vo, prevOut);
            prevIn = vi;
            prevOut = vo;
        }
    }
};

}  // namespace

PitchMarkings::Geometry PitchMarkings::Lines(float sizeX, float sizeZ, float apron) {
    Geometry g;
    LineWriter l{{g, sizeX + 2 * apron, sizeZ + 2 * apron}};
    const float pi = 3.14159265f;
    float hx = sizeX * 0.5f, hz = sizeZ * 0.5f;
    auto z = [hz](float u) { return hz - u; };
    l.Box(0, z(0), hx, 0, 0);  // the goal line
    for (float side : {-1.0f, 1.0f}) {
        l.Box(side * hx, 0, 0, hz, 0);  // a touchline
        l.Box(side * kGoalAreaHalf, z(kGoalAreaDepth * 0.5f), 0, kGoalAreaDepth * 0.5f, 0);
        l.Box(side * kPenaltyHalf, z(kPenaltyDepth * 0.5f), 0, kPenaltyDepth * 0.5f, 0);
        // the corner's quarter circle, inside the field: from the goal line to the touchline
        float toward = -side;
        float a0 = toward < 0 ? pi : 0, a1 = 1.5f * pi;  // -z is into the field
        if (toward > 0) a1 = -0.5f * pi;
        l.Arc(side * hx, z(0), kCorner, a0, a1, 8);
    }
    l.Box(0, z(kGoalAreaDepth), kGoalAreaHalf, 0, 0);
    l.Box(0, z(kPenaltyDepth), kPenaltyHalf, 0, 0);
    l.Box(0, z(kSpot), 0, 0, kSpotGrow);
    // the arc beyond the penalty area, cut along its front line
    float reach = std::acos(std::clamp((kPenaltyDepth - kSpot) / kArc, -1.0f, 1.0f));
    l.Arc(0, z(kSpot), kArc, -0.5f * pi - reach, -0.5f * pi + reach, 16, true, z(kPenaltyDepth));
    if (kHalfway <= sizeZ + 0.01f) {
        l.Box(0, z(kHalfway), hx, 0, 0);
        l.Box(0, z(kHalfway), 0, 0, kSpotGrow);
        l.Arc(0, z(kHalfway), kArc, 0, 2 * pi, 48);
    }
    return g;
}
