#pragma once
// The particle bursts of effect entities ("fx_tap", "fx_kick", "fx_turf", "fx_coins",
// "fx_hearts", a ball trail's "fx_trail", and the looping "fx_marker"): a pure function of the effect, its age and its seed, so a burst replays the
// same in every run and needs no state.

#include <string>
#include <vector>

#include "platform/Math.h"

enum class ParticleShape { Dot = 0, Heart = 1, Coin = 2, Spark = 3, Ring = 4 };

struct Particle {
    Vec3 position;
    float size = 0;  // world units across
    Color color;
    ParticleShape shape = ParticleShape::Dot;
    float spin = 0;  // radians, in the screen plane
};

class EffectParticles {
public:
    static constexpr float kDuration = 1.0f;

    static bool IsEffect(const std::string& mesh);
    // Appends the particles of the effect at its age (seconds since it was made); nothing
    // before it starts or after it ends.
    static void Build(const std::string& mesh, const Vec3& origin, float scale, float age, int seed, std::vector<Particle>& out);
};
