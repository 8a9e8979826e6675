#include "platform/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/Game.h"
#include "platform/desktop/BallPattern.h"
#include "platform/desktop/PitchMarkings.h"

// Compiled once per look (LOOK is defined in front) with and without fog (FOG): a part wholly
// nearer than the fog's start draws without it, which leaves its colour exactly the same. Lit
// looks but the ball are lit at the vertices: their faces are flat or finely divided, and a
// pixel then pays for no lighting. The pitch's grass (1) and markings (10) are PitchMarkings'
// geometry.
static const char* kMeshVs = R"(
#define LIT_AT_VERTEX (LOOK == 0 || LOOK == 1 || LOOK == 3 || LOOK == 4 || LOOK == 7 || LOOK == 10)
#define VERTEX_FOG (LOOK == 1 || LOOK == 4 || LOOK == 10)
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aRow0;
layout(location = 5) in vec4 aRow1;
layout(location = 6) in vec4 aRow2;
layout(location = 7) in vec3 aNormal0;
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;
layout(location = 10) in vec4 aTint;
layout(location = 11) in vec4 aParams;
layout(location = 12) in float aUseTint;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uDoubleSided;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec2 vUv;
// A part is of one colour (ValidatePart), a shadow or particle quad too: the colour needs no
// interpolating, which spares the rasteriser's setup four values a triangle. The pitch is flat,
// each of its cells of one colour: its light needs none either.
flat out vec4 vColor;
#if LOOK == 1 || LOOK == 10
flat out vec3 vLight;
out vec2 vField;
#elif LOOK == 4
// the crowd's slope is flat: its light needs no interpolating
flat out vec3 vLight;
#else
out vec3 vLight;
#endif
#if VERTEX_FOG
out float vFog;
uniform float uFogStart;
uniform float uFogEnd;
#endif
flat out vec4 vParams;
#if LOOK == 10
uniform vec2 uHalfView;  // half the viewport, in pixels
out vec2 vAt;            // the pixel's field coordinates
flat out vec2 vHalf;     // the field's half size

