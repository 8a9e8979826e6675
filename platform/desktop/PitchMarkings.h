#pragma once
// The pitch as geometry, made once per field size, so that most of its pixels are cheap: the
// grass is a grid of cells, each of one mowing stripe's shade (the patches are worked out per
// pixel), and the markings are strips just wider than the lines, drawn over the grass (each
// draws the grass under its line as the cell does), so only a line's own pixels pay for its
// distance and anti-aliasing.
//
// Field coordinates are world units from the field's centre: x across, z along with the goal
// line at z = length / 2 (the pitch mesh's +z edge); u = length / 2 - z is the distance from the
// goal line. Vertices are in the pitch mesh's unit space, the field and its apron spanning
// [-0.5, 0.5] in x and z (the part's matrix scales it to the field's size with the apron).
//
// A marking's vertex (Look::Markings) holds
//   position  a corner of the line's core (the line's width and a little more)
//   normal    the direction in field coordinates (x, -, z) that corner moves out by a few pixels'
//             width on screen, so the strip covers the line's anti-aliased edge at any distance
//   uv        the corner's offset from the marking's centre, in field coordinates
//   colour    (hx, hz, grow, radius): a straight line or a spot is the set of points within
//             grow of the box of half extents (hx, hz) around its centre (distance to it:
//             max(|max(|p| - h, 0)| - grow, 0)); a circle (radius > 0) the distance
//             ||p| - radius|. A pixel is a line's where the distance is under kHalfWidth.

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/desktop/MeshBuilder.h"

class PitchMarkings {
public:
    static constexpr float kHalfWidth = 0.18f;  // of a line
    static constexpr float kStripeLength = 12;   // of a mowing stripe, along the field
    static constexpr float kOffField = 0.93f;    // the grass's shade beyond the lines
    // The longest a grass cell or a piece of a line is across: the fog, worked out at their
    // vertices, interpolates across them to within a small share of a unit.
    static constexpr float kPiece = 20;
    static const Color kGrass;
    // The patches' lattice: a corner's value is hashed from its keys across and along, each a
    // start plus the corner's index times a step (odd constants), by one product with kLatticeMix.
    // The shader works it out the same, in 32-bit integers: the two agree exactly.
    static constexpr uint32_t kLatticeStepX = 0x9E3779B1u, kLatticeStepZ = 0x85EBCA77u, kLatticeStartX = 0x7F4A7C15u,
                              kLatticeStartZ = 0x165667B1u, kLatticeMix = 0x2C1B3C6Du;

    struct Geometry {
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices;
    };
    // The grass of a field of sizeX x sizeZ with an apron beyond it, in cells of one shade
    // (uv.x: the stripe's shade, darker off the field) that share their edges, none wider than
    // kPiece.
    static Geometry Grass(float sizeX, float sizeZ, float apron);
    // The markings' strips, as described above.
    static Geometry Lines(float sizeX, float sizeZ, float apron);

    // The distance from (|x|, u) to the nearest line's centre.
    static float Distance(float sizeX, float sizeZ, float ax, float u);
    // The grass's brightness at (x, u): the stripe, the patches, darker off the field.
    static float Shade(float sizeZ, float x, float u, bool inField);
    static float Stripe(float u);                // 1.1 or 0.9, alternating every stripe
    static float Patches(float fieldX, float fieldZ);  // 0.95 to 1.04, smooth, on a 2.5-unit lattice
    static float LatticeValue(int i, int j);           // in [0, 1): the patches' lattice at a corner
};
