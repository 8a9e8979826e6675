#pragma once
// An effect's particles as data (content/effects.json): a mesh of an effect's name draws these
// instead of triangles. Each emitter throws count particles of one shape; how they move is one
// of a few motions, every number of it read from the file. Sizes and offsets are in units of the
// entity's scale; each particle draws its own numbers in the ranges ([from, to]) from the
// entity's seed, so a burst replays the same.

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Widget.h"  // Vec2

enum class EffectShape { Dot = 0, Heart = 1, Coin = 2, Spark = 3, Ring = 4 };

enum class EffectMotion {
    Grow,    // rings in place, from size.x to size.y over their life, each a share of it later
    Burst,   // outward and a little up; speed * sqrt of the life's share, or slowing by drag
    Thrown,  // outward at `spread`, up at `up`, under gravity, stopping on the ground if floor
    Rise,    // up at `up`, swaying sideways, scattered over `scatter` (x, z)
    Orbit,   // around the origin at `radius`, `turns` a second, each rising from up.x to up.y
};

struct EffectEmitter {
    EffectMotion motion = EffectMotion::Grow;
    EffectShape shape = EffectShape::Dot;
    int count = 1;
    Color color{1, 1, 1, 1};
    Color color2{1, 1, 1, 1};
    float share2 = 0;        // of the particles in color2
    Vec3 offset;             // from the entity
    float life = 0;          // seconds; 0: the effect's duration (or loop)
    Vec2 size{0.2f, 0.2f};   // Grow: from, to; the others: a range
    bool shrink = false;     // the size falls with the life's share
    float growIn = 0;        // seconds to grow to full size
    float fadeGain = 1;      // alpha = min(1, fadeGain * (1 - share of the life))
    Vec2 spread{1, 1};       // Burst: speed (or reach); Thrown: sideways speed
    Vec2 up{0, 0};           // Thrown, Rise: upward speed; Orbit: height from, to
    float spreadUp = 0;      // Burst: how far directions tilt up
    float drag = 0;          // Burst: 0 eases by the square root of the share
    float gravity = 0;       // Thrown
    bool floor = false;      // Thrown: rests on the ground
    float sway = 0, swayRate = 0;  // Rise
    Vec2 scatter{0, 0};      // Rise: x, z
    float radius = 0;        // Orbit
    float turns = 0;         // Orbit: turns a second
    Vec2 angle{0, 0};        // in the screen plane, radians: a range
    Vec2 turn{0, 0};         // radians a second: a range
};

struct EffectDesc {
    std::string name;
    float duration = 1;  // seconds; nothing after it
    float loop = 0;      // seconds; > 0 plays for as long as the entity lives, with this period
    std::vector<EffectEmitter> emitters;
};