// World units a pixel spans along the world direction e, at the point of clip coordinates c.
float unitsPerPixel(vec4 c, vec3 e) {
    vec4 dc = uViewProj * vec4(e, 0.0);
    float w = max(c.w, 0.05);
    vec2 ds = (dc.xy * w - c.xy * dc.w) / (w * w) * uHalfView;
    return 1.0 / max(length(ds), 1e-4);
}
#endif
void main() {
    vec4 p = vec4(aPos, 1.0);
    vWorld = vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
#if LOOK == 1 || LOOK == 10
    vec2 span = aParams.xy + 2.0 * aParams.z;  // the field with its apron, in world units
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * vec3(0.0, 1.0, 0.0);
#else
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
#endif
#if LOOK == 10
    // A marking's corner moves out by a few pixels' width on screen (within the field's apron),
    // so that its strip holds the line's anti-aliased edge at any distance.
    vec3 ex = vec3(aRow0.x, aRow1.x, aRow2.x) / span.x, ez = vec3(aRow0.z, aRow1.z, aRow2.z) / span.y;
    vec4 c = uViewProj * vec4(vWorld, 1.0);
    vec2 grow = min(vec2(unitsPerPixel(c, ex), unitsPerPixel(c, ez)) * EDGE_PIXELS, vec2(EDGE_REACH));
    vec2 at = clamp(aPos.xz + aNormal.xz * grow / span, -0.5, 0.5);
    p = vec4(at.x, 0.0, at.y, 1.0);
    vWorld = vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
    vField = aUv + (at - aPos.xz) * span;
    vAt = at * span;
    vHalf = aParams.xy * 0.5;
#elif LOOK == 1
    vField = aPos.xz * span * 0.4;  // the patches' lattice
#endif
#if LIT_AT_VERTEX
    vec3 n = normalize(vNormal);
    // a two-sided face shows the side toward the camera
    if (uDoubleSided != 0 && dot(n, uCamPos - vWorld) < 0.0) n = -n;
    vLight = uAmbient * (0.8 + 0.2 * n.y) + uSunColor * max(dot(n, uSunDir), 0.0);
#else
    vLight = vec3(1.0);
#endif
    vLocal = aPos;
#if LOOK == 4
    vUv = aUv * aParams.xy;  // the texture's repeats
#else
    vUv = aUv;
#endif
#if LOOK == 1 || LOOK == 8 || LOOK == 9
    // the pitch's cells and the renderer's own quads carry their colours in their vertices
    vColor = aUseTint > 0.5 ? vec4(aTint.rgb, aTint.a * aColor.a) : aColor;
#else
    vColor = aTint;  // the part's one colour, or its tint (DrawInstance::color)
#endif
#if VERTEX_FOG
    vFog = (uFogEnd - length(vWorld - uCamPos)) / max(uFogEnd - uFogStart, 1e-3);
#endif
#if LOOK == 1
    vColor.rgb *= aUv.x * vLight;  // the cell's stripe, and the light: both flat
#elif LOOK == 4
    vColor.rgb *= vLight;
#elif LOOK == 10
    vColor = aUseTint > 0.5 ? vec4(aTint.rgb, 1.0) : GRASS;
    vParams = aColor;  // the marking's shape
#else
    vParams = aParams;
#endif
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

static const char* kMeshFs = R"(
#define VERTEX_FOG (LOOK == 1 || LOOK == 4 || LOOK == 10)
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec2 vUv;
flat in vec4 vColor;
#if LOOK == 1 || LOOK == 10
flat in vec3 vLight;
in vec2 vField;
#if LOOK == 10
in vec2 vAt;
flat in vec2 vHalf;
#endif
#elif LOOK == 4
flat in vec3 vLight;
#else
in vec3 vLight;
#endif
#if VERTEX_FOG
in float vFog;
#endif
flat in vec4 vParams;
out vec4 fragColor;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uFogColor;
uniform sampler2D uTexture;

#if LOOK == 1 || LOOK == 10
// The lattice's value at a corner, in [1, 2), from its keys across and along (PitchMarkings'
// hash, step for step).
float grassHash(uint x, uint y) { return uintBitsToFloat((((x ^ y) * LATTICE_MIX) >> 9) | 0x3F800000u); }

// The grass's patches (PitchMarkings::Patches): smooth value noise, mirrored across the field.
// The four corners share their keys: a corner's key is its neighbour's plus the step.
float patches(vec2 q) {
    q.x = abs(q.x);
    vec2 i = floor(q), f = q - i;
    f = f * f * (3.0 - 2.0 * f);
    const uvec2 step = uvec2(LATTICE_STEP_X, LATTICE_STEP_Z);
    uvec2 k = uvec2(ivec2(i)) * step + uvec2(LATTICE_START_X, LATTICE_START_Z), k1 = k + step;
    float a = grassHash(k.x, k.y), b = grassHash(k1.x, k.y), c = grassHash(k.x, k1.y), d = grassHash(k1.x, k1.y);
    float low = a + (b - a) * f.x;
    return (0.95 - 0.09) + 0.09 * (low + ((c + (d - c) * f.x) - low) * f.y);
}
#endif

#if LOOK == 10
// The grass under a marking, as its cell would draw it: the stripe, darker off the field.
float stripe() {
    float u = vHalf.y - vAt.y;
    bool inField = abs(vAt.x) <= vHalf.x && u >= 0.0 && u <= 2.0 * vHalf.y;
    return (mod(u, 2.0 * STRIPE) >= STRIPE ? 1.1 : 0.9) * (inField ? 1.0 : OFF_FIELD);
}

// A marking's coverage of the pixel: a line HALF_WIDTH either side of its centre, anti-aliased
// over the pixel's footprint; a line thinner than a pixel widens and fades in proportion.
float marking() {
    float ring = abs(length(vField) - vParams.w);
    float box = max(length(max(abs(vField) - vParams.xy, 0.0)) - vParams.z, 0.0);
    float d = vParams.w > 0.0 ? ring : box;
    const float hw = HALF_WIDTH;
    float aa = max(fwidth(d), 1e-4);
    float w = max(hw, aa * 0.75);
    return (1.0 - smoothstep(w - aa, w + aa, d)) * min(1.0, hw / w);
}
#endif

#if LOOK == 2
uniform samplerCube uPattern;  // BallPattern: r the black share, g the gap to the next panel

vec3 ball(vec3 white) {
    vec2 t = texture(uPattern, vLocal).rg;
    float gap = t.g * (1.0 / BALL_GAP_SCALE);
    vec3 c = mix(white, vec3(0.06, 0.06, 0.08), t.r);
    float aa = max(fwidth(gap), 1e-4);
    float seam = 1.0 - smoothstep(0.004, 0.004 + aa * 1.5, gap);
    return mix(c, vec3(0.25), seam * mix(0.7, 0.3, t.r));
}
#endif

#if LOOK == 7
vec3 board(vec3 tint) {
    float len = vParams.x / max(vParams.y, 1e-3);
    vec2 p = vec2(vUv.x * len, vUv.y);
    float seg = mod(p.x, 4.0);
    vec3 c = tint;
    if (seg > 2.6) c = vec3(0.97);
    if (seg > 0.35 && seg < 2.2 && abs(p.y - 0.5) < 0.12) c = vec3(0.97);
    if (seg > 2.6 && length(vec2(seg - 3.3, p.y - 0.5)) < 0.28) c = tint;
    return c * 1.25;
}
#endif

void main() {
    vec4 base = vColor;
    vec3 color = base.rgb;
    float alpha = base.a;
#if LOOK == 1
    color = base.rgb * patches(vField);
#elif LOOK == 10
    color = mix(base.rgb * stripe() * patches(vAt * 0.4), vec3(0.96, 0.97, 0.95), marking());
#elif LOOK == 2
    color = ball(base.rgb);
#elif LOOK == 3
    vec2 g = vUv / 0.42;
    vec2 f = abs(fract(g - 0.5) - 0.5) / max(fwidth(g), vec2(1e-4));
    alpha *= 1.0 - clamp(min(f.x, f.y) - 0.2, 0.0, 1.0);
    if (alpha < 0.02) discard;
#elif LOOK == 4
    color = texture(uTexture, vUv).rgb * base.rgb;
#elif LOOK == 5
    if (vParams.x >= 0.0) {
        float z = clamp(vLocal.z, 0.0, 1.0);
        bool filled = z <= vParams.x;
        color = filled ? mix(vec3(1.0, 0.9, 0.2), vec3(1.0, 0.2, 0.1), z) : vec3(1.0);
        alpha *= filled ? 0.95 : 0.4;
    } else {
        alpha *= 0.85;
    }
#elif LOOK == 7
    color = board(base.rgb);
#elif LOOK == 8
    color = vec3(0.0);
    alpha *= 1.0 - smoothstep(0.4, 1.0, length(vUv));
#elif LOOK == 9
    vec2 p = vUv;
    float r = length(p);
    int shape = int(vNormal.x + 0.5);
    float a = 0.0;
    if (shape == 0) a = 1.0 - smoothstep(0.55, 1.0, r);
    else if (shape == 1) {
        vec2 q = p * 1.25 + vec2(0.0, 0.1);
        float k = dot(q, q) - 1.0;
        float h = k * k * k - q.x * q.x * q.y * q.y * q.y;
        a = 1.0 - smoothstep(-0.03, 0.03, h);
        color *= 1.0 + 0.35 * clamp(q.y - 0.2 + q.x * -0.3, 0.0, 1.0);
    } else if (shape == 2) {
        a = 1.0 - smoothstep(0.86, 0.96, r);
        float ring = smoothstep(0.55, 0.62, r) * (1.0 - smoothstep(0.68, 0.75, r));
        color = mix(color * (1.05 - 0.25 * p.y), color * 0.7, ring);
    } else if (shape == 3) {
        float s = max(1.0 - abs(p.x) * 7.0 - abs(p.y) * 1.1, 1.0 - abs(p.y) * 7.0 - abs(p.x) * 1.1);
        a = clamp(s, 0.0, 1.0) + (1.0 - smoothstep(0.0, 0.35, r));
    } else {
        a = 1.0 - smoothstep(0.06, 0.14, abs(r - 0.8));
    }
    alpha *= clamp(a, 0.0, 1.0);
    if (alpha < 0.01) discard;
#endif
#if LOOK == 2
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uSunDir), 0.0);
    color *= uAmbient * (0.8 + 0.2 * n.y) + uSunColor * diffuse;
    vec3 v = normalize(uCamPos - vWorld);
    // the highlight's power of 24 by squaring: exact, and no logarithm per pixel
    float h = max(dot(reflect(-uSunDir, n), v), 0.0), h2 = h * h, h4 = h2 * h2, h8 = h4 * h4;
    color += vec3(0.25) * (h8 * h8 * h8);
#elif LOOK != 1 && LOOK != 4
    color *= vLight;  // the grass's and the crowd's colour is lit at their vertices
#endif
#if FOG && VERTEX_FOG
    // the pitch's and the crowd's pieces are under PitchMarkings::kPiece across: the fog is worked
    // out at their vertices (a distance per pixel cost more than the rest of a grass pixel)
    color = mix(uFogColor, color, clamp(vFog, 0.0, 1.0));
#elif FOG
    float fogDistance = length(vWorld - uCamPos);
    color = mix(uFogColor, color, clamp((uFogEnd - fogDistance) / max(uFogEnd - uFogStart, 1e-3), 0.0, 1.0));
#endif
    fragColor = vec4(color, alpha);
}
)";

// A marking's strip reaches this many pixels past the line's core on screen, at most this many
// world units: past that the line is far thinner than a pixel, and faded to almost nothing.
static constexpr float kEdgePixels = 3, kEdgeReach = 6;

// The sky is a grid over the screen, coloured at its corners: a smooth gradient needs no work per
// pixel. Drawn last, at the far plane, where nothing else drew, and only above the horizon (cut
// there by a clip distance): below it the clear colour is the ground's haze, and the ground may
// leave its depth unwritten. Cells of 240 x 128 pixels in the game's 720 x 1280 frame keep the
// gradient and the sun's glow within a few levels of finer ones; the rasteriser pays for every
// cell's edges in every tile they cross.
static constexpr int kSkyColumns = 3, kSkyRows = 10;

