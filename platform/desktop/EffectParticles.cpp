/*
 * Computes an effect's particles afresh from its description, age and seed. Build decides whether
 * the effect is alive and hands each emitter to Emit, which works out life, colour, size, spin and
 * position for one particle at a time and appends them to the output. Randomness comes from Hash,
 * keyed by seed, particle and Draw value, so nothing is stored between calls and the order of
 * calls does not matter.
 */
#include "platform/desktop/EffectParticles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// A number in [0, 1) from the seed, the particle and which draw it is.
static float Hash(int seed, int i, int k) {
    // Unsigned arithmetic wraps by definition, so the mixing gives the same bits on every
    // platform.
    uint32_t h = static_cast<uint32_t>(seed) * 0x9E3779B1u ^ static_cast<uint32_t>(i) * 0x85EBCA77u ^ static_cast<uint32_t>(k) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // A float holds 24 bits exactly, so the largest result is 16777215 / 16777216, still below 1.
    return (h & 0xFFFFFF) / 16777216.0f;
}

// What each of a particle's draws is for.
enum Draw { kDirection, kTilt, kSpread, kUp, kColour, kSize, kAngle, kTurn, kPhase, kScatterX, kScatterZ };

static float In(const Vec2& range, float h) { return range.x + (range.y - range.x) * h; }

// The heading is even around the y axis and the upward part lies between 0 and spreadUp before
// normalizing; a spreadUp of 0 gives a level unit vector.
static Vec3 Outward(int seed, int i, float spreadUp) {
    float a = Hash(seed, i, kDirection) * 2 * kPi;
    float up = spreadUp * Hash(seed, i, kTilt);
    return Vec3{std::cos(a), up, std::sin(a)}.Normalized();
}

static void Emit(const EffectEmitter& e, float span, bool loops, const Vec3& o, float s, float t, int seed, int index,
                 std::vector<Particle>& out) {
    // An emitter without its own life lasts as long as the effect, or one loop period.
    float life = e.life > 0 ? e.life : span;
    // the share of the life gone: of the loop's period when it loops
    float k = loops ? std::fmod(t, life) / life : t / life;
    if (!loops && k >= 1) return;
    // particles of different emitters draw different numbers
    int salt = index * 1000;
    for (int n = 0; n < e.count; n++) {
        int i = salt + n;
        float kp = k;
        // Looping growth is staggered evenly: with 4 particles and k = 0.5 the shares are 0.5,
        // 0.75, 0 and 0.25.
        if (e.motion == EffectMotion::Grow && loops) kp = std::fmod(k + static_cast<float>(n) / e.count, 1.0f);
        if (e.motion == EffectMotion::Orbit) kp = std::fmod(k + Hash(seed, i, kPhase), 1.0f);
        float fade = 1 - kp;
        Color c = Hash(seed, i, kColour) < e.share2 ? e.color2 : e.color;
        // A gain above 1 delays the fade: with 4, the alpha stays full until the last quarter of
        // the life.
        c.a *= std::min(1.0f, e.fadeGain * fade);
        float size = e.motion == EffectMotion::Grow ? In(e.size, kp) : In(e.size, Hash(seed, i, kSize));
        if (e.shrink) size *= fade;
        // This uses the age and not the life share, so a looping effect grows in once and not in
        // each period.
        if (e.growIn > 0) size *= std::min(1.0f, t / e.growIn);
        float spin = In(e.angle, Hash(seed, i, kAngle)) + In(e.turn, Hash(seed, i, kTurn)) * t;
        Vec3 p = e.offset;
        switch (e.motion) {
            case EffectMotion::Grow:
                break;
            case EffectMotion::Burst: {
                float speed = In(e.spread, Hash(seed, i, kSpread));
                // With drag the speed decays exponentially and the distance approaches speed /
                // drag. Without it, spread is the distance at the end of life, half of it reached
                // at a quarter of the life.
                float reach = e.drag > 0 ? speed * (1 - std::exp(-e.drag * t)) / e.drag : speed * std::sqrt(kp);
                p = p + Outward(seed, i, e.spreadUp) * reach;
                break;
            }
            case EffectMotion::Thrown: {
                Vec3 d = Outward(seed, i, 0);
                float side = In(e.spread, Hash(seed, i, kSpread)), up = In(e.up, Hash(seed, i, kUp));
                // There is no factor of one half, so gravity is half the acceleration: up = 4 and
                // gravity = 2 peak at height 2 after 1 second.
                float y = up * t - e.gravity * t * t;
                if (e.floor) y = std::max(0.0f, y);
                p = p + Vec3{d.x * side * t, y, d.z * side * t};
                break;
            }
            case EffectMotion::Rise: {
                float phase = Hash(seed, i, kPhase) * 2 * kPi;
                p = p + Vec3{std::sin(phase + t * e.swayRate) * e.sway + (Hash(seed, i, kScatterX) - 0.5f) * e.scatter.x,
                             In(e.up, Hash(seed, i, kUp)) * t, (Hash(seed, i, kScatterZ) - 0.5f) * e.scatter.y};
                break;
            }
            case EffectMotion::Orbit: {
                float a = (static_cast<float>(n) / e.count + e.turns * t) * 2 * kPi;
                // The height follows the particle's own wrapped share, so it climbs the range and
                // starts over while the angle runs on with age.
                p = p + Vec3{std::cos(a) * e.radius, In(e.up, kp), std::sin(a) * e.radius};
                spin += a;
                break;
            }
        }
        out.push_back({o + p * s, size * s, c, e.shape, spin});
    }
}

void EffectParticles::Build(const EffectDesc& fx, const Vec3& o, float s, float t, int seed, std::vector<Particle>& out) {
    bool loops = fx.loop > 0;
    // A looping effect has no end: its duration is not looked at.
    if (t < 0 || (!loops && t >= fx.duration)) return;
    for (size_t i = 0; i < fx.emitters.size(); i++) {
        Emit(fx.emitters[i], loops ? fx.loop : fx.duration, loops, o, s, t, seed, static_cast<int>(i), out);
    }
}
