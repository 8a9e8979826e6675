/*
 * Keeps 64 bits of state, filled by Seed and advanced by Next, from which the other draws are
 * scaled; the order of calls therefore decides the results.
 */
#include "platform/Random.h"

void Random::Seed(uint64_t seed) {
    // splitmix64 spreads small seeds over the whole state.
    uint64_t z = seed + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    state = z ^ (z >> 31);
    // From zero the shifts in Next would give zero for ever.
    if (state == 0) {
        state = 0x853c49e6748fea9bull;
    }
}

uint32_t Random::Next() {
    // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545f4914f6cdd1dull) >> 32);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Multiplying and shifting scales the draw: 0x80000000 with a span of 6 gives 3.
    return minInclusive + static_cast<int>((static_cast<uint64_t>(Next()) * span) >> 32);
}

float Random::Value() { return static_cast<float>(Next()) / 4294967295.0f; }

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}
