#include "platform/desktop/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>

#include "platform/Game.h"
#include "platform/desktop/Mat4.h"

static const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec2 aExtra;
layout(location = 5) in vec2 aUv;
layout(location = 6) in vec4 aColor;
uniform mat4 uProj;
// a shape's size, kind, extras and colour are the same at its four corners: flat, so a pixel
// interpolates only its position and atlas place
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vShape;
flat out vec2 vExtra;
out vec2 vUv;
flat out vec4 vColor;
void main() {
    vLocal = aLocal;
    vHalf = aHalf;
    vShape = aShape;
    vExtra = aExtra;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// Most of the UI's pixels are plain rounded boxes and glyphs, each drawn with a program that does
// only its own work: a software rasteriser runs every line of a program for every pixel.
// A glyph's quad reaches past its ink by the shadow's offset and draws the ink over its own
// shadow, read from the same cell offset by vHalf (the cell's empty border holds the reads that
// leave the glyph): one pixel where the ink and its shadow were two. Blending the sum over the
// frame gives what drawing the shadow and then the ink did.
static const char* kGlyphFs = R"(
in vec2 vUv;
flat in vec2 vHalf;
flat in vec2 vExtra;
flat in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uAtlas;
void main() {
    float ink = vColor.a * texture(uAtlas, vUv).r;
    float shade = vExtra.x * texture(uAtlas, vUv - vHalf).r;
    float a = ink + shade * (1.0 - ink);
    fragColor = vec4(vColor.rgb * (ink / max(a, 1e-4)), a);
}
)";

// A rounded box (a circle is a square one of full radius): z of the shape holds the right edge
// of a left-to-right fill, far to the right when it is full.
static const char* kBoxFs = R"(
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vShape;
flat in vec2 vExtra;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    vec2 p = vLocal;
    float r = min(vShape.x, min(vHalf.x, vHalf.y));
    vec2 q = abs(p) - vHalf + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float feather = vExtra.y;
    float cover = feather > 0.0 ? 1.0 - smoothstep(-feather, feather, d) : clamp(0.5 - d, 0.0, 1.0);
    cover *= clamp(vShape.z - p.x, 0.0, 1.0);
    fragColor = vec4(vColor.rgb * (1.0 + vExtra.x * (-p.y / max(vHalf.y, 1.0))), vColor.a * cover);
}
)";

// The flat middle of a box, where its cover is whole: the colour (its gradient is linear in y)
// is worked out at the corners, and a pixel only blends it.
static const char* kFlatVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 4) in vec2 aExtra;
layout(location = 6) in vec4 aColor;
uniform mat4 uProj;
out vec4 vColor;
void main() {
    vColor = vec4(aColor.rgb * (1.0 + aExtra.x * (-aLocal.y / max(aHalf.y, 1.0))), aColor.a);
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

static const char* kFlatFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

static const char* kUiFs = R"(
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vShape;
flat in vec2 vExtra;
in vec2 vUv;
flat in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uAtlas;

float sdBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// Every line runs for every pixel of the batch (a software rasteriser shades all the branches),
// so the costly shapes are distance fields kept in the atlas, and the sweep of a radial fill
// compares a cheap monotonic stand-in for the angle, worked out for the fill on the CPU.
void main() {
    int shape = int(vShape.y + 0.5);
    vec4 c = vColor;
    vec2 p = vLocal;
    float s = min(vHalf.x, vHalf.y);
    float tex = texture(uAtlas, vUv).r;
    float len = length(p);
    float d = sdBox(p, vHalf, min(vShape.x, s));
    if (shape == 2) d = len - s;
    if (shape == 5) {
        float r = len / s;
        d = len - s * 0.96;
        c.rgb *= (r > 0.66 && r < 0.78) ? 0.72 : 1.08 - 0.22 * p.y / s;
    }
    if (shape == 3 || shape == 4 || shape == 6) {
        // the field holds the distance in half sizes, 0.5 on the edge
        d = max((tex - 0.5) * 0.5 * s, max(abs(p.x), abs(p.y)) - 1.2 * s);
        if (shape == 3) c.rgb *= 1.0 + 0.25 * clamp(-p.y / s, 0.0, 1.0);
        if (shape == 6 && length(p - vec2(0.0, 0.28 * s)) < 0.11 * s) c.rgb *= 0.45;
    }
    float feather = vExtra.y;
    float cover = feather > 0.0 ? 1.0 - smoothstep(-feather, feather, d) : clamp(0.5 - d, 0.0, 1.0);
    if (shape == 1) cover = tex;
    int fillMode = int(vShape.w + 0.5);
    if (fillMode == 1) {
        cover *= clamp(-vHalf.x + 2.0 * vHalf.x * vShape.z - p.x + 0.5, 0.0, 1.0);
    } else if (fillMode == 2) {
        // clockwise from the top, 0 to 4 around
        vec2 u = vec2(p.x, -p.y);
        float k = u.x / max(abs(u.x) + abs(u.y), 1e-6);
        float a = u.y >= 0.0 ? (u.x >= 0.0 ? k : 4.0 + k) : 2.0 - k;
        if (a > vShape.z) cover = 0.0;
    }
    c.rgb *= 1.0 + vExtra.x * (-p.y / max(vHalf.y, 1.0));
    fragColor = vec4(c.rgb, c.a * cover);
}
)";