// The sky lies on the far plane at w = 1: its colour needs no perspective correction, which spares
// the rasteriser a division and three products a pixel (the values are the same).
static const char* kSkyVs = R"(
noperspective out vec3 vColor;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTan;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uSunDir;
uniform ivec2 uGrid;
void main() {
    int quad = gl_VertexID / 6, corner = gl_VertexID % 6;
    const ivec2 corners[6] = ivec2[](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
    ivec2 cell0 = ivec2(quad % uGrid.x, quad / uGrid.x);
    ivec2 cell = cell0 + corners[corner];
    vec2 p = vec2(cell) / vec2(uGrid) * 2.0 - 1.0;
    vec3 ray = uForward + uRight * p.x * uTan.x + uUp * p.y * uTan.y;
    // a cell wholly below the horizon is left out: the clear colour is the ground's haze there
    vec2 p0 = vec2(cell0) / vec2(uGrid) * 2.0 - 1.0, p1 = vec2(cell0 + 1) / vec2(uGrid) * 2.0 - 1.0;
    vec2 sx = vec2(uRight.y * p0.x, uRight.y * p1.x) * uTan.x, sy = vec2(uUp.y * p0.y, uUp.y * p1.y) * uTan.y;
    float highest = uForward.y + max(sx.x, sx.y) + max(sy.x, sy.y);
    if (highest < 0.0) {
        vColor = vec3(0.0);
        gl_ClipDistance[0] = -1.0;
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        return;
    }
    gl_ClipDistance[0] = ray.y;  // linear across the screen, as the view's rays are
    ray = normalize(ray);
    float t = clamp(ray.y, 0.0, 1.0);
    vec3 c = mix(uHorizon, uZenith, pow(t, 0.6));
    c += vec3(1.0, 0.95, 0.8) * 0.25 * pow(max(dot(ray, uSunDir), 0.0), 12.0);
    vColor = c;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

static constexpr float kBelowHorizon = 0.92f;  // of the horizon's colour, the haze under it

static const char* kSkyFs = R"(
noperspective in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The kept layer copied into a frame, colour and depth exactly as they are (a float depth
// buffer holds any depth a fragment writes), over the boxes given in pixels.
static const char* kCopyVs = R"(
layout(location = 0) in vec2 aPixel;
uniform vec2 uSize;
void main() { gl_Position = vec4(aPixel / uSize * 2.0 - 1.0, 0.0, 1.0); }
)";

static const char* kCopyFs = R"(
uniform sampler2D uColor;
uniform sampler2D uDepth;
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    fragColor = texelFetch(uColor, p, 0);
#if DEPTH
    gl_FragDepth = texelFetch(uDepth, p, 0).r;
#endif
}
)";

static Color Horizon(const RenderSettings& rs) { return rs.fog ? rs.fogColor : Color{0.74f, 0.87f, 0.98f, 1}; }

static const Vec3 kSunDir = Vec3{-0.35f, 0.85f, -0.4f}.Normalized();

// Rows of spectators in team colours, some seats empty: a tile of 16 x 8 people.
static std::vector<uint8_t> CrowdPixels(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    uint32_t s = 12345;
    auto rnd = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s & 0xFFFF) / 65536.0f;
    };
    const Color shirts[] = {{0.85f, 0.12f, 0.12f}, {0.95f, 0.95f, 0.95f}, {0.12f, 0.25f, 0.7f}, {0.95f, 0.8f, 0.15f},
                            {0.85f, 0.12f, 0.12f}, {0.2f, 0.2f, 0.22f}};
    const Color skins[] = {{0.95f, 0.78f, 0.64f}, {0.78f, 0.57f, 0.42f}, {0.5f, 0.34f, 0.24f}};
    auto put = [&](int x, int y, Color c) {
        x = (x % w + w) % w;
        y = (y % h + h) % h;
        uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
        p[0] = static_cast<uint8_t>(Clamp01(c.r) * 255);
        p[1] = static_cast<uint8_t>(Clamp01(c.g) * 255);
        p[2] = static_cast<uint8_t>(Clamp01(c.b) * 255);
        p[3] = 255;
    };
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) put(x, y, (y % 16) < 4 ? Color{0.3f, 0.3f, 0.34f} : Color{0.42f, 0.44f, 0.5f});
    }
    int cw = w / 16, ch = h / 8;
    for (int row = 0; row < 8; row++) {
        for (int col = 0; col < 16; col++) {
            if (rnd() < 0.12f) continue;
            Color shirt = shirts[static_cast<int>(rnd() * 6) % 6];
            Color skin = skins[static_cast<int>(rnd() * 3) % 3];
            int cx = col * cw + cw / 2 + static_cast<int>((rnd() - 0.5f) * 4);
            int base = row * ch + static_cast<int>(rnd() * 3);
            for (int y = 0; y < ch; y++) {
                for (int x = -cw / 2; x < cw / 2; x++) {
                    float fx = static_cast<float>(x) / (cw / 2), fy = static_cast<float>(y) / ch;
                    if (fy < 0.55f && std::fabs(fx) < 0.75f - fy * 0.3f) put(cx + x, base + y, shirt);
                    float hx = fx, hy = (fy - 0.72f) * 2.2f;
                    if (hx * hx + hy * hy < 0.2f) put(cx + x, base + y, skin);
                }
            }
        }
    }
    return px;
}

SceneRenderer::~SceneRenderer() {
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (dynVao) glDeleteVertexArrays(1, &dynVao);
    if (dynVbo) glDeleteBuffers(1, &dynVbo);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (layerFbo) glDeleteFramebuffers(1, &layerFbo);
    if (layerColor) glDeleteTextures(1, &layerColor);
    if (layerDepth) glDeleteTextures(1, &layerDepth);
    if (copyVao) glDeleteVertexArrays(1, &copyVao);
    if (copyVbo) glDeleteBuffers(1, &copyVbo);
    for (auto& [name, t] : textures) glDeleteTextures(1, &t);
    for (Field& f : fields) {
        for (const FieldMesh* m : {&f.grass, &f.lines}) {
            glDeleteVertexArrays(1, &m->vao);
            glDeleteBuffers(1, &m->vbo);
            glDeleteBuffers(1, &m->ibo);
        }
    }
    if (ballPattern) glDeleteTextures(1, &ballPattern);
}

static GLuint RepeatingTexture(int w, int h, const std::vector<uint8_t>& px) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

// The ball's panels, read bilinearly across the faces' edges; one level (a pixel reads the
// gap's change for the seams' anti-aliasing).
static GLuint PatternTexture() {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_CUBE_MAP, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int face = 0; face < 6; face++) {
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, GL_RG8, BallPattern::kFace, BallPattern::kFace, 0, GL_RG,
                     GL_UNSIGNED_BYTE, BallPattern::Bake(face).data());
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return t;
}

