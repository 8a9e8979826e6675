#include "platform/desktop/EffectParticles.h"

#include <cmath>
#include <cstdint>


// A number in [0, 1) from the seed, the particle and which draw it is.
static float Hash(int seed, int i, int k) {
    uint32_t h = static_cast<uint32_t>(seed) * 0x9E3779B1u ^ static_cast<uint32_t>(i) * 0x85EBCA77u ^ static_cast<uint32_t>(k) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0f;
}

bool EffectParticles::IsEffect(const std::string& mesh) {
    return mesh == "fx_tap" || mesh == "fx_kick" || mesh == "fx_turf" || mesh == "fx_coins" || mesh == "fx_hearts" ||
           mesh == "fx_marker" || mesh == "fx_trail";
}

static Vec3 Outward(int seed, int i, float spreadUp) {
    float a = Hash(seed, i, 0) * 2 * kPi;
    float up = spreadUp * Hash(seed, i, 1);
    return Vec3{std::cos(a), up, std::sin(a)}.Normalized();
}

void EffectParticles::Build(const std::string& mesh, const Vec3& o, float s, float t, int seed, std::vector<Particle>& out) {
    if (mesh == "fx_marker") {
        // The current level's marker: loops for as long as it lives. Two rings pulse outward
        // and sparks rise around the button.
        if (t < 0) return;
        float k = std::fmod(t, 1.2f) / 1.2f;
        for (int r = 0; r < 2; r++) {
            float kr = std::fmod(k + 0.5f * r, 1.0f);
            // the marker stands above its button; the rings lie just over the button's face
            out.push_back({o + Vec3{0, -0.25f, 0} * s, (1.25f + 0.7f * kr) * s, {1, 0.9f, 0.3f, 0.9f * (1 - kr)}, ParticleShape::Ring, 0});
        }
        for (int i = 0; i < 8; i++) {
            float a = (i / 8.0f + 0.15f * t) * 2 * kPi;
            float ki = std::fmod(k + Hash(seed, i, 1), 1.0f);
            Vec3 p{std::cos(a) * 0.7f, -0.3f + 1.4f * ki, std::sin(a) * 0.7f};
            out.push_back({o + p * s, 0.16f * s, {1, 0.95f, 0.6f, 1 - ki}, ParticleShape::Spark, a});
        }
        return;
    }
    if (t < 0 || t >= kDuration) return;
    float k = t / kDuration;
    float fade = 1 - k;
    if (mesh == "fx_tap") {
        out.push_back({o + Vec3{0, 0.05f, 0} * s, (0.4f + 2.2f * k) * s, {1, 1, 1, 0.8f * fade}, ParticleShape::Ring, 0});
        for (int i = 0; i < 6; i++) {
            Vec3 d = Outward(seed, i, 0.6f);
            out.push_back({o + d * (1.2f * s * std::sqrt(k)), 0.14f * s * fade, {1, 1, 1, fade}, ParticleShape::Dot, 0});
        }
    } else if (mesh == "fx_kick") {
        if (k < 0.3f) out.push_back({o, (0.6f + 4 * k) * s, {1, 0.95f, 0.7f, 1 - k / 0.3f}, ParticleShape::Ring, 0});
        for (int i = 0; i < 14; i++) {
            Vec3 d = Outward(seed, i, 1.5f);
            float speed = 4 + 4 * Hash(seed, i, 2);
            float dist = speed * (1 - std::exp(-3 * t)) / 3;
            Color c = Hash(seed, i, 3) < 0.5f ? Color{1, 1, 0.85f, fade} : Color{1, 0.75f, 0.2f, fade};
            out.push_back({o + d * (dist * s), 0.3f * s * fade, c, ParticleShape::Spark, d.x * 3});
        }
    } else if (mesh == "fx_turf") {
        for (int i = 0; i < 12; i++) {
            Vec3 d = Outward(seed, i, 0);
            float side = 1 + 1.5f * Hash(seed, i, 2), up = 3 + 3 * Hash(seed, i, 3);
            float y = std::max(0.0f, up * t - 7.5f * t * t);
            Color c = Hash(seed, i, 4) < 0.6f ? Color{0.2f, 0.45f, 0.12f, fade} : Color{0.35f, 0.25f, 0.12f, fade};
            out.push_back({o + Vec3{d.x * side * t, y, d.z * side * t} * s, (0.12f + 0.15f * Hash(seed, i, 5)) * s, c,
                           ParticleShape::Dot, 0});
        }
    } else if (mesh == "fx_coins") {
        for (int i = 0; i < 10; i++) {
            Vec3 d = Outward(seed, i, 0);
            float side = 0.8f + 1.5f * Hash(seed, i, 2), up = 5 + 3 * Hash(seed, i, 3);
            float y = up * t - 7 * t * t;
            out.push_back({o + Vec3{d.x * side * t, y, d.z * side * t} * s, 0.5f * s, {1, 0.82f, 0.2f, std::min(1.0f, fade * 3)},
                           ParticleShape::Coin, t * (6 + 6 * Hash(seed, i, 4))});
        }
    } else if (mesh == "fx_trail") {
        // One dot of a ball's trail: shrinks and fades where it was dropped.
        float life = std::min(1.0f, t / 0.7f);
        if (life < 1) out.push_back({o, 0.45f * s * (1 - life), {1, 1, 1, 0.7f * (1 - life)}, ParticleShape::Dot, 0});
    } else if (mesh == "fx_hearts") {
        for (int i = 0; i < 8; i++) {
            float phase = Hash(seed, i, 0) * 2 * kPi;
            float rise = 1.5f + 1.5f * Hash(seed, i, 1);
            Vec3 p{std::sin(phase + t * 5) * 0.3f + (Hash(seed, i, 2) - 0.5f) * 1.2f, rise * t, (Hash(seed, i, 3) - 0.5f) * 0.6f};
            float grow = std::min(1.0f, t * 6);
            out.push_back({o + p * s, (0.45f + 0.3f * Hash(seed, i, 4)) * grow * s, {1, 0.2f, 0.35f, std::min(1.0f, fade * 2)},
                           ParticleShape::Heart, 0});
        }
    }
}