// Signed distances of the icon shapes, in half sizes of the shape (p in half sizes too, y down).
static float Cross2(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

static float SdBox(float px, float py, float bx, float by, float r) {
    float qx = std::fabs(px) - bx + r, qy = std::fabs(py) - by + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

static float SdStar5(float px, float py, float r, float rf) {
    const float k1x = 0.809016994375f, k1y = -0.587785252292f, k2x = -k1x, k2y = k1y;
    px = std::fabs(px);
    float d1 = 2 * std::max(k1x * px + k1y * py, 0.0f);
    px -= d1 * k1x;
    py -= d1 * k1y;
    float d2 = 2 * std::max(k2x * px + k2y * py, 0.0f);
    px -= d2 * k2x;
    py -= d2 * k2y;
    px = std::fabs(px);
    py -= r;
    float bax = rf * -k1y, bay = rf * k1x - 1;
    float h = std::clamp((px * bax + py * bay) / (bax * bax + bay * bay), 0.0f, r);
    float ex = px - bax * h, ey = py - bay * h;
    float sign = Cross2(bax, bay, px, py) < 0 ? -1.0f : 1.0f;  // sign(p.y * ba.x - p.x * ba.y)
    return std::sqrt(ex * ex + ey * ey) * sign;
}

static float HeartField(float x, float y) {
    float hx = x * 1.15f, hy = -y * 1.15f + 0.12f;
    float k = hx * hx + hy * hy - 1;
    return k * k * k - hx * hx * hy * hy * hy;
}

static float IconDistance(int shape, float x, float y) {
    if (shape == UiRenderer::kHeart) {
        // the implicit heart over the length of its gradient: the distance near the edge
        const float e = 1e-3f;
        float f = HeartField(x, y);
        float gx = (HeartField(x + e, y) - HeartField(x - e, y)) / (2 * e), gy = (HeartField(x, y + e) - HeartField(x, y - e)) / (2 * e);
        return f / std::max(std::sqrt(gx * gx + gy * gy), 1e-5f);
    }
    if (shape == UiRenderer::kStar) return SdStar5(x, -y + 0.06f, 1, 0.5f);
    float body = SdBox(x, y - 0.3f, 0.62f, 0.45f, 0.12f);
    float qx = x, qy = y + 0.15f;
    float shackle = qy < 0 ? std::fabs(std::sqrt(qx * qx + qy * qy) - 0.36f) - 0.1f : std::fabs(std::fabs(qx) - 0.36f) - 0.1f;
    return std::min(body, shackle);
}

// The icon's cell spans this many half sizes each way from its centre.
static constexpr float kIconReach = 1.25f;
static constexpr int kIconSize = 128;

static std::vector<uint8_t> IconField(int shape) {
    std::vector<uint8_t> px(static_cast<size_t>(kIconSize * kIconSize));
    for (int j = 0; j < kIconSize; j++) {
        for (int i = 0; i < kIconSize; i++) {
            float x = ((i + 0.5f) / kIconSize * 2 - 1) * kIconReach, y = ((j + 0.5f) / kIconSize * 2 - 1) * kIconReach;
            float v = 0.5f + 2 * IconDistance(shape, x, y);
            px[static_cast<size_t>(j * kIconSize + i)] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        }
    }
    return px;
}

// The kept UI layer laid over the frame, premultiplied, over boxes given in pixels. Only a texture
// read at a coordinate the rasteriser interpolates: llvmpipe then lays each box over a target
// without depth by rows of whole pixels (its linear path), at a few instructions a pixel.
static const char* kLayerVs = R"(
layout(location = 0) in vec2 aPixel;
uniform vec2 uSize;
out vec2 vUv;
void main() {
    vUv = aPixel / uSize;
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

static const char* kLayerFs = R"(
in vec2 vUv;
uniform sampler2D uLayer;
out vec4 fragColor;
void main() { fragColor = texture(uLayer, vUv); }
)";

// A texture of the frame's size, blue first (the unsized format takes the order of the pixels
// given), as llvmpipe's fast path for laying a texture over a framebuffer wants both; read texel
// for pixel.
static void LayerTexture(GLuint t, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The sweep's stand-in for the clockwise angle from the top, 0 to 4 around (as the shader has it).
static float SweepOf(float fill) {
    float a = fill * 6.2831853f;
    float x = std::sin(a), y = std::cos(a);
    float k = x / std::max(std::fabs(x) + std::fabs(y), 1e-6f);
    return y >= 0 ? (x >= 0 ? k : 4 + k) : 2 - k;
}

UiRenderer::~UiRenderer() {
    if (layerFbo) glDeleteFramebuffers(1, &layerFbo);
    if (layerTarget) glDeleteTextures(1, &layerTarget);
    if (layerTexture) glDeleteTextures(1, &layerTexture);
    if (layerVbo) glDeleteBuffers(1, &layerVbo);
    if (layerVao) glDeleteVertexArrays(1, &layerVao);
    if (glyphSampler) glDeleteSamplers(1, &glyphSampler);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
}

bool UiRenderer::Init(Log* log, std::string& error) {
    if (!programs[kGeneral].Build(kUiVs, kUiFs, error) || !programs[kBoxes].Build(kUiVs, kBoxFs, error) ||
        !programs[kGlyphs].Build(kUiVs, kGlyphFs, error) || !programs[kFlat].Build(kFlatVs, kFlatFs, error) ||
        !programs[kOpaque].Build(kFlatVs, kFlatFs, error) || !layerProgram.Build(kLayerVs, kLayerFs, error)) {
        return false;
    }
    glGenVertexArrays(1, &layerVao);
    glBindVertexArray(layerVao);
    glGenBuffers(1, &layerVbo);
    glBindBuffer(GL_ARRAY_BUFFER, layerVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    shaper.Init(log);
    atlas.Init();
    for (int shape : {kHeart, kStar, kLock}) icons[shape] = atlas.Keep(IconField(shape), kIconSize);
    // glyphs lie on whole pixels, texel for pixel: the nearest texel is the filtered value
    glGenSamplers(1, &glyphSampler);
    glSamplerParameteri(glyphSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(glyphSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(glyphSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(glyphSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(Vertex);
    const struct {
        int size;
        size_t offset;
    } attrs[] = {{2, offsetof(Vertex, x)},      {2, offsetof(Vertex, lx)}, {2, offsetof(Vertex, hw)}, {4, offsetof(Vertex, radius)},
                 {2, offsetof(Vertex, gradient)}, {2, offsetof(Vertex, u)},  {4, offsetof(Vertex, r)}};
    for (GLuint i = 0; i < 7; i++) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attrs[i].size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(attrs[i].offset));
    }
    glBindVertexArray(0);
    return true;
}

void UiRenderer::Shape(const Rect& r, const Color& c, int shape, float radius, float fill, int fillMode, float gradient,
                       float feather) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    float pad = feather + 1;  // room for the anti-aliased edge
    float hw = r.w / 2, hh = r.h / 2;
    float cx = r.x + hw, cy = r.y + hh;
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    if (fillMode == 2) fill = SweepOf(fill);
    // an icon's distance field: its cell, kIconReach half sizes each way
    const AtlasGlyph* icon = shape == kHeart || shape == kStar || shape == kLock ? &icons[shape] : nullptr;
    float half = std::max(std::min(hw, hh), 1e-3f) * kIconReach;
    // plain boxes and round circles take the box program, which finds a left-to-right fill's
    // edge in the fill
    int program = kGeneral;
    if (fillMode != 2 && (shape == kBox || (shape == kCircle && hw == hh))) {
        program = kBoxes;
        if (shape == kCircle) radius = hw;
        fill = fillMode == 1 ? -hw + 2 * hw * fill + 0.5f : 1e6f;
    }
    if (program == kBoxes && fillMode == 0 && SplitBox(cx, cy, hw, hh, pad, radius, feather, gradient, c)) return;
    Vertex q[4];
    for (int i = 0; i < 4; i++) {
        float lx = sx[i] * (hw + pad), ly = sy[i] * (hh + pad);
        float u = 0, v = 0;
        if (icon) {
            u = (icon->u0 + icon->u1) / 2 + lx / half * (icon->u1 - icon->u0) / 2;
            v = (icon->v0 + icon->v1) / 2 + ly / half * (icon->v1 - icon->v0) / 2;
        }
        q[i] = {cx + lx, cy + ly, lx, ly, hw, hh, radius, static_cast<float>(shape), fill, static_cast<float>(fillMode),
                gradient, feather, u, v, c.r, c.g, c.b, c.a};
    }
    PushQuad(q, program);
}

// Where a box's cover is whole, the box program's cover is whole from this far inside the edge,
// and its corners' reach.
static float EdgeOf(float feather) { return feather > 0 ? feather : 0.5f; }
static float CornerOf(float hw, float hh, float radius, float feather) {
    return std::max(std::min(radius, std::min(hw, hh)), EdgeOf(feather));
}

// The two rectangles a box wholly covers: its middle is the cross of them.
static void WholeCover(const Rect& r, float radius, float feather, Rect (&out)[2]) {
    float hw = r.w / 2, hh = r.h / 2, edge = EdgeOf(feather), corner = CornerOf(hw, hh, radius, feather);
    out[0] = {r.x + edge, r.y + corner, r.w - 2 * edge, r.h - 2 * corner};
    out[1] = {r.x + corner, r.y + edge, r.w - 2 * corner, r.h - 2 * edge};
}

// A box big enough to have a middle is drawn in pieces: its corners and edges by the box program,
// the middle, where the cover is whole, by the flat one (without blending when it is opaque).
// The pieces meet on the same coordinates, so every pixel is drawn once; what the next shape
// will wholly hide (hidden) is left out.
bool UiRenderer::SplitBox(float cx, float cy, float hw, float hh, float pad, float radius, float feather, float gradient,
                          const Color& c) {
    float edge = EdgeOf(feather), corner = CornerOf(hw, hh, radius, feather);
    const float kLeast = 8;  // a middle narrower than this is not worth the pieces
    if (hw - corner < kLeast && hh - corner < kLeast) return false;
    if (hw - edge < kLeast || hh - edge < kLeast) return false;
    const float xs[6] = {-hw - pad, -hw + edge, -hw + corner, hw - corner, hw - edge, hw + pad};
    const float ys[6] = {-hh - pad, -hh + edge, -hh + corner, hh - corner, hh - edge, hh + pad};
    int flat = c.a >= 1 ? kOpaque : kFlat;
    auto quad = [&](float x0, float x1, float y0, float y1, int program) {
        if (x1 <= x0 || y1 <= y0) return;
        const float px[4] = {x0, x1, x1, x0}, py[4] = {y0, y0, y1, y1};
        Vertex q[4];
        for (int k = 0; k < 4; k++) {
            q[k] = {cx + px[k], cy + py[k], px[k], py[k], hw, hh, radius, static_cast<float>(kBox), 1e6f, 0, gradient, feather, 0, 0, c.r, c.g, c.b, c.a};
        }
        PushQuad(q, program);
    };
    // what lies in a hidden rectangle's columns keeps its rows above and below it, what lies in
    // its rows its columns left and right of it (to a hundredth of a pixel: the hidden edges
    // lie inside the covering box's whole cover)
    std::function<void(float, float, float, float, int, int)> cut = [&](float x0, float x1, float y0, float y1, int program, int k) {
        if (k == 2) return quad(x0, x1, y0, y1, program);
        const Rect& h = hidden[k];
        float hx0 = h.x - cx - 0.01f, hx1 = h.x + h.w - cx + 0.01f, hy0 = h.y - cy - 0.01f, hy1 = h.y + h.h - cy + 0.01f;
        bool some = h.w > 0 && h.h > 0 && x1 > hx0 && x0 < hx1 && y1 > hy0 && y0 < hy1;
        if (some && x0 >= hx0 && x1 <= hx1) {
            cut(x0, x1, y0, std::min(y1, hy0), program, k + 1);
            cut(x0, x1, std::max(y0, hy1), y1, program, k + 1);
        } else if (some && y0 >= hy0 && y1 <= hy1) {
            cut(x0, std::min(x1, hx0), y0, y1, program, k + 1);
            cut(std::max(x0, hx1), x1, y0, y1, program, k + 1);
        } else {
            cut(x0, x1, y0, y1, program, k + 1);
        }
    };
    auto piece = [&](int i0, int i1, int j0, int j1, int program) { cut(xs[i0], xs[i1], ys[j0], ys[j1], program, 0); };
    // the corners, the edges between them, then the middle: a cross of three
    piece(0, 2, 0, 2, kBoxes);
    piece(3, 5, 0, 2, kBoxes);
    piece(0, 2, 3, 5, kBoxes);
    piece(3, 5, 3, 5, kBoxes);
    piece(2, 3, 0, 1, kBoxes);
    piece(2, 3, 4, 5, kBoxes);
    piece(0, 1, 2, 3, kBoxes);
    piece(4, 5, 2, 3, kBoxes);
    piece(1, 4, 2, 3, flat);
    piece(2, 3, 1, 2, flat);
    piece(2, 3, 3, 4, flat);
    return true;
}

void UiRenderer::PushQuad(const Vertex (&q)[4], int program) {
    for (int k : {0, 1, 2, 0, 2, 3}) frame.vertices.push_back(q[k]);
    frame.quads.push_back({program, q[0].x, q[0].y, q[2].x, q[2].y});
}

void UiRenderer::Glyph(float x, float y, const AtlasGlyph& g, const Color& c, float shadow, float shadowAlpha) {
    float w = static_cast<float>(g.width) + shadow, h = static_cast<float>(g.height) + shadow;
    float du = w / GlyphAtlas::kSize, dv = h / GlyphAtlas::kSize, off = shadow / GlyphAtlas::kSize;
    const float px[4] = {x, x + w, x + w, x}, py[4] = {y, y, y + h, y + h};
    const float u[4] = {g.u0, g.u0 + du, g.u0 + du, g.u0}, v[4] = {g.v0, g.v0, g.v0 + dv, g.v0 + dv};
    Vertex q[4];
    for (int i = 0; i < 4; i++) q[i] = {px[i], py[i], 0, 0, off, off, 0, static_cast<float>(kGlyph), 1, 0, shadowAlpha, 0, u[i], v[i], c.r, c.g, c.b, c.a};
    PushQuad(q, kGlyphs);
}

// The sprite names select a look; any other name is a rounded panel.
void UiRenderer::Look(const Widget& w, const Rect& r, const Color& c, bool button) {
    const std::string& s = w.sprite;
    int fillMode = w.fillAmount < 1 ? (w.fillRadial ? 2 : 1) : 0;
    float fill = Clamp01(w.fillAmount);
    float small = std::min(r.w, r.h) / 2;
    int shape = kBox;
    float radius = 0;
    if (s == "circle") shape = kCircle;
    else if (s == "heart") shape = kHeart;
    else if (s == "coin") shape = kCoin;
    else if (s == "star") shape = kStar;
    else if (s == "lock") shape = kLock;
    else if (s == "pill") radius = small;
    else if (!s.empty() || button) radius = std::min(small, 22 * scale);
    if (button && shape == kBox) {
        // a darker lip under the face, and a soft shadow under both; an opaque face hides
        // what they draw under its middle
        if (c.a >= 1 && fillMode == 0) WholeCover(r, radius, 0, hidden);
        Shape({r.x, r.y + 4 * scale, r.w, r.h}, {0, 0, 0, 0.22f * c.a}, kBox, radius, 1, 0, 0, 5 * scale);
        Shape({r.x, r.y + 5 * scale, r.w, r.h}, {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a}, kBox, radius);
        hidden[0] = hidden[1] = {};
        Shape(r, c, kBox, radius, fill, fillMode, 0.12f);
        return;
    }
    if (shape != kBox && shape != kCircle) {
        // icons get a drop shadow so they read on any background
        Rect sh{r.x + 2 * scale, r.y + 3 * scale, r.w, r.h};
        Shape(sh, {0, 0, 0, 0.25f * c.a}, shape, radius, fill, fillMode);
    }
    Shape(r, c, shape, radius, fill, fillMode);
}

void UiRenderer::Text(const Widget& w, const Rect& r, const Color& c, float padding) {
    if (w.text.empty() || !shaper.Ready() || c.a <= 0) return;
    float px = w.fontSize * scale;
    if (px < 3) return;
    const std::vector<ShapedLine>* laid = &shaper.Layout(w.text, w.rightToLeft, (r.w - 2 * padding) / px);
    // best fit: a smaller size until the lines fit the box's height, down to 40 %
    auto overflows = [&](const std::vector<ShapedLine>& ls) {
        if (ls.size() * px * 1.3f > r.h) return true;
        for (const ShapedLine& l : ls) {
            if (l.width * px > r.w - 2 * padding) return true;
        }
        return false;
    };
    for (float least = px * 0.4f; w.bestFit && px > least && overflows(*laid);) {
        px = std::max(least, px * 0.9f);
        laid = &shaper.Layout(w.text, w.rightToLeft, (r.w - 2 * padding) / px);
    }
    const std::vector<ShapedLine>& lines = *laid;
    int ipx = static_cast<int>(std::lround(px));
    float lineHeight = px * 1.3f;
    float top = r.y + (r.h - lineHeight * static_cast<float>(lines.size())) / 2;
    // whole pixels, so every glyph's texels fall on pixels and read unfiltered
    float shadow = std::max(1.0f, std::round(px * 0.06f));
    for (size_t i = 0; i < lines.size(); i++) {
        const ShapedLine& line = lines[i];
        float boxHeight = (line.ascent + line.descent) * px;
        float baseline = std::round(top + lineHeight * static_cast<float>(i) + (lineHeight - boxHeight) / 2 + line.ascent * px);
        float width = line.width * px;
        float x0 = w.align == TextAlign::Left ? r.x + padding : w.align == TextAlign::Right ? r.x + r.w - padding - width : r.x + (r.w - width) / 2;
        for (const ShapedGlyph& g : line.glyphs) {
            const AtlasGlyph* ag = atlas.Get(shaper, g.font, g.glyph, ipx, static_cast<int>(shadow));
            if (!ag) continue;
            float gx = std::round(x0 + g.x * px) + static_cast<float>(ag->left);
            float gy = std::round(baseline - g.y * px) - static_cast<float>(ag->top);
            Glyph(gx, gy, *ag, c, shadow, 0.35f * c.a);
        }
    }
}

static Color Greyed(const Color& c) {
    float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    float g = 0.45f + 0.3f * l;
    return {g, g, g, c.a * 0.75f};
}

void UiRenderer::DrawWidget(const Entity& e) {
    const Widget& w = *e.widget;
    Rect r = ToPixels(w.rect);
    switch (w.kind) {
        case WidgetKind::Canvas:
        case WidgetKind::ScrollView:  // a viewport: its children draw, clipped to it
        case WidgetKind::TouchArea:
            break;
        case WidgetKind::Panel:
        case WidgetKind::Image:
            Look(w, r, w.color, false);
            Text(w, r, {1, 1, 1, w.color.a}, 12 * scale);
            break;
        case WidgetKind::Button: {
            Color c = w.color;
            if (!w.interactable) c = Greyed(c);
            else if (w.pressed) c = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
            Look(w, r, c, true);
            Text(w, r, {1, 1, 1, c.a}, 12 * scale);
            break;
        }
        case WidgetKind::Text:
            Text(w, r, w.color, 0);
            break;
        case WidgetKind::InputField: {
            float radius = std::min(std::min(r.w, r.h) / 2, 14 * scale);
            Shape({r.x - 2 * scale, r.y - 2 * scale, r.w + 4 * scale, r.h + 4 * scale}, {0.55f, 0.58f, 0.62f, w.color.a}, kBox, radius + 2 * scale);
            Shape(r, w.color, kBox, radius);
            Widget t = w;
            if (t.align == TextAlign::Center && !t.rightToLeft) t.align = TextAlign::Left;
            if (&e == focused) {
                t.text += "|";  // the caret
                Shape({r.x - 3 * scale, r.y - 3 * scale, r.w + 6 * scale, r.h + 6 * scale}, {0.2f, 0.55f, 1, w.color.a}, kBox,
                      radius + 3 * scale);
                Shape(r, w.color, kBox, radius);
            }
            Text(t, r, {0.12f, 0.12f, 0.15f, 1}, 16 * scale);
            break;
        }
    }
}

Rect UiRenderer::ClipOf(const Entity& e) const {
    float x0 = 0, y0 = 0, x1 = static_cast<float>(width), y1 = static_cast<float>(height);
    for (Entity* p = e.Parent(); p; p = p->Parent()) {
        if (!p->widget || p->widget->kind != WidgetKind::ScrollView) continue;
        Rect r = ToPixels(p->widget->rect);
        x0 = std::max(x0, r.x);
        y0 = std::max(y0, r.y);
        x1 = std::min(x1, r.x + r.w);
        y1 = std::min(y1, r.y + r.h);
    }
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

static bool Overlap(const UiRenderer::Quad& a, float x0, float y0, float x1, float y1) {
    return a.x0 < x1 && x0 < a.x1 && a.y0 < y1 && y0 < a.y1;
}

// A quad goes into the first batch of its program after every batch it overlaps, so whatever it
// covers is still drawn before it and whatever covers it after; quads that overlap nothing
// between them share a draw. The quads from first on, into batches after the ones made.
void UiRenderer::Batch(size_t first) {
    const std::vector<Quad>& quads = frame.quads;
    size_t firstBatch = batches.size();
    for (size_t i = first; i < quads.size(); i++) {
        const Quad& q = quads[i];
        int last = -1;
        for (int k = static_cast<int>(batches.size()) - 1; k >= static_cast<int>(firstBatch) && last < 0; k--) {
            const QuadBatch& b = batches[static_cast<size_t>(k)];
            if (!Overlap(q, b.x0, b.y0, b.x1, b.y1)) continue;
            for (uint32_t m : b.quads) {
                if (Overlap(q, quads[m].x0, quads[m].y0, quads[m].x1, quads[m].y1)) {
                    last = k;
                    break;
                }
            }
        }
        int into = -1;
        if (last >= 0 && batches[static_cast<size_t>(last)].program == q.program) into = last;
        for (size_t k = std::max(firstBatch, static_cast<size_t>(last + 1)); into < 0 && k < batches.size(); k++) {
            if (batches[k].program == q.program) into = static_cast<int>(k);
        }
        if (into < 0) {
            into = static_cast<int>(batches.size());
            batches.push_back({q.program, q.x0, q.y0, q.x1, q.y1, {}});
        }
        QuadBatch& b = batches[static_cast<size_t>(into)];
        b.x0 = std::min(b.x0, q.x0);
        b.y0 = std::min(b.y0, q.y0);
        b.x1 = std::max(b.x1, q.x1);
        b.y1 = std::max(b.y1, q.y1);
        b.quads.push_back(static_cast<uint32_t>(i));
    }
}

// Ends the span of the quads made since the last one, under the clip they were made with.
void UiRenderer::Flush() {
    if (frame.quads.size() == spanStart) return;
    size_t firstBatch = batches.size();
    Batch(spanStart);
    frame.spans.push_back({scissored, {scissor[0], scissor[1], scissor[2], scissor[3]}, firstBatch, batches.size() - firstBatch});
    frame.clips.resize(frame.quads.size(), static_cast<int>(frame.spans.size() - 1));
    spanStart = frame.quads.size();
}

void UiRenderer::Build(Game& game, int w, int h) {
    std::swap(frame, last);
    frame.vertices.clear();
    frame.quads.clear();
    frame.clips.clear();
    frame.spans.clear();
    batches.clear();
    spanStart = 0;
    scissored = false;
    width = w;
    height = h;
    int sw = std::max(1, game.display.screenWidth), sh = std::max(1, game.display.screenHeight);
    game.ui.Layout(game.world, sw, sh);
    focused = game.ui.Focused(game.world);
    kx = static_cast<float>(w) / sw;
    ky = static_cast<float>(h) / sh;
    scale = std::min(sw / Ui::kReferenceWidth, sh / Ui::kReferenceHeight) * kx;
    glActiveTexture(GL_TEXTURE0);  // where the atlas takes new glyphs in
    atlas.BeginFrame();

    Rect clip{0, 0, static_cast<float>(w), static_cast<float>(h)};
    for (Entity* e : game.ui.DrawOrder()) {
        Rect c = ClipOf(*e);
        if (c.x != clip.x || c.y != clip.y || c.w != clip.w || c.h != clip.h) {
            Flush();
            clip = c;
            scissored = true;
            // GL counts rows from the bottom
            scissor[0] = static_cast<int>(c.x);
            scissor[1] = static_cast<int>(h - (c.y + c.h));
            scissor[2] = static_cast<int>(c.w);
            scissor[3] = static_cast<int>(c.h);
        }
        if (c.w > 0 && c.h > 0) DrawWidget(*e);
    }
    Flush();
    scissored = false;
    DrawAds(game);
    Flush();
    frame.width = w;
    frame.height = h;
    frame.atlasRound = atlas.Round();
    CompareTiles();
}

// Which quads touch which tiles (as the mask marks them), and the tiles whose quads are the
// last frame's.
void UiRenderer::CompareTiles() {
    TileMask grid;
    grid.Reset(width, height);
    const int columns = grid.Columns(), rows = grid.Rows();
    const size_t tiles = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    frame.columns = columns;
    frame.rows = rows;
    frame.everywhere = false;
    frame.tileStart.assign(tiles + 1, 0);
    const std::vector<Quad>& quads = frame.quads;
    const float h = static_cast<float>(height);
    // each quad's tiles, counted and then listed
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 1) {
            for (size_t t = 0; t < tiles; t++) frame.tileStart[t + 1] += frame.tileStart[t];
            frame.tileQuads.resize(frame.tileStart[tiles]);
        }
        std::vector<uint32_t> fill;
        if (pass == 1) fill.assign(frame.tileStart.begin(), frame.tileStart.end() - 1);
        for (size_t i = 0; i < quads.size(); i++) {
            const Quad& q = quads[i];
            int c0, r0, c1, r1;
            if (!grid.Range(q.x0, h - q.y1, q.x1, h - q.y0, c0, r0, c1, r1)) {
                frame.everywhere = frame.everywhere || !(q.x0 == q.x0 && q.y0 == q.y0 && q.x1 == q.x1 && q.y1 == q.y1);
                continue;
            }
            for (int r = r0; r <= r1; r++) {
                for (int c = c0; c <= c1; c++) {
                    size_t t = static_cast<size_t>(r * columns + c);
                    if (pass == 0) frame.tileStart[t + 1]++;
                    else frame.tileQuads[fill[t]++] = static_cast<uint32_t>(i);
                }
            }
        }
    }
    same.assign(tiles, 0);
    if (frame.everywhere || last.everywhere || frame.width != last.width || frame.height != last.height ||
        frame.atlasRound != last.atlasRound || last.tileStart.size() != frame.tileStart.size()) {
        return;
    }
    for (size_t t = 0; t < tiles; t++) {
        uint32_t a0 = frame.tileStart[t], a1 = frame.tileStart[t + 1], b0 = last.tileStart[t], b1 = last.tileStart[t + 1];
        if (a1 - a0 != b1 - b0) continue;
        bool equal = true;
        for (uint32_t k = 0; k < a1 - a0 && equal; k++) equal = SameQuad(frame.tileQuads[a0 + k], last.tileQuads[b0 + k]);
        same[t] = !equal ? 0 : a1 > a0 ? kSameQuads : kBothEmpty;
    }
}

// A quad of this frame and one of the last, bit for bit: program, clip and vertices.
bool UiRenderer::SameQuad(uint32_t a, uint32_t b) const {
    if (frame.quads[a].program != last.quads[b].program) return false;
    const Span &sa = frame.spans[static_cast<size_t>(frame.clips[a])], &sb = last.spans[static_cast<size_t>(last.clips[b])];
    if (sa.scissored != sb.scissored || (sa.scissored && std::memcmp(sa.scissor, sb.scissor, sizeof sa.scissor) != 0)) return false;
    return std::memcmp(&frame.vertices[a * 6], &last.vertices[b * 6], 6 * sizeof(Vertex)) == 0;
}

bool UiRenderer::Unchanged(int column, int row) const {
    if (column < 0 || row < 0 || column >= frame.columns || row >= frame.rows) return false;
    return same[static_cast<size_t>(row * frame.columns + column)] == kSameQuads;
}

void UiRenderer::AddDraw(int program, const int (&box)[4], bool clipped) {
    GLint first = calls.empty() ? 0 : calls.back().first + calls.back().count;
    GLsizei count = static_cast<GLsizei>(ordered.size()) - first;
    if (count > 0) calls.push_back({program, first, count, clipped, {box[0], box[1], box[2], box[3]}});
}

// Every span's batches, or with tiles left: under each box of the tiles that are not, each
// batch's quads that reach into it. If that takes too many draws, under one box around every
// tile with quads that is not left, and the tiles left inside it are left no longer.
void UiRenderer::Plan(TileMask& left) {
    bool leaves = false;
    if (left.Width() == width && left.Height() == height) {
        openTiles.Reset(width, height);
        for (int r = 0; r < openTiles.Rows(); r++) {
            for (int c = 0; c < openTiles.Columns(); c++) {
                if (left.At(c, r) != 0) leaves = true;
                else openTiles.Set(c, r, TileMask::kColour);
            }
        }
    }
    if (!leaves) {
        PlanUnder(nullptr);
        return;
    }
    openTiles.Boxes(open);
    PlanUnder(&open);
    if (static_cast<int>(calls.size()) <= kMostDraws) return;
    TileMask::Box around{width, height, 0, 0};
    for (int r = 0; r < openTiles.Rows(); r++) {
        for (int c = 0; c < openTiles.Columns(); c++) {
            if (left.At(c, r) != 0 || !Touched(c, r)) continue;
            around = {std::min(around.x0, c * TileMask::kTile), std::min(around.y0, r * TileMask::kTile),
                      std::min(width, std::max(around.x1, (c + 1) * TileMask::kTile)), std::min(height, std::max(around.y1, (r + 1) * TileMask::kTile))};
        }
    }
    open.clear();
    if (around.x0 < around.x1) open.push_back(around);
    for (int r = around.y0 / TileMask::kTile; r * TileMask::kTile < around.y1; r++) {
        for (int c = around.x0 / TileMask::kTile; c * TileMask::kTile < around.x1; c++) left.Set(c, r, 0);
    }
    PlanUnder(&open);
}

bool UiRenderer::Touched(int column, int row) const {
    size_t t = static_cast<size_t>(row * frame.columns + column);
    return frame.tileStart[t + 1] > frame.tileStart[t];
}

// The draws of every span's batches, or of their quads that reach into these boxes (pixels, rows
// from the bottom), each under its box.
void UiRenderer::PlanUnder(const std::vector<TileMask::Box>* boxes) {
    calls.clear();
    ordered.clear();
    const std::vector<Vertex>& vertices = frame.vertices;
    const std::vector<Quad>& quads = frame.quads;
    const float h = static_cast<float>(height);
    for (const Span& s : frame.spans) {
        if (!boxes) {
            for (size_t k = s.firstBatch; k < s.firstBatch + s.batchCount; k++) {
                for (uint32_t m : batches[k].quads) ordered.insert(ordered.end(), vertices.begin() + m * 6, vertices.begin() + m * 6 + 6);
                AddDraw(batches[k].program, s.scissor, s.scissored);
            }
            continue;
        }
        for (const TileMask::Box& b : *boxes) {
            int x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
            if (s.scissored) {
                x0 = std::max(x0, s.scissor[0]);
                y0 = std::max(y0, s.scissor[1]);
                x1 = std::min(x1, s.scissor[0] + s.scissor[2]);
                y1 = std::min(y1, s.scissor[1] + s.scissor[3]);
            }
            if (x0 >= x1 || y0 >= y1) continue;
            const int box[4] = {x0, y0, x1 - x0, y1 - y0};
            const float fx0 = static_cast<float>(x0) - 1, fy0 = static_cast<float>(y0) - 1, fx1 = static_cast<float>(x1) + 1,
                        fy1 = static_cast<float>(y1) + 1;
            for (size_t k = s.firstBatch; k < s.firstBatch + s.batchCount; k++) {
                const QuadBatch& qb = batches[k];
                if (!(qb.x0 < fx1 && fx0 < qb.x1 && h - qb.y0 > fy0 && fy1 > h - qb.y1)) continue;
                for (uint32_t m : qb.quads) {
                    const Quad& q = quads[m];
                    if (q.x0 < fx1 && fx0 < q.x1 && h - q.y0 > fy0 && fy1 > h - q.y1) {
                        ordered.insert(ordered.end(), vertices.begin() + m * 6, vertices.begin() + m * 6 + 6);
                    }
                }
                AddDraw(qb.program, box, true);
            }
        }
    }
}

void UiRenderer::Draw() {
    // the layer is left behind
    layerHeld = false;
    composited = false;
    Emit();
}

void UiRenderer::Emit() {
    drawCalls = 0;
    quadsDrawn = ordered.size() / 6;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SCISSOR_TEST);
    if (!calls.empty()) {
        Mat4 proj = Mat4::Ortho(0, static_cast<float>(width), static_cast<float>(height), 0);
        for (GlProgram& program : programs) {
            program.Use();
            glUniformMatrix4fv(program.Uniform("uProj"), 1, GL_FALSE, proj.m);
            glUniform1i(program.Uniform("uAtlas"), 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas.Texture());
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered.size() * sizeof(Vertex)), ordered.data(), GL_STREAM_DRAW);
        for (const Call& c : calls) {
            if (c.scissored) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            programs[c.program].Use();
            if (c.program == kOpaque) glDisable(GL_BLEND);
            else glEnable(GL_BLEND);
            glBindSampler(0, c.program == kGlyphs ? glyphSampler : 0);
            glDrawArrays(GL_TRIANGLES, c.first, c.count);
            drawCalls++;
        }
        glBindSampler(0, 0);
        glBindVertexArray(0);
    }
    // GL counts rows from the bottom
    const float h = static_cast<float>(height);
    if (marked) for (const Quad& q : frame.quads) marked->Mark(q.x0, h - q.y1, q.x1, h - q.y0, TileMask::kColour);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// The UI kept drawn in a layer of its own, premultiplied (drawn over transparent black with the
// frame's blending), for frames whose scenery is drawn whole: where its quads changed it is cleared
// and drawn again before the scenery, and one blended draw lays it over the frame where quads lie.
// Blending the layer over the frame rounds differently from blending each quad into it: at most a
// level or two. Worth it only if the UI stands mostly still; otherwise the UI is drawn into the
// frame. The layer is drawn into before the frame is: binding another framebuffer ends llvmpipe's
// piece of work on the frame, and so does laying over it a texture that the work of the same
// frame (or any piece of work llvmpipe still holds) drew into. Laying it over the frame through a
// framebuffer without depth ends the frame's piece of work too, but llvmpipe then lays it by its
// fast path, for a fraction of what blending it pixel by pixel costs.
void UiRenderer::PrepareLayer(GLuint target) {
    layerPlanned = false;
    size_t touched = 0, changed = 0;
    for (size_t t = 0; t < same.size(); t++) {
        bool quads = frame.tileStart[t + 1] > frame.tileStart[t];
        touched += quads;
        changed += quads && same[t] == 0;
    }
    bool held = layerHeld && layerWidth == width && layerHeight == height;
    layerHeld = false;
    if (touched == 0 || changed * 2 > touched) return;
    layerPlanned = true;
    // drawn into a target of its own, never read, and copied into the texture laid over the frame:
    // llvmpipe takes a texture that a piece of work it holds drew into as still being drawn, and
    // ends the frame's work before it lays it over (it holds finished pieces of work for a long
    // time); in the same order of colours the copy is a plain one
    if (!layerFbo) {
        glGenFramebuffers(1, &layerFbo);
        glGenTextures(1, &layerTarget);
        glGenTextures(1, &layerTexture);
    }
    if (layerWidth != width || layerHeight != height) {
        LayerTexture(layerTexture, width, height);
        LayerTexture(layerTarget, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, layerFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerTarget, 0);
        layerWidth = width;
        layerHeight = height;
    }
    // where quads changed, or all of it
    openTiles.Reset(width, height);
    for (int r = 0; r < openTiles.Rows(); r++) {
        for (int c = 0; c < openTiles.Columns(); c++) {
            if (!held || same[static_cast<size_t>(r * openTiles.Columns() + c)] == 0) openTiles.Set(c, r, TileMask::kColour);
        }
    }
    openTiles.Boxes(open);
    PlanUnder(&open);
    if (!held || static_cast<int>(calls.size()) > kMostDraws) {
        open.assign(1, {0, 0, width, height});
        PlanUnder(nullptr);
    }
    // binding another framebuffer ends the rasteriser's work on this one: only when it changes
    if (!open.empty()) {
        GLfloat clearColor[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        glBindFramebuffer(GL_FRAMEBUFFER, layerFbo);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glEnable(GL_SCISSOR_TEST);
        for (const TileMask::Box& b : open) {
            glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        TileMask* marks = marked;
        marked = nullptr;
        Emit();
        marked = marks;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, layerTexture);
        for (const TileMask::Box& b : open) glCopyTexSubImage2D(GL_TEXTURE_2D, 0, b.x0, b.y0, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    }
    layerDrawCalls = static_cast<int>(calls.size());
    layerQuadsDrawn = ordered.size() / 6;
}

void UiRenderer::DrawOver(GLuint over) {
    composited = false;
    glBindFramebuffer(GL_FRAMEBUFFER, over);
    if (!layerPlanned) {
        PlanUnder(nullptr);
        Emit();
        return;
    }
    layerPlanned = false;
    // over the pixels some quad may touch, in small cells: elsewhere the layer is transparent,
    // and laying a transparent premultiplied texel over the frame leaves its pixel as it is
    glViewport(0, 0, width, height);
    drawCalls = layerDrawCalls;
    quadsDrawn = layerQuadsDrawn;
    corners.clear();
    const float h = static_cast<float>(height);
    openTiles.Reset(width, height, kLayerCell);
    for (const Quad& q : frame.quads) openTiles.Mark(q.x0, h - q.y1, q.x1, h - q.y0, TileMask::kColour);
    openTiles.Boxes(open);
    for (const TileMask::Box& b : open) {
        const float x0 = static_cast<float>(b.x0), y0 = static_cast<float>(b.y0), x1 = static_cast<float>(b.x1), y1 = static_cast<float>(b.y1);
        corners.insert(corners.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    layerProgram.Use();
    glUniform2f(layerProgram.Uniform("uSize"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(layerProgram.Uniform("uLayer"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layerTexture);
    glBindVertexArray(layerVao);
    glBindBuffer(GL_ARRAY_BUFFER, layerVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners.size() / 2));
    drawCalls++;
    glBindVertexArray(0);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    if (marked) for (const Quad& q : frame.quads) marked->Mark(q.x0, h - q.y1, q.x1, h - q.y0, TileMask::kColour);
    layerHeld = true;
    composited = true;
}

void UiRenderer::Draw(Game& game, int w, int h) {
    Build(game, w, h);
    PlanUnder(nullptr);
    Draw();
}

void UiRenderer::Caption(const std::string& text, const Rect& r, float fontSize, const Color& c) {
    Widget w;
    w.kind = WidgetKind::Text;
    w.text = text;
    w.fontSize = fontSize;
    Text(w, r, c, 0);
}

void UiRenderer::DrawAds(Game& game) {
    const AdScreen& ads = game.ads.screen;
    int sw = std::max(1, game.display.screenWidth), sh = std::max(1, game.display.screenHeight);
    if (ads.bannerShowing && !ads.VideoShowing()) {
        Rect strip = ToPixels(AdScreen::BannerStrip(sw, sh));
        Shape(strip, {0.97f, 0.97f, 0.94f, 1}, kBox, 0, 1, 0, 0.12f);
        Rect tag{strip.x + 12 * scale, strip.y + 12 * scale, 56 * scale, 30 * scale};
        Shape(tag, {0.95f, 0.7f, 0.1f, 1}, kBox, 6 * scale);
        Caption("Ad", tag, 20, {0.1f, 0.1f, 0.1f, 1});
        Caption(ads.bannerText, {strip.x + 80 * scale, strip.y, strip.w - 100 * scale, strip.h}, 28, {0.15f, 0.2f, 0.3f, 1});
    }
    if (!ads.VideoShowing()) return;
    double now = game.time.unscaledTime;
    float progress = ads.Progress(now);
    Rect all{0, 0, static_cast<float>(width), static_cast<float>(height)};
    Shape(all, {0.04f, 0.05f, 0.09f, 1}, kBox, 0, 1, 0, 0.35f);
    // the "video": a ball rolling across a strip of pitch, as long as the video runs
    Rect pitch{0, height * 0.35f, static_cast<float>(width), height * 0.3f};
    Shape(pitch, {0.12f, 0.5f, 0.2f, 1}, kBox, 0, 1, 0, 0.25f);
    float t = static_cast<float>(now);
    float bx = width * (0.1f + 0.8f * progress);
    float by = pitch.y + pitch.h * (0.55f - 0.3f * std::fabs(std::sin(t * 3.0f)));
    float br = 34 * scale;
    Shape({bx - br, by - br, 2 * br, 2 * br}, {0.98f, 0.98f, 0.98f, 1}, kCircle, br);
    const AdVideo& v = ads.Video();
    Caption(v.network, {0, height * 0.12f, static_cast<float>(width), 90 * scale}, 64, {1, 1, 1, 1});
    Caption("Rewarded video", {0, height * 0.12f + 90 * scale, static_cast<float>(width), 60 * scale}, 34, {0.8f, 0.85f, 0.9f, 1});
    float left = std::max(0.0f, v.length * (1 - progress));
    std::string status = ads.Completed() ? "Reward earned - close the video" : std::to_string(static_cast<int>(std::ceil(left))) + " s";
    Caption(status, {0, height * 0.72f, static_cast<float>(width), 70 * scale}, 40, {1, 0.9f, 0.5f, 1});
    Rect bar = ToPixels(AdScreen::ProgressBar(sw, sh));
    Shape(bar, {1, 1, 1, 0.25f}, kBox, bar.h / 2);
    Shape(bar, {0.3f, 0.85f, 0.35f, 1}, kBox, bar.h / 2, progress, 1);
    Rect close = ToPixels(AdScreen::CloseButton(sw, sh));
    Shape(close, {0, 0, 0, 0.6f}, kCircle, close.w / 2);
    Caption("X", close, 44, {1, 1, 1, 1});
}