bool SceneRenderer::Init(std::string& error) {
    char field[600];
    const Color& grass = PitchMarkings::kGrass;
    std::snprintf(field, sizeof field,
                  "#define HALF_WIDTH %.6f\n#define EDGE_PIXELS %.6f\n#define EDGE_REACH %.6f\n#define STRIPE %.6f\n#define OFF_FIELD %.6f\n"
                  "#define GRASS vec4(%.6f, %.6f, %.6f, 1.0)\n#define BALL_GAP_SCALE %.6f\n"
                  "#define LATTICE_STEP_X %uu\n#define LATTICE_STEP_Z %uu\n#define LATTICE_START_X %uu\n#define LATTICE_START_Z %uu\n"
                  "#define LATTICE_MIX %uu\n",
                  PitchMarkings::kHalfWidth, kEdgePixels, kEdgeReach, PitchMarkings::kStripeLength, PitchMarkings::kOffField, grass.r, grass.g,
                  grass.b, BallPattern::kGapScale, PitchMarkings::kLatticeStepX, PitchMarkings::kLatticeStepZ, PitchMarkings::kLatticeStartX,
                  PitchMarkings::kLatticeStartZ, PitchMarkings::kLatticeMix);
    for (int look = 0; look < kLooks; look++) {
        for (int fog = 0; fog < 2; fog++) {
            std::string define = "#define LOOK " + std::to_string(look) + "\n#define FOG " + std::to_string(fog) + "\n" + field;
            std::string vs = define + kMeshVs, fs = define + kMeshFs;
            if (!programs[look][fog].Build(vs.c_str(), fs.c_str(), error)) return false;
        }
    }
    if (!skyProgram.Build(kSkyVs, kSkyFs, error)) return false;
    for (int depth = 0; depth < 2; depth++) {
        std::string fs = "#define DEPTH " + std::to_string(depth) + "\n" + kCopyFs;
        if (!copyPrograms[depth].Build(kCopyVs, fs.c_str(), error)) return false;
    }
    glGenVertexArrays(1, &copyVao);
    glGenBuffers(1, &copyVbo);
    glBindVertexArray(copyVao);
    glBindBuffer(GL_ARRAY_BUFFER, copyVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    textures["crowd"] = RepeatingTexture(256, 128, CrowdPixels(256, 128));
    ballPattern = PatternTexture();
    glGenBuffers(1, &instanceVbo);
    // With a base instance a draw names where its copies start in the instance buffer, so each
    // part's vertex array reads that buffer as set once, not set again before every draw.
    baseInstance = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
    if (!meshes.Init(textures, baseInstance ? instanceVbo : 0, error)) return false;
    glGenVertexArrays(1, &skyVao);
    glGenVertexArrays(1, &dynVao);
    glBindVertexArray(dynVao);
    glGenBuffers(1, &dynVbo);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    MeshLibrary::SetVertexLayout();
    glBindVertexArray(0);
    return true;
}

// With instanceBuffer (a base instance), the field's vertex array reads the instance buffer as set
// once, as the parts' do.
static SceneRenderer::FieldMesh UploadField(const PitchMarkings::Geometry& g, GLuint instanceBuffer) {
    SceneRenderer::FieldMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(MeshVertex)), g.vertices.data(), GL_STATIC_DRAW);
    MeshLibrary::SetVertexLayout();
    if (instanceBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        MeshLibrary::SetInstanceLayout(0);
    }
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(uint32_t)), g.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(g.indices.size());
    return m;
}

const SceneRenderer::Field& SceneRenderer::FieldFor(float sizeX, float sizeZ, float apron) {
    for (const Field& f : fields) {
        if (f.sizeX == sizeX && f.sizeZ == sizeZ && f.apron == apron) return f;
    }
    GLuint shared = baseInstance ? instanceVbo : 0;
    fields.push_back({sizeX, sizeZ, apron, UploadField(PitchMarkings::Grass(sizeX, sizeZ, apron), shared),
                      UploadField(PitchMarkings::Lines(sizeX, sizeZ, apron), shared)});
    return fields.back();
}

static float Length2(float a, float b) { return std::sqrt(a * a + b * b); }

// The most a transform stretches a length.
static float LargestScale(const Mat4& m) {
    float most = 0;
    for (int c = 0; c < 3; c++) most = std::max(most, std::sqrt(m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] + m.m[c * 4 + 2] * m.m[c * 4 + 2]));
    return most;
}

void SceneRenderer::AddMesh(Game& game, Entity& e) {
    const MeshRenderer& mr = *e.mesh;
    if (const EffectDesc* fx = game.content.Effect(mr.mesh)) {
        float age = static_cast<float>(game.time.time - e.CreatedAt());
        EffectParticles::Build(*fx, e.Position(), e.LossyScale().x, age, e.Id().index, particles);
        return;
    }
    Color tint{1, 1, 1, 1};
    bool useTint = false;
    auto& materials = game.content.Materials();
    if (mr.material >= 0 && mr.material < static_cast<int>(materials.size())) {
        tint = materials[mr.material].color;
        useTint = true;
    }
    if (mr.tinted) {
        tint = mr.tint;
        useTint = true;
    }
    Pose pose = game.motion.At(e, stepShare);
    const Vec3 s = pose.scale;
    float distance = (pose.position - cameraPosition).Length();
    // the coarse versions differ from the fine one by under a pixel where the mesh is that thin
    // on screen
    const MeshLibrary::Sizing& size = meshes.SizingOf(mr.mesh);
    const Vec3& w = size.across;
    float across = std::max({std::fabs(s.x) * w.x, std::fabs(s.y) * w.y, std::fabs(s.z) * w.z}) * pixelsPerUnit;
    float far = std::max(distance, 1e-3f);
    int level = 0;
    while (level < MeshBuilder::kCoarseLevels && across < size.below[level] * far) level++;
    const std::vector<GpuPart>* parts = size.versions[level];
    if (!parts) {
        if (warned.insert(mr.mesh).second) game.log.Info("render: no mesh '" + mr.mesh + "'; drawn as a magenta box");
        parts = meshes.Find("box");
        tint = {1, 0, 1, 1};
        useTint = true;
    }
    Mat4 model = Mat4::TRS(pose.position, pose.rotation, s);
    bool mirrored = model.Determinant3() < 0;
    const EntityId id = e.Id();
    for (const GpuPart& p : *parts) {
        const PartStyle& st = p.style;
        Mat4 m = model;
        float params[4] = {0, 0, 0, 0};
        switch (st.params) {
            case PartParams::None:
                break;
            case PartParams::FieldSize:
                m = model * Mat4::Scaling({1 + 2 * st.apron / std::max(s.x, 1e-3f), 1, 1 + 2 * st.apron / std::max(s.z, 1e-3f)});
                params[0] = s.x;
                params[1] = s.z;
                params[2] = st.apron;
                break;
            case PartParams::ScaleTiling:
                params[0] = s.x / st.tileX;
                params[1] = Length2(s.y, s.z) / st.tileY;
                break;
            case PartParams::FaceAspect:
                params[0] = s.x;
                params[1] = s.y;
                break;
            case PartParams::AnimatorCycle:
                params[0] = -1;
                if (e.animator && e.animator->enabled) {
                    double start = e.animator->state.empty() ? e.CreatedAt() : e.animator->stateStartedAt;
                    double t = std::max(0.0, game.time.time - start);
                    params[0] = static_cast<float>(std::fmod(t, st.cycle) / st.cycle);
                }
                break;
        }
        if (st.ground && !groundFound) {
            ground = pose.position.y;
            groundFound = true;
        }
        // the farthest the part reaches from the camera
        float reach = distance + p.reach * LargestScale(m);
        bool fogged = game.render.fog && reach > game.render.fogStart;
        ItemKey key{id.index, id.generation, static_cast<int>(&p - parts->data())};
        Item it{key, &p, {}, distance, mirrored, fogged, st.params == PartParams::FieldSize ? &FieldFor(s.x, s.z, st.apron) : nullptr};
        DrawInstance& d = it.instance;
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 4; c++) d.row[r][c] = m.m[c * 4 + r];
        }
        float nm[9];
        m.NormalMatrix(nm);
        for (int c = 0; c < 3; c++) {
            for (int r = 0; r < 3; r++) d.normal[c][r] = nm[c * 3 + r];
        }
        bool colored = useTint && st.tinted;
        const float* own = p.color;
        d.color[0] = colored ? tint.r : own[0];
        d.color[1] = colored ? tint.g : own[1];
        d.color[2] = colored ? tint.b : own[2];
        d.color[3] = colored ? tint.a * own[3] : own[3];
        for (int k = 0; k < 4; k++) d.params[k] = params[k];
        d.useColor = colored ? 1.0f : 0.0f;
        bool clear = st.transparent || (colored && tint.a < 0.999f);
        (clear ? see : opaque).push_back(it);
    }
}

