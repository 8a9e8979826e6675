#pragma once
// A behaviour's authored field values, converted from JSON once when the content is read, so
// that each load of a scene copies them into the new behaviour instead of reading the JSON
// again. Entity references keep their paths: they are resolved against each load's entities.
// A kind of field added to FieldVisitor needs its case in both visitors of FieldValues.cpp.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Fields.h"

class Behaviour;
class Entity;
class World;

struct FieldValue {
    enum Kind { Absent, Bool, Int, Float, Text, Vector, Colour, Ref, Template, Material, Ints, Floats, Colours, Refs,
                Templates, Texts, Records };
    const char* name = "";  // as the behaviour's Fields names it
    Kind kind = Absent;
    bool b = false;
    int i = 0;
    float f = 0;
    size_t count = 0;  // records
    std::string text;
    Vec3 v;
    Color c;
    TemplateRef t;
    MaterialRef m;
    std::optional<std::string> path;  // a reference; none for an authored null
    PathTarget target;                // where it leads in the scene, when the behaviour is a scene's
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<Color> colors;
    std::vector<std::optional<std::string>> paths;
    std::vector<PathTarget> targets;  // of each path, as target
    std::vector<TemplateRef> templates;
    std::vector<std::string> texts;
};

// The values of the fields that json authors, read back from a behaviour that ApplyFields has
// just filled from that json (references: their paths, from the json).
std::vector<FieldValue> CaptureFields(Behaviour& filled, const nlohmann::json& fields);

// Sets the captured values on a new behaviour of the same type and resolves its references
// from root (see ResolveEntityPath). False when a reference finds no entity or the values do not
// match the behaviour's fields; the caller then reads the json for the full error.
// scene: while a whole scene is built, its entities in creation order, for the references
// worked out from its description (see PathTarget); null resolves every path by search.
bool ApplyConvertedFields(Behaviour& b, const std::vector<FieldValue>& values, World& world, Entity* root,
                          const std::vector<Entity*>* scene = nullptr);

// An authored path from root (a copy's root or null), as ResolveEntityPath with "." naming the
// root when dotIsRoot, taking the scene's worked-out target when there is one.
Entity* ResolveAuthoredPath(World& world, Entity* root, const std::string& path, bool dotIsRoot,
                            const PathTarget& target, const std::vector<Entity*>* scene);
