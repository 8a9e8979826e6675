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
    // Lays the widgets out on the game's screen and makes this frame's quads for a framebuffer of
    // width x height pixels with the screen's aspect (nothing drawn yet), and compares them with
    // the last frame's, tile by tile.
    void Build(Game& game, int width, int height);
    // Whether a tile (TileMask's) is touched by some quad and by exactly the quads of the last
    // frame that Build made, in the same order, with the same data and clip, over the same glyphs.
    bool Unchanged(int column, int row) const;
    // Plans the draws that leave the tiles marked in left as they are (a quad is drawn, under a
    // scissor, only where a tile is not left). If that takes more than kMostDraws draws, leaves
    // fewer tiles (unmarking them in left) for fewer draws. No tile left plans every quad's draw.
    void Plan(TileMask& left);
    static constexpr int kMostDraws = 16;
    // Draws the planned quads into the bound framebuffer.
    void Draw();
    // Instead of Draw, for a frame whose scenery is drawn whole into target: the UI from a layer
    // of its own, drawn again (by PrepareLayer, before the scenery, leaving target bound) only
    // where its quads changed, and laid over the frame in one draw by DrawOver, after the scenery
    // (or, if most of the UI changed, drawn into it as Draw does). DrawOver draws into over, a
    // framebuffer of the same colour without depth (which the UI never needs), and leaves it bound:
    // llvmpipe lays a texture over a framebuffer by its fast path only where there is no depth.
    void PrepareLayer(GLuint target);
    void DrawOver(GLuint over);
    bool Composited() const { return composited; }  // the last frame, from the layer
    // All three: every quad drawn.
    void Draw(Game& game, int width, int height);
    TextShaper& Shaper() { return shaper; }
    // Marks there (at Draw) the pixels each quad may touch, drawn or left (null: none).
    void MarkInto(TileMask* mask) { marked = mask; }
    size_t Quads() const { return frame.quads.size(); }
    size_t QuadsDrawn() const { return quadsDrawn; }  // by the last Draw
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
    void Batch(size_t first);
    void Flush();
    void CompareTiles();
    void Emit();
    bool SameQuad(uint32_t a, uint32_t b) const;
    void AddDraw(int program, const int (&scissor)[4], bool scissored);
    void PlanUnder(const std::vector<TileMask::Box>* boxes);
    bool Touched(int column, int row) const;  // by a quad of this frame

    // Quads of one program drawn by one call, in the order they came.
    struct QuadBatch {
        int program;
        float x0, y0, x1, y1;  // around its quads
        std::vector<uint32_t> quads;
    };
    // Quads drawn under one clip (a scroll view's), and their batches.
    struct Span {
        bool scissored;
        int scissor[4];  // x, y (from the bottom), width, height
        size_t firstBatch, batchCount;
    };
    // One planned draw.
    struct Call {
        int program;
        GLint first;
        GLsizei count;
        bool scissored;
        int scissor[4];
    };
    // What the quads of a frame touch, tile by tile: tileQuads[tileStart[t] ..< tileStart[t + 1]]
    // in the order they draw.
    struct FrameQuads {
        std::vector<Vertex> vertices;
        std::vector<Quad> quads;
        std::vector<int> clips;  // each quad's span
        std::vector<Span> spans;
        std::vector<uint32_t> tileStart, tileQuads;
        int width = 0, height = 0, columns = 0, rows = 0, atlasRound = -1;
        bool everywhere = false;  // a quad whose bounds are not numbers
    };

    GlProgram programs[5];  // by Program
    GLuint vao = 0, vbo = 0;
    GLuint glyphSampler = 0;
    FrameQuads frame, last;  // this frame's quads (six vertices each), and the last frame's
    std::vector<uint8_t> same;  // by tile: 0 (the quads differ), kSameQuads or kBothEmpty
    static constexpr uint8_t kSameQuads = 1, kBothEmpty = 2;
    // pixels a side of the cells the layer is laid over in: smaller cells lay fewer pixels, but
    // llvmpipe's linear path pays for every row of every box (16 cost least of 4 to 32)
    static constexpr int kLayerCell = 16;
    GlProgram layerProgram;
    GLuint layerFbo = 0, layerTarget = 0, layerTexture = 0, layerVao = 0, layerVbo = 0;
    int layerWidth = 0, layerHeight = 0;
    bool layerHeld = false;  // the layer holds the last frame's quads
    bool layerPlanned = false;  // by PrepareLayer: this frame lays the UI over from the layer
    int layerDrawCalls = 0;  // of PrepareLayer
    size_t layerQuadsDrawn = 0;
    bool composited = false;
    std::vector<float> corners;
    size_t spanStart = 0;  // the first quad of the span being made
    bool scissored = false;
    int scissor[4] = {0, 0, 0, 0};
    std::vector<QuadBatch> batches;
    std::vector<Call> calls;
    std::vector<TileMask::Box> open;
    TileMask openTiles;
    size_t quadsDrawn = 0;
    std::vector<Vertex> ordered;  // the vertices call by call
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