// Whether an animated group is a figure: limbs with meshes below it and no figure inside it (a
// group of celebrating figures is not one; nor is an animated UI icon).
static bool IsFigure(const Entity& e) {
    if (!e.animator || e.mesh || e.widget) return false;
    bool limbs = false;
    std::vector<const Entity*> stack{&e};
    while (!stack.empty()) {
        const Entity* x = stack.back();
        stack.pop_back();
        if (x != &e && x->animator && !x->mesh) return false;
        limbs = limbs || (x->mesh && x != &e);
        for (int i = 0; i < x->ChildCount(); i++) {
            if (const Entity* c = x->GetChild(i)) stack.push_back(c);
        }
    }
    return limbs;
}

void SceneRenderer::Collect(Game& game, Entity& e) {
    if (!e.ActiveInHierarchy()) return;
    if (e.mesh && e.mesh->enabled) AddMesh(game, e);
    // a figure is a group with an animator; its limbs are the children
    bool dynamicBody = e.body && e.body->kind == BodyKind::Dynamic && e.mesh && e.mesh->enabled;
    if (dynamicBody || IsFigure(e)) {
        Pose pose = game.motion.At(e, stepShare);
        Vec3 s = pose.scale;
        float r = dynamicBody ? 0.65f * std::max(s.x, s.z) : 1.1f * std::max(s.x, s.z);
        blobs.push_back({pose.position, r, 0});
    }
    for (int i = 0; i < e.ChildCount(); i++) {
        if (Entity* c = e.GetChild(i)) Collect(game, *c);
    }
}

void SceneRenderer::DrawSky(Game& game, const Entity& cam, float aspect) {
    skyProgram.Use();
    Quat q = cameraRotation;
    Vec3 r = q * kVecRight, u = q * kVecUp, f = q * kVecForward;
    float t = std::tan(cam.camera->fieldOfView * 3.14159265f / 360.0f);
    Color hz = Horizon(game.render);
    glUniform3f(skyProgram.Uniform("uRight"), r.x, r.y, r.z);
    glUniform3f(skyProgram.Uniform("uUp"), u.x, u.y, u.z);
    glUniform3f(skyProgram.Uniform("uForward"), f.x, f.y, f.z);
    glUniform2f(skyProgram.Uniform("uTan"), t * aspect, t);
    glUniform3f(skyProgram.Uniform("uHorizon"), hz.r, hz.g, hz.b);
    glUniform3f(skyProgram.Uniform("uZenith"), 0.22f, 0.5f, 0.9f);
    glUniform3f(skyProgram.Uniform("uSunDir"), kSunDir.x, kSunDir.y, kSunDir.z);
    glUniform2i(skyProgram.Uniform("uGrid"), kSkyColumns, kSkyRows);
    glDepthMask(GL_FALSE);
    SetCulling(0);
    glEnable(GL_CLIP_DISTANCE0);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    glDisable(GL_CLIP_DISTANCE0);
    drawCalls++;
}

// 0 none, 1 the front winds clockwise on screen, 2 counter-clockwise.
void SceneRenderer::SetCulling(int mode) {
    if (mode == culling) return;
    if (mode == 0) glDisable(GL_CULL_FACE);
    else {
        if (culling <= 0) glEnable(GL_CULL_FACE);
        glFrontFace(mode == 1 ? GL_CW : GL_CCW);
    }
    culling = mode;
}

// Set only when it changes: a uniform set anew makes the rasteriser take in the program's
// uniforms again for the next draw.
void SceneRenderer::SetDoubleSided(GlProgram& prog, bool doubleSided) {
    int& set = doubleSidedSet[&prog - &programs[0][0]];
    if (set == (doubleSided ? 1 : 0)) return;
    glUniform1i(prog.Uniform("uDoubleSided"), doubleSided ? 1 : 0);
    set = doubleSided ? 1 : 0;
}

GlProgram& SceneRenderer::Use(Look look, bool fogged) {
    GlProgram& p = programs[static_cast<int>(look)][fogged ? 1 : 0];
    if (current != &p) {
        p.Use();
        current = &p;
    }
    return p;
}

// Front to back: the groups in the order of their nearest copy, each group's copies nearest first,
// so hidden pixels fail the depth test before they are shaded. Copies with and without fog draw
// apart: a part's pixels are then the same whichever copies share its draw.
void SceneRenderer::GroupOpaque(std::vector<Item>& items, std::vector<Group>& groups) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
    groups.clear();
    for (auto& m : groupMembers) m.clear();
    for (const Item& it : items) {
        size_t g = 0;
        while (g < groups.size() &&
               (groups[g].part != it.part || groups[g].mirrored != it.mirrored || groups[g].fogged != it.fogged || groups[g].field != it.field)) {
            g++;
        }
        if (g == groups.size()) {
            groups.push_back({it.part, it.mirrored, it.fogged, it.field, 0, 0});
            if (groupMembers.size() < groups.size()) groupMembers.emplace_back();
        }
        groupMembers[g].push_back(&it);
    }
    for (size_t g = 0; g < groups.size(); g++) {
        groups[g].first = instances.size();
        groups[g].count = groupMembers[g].size();
        for (const Item* it : groupMembers[g]) instances.push_back(it->instance);
    }
    OrderAroundGround(groups);
}

// The lowest a part's box reaches in the world.
static float Lowest(const GpuPart& p, const DrawInstance& d) {
    const float* r = d.row[1];
    return r[3] + std::min(r[0] * p.low.x, r[0] * p.high.x) + std::min(r[1] * p.low.y, r[1] * p.high.y) +
           std::min(r[2] * p.low.z, r[2] * p.high.z);
}

// The ground is drawn after the other opaque parts, although its nearest point is under the
// camera: the depth test then skips its pixels under the figures, the wall and the goal instead
// of shading them and drawing over them, and it still covers what of them lies below it (a
// board's lower half, a boot dipping into it), being nearer there. It draws with a strict depth
// test (DrawField), so a part lying on it still wins a tie as when it came first.
void SceneRenderer::OrderAroundGround(std::vector<Group>& groups) {
    if (!groundFound) return;
    size_t end = groups.size();
    for (size_t g = end; g-- > 0;) {
        if (groups[g].part->style.ground) std::rotate(groups.begin() + g, groups.begin() + g + 1, groups.begin() + end--);
    }
}

