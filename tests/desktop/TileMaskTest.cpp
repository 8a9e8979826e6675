// The tiles a frame drew into, as boxes to copy back: every marked pixel lies in exactly one box,
// and the boxes hold no tile that was not marked.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/desktop/TileMask.h"

namespace {

struct Marks {
    const char* what;
    int width, height;
    std::vector<std::vector<float>> boxes;  // x0, y0, x1, y1
    bool all;
};

// How many boxes hold the pixel.
int Holding(const std::vector<TileMask::Box>& boxes, int x, int y) {
    int n = 0;
    for (const TileMask::Box& b : boxes) n += x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
    return n;
}

TEST(TileMaskTest, BoxesHoldEveryMarkedPixelOnceAndNoUnmarkedTile) {
    const Marks cases[] = {
        {"nothing", 100, 70, {}, false},
        {"one pixel", 100, 70, {{40, 40, 41, 41}}, false},
        {"an L of runs of different widths", 200, 160, {{0, 0, 150, 20}, {0, 20, 40, 130}, {100, 90, 190, 100}}, false},
        {"runs that join across rows and end apart", 200, 200, {{10, 10, 60, 120}, {90, 40, 130, 190}, {10, 150, 200, 160}}, false},
        {"past every edge", 90, 70, {{-50, -20, 10, 5}, {80, 60, 400, 300}}, false},
        {"flipped corners", 90, 70, {{60, 50, 20, 10}}, false},
        {"wholly outside", 90, 70, {{-30, -30, -5, -5}, {95, 10, 120, 20}}, false},
        {"not a number", 90, 70, {{NAN, 0, 10, 10}}, true},
    };
    // the kept layer's tiles, and the small cells the UI's layer is laid over in
    for (int tile : {TileMask::kTile, 8, 5}) {
        for (const Marks& c : cases) {
            TileMask mask;
            mask.Reset(c.width, c.height, tile);
            for (const auto& b : c.boxes) mask.Mark(b[0], b[1], b[2], b[3]);
            EXPECT_EQ(mask.All(), c.all) << c.what << ", tiles of " << tile;
            std::vector<TileMask::Box> boxes;
            mask.Boxes(boxes);
            for (int y = 0; y < c.height; y++) {
                for (int x = 0; x < c.width; x++) {
                    bool marked = c.all;
                    // a pixel inside a mark, or in a tile that one touches
                    bool tileMarked = c.all;
                    for (const auto& b : c.boxes) {
                        float x0 = std::fmin(b[0], b[2]), x1 = std::fmax(b[0], b[2]), y0 = std::fmin(b[1], b[3]), y1 = std::fmax(b[1], b[3]);
                        marked = marked || (x >= x0 && x < x1 && y >= y0 && y < y1);
                        int tx = x / tile * tile, ty = y / tile * tile;
                        tileMarked = tileMarked || (tx + tile > x0 - 1 && tx <= x1 + 1 && ty + tile > y0 - 1 && ty <= y1 + 1);
                    }
                    int holding = Holding(boxes, x, y);
                    if (holding > 1 || (marked && holding != 1) || (!tileMarked && holding != 0)) {
                        ADD_FAILURE() << c.what << ", tiles of " << tile << ": pixel " << x << "," << y << " is in " << holding << " boxes, marked " << marked
                                      << ", its tile marked " << tileMarked;
                        return;
                    }
                }
            }
        }
    }
}

// Where only the UI drew, colour alone is copied back; where the scene drew, colour and depth.
TEST(TileMaskTest, ColourOnlyTilesAreApartFromTheDepthOnes) {
    TileMask mask;
    mask.Reset(160, 128);
    mask.Mark(0, 100, 160, 128, TileMask::kColour);  // a strip of UI along the top
    mask.Mark(40, 40, 70, 110);                      // a part, up into the strip
    std::vector<TileMask::Box> depth, colourOnly;
    mask.Boxes(depth, TileMask::kDepth);
    mask.Boxes(colourOnly, TileMask::kColour, TileMask::kDepth);
    for (int y = 0; y < 128; y++) {
        for (int x = 0; x < 160; x++) {
            int tx = x / TileMask::kTile, ty = y / TileMask::kTile;
            bool part = tx >= 1 && tx <= 2 && ty >= 1 && ty <= 3, ui = ty == 3;
            EXPECT_EQ(Holding(depth, x, y), part ? 1 : 0) << x << "," << y;
            EXPECT_EQ(Holding(colourOnly, x, y), ui && !part ? 1 : 0) << x << "," << y;
            if (HasFailure()) return;
        }
    }
    mask.MarkAll();
    mask.Boxes(depth, TileMask::kDepth);
    mask.Boxes(colourOnly, TileMask::kColour, TileMask::kDepth);
    EXPECT_EQ(depth.size(), 1u);
    EXPECT_TRUE(colourOnly.empty());
    // one tile set apart after everything was marked: the rest keep everything
    mask.Set(2, 1, TileMask::kColour);
    EXPECT_FALSE(mask.All());
    mask.Boxes(depth, TileMask::kDepth);
    mask.Boxes(colourOnly, TileMask::kColour, TileMask::kDepth);
    for (int y = 0; y < 128; y++) {
        for (int x = 0; x < 160; x++) {
            bool apart = x / TileMask::kTile == 2 && y / TileMask::kTile == 1;
            EXPECT_EQ(Holding(depth, x, y), apart ? 0 : 1) << x << "," << y;
            EXPECT_EQ(Holding(colourOnly, x, y), apart ? 1 : 0) << x << "," << y;
            if (HasFailure()) return;
        }
    }
}

}  // namespace
