#pragma once
// All entities of the running game: the active scene's and the resident ones.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Entity.h"

class Game;
class Physics;

class World {
public:
    explicit World(Game& game, Physics& physics);
    ~World();

    // A new entity, active, at the origin. Built entities (see Begin/FinishBuild) stay out of
    // every callback until their tree is finished.
    Entity* Create(const std::string& name, Entity* parent = nullptr);
    // Adds a behaviour. On an active entity outside a build it wakes at once.
    Behaviour* AddBehaviour(Entity& e, std::unique_ptr<Behaviour> b);
    template <class T>
    T* Add(Entity& e) {
        return static_cast<T*>(AddBehaviour(e, std::make_unique<T>()));
    }
    // Gives an entity with a collider its physics object.
    void AttachPhysics(Entity& e);

    void ReserveChildren(Entity& e, size_t n) { e.children.reserve(n); }

    void BeginBuild();
    // Wakes every entity created since BeginBuild: Awake and OnEnable, parents first.
    void FinishBuild();

    Entity* Get(EntityId id) const {  // inline: the hierarchy's walks ask it for every child
        if (id.index < 0 || id.index >= static_cast<int>(slots.size())) return nullptr;
        const Slot& s = slots[id.index];
        return s.entity && s.generation == id.generation ? s.entity.get() : nullptr;
    }
    Entity* Get(const EntityRef& ref) const { return Get(ref.id); }
    // The first active entity with this name or tag, in creation order.
    Entity* Find(const std::string& name) const;
    Entity* FindWithTag(const std::string& tag) const;
    std::vector<Entity*> FindAllWithTag(const std::string& tag) const;
    // Active or not: "Root/Child/Grandchild" from a root, or a bare name anywhere.
    Entity* FindPath(const std::string& path) const;
    // The same among the entities made before first (a root), in creation order.
    Entity* FindPathBefore(const std::string& path, const Entity& first) const;

    std::vector<Entity*> Roots() const;
    int Count() const;
    std::string PathOf(const Entity& e) const;

    // Destroyed at the end of the frame; it gets no further ticks from now on.
    void Destroy(Entity& e);
    void FlushDestroyed();
    // Every entity that is not resident (a scene load).
    void DestroyScene();
    void DestroyAll();

    // The physics step's side of the entities.
    void PushPhysics();
    void PullPhysics();
    void DispatchContacts();

    // Every behaviour that should tick now, in creation order; collected before the calls so
    // that spawns during the tick wait for the next one.
    void CollectTicking(std::vector<Behaviour*>& out) const;

    // Internal: the active flag of e changed; propagate and call OnEnable/OnDisable.
    void RefreshActive(Entity& e);
    // Internal: an entity was made, destroyed, moved in the hierarchy, activated or deactivated,
    // or a behaviour added, woken, enabled or disabled. Lists kept between frames (ticking
    // behaviours, cameras, physics objects, canvases) are rebuilt when this has moved on.
    void Changed() { version++; }
    // Internal: an entity was made or freed, or moved in the hierarchy (the roots may differ).
    void RootsChanged() { rootsVersion++; }
    uint64_t Version() const { return version; }
    // Active entities with a camera, in creation order (kept until the next change).
    const std::vector<Entity*>& Cameras() const;
    Physics& GetPhysics() const { return physics; }
    Game& GetGame() const { return game; }
    int NewestSlot() const { return static_cast<int>(slots.size()) - 1; }

private:
    struct Slot {
        std::unique_ptr<Entity> entity;
        int generation = 0;
    };

    void SetActiveInHierarchy(Entity& e, bool on);
    const std::vector<int>& RootSlots() const;
    Entity* FindPathUntil(const std::string& path, int stopSlot) const;
    void RebuildLists() const;
    void StepPose(Entity& e);
    void SyncInWorld(Entity& e);
    void WakeBehaviour(Behaviour& b);
    void Free(Entity& e);
    void CollectSubtree(Entity& e, std::vector<Entity*>& out) const;  // e and all below it, depth first

    Game& game;
    Physics& physics;
    std::vector<Slot> slots;
    std::vector<int> freeSlots;
    std::vector<int> order;  // occupied slots in creation order (and, during a flush, freed ones)
    std::vector<int> freed;  // slots freed by the flush under way
    int live = 0;
    bool flushing = false;
    uint64_t version = 1;

    // Rebuilt from the creation order when version has moved on.
    mutable uint64_t listsVersion = 0;
    mutable std::vector<Behaviour*> tickingList;
    mutable std::vector<Entity*> cameraList;
    mutable std::vector<Entity*> bodyList;  // entities with a physics object
    // The roots' slots in creation order, rebuilt when rootsVersion has moved on: a scene's
    // references are looked up by path from a root, some hundreds a load.
    uint64_t rootsVersion = 1;
    mutable uint64_t rootsBuiltAt = 0;
    mutable std::vector<int> rootSlots;
    uint64_t poseStep = 0;
    std::vector<std::unique_ptr<Entity>> spare;  // storage of freed entities, reset
    std::vector<Entity*> subtree;                // Destroy's scratch
    std::vector<EntityId> dying;
    std::vector<EntityId> building;
    int buildDepth = 0;
};
