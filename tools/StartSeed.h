#pragma once
// The seed a start of the game plays with: the one given by --seed; otherwise a game played in
// the window takes a fresh one at every start (no two evenings replay the same draws), while a
// headless run keeps the fixed default, so a script plays the same every time.

#include <cstdint>
#include <random>

inline uint64_t StartSeed(bool given, uint64_t seed, bool windowed) {
    if (given || !windowed) return seed;
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}
