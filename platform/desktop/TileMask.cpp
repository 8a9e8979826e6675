/*
 * Tracks which tiles of a pixel area have been marked, one byte of flag bits per tile. Reset sizes
 * the grid and must come before marking; Mark adds bits to the tiles a rectangle touches, and
 * Boxes turns matching tiles back into pixel rectangles. The flag all stands for everything being
 * marked without writing the tiles, so code that reads or edits them has to deal with it first.
 */
#include "platform/desktop/TileMask.h"

#include <algorithm>
#include <cmath>

void TileMask::Reset(int w, int h, int t) {
    width = w;
    height = h;
    tile = std::max(1, t);
    // Rounds up, so a partial tile at the edge counts: 100 pixels with tiles of 32 make 4 columns.
    columns = (w + tile - 1) / tile;
    rows = (h + tile - 1) / tile;
    all = false;
    tiles.assign(static_cast<size_t>(columns) * rows, 0);
}

bool TileMask::Range(float x0, float y0, float x1, float y1, int& c0, int& r0, int& c1, int& r1) const {
    // Only NaN differs from itself, and converting it to int would be undefined.
    if (!(x0 == x0 && y0 == y0 && x1 == x1 && y1 == y1)) return false;
    // whole pixels, one more on every side
    float lx = std::min(x0, x1) - 1, hx = std::max(x0, x1) + 1, ly = std::min(y0, y1) - 1, hy = std::max(y0, y1) + 1;
    if (hx < 0 || hy < 0 || lx >= width || ly >= height) return false;
    // With tiles of 32, x from 30 to 40 widens to 29..41 and covers columns 0 and 1. Clamping to
    // the area keeps the indices inside the grid.
    c0 = static_cast<int>(std::max(0.0f, lx)) / tile;
    c1 = static_cast<int>(std::min(hx, width - 1.0f)) / tile;
    r0 = static_cast<int>(std::max(0.0f, ly)) / tile;
    r1 = static_cast<int>(std::min(hy, height - 1.0f)) / tile;
    return true;
}

void TileMask::Set(int column, int row, uint8_t what) {
    // The tile bytes may be stale while all is set, so they are filled in before one tile is
    // changed.
    if (all) {
        all = false;
        std::fill(tiles.begin(), tiles.end(), static_cast<uint8_t>(kColour | kDepth));
    }
    tiles[static_cast<size_t>(row * columns + column)] = what;
}

void TileMask::Mark(float x0, float y0, float x1, float y1, uint8_t what) {
    if (all) return;
    if (!(x0 == x0 && y0 == y0 && x1 == x1 && y1 == y1)) {
        // A NaN edge gives no usable extent, so everything is marked.
        all = true;
        return;
    }
    int c0, r0, c1, r1;
    if (!Range(x0, y0, x1, y1, c0, r0, c1, r1)) return;
    for (int r = r0; r <= r1; r++) {
        for (int c = c0; c <= c1; c++) tiles[r * columns + c] |= what;
    }
}

void TileMask::Boxes(std::vector<Box>& out, uint8_t any, uint8_t none) const {
    out.clear();
    if (all) {
        if (none == 0 && any != 0) out.push_back({0, 0, width, height});
        return;
    }
    auto in = [&](int r, int c) {
        uint8_t t = tiles[r * columns + c];
        return (t & any) != 0 && (t & none) == 0;
    };
    for (int r = 0; r < rows; r++) {
        size_t rowStart = out.size();
        for (int c = 0; c < columns;) {
            if (!in(r, c)) {
                c++;
                continue;
            }
            int end = c;
            while (end < columns && in(r, end)) end++;
            // Boxes at the right and bottom edges are cut to the real size.
            Box b{c * tile, r * tile, std::min(end * tile, width), std::min((r + 1) * tile, height)};
            // the same run in the row below grows upward instead
            bool joined = false;
            for (size_t i = 0; i < rowStart && !joined; i++) {
                // Only a box with the same left and right edges that ends where this row begins is
                // extended, so the boxes do not overlap.
                if (out[i].x0 == b.x0 && out[i].x1 == b.x1 && out[i].y1 == b.y0) {
                    out[i].y1 = b.y1;
                    joined = true;
                }
            }
            if (!joined) out.push_back(b);
            c = end;
        }
    }
}

float TileMask::MarkedShare() const {
    if (all) return 1;
    if (tiles.empty()) return 0;
    // Counts tiles with any bit set; a partial edge tile weighs as much as a full one.
    return static_cast<float>(tiles.size() - static_cast<size_t>(std::count(tiles.begin(), tiles.end(), uint8_t{0}))) / static_cast<float>(tiles.size());
}
