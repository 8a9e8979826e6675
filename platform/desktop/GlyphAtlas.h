#pragma once
// Rasterised glyphs in one single-channel texture, packed in shelves, each in a border of
// empty texels as wide as the caller asks (a read offset by up to that much stays within the
// glyph's own cell). When the texture is full it starts over at the next frame. Squares kept before the first glyph (the UI's icon
// shapes) stay for the whole run, above the shelves.

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include <epoxy/gl.h>

#include "platform/desktop/TextShaper.h"

struct AtlasGlyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int left = 0, top = 0;  // bitmap offset from the pen position, pixels, top is up
    int width = 0, height = 0;
};

class GlyphAtlas {
public:
    static constexpr int kSize = 2048;

    GlyphAtlas() = default;
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    void Init();
    // Puts size x size pixels (a row at a time) in the kept row; before any Get.
    AtlasGlyph Keep(const std::vector<uint8_t>& pixels, int size);
    void BeginFrame();  // starts over if the last frame filled the texture
    // Null when the glyph has no pixels or does not fit this frame. u0..v1 are the glyph's own
    // texels; margin empty texels lie around them.
    const AtlasGlyph* Get(TextShaper& shaper, int font, unsigned glyph, int pixelSize, int margin = 1);
    GLuint Texture() const { return texture; }
    // Counts the starts over: within one round a glyph's texels never change.
    int Round() const { return round; }

private:
    GLuint texture = 0;
    std::map<std::tuple<int, unsigned, int, int>, AtlasGlyph> glyphs;
    int shelfX = 1, shelfY = 1, shelfHeight = 0;
    int keptX = 1, keptBottom = 1;  // the kept row's next free column, and the first row below it
    bool full = false;
    int round = 0;
};
