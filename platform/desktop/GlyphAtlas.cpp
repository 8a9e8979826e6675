/*
 * Rasterises glyphs with FreeType on first use and packs them into one texture from left to right
 * in shelves. Init comes first, then any Keep calls, then for each frame BeginFrame followed by
 * Get. Get answers from the map when it can and otherwise places a new cell; once no room is left
 * it sets the full flag, which refuses new glyphs until BeginFrame clears the map and restarts
 * below the kept row.
 */
#include "platform/desktop/GlyphAtlas.h"

#include <algorithm>
#include <vector>

GlyphAtlas::~GlyphAtlas() {
    if (texture) glDeleteTextures(1, &texture);
}

void GlyphAtlas::Init() {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<uint8_t> zero(static_cast<size_t>(kSize) * kSize, 0);
    // Rows are single bytes without padding, while GL assumes rows aligned to 4 bytes unless told
    // otherwise.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The pixels must hold size * size bytes. For a first square of 64 the texels are 1 to 64, the
// next column is 66 and the shelves begin at row 66. The shelf position is reset here, so a glyph
// placed earlier could be overwritten.
AtlasGlyph GlyphAtlas::Keep(const std::vector<uint8_t>& pixels, int size) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, keptX, 1, size, size, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    AtlasGlyph g;
    g.u0 = static_cast<float>(keptX) / kSize;
    g.v0 = 1.0f / kSize;
    g.u1 = static_cast<float>(keptX + size) / kSize;
    g.v1 = static_cast<float>(1 + size) / kSize;
    g.width = g.height = size;
    keptX += size + 1;
    keptBottom = std::max(keptBottom, size + 2);
    shelfX = 1;
    shelfY = keptBottom;
    return g;
}

void GlyphAtlas::BeginFrame() {
    if (!full) return;
    round++;
    // Pointers that Get returned earlier dangle from here on.
    glyphs.clear();
    shelfX = 1;
    shelfY = keptBottom;
    shelfHeight = 0;
    full = false;
}

const AtlasGlyph* GlyphAtlas::Get(TextShaper& shaper, int font, unsigned glyph, int px, int margin) {
    auto key = std::make_tuple(font, glyph, px, margin);
    auto it = glyphs.find(key);
    // A width of 0 records a glyph without pixels, such as a space, so it is not loaded again.
    if (it != glyphs.end()) return it->second.width > 0 ? &it->second : nullptr;
    if (full) return nullptr;

    FT_Face face = shaper.Face(font);
    AtlasGlyph g;
    margin = std::max(margin, 0);
    // The pixel size is state of the face, which serves several sizes, so it is set before each
    // load.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) == 0 &&
        FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT) == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        int cw = w + 2 * margin, ch = h + 2 * margin;  // the cell, border included
        if (w > 0 && h > 0) {
            // One texel is left free to the right of each cell. A 10 wide glyph with margin 1
            // takes a cell of 12 and moves the shelf on by 13.
            if (shelfX + cw + 1 > kSize) {
                shelfX = 1;
                shelfY += shelfHeight + 1;
                shelfHeight = 0;
            }
            if (shelfY + ch + 1 > kSize) {
                // Nothing is stored for this glyph, so it gets another chance after the restart.
                full = true;
                return nullptr;
            }
            // the border is written too: the texels may hold a glyph of an earlier round
            std::vector<uint8_t> rows(static_cast<size_t>(cw * ch), 0);
            for (int y = 0; y < h; y++) {
                // FreeType may pad its rows, so the source steps by pitch and not by width.
                for (int x = 0; x < w; x++) rows[static_cast<size_t>((y + margin) * cw + x + margin)] = bm.buffer[y * bm.pitch + x];
            }
            glBindTexture(GL_TEXTURE_2D, texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX, shelfY, cw, ch, GL_RED, GL_UNSIGNED_BYTE, rows.data());
            g.u0 = static_cast<float>(shelfX + margin) / kSize;
            g.v0 = static_cast<float>(shelfY + margin) / kSize;
            g.u1 = static_cast<float>(shelfX + margin + w) / kSize;
            g.v1 = static_cast<float>(shelfY + margin + h) / kSize;
            g.left = face->glyph->bitmap_left;
            g.top = face->glyph->bitmap_top;
            g.width = w;
            g.height = h;
            shelfX += cw + 1;
            shelfHeight = std::max(shelfHeight, ch);
        }
    }
    // Map nodes do not move when others are added, so the returned pointer holds until the map is
    // cleared.
    auto& stored = glyphs[key] = g;
    return stored.width > 0 ? &stored : nullptr;
}
