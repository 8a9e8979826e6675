#pragma once
// Draws the widget tree as the game's UI: a small batcher of signed-distance shapes (rounded
// panels, pills, circles, hearts, coins, stars, locks, fills) and glyphs from the atlas. Boxes,
// glyphs and the other shapes each have a program of their own; within a clip rectangle the
// quads that do not overlap are reordered into as few draws as the programs allow. The hearts,
// stars and locks are distance fields made once and kept in the atlas.

#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "platform/Widget.h"
#include "platform/desktop/GlProgram.h"
#include "platform/desktop/GlyphAtlas.h"
#include "platform/desktop/TextShaper.h"
#include "platform/desktop/TileMask.h"

class Entity;
class Game;
class Log;

class UiRenderer {
public:
    enum Shape { kBox = 0, kGlyph = 1, kCircle = 2, kHeart = 3, kStar = 4, kCoin = 5, kLock = 6 };

    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init(Log* log, std::string& error);
    // Lays the widgets out on the game's screen and draws them into the bound framebuffer,
    // which is width x height pixels with the screen's aspect.
    void Draw(Game& game, int width, int height);
    TextShaper& Shaper() { return shaper; }
    // Marks there the pixels each quad drawn may touch (null: none).
    void MarkInto(TileMask* mask) { marked = mask; }
    int DrawCalls() const { return drawCalls; }

    // kOpaque: the flat program without blending, for opaque middles
    enum Program { kGeneral = 0, kBoxes = 1, kGlyphs = 2, kFlat = 3, kOpaque = 4 };
    struct Quad {
        int program;
        float x0, y0, x1, y1;  // the pixels it may touch
    };

private:
    struct Vertex {
        float x, y;
        float lx, ly;  // pixel offset from the shape's centre
        float hw, hh;  // the shape's half size
        float radius, shape, fill, fillMode;
        float gradient, feather;
        float u, v;
        float r, g, b, a;
    };

    void DrawWidget(const Entity& e);
    // The ad SDKs' screen on top of everything: the banner strip, the full-screen video.
    void DrawAds(Game& game);
    void Caption(const std::string& text, const Rect& r, float fontSize, const Color& c);
    void Shape(const Rect& r, const Color& c, int shape, float radius = 0, float fill = 1, int fillMode = 0, float gradient = 0,
               float feather = 0);
    bool SplitBox(float cx, float cy, float hw, float hh, float pad, float radius, float feather, float gradient, const Color& c);
    void Look(const Widget& w, const Rect& r, const Color& c, bool button);
    void Text(const Widget& w, const Rect& r, const Color& c, float padding);
    // The glyph's ink at (x, y) over its shadow, shadow pixels right and down.
    void Glyph(float x, float y, const AtlasGlyph& g, const Color& c, float shadow, float shadowAlpha);
    Rect ToPixels(const Rect& r) const { return {r.x * kx, r.y * ky, r.w * kx, r.h * ky}; }
    Rect ClipOf(const Entity& e) const;
    void PushQuad(const Vertex (&q)[4], int program);
    void Batch();
    void Flush();

    // Quads of one program drawn by one call, in the order they came.
    struct QuadBatch {
        int program;
        float x0, y0, x1, y1;  // around its quads
        std::vector<uint32_t> quads;
    };

    GlProgram programs[5];  // by Program
    GLuint vao = 0, vbo = 0;
    GLuint glyphSampler = 0;
    std::vector<Vertex> vertices;  // six a quad
    std::vector<Quad> quads;
    std::vector<QuadBatch> batches;
    std::vector<Vertex> ordered;  // the vertices batch by batch
    TextShaper shaper;
    GlyphAtlas atlas;
    AtlasGlyph icons[7];  // by shape: the distance fields kept in the atlas
    Rect hidden[2];  // what the next shape wholly covers, left out of the ones before it
    float kx = 1, ky = 1;  // screen pixels to framebuffer pixels
    float scale = 1;       // reference pixels to framebuffer pixels
    int width = 0, height = 0;
    int drawCalls = 0;
    const Entity* focused = nullptr;  // the text field that has the keyboard
    TileMask* marked = nullptr;
};