// Whether anything drawn after the frame's ground reaches below it, where the ground's depth
// must hide it: a see-through part, a shadow or a particle. Where nothing does, the ground writes
// no depth (a depth write costs a pixel more than a plain colour): it is the last opaque part,
// and the sky draws only above the horizon, where the ground never shows while the camera is
// above it.
bool SceneRenderer::ReachesBelowGroundAfterIt() const {
    if (!groundFound) return false;
    const float below = ground - 1e-3f;
    for (const Item& it : see) {
        if (Lowest(*it.part, it.instance) < below) return true;
    }
    for (const MeshVertex& v : dynamic) {
        if (v.py < below) return true;
    }
    return false;
}

// Back to front, one after another; neighbours of the same part share a draw, which keeps
// their order.
void SceneRenderer::GroupSeeThrough() {
    std::stable_sort(see.begin(), see.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
    seeGroups.clear();
    for (const Item& it : see) {
        if (seeGroups.empty() || seeGroups.back().part != it.part || seeGroups.back().mirrored != it.mirrored || seeGroups.back().field != it.field) {
            seeGroups.push_back({it.part, it.mirrored, false, it.field, instances.size(), 0});
        }
        seeGroups.back().fogged = seeGroups.back().fogged || it.fogged;
        seeGroups.back().count++;
        instances.push_back(it.instance);
    }
}

// The group's copies of the bound vertex array's indices, from where they start in the instance
// buffer: named by a base instance where the context has one, else by the instance layout.
void SceneRenderer::DrawInstanced(GLsizei indices, const Group& g) {
    if (baseInstance) {
        glDrawElementsInstancedBaseInstance(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(g.count), static_cast<GLuint>(g.first));
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    MeshLibrary::SetInstanceLayout(g.first * sizeof(DrawInstance));
    glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(g.count));
}

void SceneRenderer::DrawGroup(const Group& g) {
    const GpuPart& p = *g.part;
    if (g.field) {
        DrawField(g);
        return;
    }
    GlProgram& prog = Use(p.style.look, g.fogged);
    SetCulling(p.style.doubleSided ? 0 : g.mirrored ? 2 : 1);
    SetDoubleSided(prog, p.style.doubleSided);
    if (p.texture) glBindTexture(GL_TEXTURE_2D, p.texture);
    glBindVertexArray(p.vao);
    if (p.style.ground) {
        glDepthFunc(GL_LESS);
        glDepthMask(groundDepth ? GL_TRUE : GL_FALSE);
    }
    DrawInstanced(p.count, g);
    if (p.style.ground) {
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
    }
    drawCalls++;
    triangles += static_cast<long>(p.count / 3) * static_cast<long>(g.count);
}

// A pitch: its grass, then its markings' strips over it, which draw the grass under a line as
// its cell does. They are pulled a little toward the camera, so the grass they lie on never
// hides them; being opaque and writing depth, they cover what lies within that pull of the
// ground the same whether it was drawn before them or after. Both test strictly: a part drawn
// before them wins a tie as it does when drawn after them over the kept layer. The grass writes
// its depth only when something drawn after the ground needs it (groundDepth).
void SceneRenderer::DrawField(const Group& g) {
    const GpuPart& p = *g.part;
    auto draw = [&](Look look, const FieldMesh& m) {
        GlProgram& prog = Use(look, g.fogged);
        SetDoubleSided(prog, false);
        glBindVertexArray(m.vao);
        DrawInstanced(m.count, g);
        drawCalls++;
        triangles += static_cast<long>(m.count / 3) * static_cast<long>(g.count);
    };
    SetCulling(p.style.doubleSided ? 0 : g.mirrored ? 2 : 1);
    if (p.style.ground) {
        glDepthFunc(GL_LESS);
        glDepthMask(groundDepth ? GL_TRUE : GL_FALSE);
    }
    draw(p.style.look, g.field->grass);
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    draw(Look::Markings, g.field->lines);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_LEQUAL);
}

void SceneRenderer::PushQuad(const Vec3& c, const Vec3& du, const Vec3& dv, const Color& col, float shape) {
    const Vec3 corners[4] = {c - du - dv, c + du - dv, c + du + dv, c - du + dv};
    const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) {
        dynamic.push_back({corners[k].x, corners[k].y, corners[k].z, shape, 0, 0, uv[k][0], uv[k][1], col.r, col.g, col.b, col.a});
    }
}

void SceneRenderer::UploadDynamic(const Entity& cam) {
    dynamic.clear();
    for (const Blob& b : blobs) {
        float height = std::max(0.0f, b.at.y - ground);
        float alpha = 0.6f * Clamp01(1 - height / 8);
        if (alpha <= 0.01f) continue;
        float r = b.radius * (1 + height * 0.08f);
        PushQuad({b.at.x, ground + 0.03f, b.at.z}, {r, 0, 0}, {0, 0, r}, {0, 0, 0, alpha}, 0);
    }
    shadowVerts = dynamic.size();
    Quat q = cameraRotation;
    Vec3 right = q * kVecRight, up = q * kVecUp;
    for (const Particle& p : particles) {
        float h = p.size * 0.5f;
        float c = std::cos(p.spin), s = std::sin(p.spin);
        Vec3 du = (right * c + up * s) * h, dv = (up * c - right * s) * h;
        if (p.shape == ParticleShape::Coin) {
            du = right * (h * std::max(0.15f, std::fabs(c)));
            dv = up * h;
        }
        PushQuad(p.position, du, dv, p.color, static_cast<float>(p.shape));
    }
    if (dynamic.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamic.size() * sizeof(MeshVertex)), dynamic.data(), GL_STREAM_DRAW);
}

void SceneRenderer::DrawDynamic(Look look, size_t first, size_t count, bool fogged) {
    if (count == 0) return;
    Use(look, fogged);
    SetCulling(0);
    glBindVertexArray(dynVao);
    MeshLibrary::SetPlainInstance();
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
    drawCalls++;
}

SceneRenderer::View SceneRenderer::ViewOf(const Camera& c, float aspect, int width, int height, const Mat4& viewProj,
                                          const RenderSettings& rs) const {
    View v{};
    std::copy(viewProj.m, viewProj.m + 16, v.viewProj);
    v.position[0] = cameraPosition.x;
    v.position[1] = cameraPosition.y;
    v.position[2] = cameraPosition.z;
    v.rotation[0] = cameraRotation.x;
    v.rotation[1] = cameraRotation.y;
    v.rotation[2] = cameraRotation.z;
    v.rotation[3] = cameraRotation.w;
    v.fieldOfView = c.fieldOfView;
    v.aspect = aspect;
    v.width = static_cast<float>(width);
    v.height = static_cast<float>(height);
    v.fog = rs.fog ? 1.0f : 0.0f;
    v.fogStart = rs.fogStart;
    v.fogEnd = rs.fogEnd;
    const float fogColor[3] = {rs.fogColor.r, rs.fogColor.g, rs.fogColor.b}, ambient[3] = {rs.ambient.r, rs.ambient.g, rs.ambient.b};
    std::copy(fogColor, fogColor + 3, v.fogColor);
    std::copy(ambient, ambient + 3, v.ambient);
    return v;
}

