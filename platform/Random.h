#pragma once
// Seeded random numbers. The same seed gives the same draws on every machine.

#include <cstdint>

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed);
    uint32_t Next();
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Real in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // Real in [0, 1].
    float Value();

private:
    uint64_t state = 0;
};
