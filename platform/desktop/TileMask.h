#pragma once
// Which tiles of a framebuffer a frame drew into, marked by conservative boxes in pixels (rows
// counted from the bottom, as OpenGL counts them). The renderer marks everything it draws over
// the kept layer, so the next frame restores only those tiles.

#include <cstddef>
#include <cstdint>
#include <vector>

class TileMask {
public:
    static constexpr int kTile = 32;  // pixels a side, unless Reset says otherwise
    // what was drawn into a tile
    static constexpr uint8_t kColour = 1, kDepth = 2;
    struct Box {
        int x0, y0, x1, y1;  // pixels x0 <= x < x1, y0 <= y < y1
    };

    // A framebuffer of this size with nothing marked, in tiles of tile pixels a side.
    void Reset(int width, int height, int tile = kTile);
    void MarkAll() { all = true; }
    // Every tile that the box touches, with a pixel's margin; a box with a NaN marks everything.
    void Mark(float x0, float y0, float x1, float y1, uint8_t what = kColour | kDepth);
    // The tiles Mark would mark for this box: columns c0..c1, rows r0..r1; false if none (or
    // the box has a NaN).
    bool Range(float x0, float y0, float x1, float y1, int& c0, int& r0, int& c1, int& r1) const;
    int Width() const { return width; }
    int Height() const { return height; }
    int Columns() const { return columns; }
    int Rows() const { return rows; }
    int Tile() const { return tile; }
    bool All() const { return all; }
    // What a tile holds (everything after MarkAll), and a tile's marks set to these.
    uint8_t At(int column, int row) const { return all ? kColour | kDepth : tiles[static_cast<size_t>(row * columns + column)]; }
    void Set(int column, int row, uint8_t what);
    // The tiles marked with any of these and none of those as few boxes: runs along each row of
    // tiles, joined with the same runs of the rows above. After MarkAll, every tile is marked
    // with everything.
    void Boxes(std::vector<Box>& out, uint8_t any = kColour | kDepth, uint8_t none = 0) const;
    float MarkedShare() const;

private:
    int width = 0, height = 0, columns = 0, rows = 0, tile = kTile;
    bool all = false;
    std::vector<uint8_t> tiles;  // by row, then column
};