bool SceneRenderer::SameView(const View& a, const View& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether an item draws exactly as another: the same part, field, winding, fog, distance (the
// order of ties) and instance data, bit for bit.
bool SceneRenderer::SameDrawing(const Item& a, const Item& b) {
    return a.part == b.part && a.field == b.field && a.mirrored == b.mirrored && a.fogged == b.fogged &&
           std::memcmp(&a.distance, &b.distance, sizeof a.distance) == 0 &&
           std::memcmp(&a.instance, &b.instance, sizeof a.instance) == 0;
}

// The last frame's item of this key. Items come in the order of the world's walk, so the one at
// the same place is nearly always it; otherwise a search by key.
SceneRenderer::Kept* SceneRenderer::FindKept(const ItemKey& key, size_t guess) {
    if (guess < kept.size() && kept[guess].item.key == key) return &kept[guess];
    if (keptIndex.empty() && !kept.empty()) {
        for (size_t i = 0; i < kept.size(); i++) keptIndex.emplace_back(kept[i].item.key, i);
        std::sort(keptIndex.begin(), keptIndex.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    auto at = std::lower_bound(keptIndex.begin(), keptIndex.end(), key, [](const auto& a, const ItemKey& k) { return a.first < k; });
    return at != keptIndex.end() && at->first == key ? &kept[at->second] : nullptr;
}

// Which opaque items the layer holds this frame: those (and the view) that drew the same for
// kSteadyFrames frames. The kept layer is used again only if every item it holds is drawn this
// frame exactly as it was drawn into it, through the same view, and no other item has become
// steady since; otherwise it is drawn again, or not kept while the view moves. Moves the items
// it holds from opaque into layerItems.
SceneRenderer::LayerUse SceneRenderer::PlanLayer(const View& view) {
    bool viewSame = lastViewSet && SameView(view, lastView);
    viewSteady = viewSame ? std::min(viewSteady + 1, kSteadyFrames) : 0;
    lastView = view;
    lastViewSet = true;
    bool holds = layerValid && SameView(view, layerView);
    bool newlySteady = false;
    size_t seen = 0;
    keptNext.clear();
    for (size_t i = 0; i < opaque.size(); i++) {
        const Item& it = opaque[i];
        Kept* k = FindKept(it.key, i);
        if (k && k->matched) k = nullptr;  // a key twice in one frame: never the same item
        bool same = k && SameDrawing(k->item, it);
        if (k) k->matched = true;
        bool wasIn = k && k->inLayer;
        if (wasIn && same) seen++;
        if (wasIn && !same) holds = false;
        int steady = same && viewSame ? std::min(k->steady + 1, kSteadyFrames) : 0;
        newlySteady = newlySteady || (steady >= kSteadyFrames && !wasIn);
        keptNext.push_back({it, steady, wasIn && same, false});
    }
    holds = holds && seen == layerParts;
    kept.swap(keptNext);
    keptIndex.clear();

    LayerUse use = LayerUse::Redraw;
    if (!keepLayer || viewSteady < kSteadyFrames) use = LayerUse::None;
    else if (holds && !newlySteady) use = LayerUse::Reuse;
    if (use != LayerUse::Reuse) {
        layerParts = 0;
        for (Kept& k : kept) {
            k.inLayer = use == LayerUse::Redraw && k.steady >= kSteadyFrames;
            layerParts += k.inLayer;
        }
        layerValid = use == LayerUse::Redraw;
        layerView = view;
    }
    // kept is in the order of opaque
    layerItems.clear();
    size_t out = 0;
    for (size_t i = 0; i < opaque.size(); i++) {
        if (kept[i].inLayer) layerItems.push_back(opaque[i]);
        else opaque[out++] = opaque[i];
    }
    opaque.resize(out);
    frameParts = out;
    return use;
}

static void LayerTexture(GLuint t, GLint format, GLenum pixels, GLenum type, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, pixels, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
}

void SceneRenderer::ResizeLayer(int width, int height) {
    if (layerFbo && width == layerWidth && height == layerHeight) return;
    if (!layerFbo) {
        glGenFramebuffers(1, &layerFbo);
        glGenTextures(1, &layerColor);
        glGenTextures(1, &layerDepth);
    }
    layerWidth = width;
    layerHeight = height;
    LayerTexture(layerColor, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width, height);
    LayerTexture(layerDepth, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerColor, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, layerDepth, 0);
}

// Forgets the layer and what the last frames drew: the next frames start counting afresh.
void SceneRenderer::DropLayer() {
    layerValid = false;
    layerParts = 0;
    lastViewSet = false;
    viewSteady = 0;
    kept.clear();
    keptIndex.clear();
}

// Copies the layer into target: only the tiles drawn into since it was last copied there
// (partly), or all of it. Draws, which the rasteriser's threads share (a blit would wait for
// them at each box): colour and depth where the scene drew, colour alone where only the UI did.
void SceneRenderer::RestoreLayer(int width, int height, GLuint target, const TileMask& drawn, bool partly) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    copiedShare = 1;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, layerDepth);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layerColor);
    glDepthFunc(GL_ALWAYS);
    SetCulling(0);
    glBindVertexArray(copyVao);
    glBindBuffer(GL_ARRAY_BUFFER, copyVbo);
    if (partly && drawn.Width() == width && drawn.Height() == height) {
        copiedShare = drawn.MarkedShare();
        // where only the UI drew, the depth is still the layer's
        drawn.Boxes(boxes, TileMask::kDepth);
        CopyBoxes(width, height, true);
        drawn.Boxes(boxes, TileMask::kColour, TileMask::kDepth);
        glDepthMask(GL_FALSE);
        CopyBoxes(width, height, false);
        glDepthMask(GL_TRUE);
    } else {
        boxes.assign(1, {0, 0, width, height});
        CopyBoxes(width, height, true);
    }
    glDepthFunc(GL_LEQUAL);
    current = nullptr;
}

void SceneRenderer::CopyBoxes(int width, int height, bool depth) {
    copyCorners.clear();
    for (const TileMask::Box& b : boxes) {
        const float x0 = static_cast<float>(b.x0), y0 = static_cast<float>(b.y0), x1 = static_cast<float>(b.x1), y1 = static_cast<float>(b.y1);
        copyCorners.insert(copyCorners.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    if (copyCorners.empty()) return;
    GlProgram& prog = copyPrograms[depth ? 1 : 0];
    prog.Use();
    glUniform2f(prog.Uniform("uSize"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(prog.Uniform("uColor"), 0);
    glUniform1i(prog.Uniform("uDepth"), 1);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(copyCorners.size() * sizeof(float)), copyCorners.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(copyCorners.size() / 2));
    drawCalls++;
}

// Marks the pixels that anything inside these world points' hull may cover; everything if a
// point lies behind the camera or near its plane.
void SceneRenderer::MarkPoints(TileMask& drawn, const Vec3* points, size_t count) const {
    const float* m = viewProj.m;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i < count; i++) {
        const Vec3& p = points[i];
        float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (!(w > 1e-3f)) {
            drawn.MarkAll();
            return;
        }
        float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w, y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    float w = static_cast<float>(drawn.Width()), h = static_cast<float>(drawn.Height());
    drawn.Mark((x0 * 0.5f + 0.5f) * w, (y0 * 0.5f + 0.5f) * h, (x1 * 0.5f + 0.5f) * w, (y1 * 0.5f + 0.5f) * h);
}

// Each item by its part's box around its vertices, as its matrix places it.
void SceneRenderer::MarkItems(TileMask& drawn, const std::vector<Item>& items) const {
    for (const Item& it : items) {
        const DrawInstance& d = it.instance;
        const Vec3 &lo = it.part->low, &hi = it.part->high;
        Vec3 corners[8];
        for (int k = 0; k < 8; k++) {
            Vec3 p{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
            corners[k] = {d.row[0][0] * p.x + d.row[0][1] * p.y + d.row[0][2] * p.z + d.row[0][3],
                          d.row[1][0] * p.x + d.row[1][1] * p.y + d.row[1][2] * p.z + d.row[1][3],
                          d.row[2][0] * p.x + d.row[2][1] * p.y + d.row[2][2] * p.z + d.row[2][3]};
        }
        MarkPoints(drawn, corners, 8);
        if (drawn.All()) return;
    }
}

void SceneRenderer::Prepare(Game& game, int width, int height, GLuint target, TileMask& drawn) {
    drawCalls = 0;
    triangles = 0;
    frameWidth = width;
    frameHeight = height;
    frameTarget = target;
    untouched.Reset(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    Entity* cam = game.RenderCamera();
    frameCamera = cam;
    frameWhole = true;
    // where neither the meshes nor the sky draw (below the horizon) the ground's haze shows
    Color haze = Horizon(game.render);
    if (cam) glClearColor(haze.r * kBelowHorizon, haze.g * kBelowHorizon, haze.b * kBelowHorizon, 1);
    else glClearColor(0.45f, 0.65f, 0.9f, 1);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    if (!cam) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DropLayer();
        heldTarget = 0;
        drawn.Reset(width, height);
        return;
    }
    frameAspect = static_cast<float>(width) / std::max(height, 1);

    opaque.clear();
    see.clear();
    blobs.clear();
    particles.clear();
    groundFound = false;
    ground = 0;
    // Bodies and the camera are drawn between their last two physics states, by the share of a
    // step that the clock has run past the last one.
    stepShare = static_cast<float>(game.time.fixedAccumulator / game.time.fixedDeltaTime);
    Pose camPose = game.motion.At(*cam, stepShare);
    pixelsPerUnit = height / 2.0f / std::tan(cam->camera->fieldOfView * 3.14159265f / 360.0f);
    cameraPosition = camPose.position;
    cameraRotation = camPose.rotation;
    for (Entity* root : game.world.Roots()) Collect(game, *root);

    const Camera& c = *cam->camera;
    viewProj = Mat4::Perspective(c.fieldOfView, frameAspect, c.nearClip, c.farClip) * Mat4::View(cameraPosition, cameraRotation);
    frameLayer = PlanLayer(ViewOf(c, frameAspect, width, height, viewProj, game.render));

    // what this frame draws over the layer, and what the last frame did
    lastDrawn = drawn;
    drawn.Reset(width, height);
    MarkItems(drawn, opaque);
    MarkItems(drawn, see);
    UploadDynamic(*cam);
    for (size_t i = 0; i < dynamic.size(); i += 6) {
        Vec3 corners[6];
        for (int k = 0; k < 6; k++) corners[k] = {dynamic[i + k].px, dynamic[i + k].py, dynamic[i + k].pz};
        MarkPoints(drawn, corners, 6);
    }
    // where the target holds the layer as it is, with only the last frame's UI over it
    bool partly = frameLayer == LayerUse::Reuse && heldTarget == target && lastDrawn.Width() == width && lastDrawn.Height() == height;
    frameWhole = !partly;
    if (partly && !drawn.All() && !lastDrawn.All()) {
        for (int r = 0; r < drawn.Rows(); r++) {
            for (int k = 0; k < drawn.Columns(); k++) {
                if (drawn.At(k, r) == 0 && (lastDrawn.At(k, r) & TileMask::kDepth) == 0) untouched.Set(k, r, TileMask::kColour);
            }
        }
    }
}

void SceneRenderer::Draw(Game& game, const TileMask* left) {
    Entity* cam = frameCamera;
    if (!cam) return;
    const int width = frameWidth, height = frameHeight;
    const GLuint target = frameTarget;
    const float aspect = frameAspect;
    const LayerUse layer = frameLayer;
    const RenderSettings& rs = game.render;
    for (int k = 0; k < kLooks * 2; k++) {
        GlProgram& prog = programs[k / 2][k % 2];
        prog.Use();
        glUniformMatrix4fv(prog.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
        glUniform3f(prog.Uniform("uCamPos"), cameraPosition.x, cameraPosition.y, cameraPosition.z);
        glUniform3f(prog.Uniform("uSunDir"), kSunDir.x, kSunDir.y, kSunDir.z);
        glUniform3f(prog.Uniform("uSunColor"), 0.62f, 0.6f, 0.54f);
        glUniform3f(prog.Uniform("uAmbient"), rs.ambient.r, rs.ambient.g, rs.ambient.b);
        glUniform1f(prog.Uniform("uFogStart"), rs.fogStart);
        glUniform1f(prog.Uniform("uFogEnd"), rs.fogEnd);
        glUniform3f(prog.Uniform("uFogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
        glUniform1i(prog.Uniform("uTexture"), 0);
        glUniform1i(prog.Uniform("uPattern"), 1);
        glUniform2f(prog.Uniform("uHalfView"), width * 0.5f, height * 0.5f);
        doubleSidedSet[k] = -1;
    }
    current = nullptr;
    culling = -1;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, ballPattern);
    glActiveTexture(GL_TEXTURE0);

    instances.clear();
    if (layer == LayerUse::Redraw) GroupOpaque(layerItems, layerGroups);
    GroupOpaque(opaque, opaqueGroups);
    GroupSeeThrough();
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(DrawInstance)), instances.data(), GL_STREAM_DRAW);
    // a ground in the kept layer writes its depth: the frame's own parts are drawn over it later
    groundDepth = layer != LayerUse::None || ReachesBelowGroundAfterIt();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (layer == LayerUse::Redraw) {
        ResizeLayer(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, layerFbo);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const Group& g : layerGroups) DrawGroup(g);
        // the sky fills only what the opaque meshes left empty; what is drawn over it later
        // covers it as it would have hidden it
        DrawSky(game, *cam, aspect);
        current = nullptr;
        glDepthMask(GL_TRUE);
        layerRedraws++;
    }
    if (layer != LayerUse::None) {
        // the copy is the frame's clear; tiles left as they are (only where untouched) are not copied
        bool partly = layer == LayerUse::Reuse && heldTarget == target;
        if (partly && left && left->Width() == width && left->Height() == height) {
            for (int r = 0; r < left->Rows(); r++) {
                for (int k = 0; k < left->Columns(); k++) {
                    if (left->At(k, r) != 0 && untouched.At(k, r) != 0) lastDrawn.Set(k, r, 0);
                }
            }
        }
        RestoreLayer(width, height, target, lastDrawn, partly);
        heldTarget = target;
        layerFrames++;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        heldTarget = 0;
        copiedShare = 0;
    }
    for (const Group& g : opaqueGroups) DrawGroup(g);
    if (layer == LayerUse::None) DrawSky(game, *cam, aspect);
    current = nullptr;

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawDynamic(Look::Shadow, 0, shadowVerts, rs.fog);
    for (const Group& g : seeGroups) DrawGroup(g);
    DrawDynamic(Look::Particle, shadowVerts, dynamic.size() - shadowVerts, rs.fog);

    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}
