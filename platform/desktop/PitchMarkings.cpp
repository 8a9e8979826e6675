#include "platform/desktop/PitchMarkings.h"

#include <algorithm>
#include <cmath>

static float Fract(float v) { return v - std::floor(v); }

static float GrassHash(float x, float y) {
    float q0 = Fract(x * 0.1031f), q1 = Fract(y * 0.1031f), q2 = Fract(x * 0.1031f);
    float k = q0 * (q1 + 33.33f) + q1 * (q2 + 33.33f) + q2 * (q0 + 33.33f);
    q0 += k;
    q1 += k;
    q2 += k;
    return Fract((q0 + q1) * q2);
}

static float Smooth(float f) { return f * f * (3 - 2 * f); }

// Smooth value noise on a unit lattice.
static float GrassNoise(float x, float y) {
    float ix = std::floor(x), iy = std::floor(y), fx = Smooth(x - ix), fy = Smooth(y - iy);
    float a = GrassHash(ix, iy), b = GrassHash(ix + 1, iy), c = GrassHash(ix, iy + 1), d = GrassHash(ix + 1, iy + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

static float Stripe(float u) {
    float b = u / 12;
    return b - 2 * std::floor(b / 2) >= 1 ? 1.1f : 0.9f;  // stripes 12 units long
}

static float Len(float x, float y) { return std::sqrt(x * x + y * y); }
// A line across the field at u = u0 for |x| <= hx, and one along it at |x| = x0 for u0 <= u <= u1.
static float Across(float ax, float u, float u0, float hx) { return Len(std::max(ax - hx, 0.0f), u - u0); }
static float Along(float ax, float u, float x0, float u0, float u1) { return Len(ax - x0, std::max(std::max(u0 - u, u - u1), 0.0f)); }

float PitchMarkings::Distance(float sizeX, float sizeZ, float ax, float u) {
    // goal area, penalty area, penalty spot, the arc, the halfway line and centre circle
    const float ga = 22, gd = 13.2f, pa = 48.4f, pd = 39.6f, spot = 26.4f, arc = 21.96f, mid = 126;
    float hx = sizeX * 0.5f;
    float d = Across(ax, u, 0, hx);
    d = std::min(d, Along(ax, u, hx, 0, sizeZ));
    d = std::min(d, std::min(Along(ax, u, ga, 0, gd), Across(ax, u, gd, ga)));
    d = std::min(d, std::min(Along(ax, u, pa, 0, pd), Across(ax, u, pd, pa)));
    float toSpot = Len(ax, u - spot);
    d = std::min(d, std::max(toSpot - 0.12f, 0.0f));
    if (u > pd) d = std::min(d, std::fabs(toSpot - arc));
    if (mid <= sizeZ + 0.01f) {
        float toMid = Len(ax, u - mid);
        d = std::min(d, std::min(Across(ax, u, mid, hx), std::min(std::fabs(toMid - arc), std::max(toMid - 0.12f, 0.0f))));
    }
    float cx = hx - ax, cy = u;
    if (cx >= 0 && cy >= 0) d = std::min(d, std::fabs(Len(cx, cy) - 2.4f));
    return d;
}

float PitchMarkings::Shade(float sizeZ, float x, float u, bool inField) {
    // patches in the field's own coordinates (q = (x, length / 2 - u))
    float patch = 0.95f + 0.09f * GrassNoise(x * 0.4f, (sizeZ * 0.5f - u) * 0.4f);
    return Stripe(u) * patch * (inField ? 1.0f : 0.93f);
}

static uint8_t Unorm(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

std::vector<uint8_t> PitchMarkings::Bake(float sizeX, float sizeZ, float apron, int& width, int& height) {
    float halfSpan = sizeX * 0.5f + apron, length = sizeZ + 2 * apron;
    width = std::max(2, static_cast<int>(std::ceil(halfSpan / kTexel)) + 1);
    height = std::max(2, static_cast<int>(std::ceil(length / kTexel)) + 1);
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    float hx = sizeX * 0.5f;
    // the noise's lattice, hashed once (Shade's patches, point for point)
    const float k = 0.4f;
    int cols = static_cast<int>(std::ceil(halfSpan * k)) + 2;
    float y0 = std::floor((sizeZ * 0.5f - (sizeZ + apron)) * k);
    int rows = static_cast<int>(std::ceil(length * k)) + 2;
    std::vector<float> lattice(static_cast<size_t>(cols) * rows);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) lattice[static_cast<size_t>(r) * cols + c] = GrassHash(static_cast<float>(c), y0 + r);
    }
    for (int j = 0; j < height; j++) {
        // texel centres land on the texture's ends, so the field's edges sample exactly
        float u = -apron + length * j / (height - 1);
        float ny = (sizeZ * 0.5f - u) * k, fy = std::floor(ny);
        int r = std::clamp(static_cast<int>(fy - y0), 0, rows - 2);
        float sy = Smooth(ny - fy), stripe = Stripe(u);
        const float* row0 = &lattice[static_cast<size_t>(r) * cols];
        const float* row1 = row0 + cols;
        for (int i = 0; i < width; i++) {
            float ax = halfSpan * i / (width - 1);
            bool inField = ax <= hx && u >= 0 && u <= sizeZ;
            float nx = ax * k, fx = std::floor(nx);
            int c = std::min(static_cast<int>(fx), cols - 2);
            float sx = Smooth(nx - fx);
            float a = row0[c] + (row0[c + 1] - row0[c]) * sx, b = row1[c] + (row1[c + 1] - row1[c]) * sx;
            float shade = stripe * (0.95f + 0.09f * (a + (b - a) * sy)) * (inField ? 1.0f : 0.93f);
            uint8_t* p = &px[(static_cast<size_t>(j) * width + i) * 4];
            p[0] = 255;  // far from every line, until the pass below finds one near
            p[1] = 255;
            p[2] = Unorm((shade - kShadeLow) / kShadeRange);
            p[3] = 255;
        }
    }
    // Distances in blocks of texels: a block whose centre is further from every line than the
    // coarse range and its own half diagonal holds only far texels (a distance changes no faster
    // than the point moves).
    const int block = 8;
    float reach = kCoarseRange + block * kTexel;
    for (int bj = 0; bj < height; bj += block) {
        for (int bi = 0; bi < width; bi += block) {
            int ej = std::min(bj + block, height), ei = std::min(bi + block, width);
            float cu = -apron + length * ((bj + ej - 1) * 0.5f) / (height - 1);
            float cx = halfSpan * ((bi + ei - 1) * 0.5f) / (width - 1);
            if (Distance(sizeX, sizeZ, cx, cu) >= reach) continue;
            for (int j = bj; j < ej; j++) {
                float u = -apron + length * j / (height - 1);
                for (int i = bi; i < ei; i++) {
                    float d = Distance(sizeX, sizeZ, halfSpan * i / (width - 1), u);
                    uint8_t* p = &px[(static_cast<size_t>(j) * width + i) * 4];
                    p[0] = Unorm(0.5f + (d - kHalfWidth) / kFineRange);
                    p[1] = Unorm(d / kCoarseRange);
                }
            }
        }
    }
    return px;
}
