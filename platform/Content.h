#pragma once
// Game content read from JSON files under content/: the shared materials, the entity
// templates, the scene list and the scenes. Everything is validated when it is read; a bad
// file is refused with an error that names the file, the entity and the field.
//
// An entity is written as
//   { "name": "Ball", "tag": "Player", "active": true, "resident": false,
//     "position": [x, y, z], "rotation": [xDeg, yDeg, zDeg], "scale": [x, y, z],
//     "body": {...}, "collider": {...}, "animator": {...}, "mesh": {...}, "camera": {...},
//     "widget": {...},
//     "behaviours": [ { "type": "BallMainManager", "fields": { "ForceShoot": 3.5, ... } } ],
//     "children": [ ... ] }
// or as a copy of a template with overrides:
//   { "template": "Ball", "name": "Ball", "position": [0, 0.5, 12],
//     "behaviours": [ { "type": "BallMainManager", "fields": { "penalty": true } } ],
//     "children": [ { "name": "Shadow", "active": false } ] }
// Overrides merge into the template: objects key by key, behaviours by type, children by name
// (a child that the template lacks is added).
//
// Field values: numbers, booleans, texts; vectors and colours as arrays; entity references
// as paths ("Part1/Ball"; inside a copy of a template, below the copy's root first, then below
// each of its ancestors, "." being the copy's root itself); templates and materials by name.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/EffectDesc.h"
#include "platform/FieldValues.h"
#include "platform/Physics.h"
#include "platform/Widget.h"

class BehaviourTypes;
class Behaviour;
class Entity;
class World;

struct BehaviourDesc {
    std::string type;
    nlohmann::json fields = nlohmann::json::object();
    std::vector<FieldValue> converted;  // the fields as read, when converted is set
    bool isConverted = false;           // false: each load reads fields
};

struct EntityDesc {
    std::string name;
    std::string tag;
    bool active = true;
    bool resident = false;
    Vec3 position;
    Vec3 rotation;  // Euler degrees
    Vec3 scale{1, 1, 1};
    std::optional<BodyDesc> body;
    std::optional<ColliderDesc> collider;
    std::optional<Animator> animator;
    std::optional<MeshRenderer> mesh;
    std::optional<Camera> camera;
    std::optional<Widget> widget;
    std::vector<BehaviourDesc> behaviours;
    std::vector<EntityDesc> children;
    std::string templateName;  // the template it was copied from, if any

    // Quat::Euler(rotation), worked out once for the loads of this description.
    Quat Rotation() const {
        if (!(rotationOf == rotation) || !rotationKnown) {
            rotationQuat = Quat::Euler(rotation);
            rotationOf = rotation;
            rotationKnown = true;
        }
        return rotationQuat;
    }
    mutable bool rotationKnown = false;
    mutable Vec3 rotationOf;
    mutable Quat rotationQuat;
};

struct SceneDesc {
    std::string name;
    std::string file;
    RenderSettings render;
    Vec3 gravity{0, -9.81f, 0};
    nlohmann::json meta = nlohmann::json::object();  // design notes for tools (the abilities a level is meant for)
    std::vector<EntityDesc> entities;
};

// What LoadAll reads from a content folder, parsed: read-only once loaded, and shared by every
// Content of the process that finds the same files with the same behaviour classes (each game a
// process boots would otherwise parse them all again). Scenes parsed for it are kept with it.
struct ContentTables;
struct ContentSources;  // the files LoadAll read, as found

class Content {
public:
    explicit Content(const BehaviourTypes& types);
    ~Content();

    // content/materials.json, content/effects.json (when there is one), content/templates/*.json
    // and content/scenes.json. The scenes
    // themselves are read when they are loaded, and all of them by ValidateAllScenes. Every file
    // is read again each time; what was parsed from the same bytes before is used again.
    bool LoadAll(const std::string& contentDir, std::string& error);

    // The scene list: position i holds SceneNames()[i].
    const std::vector<std::string>& SceneNames() const;
    int SceneIndex(const std::string& name) const;  // -1 when unknown
    // Reads, validates and caches a scene file.
    const SceneDesc* Scene(const std::string& name, std::string& error);
    bool ValidateAllScenes(std::string& error);
    // Drops the scenes read so far: the next read takes each file as it is now.
    void ForgetScenes() { scenes.clear(); }

    const EntityDesc* Template(const std::string& name) const;
    int MaterialIndex(const std::string& name) const;
    // This game's materials (a copy of the authored ones: play may change them).
    std::vector<Material>& Materials() { return materials; }
    // The effect a mesh of this name draws, or null.
    const EffectDesc* Effect(const std::string& mesh) const;
    const std::map<std::string, EffectDesc>& Effects() const;

    // Reads one entity description (a template or scene entity) from JSON; used by the tests.
    bool ParseEntity(const nlohmann::json& j, const std::string& where, EntityDesc& out, std::string& error);
    bool ParseScene(const nlohmann::json& j, const std::string& file, SceneDesc& out, std::string& error);

    std::string Dir() const { return dir; }

    // At most this many entities in one scene or template, copies of templates counted.
    void SetEntityLimit(size_t limit) { entityLimit = limit; }

private:
    bool LoadMaterials(const ContentSources& files, std::string& error);
    bool LoadEffects(const ContentSources& files, std::string& error);
    bool LoadTemplates(const ContentSources& files, std::string& error);
    bool LoadSceneList(const ContentSources& files, std::string& error);
    bool ParseEntityAt(const nlohmann::json& j, const std::string& where, EntityDesc& out, std::string& error,
                       int depth, std::vector<std::string>& copies);
    bool CheckReferences(const SceneDesc& scene, bool& usedEarlierScenes, std::string& error) const;

    const BehaviourTypes& types;
    std::string dir;
    std::shared_ptr<ContentTables> data;  // never null
    std::vector<Material> materials;
    std::map<std::string, std::shared_ptr<const SceneDesc>> scenes;
    std::set<std::string> residentNames;  // resident roots of the scenes read so far
    size_t entityLimit = 1000000;
    size_t parsedEntities = 0;
};

// An authored entity path: below the copy of a template that holds the reference, then below
// each of its ancestors in turn, then from the scene's roots.
Entity* ResolveEntityPath(World& world, Entity* from, const std::string& path);

// Reads a behaviour's authored fields from JSON. With a world it resolves references too;
// without one it only checks them (validation at load).
bool ApplyFields(Behaviour& b, const nlohmann::json& fields, const Content& content, World* world,
                 Entity* instanceRoot, const std::string& where, std::string& error);
