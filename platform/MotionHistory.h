#pragma once
// The world poses of the drawn entities (meshes and cameras) after each of the last two physics
// steps, so that a frame drawn between steps can show them part of the way from one to the next.
// Physics runs at a fixed step while a window draws at the display's rate; without this, a body
// or the follow camera would stand still on some frames and jump on others. Drawing only: the
// game never reads it, and it records nothing unless a renderer switches it on.

#include <cstdint>
#include <vector>

#include "platform/Math.h"

class Entity;
class World;

struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

class MotionHistory {
public:
    bool enabled = false;

    // After each physics step.
    void Record(const World& world);
    // Where to draw e: alpha (0..1, the leftover time of the step) of the way from its pose after
    // the step before the last to its pose after the last one. An entity that has moved since
    // the last step (outside the physics), or has no two recorded steps, shows where it is.
    Pose At(const Entity& e, float alpha) const;

    static Pose Of(const Entity& e);

private:
    struct Entry {
        int generation = 0;
        int64_t step = -1;
        Pose before, last;
    };
    void Visit(const Entity& e);

    std::vector<Entry> entries;  // by entity index
    int64_t step = 0;
};
