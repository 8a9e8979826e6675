#pragma once
// The game's sounds, synthesised in code: mono samples in -1..1 at a given rate. The same name
// and rate always give the same samples.

#include <string>
#include <vector>

class SoundSynth {
public:
    static const std::vector<std::string>& Names();
    static bool IsLoop(const std::string& name);  // the ambiences: "crowd", "training"
    // Empty for an unknown name.
    static std::vector<float> Make(const std::string& name, int rate);
};
