#pragma once
// The particles of an effect entity (its mesh names an effect of content/effects.json): a pure
// function of the effect's data, its age and its seed, so a burst replays the same in every run
// and needs no state.

#include <vector>

#include "platform/EffectDesc.h"
#include "platform/Math.h"

using ParticleShape = EffectShape;

struct Particle {
    Vec3 position;
    float size = 0;  // world units across
    Color color;
    ParticleShape shape = ParticleShape::Dot;
    float spin = 0;  // radians, in the screen plane
};

class EffectParticles {
public:
    // Appends the particles of the effect at its age (seconds since it was made); nothing
    // before it starts or after it ends.
    static void Build(const EffectDesc& fx, const Vec3& origin, float scale, float age, int seed, std::vector<Particle>& out);
};
