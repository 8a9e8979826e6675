#pragma once
// Plain component data an entity may carry besides its behaviours.

#include <map>
#include <string>

#include "platform/Math.h"

// Index of a slot in the world and the generation it had when the handle was taken, so that a
// handle to a destroyed entity never reaches the slot's next occupant.
struct EntityId {
    int index = -1;
    int generation = 0;

    bool IsSet() const { return index >= 0; }
    bool operator==(const EntityId& o) const { return index == o.index && generation == o.generation; }
    bool operator!=(const EntityId& o) const { return !(*this == o); }
};

// Where an authored entity path of a scene leads when the scene is built, worked out once from
// the scene's description: the scene's entity it names (by creation order within the scene),
// and whether it was found only by the search of the whole world, in which an entity made
// before the scene (a resident) of that name comes first.
struct PathTarget {
    bool known = false;  // worked out for the scene this description belongs to
    bool residentsFirst = false;
    int index = -1;      // none in the scene: -1
};

struct Animator {
    bool enabled = true;
    std::string controller;                  // which set of motions the figure plays
    std::map<std::string, bool> bools;
    std::map<std::string, int> ints;
    std::string state;                       // last state asked for by Play
    double stateStartedAt = 0;               // game time of that Play
    std::map<std::string, float> changedAt;  // game time at which each parameter last changed

    bool GetBool(const std::string& p) const;
    int GetInteger(const std::string& p) const;
};

struct Material {
    std::string name;
    Color color;
};

struct MeshRenderer {
    std::string mesh;   // name of a mesh the renderer knows ("box", "sphere", "ball", "goal", ...)
    int material = -1;  // index in the game's material table; -1 draws the mesh's own look
    bool enabled = true;
    bool tinted = false;  // drawn in its own colour instead of its shared material's
    Color tint;

    Color DrawColor(const Material* shared) const { return tinted ? tint : (shared ? shared->color : Color()); }
};

struct Camera {
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float aspect = 720.0f / 1280.0f;  // width / height, kept up to date from the display
    int depth = 0;                    // of the active cameras, the deepest one is drawn
};


struct RenderSettings {
    bool fog = false;
    float fogStart = 50;
    float fogEnd = 100;
    Color fogColor{0.6f, 0.75f, 0.9f, 1};
    Color ambient{0.5f, 0.5f, 0.5f, 1};
};
