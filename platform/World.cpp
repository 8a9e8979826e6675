#include "platform/World.h"

#include <algorithm>
#include <cstring>

#include "platform/Game.h"
#include "platform/Physics.h"

World::World(Game& g, Physics& p) : game(g), physics(p) {}

World::~World() { DestroyAll(); }

Entity* World::Create(const std::string& name, Entity* parent) {
    int index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<int>(slots.size());
        slots.push_back({});
    }
    Slot& s = slots[index];
    if (!spare.empty()) {
        s.entity = std::move(spare.back());  // a freed entity's storage, already a fresh Entity
        spare.pop_back();
    } else {
        s.entity = std::unique_ptr<Entity>(new Entity);
    }
    Entity* e = s.entity.get();
    e->world = this;
    e->id = {index, s.generation};
    e->name = name;
    e->createdAt = game.time.time;
    order.push_back(index);
    live++;
    Changed();
    if (!parent) RootsChanged();
    if (parent) {
        e->parent = parent->id;
        parent->children.push_back(e->id);
    }
    if (buildDepth > 0) {
        building.push_back(e->id);  // woken by FinishBuild
        e->inBuild = true;
    } else {
        e->activeInHierarchy = e->activeSelf && (!parent || parent->ActiveInHierarchy());
    }
    return e;
}

Behaviour* World::AddBehaviour(Entity& e, std::unique_ptr<Behaviour> b) {
    b->entity = &e;
    b->game = &game;
    b->slot = static_cast<int>(e.behaviours.size());
    Behaviour* raw = b.get();
    e.behaviours.push_back(std::move(b));
    Changed();
    if (buildDepth == 0 && e.ActiveInHierarchy()) {
        WakeBehaviour(*raw);
    }
    return raw;
}

void World::AttachPhysics(Entity& e) {
    if (!e.collider || e.physicsHandle >= 0) {
        return;
    }
    BodyDesc body = e.body ? *e.body : BodyDesc{};
    e.WorldPose(e.pushedPosition, e.pushedRotation, e.pushedScale);
    // An entity of a build is not active yet: its object goes into the world when the build
    // is finished (SyncInWorld), not in and out again here.
    e.physicsHandle = physics.AddObject(e.id.index, body, *e.collider, e.pushedPosition, e.pushedRotation, e.pushedScale,
                                        e.ActiveInHierarchy());
    e.physicsKind = body.kind;
    Changed();
}

// An active entity's physics object is in the world at once, so that forces given to it before
// the next physics step (in Awake, OnEnable, Start or right after a spawn) are not lost.
void World::SyncInWorld(Entity& e) {
    if (e.physicsHandle >= 0) {
        physics.SetInWorld(e.physicsHandle, e.ActiveInHierarchy() && e.collider->enabled);
    }
}

void World::BeginBuild() { buildDepth++; }

void World::FinishBuild() {
    if (--buildDepth > 0) {
        return;
    }
    std::vector<EntityId> batch;
    batch.swap(building);
    building.reserve(batch.size());  // the next build is likely the same scene's: one allocation, not a regrowth
    Changed();
    // Active flags first, for the whole batch, so that Awake sees a consistent tree.
    for (EntityId id : batch) {
        Entity* e = Get(id);
        if (!e) continue;
        e->inBuild = false;
        Entity* p = e->Parent();
        e->activeInHierarchy = e->activeSelf && (!p || p->ActiveInHierarchy());
        SyncInWorld(*e);
    }
    for (EntityId id : batch) {
        Entity* e = Get(id);
        if (!e || !e->ActiveInHierarchy()) continue;
        for (size_t i = 0; i < e->behaviours.size(); i++) {
            WakeBehaviour(*e->behaviours[i]);
        }
    }
}

void World::WakeBehaviour(Behaviour& b) {
    if (!b.awoken) {
        b.awoken = true;
        Changed();
        b.Awake();
    }
    if (b.enabled && b.entity->ActiveInHierarchy()) {
        b.OnEnable();
    }
}

Entity* World::Find(const std::string& name) const {
    for (int i : order) {
        Entity* e = slots[i].entity.get();
        if (e && e->name == name && e->ActiveInHierarchy()) return e;
    }
    return nullptr;
}

Entity* World::FindWithTag(const std::string& tag) const {
    for (int i : order) {
        Entity* e = slots[i].entity.get();
        if (e && e->tag == tag && e->ActiveInHierarchy()) return e;
    }
    return nullptr;
}

std::vector<Entity*> World::FindAllWithTag(const std::string& tag) const {
    std::vector<Entity*> out;
    for (int i : order) {
        Entity* e = slots[i].entity.get();
        if (e && e->tag == tag && e->ActiveInHierarchy()) out.push_back(e);
    }
    return out;
}

Entity* World::FindPath(const std::string& path) const { return FindPathUntil(path, -1); }

Entity* World::FindPathBefore(const std::string& path, const Entity& first) const {
    return FindPathUntil(path, first.id.index);
}

// stopSlot: the walk of the creation order (or of the roots) ends at this slot.
Entity* World::FindPathUntil(const std::string& path, int stopSlot) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = std::string_view(path).substr(0, slash);
    // The first entity in creation order whose name (and for a path, the rest below it) fits.
    auto fits = [&](Entity* e) -> Entity* {
        if (!e || e->dying || e->name != first) return nullptr;
        if (slash == std::string::npos) return e;
        if (e->parent.IsSet()) return nullptr;
        return e->FindBelow(std::string_view(path).substr(slash + 1));
    };
    for (int i : slash == std::string::npos ? order : RootSlots()) {
        if (i == stopSlot) break;
        if (Entity* e = fits(slots[i].entity.get())) return e;
    }
    return nullptr;
}

const std::vector<int>& World::RootSlots() const {
    if (rootsBuiltAt != rootsVersion) {
        rootSlots.clear();
        for (int i : order) {
            Entity* e = slots[i].entity.get();
            if (e && !e->parent.IsSet()) rootSlots.push_back(i);
        }
        rootsBuiltAt = rootsVersion;
    }
    return rootSlots;
}

std::vector<Entity*> World::Roots() const {
    std::vector<Entity*> out;
    for (int i : RootSlots()) {
        if (Entity* e = slots[i].entity.get()) out.push_back(e);
    }
    return out;
}

int World::Count() const { return live; }

std::string World::PathOf(const Entity& e) const {
    std::string path = e.name;
    for (Entity* p = e.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

void World::RefreshActive(Entity& e) {
    if (e.inBuild) {
        return;  // woken with its batch
    }
    Changed();  // its parent or its own flag changed
    Entity* p = e.Parent();
    SetActiveInHierarchy(e, e.activeSelf && (!p || p->ActiveInHierarchy()));
}

void World::SetActiveInHierarchy(Entity& e, bool on) {
    if (e.dying) return;
    if (e.activeInHierarchy != on) {
        e.activeInHierarchy = on;
        Changed();
        SyncInWorld(e);
        for (size_t i = 0; i < e.behaviours.size(); i++) {
            Behaviour& b = *e.behaviours[i];
            if (on) {
                WakeBehaviour(b);
            } else {
                game.scheduler.StopRoutines(b);  // routines end with the entity's activity
                if (b.enabled && b.awoken) b.OnDisable();
            }
        }
    }
    for (size_t i = 0; i < e.children.size(); i++) {
        Entity* c = Get(e.children[i]);
        if (c) SetActiveInHierarchy(*c, on && c->activeSelf);
    }
}

void World::CollectSubtree(Entity& e, std::vector<Entity*>& out) const {
    out.push_back(&e);
    for (EntityId id : e.children) {
        if (Entity* c = Get(id)) CollectSubtree(*c, out);
    }
}

void World::Destroy(Entity& e) {
    if (e.dying) return;
    subtree.clear();
    CollectSubtree(e, subtree);
    for (Entity* t : subtree) {
        if (!t->dying) {
            t->dying = true;
            dying.push_back(t->id);
        }
    }
    Changed();
}

void World::Free(Entity& e) {
    for (auto& b : e.behaviours) {
        if (e.activeInHierarchy && b->enabled && b->awoken) b->OnDisable();
    }
    for (auto& b : e.behaviours) {
        if (b->awoken) b->OnDestroy();
    }
    if (e.physicsHandle >= 0) {
        physics.RemoveObject(e.physicsHandle);
        e.physicsHandle = -1;
    }
    if (Entity* p = Get(e.parent)) {
        auto& sib = p->children;
        sib.erase(std::remove(sib.begin(), sib.end(), e.id), sib.end());
    }
    int index = e.id.index;
    Changed();
    RootsChanged();
    // The storage is kept for the next Create: a scene load frees and makes some hundreds of
    // entities, and the allocator's work on blocks this size was a good part of it.
    std::unique_ptr<Entity> old = std::move(slots[index].entity);
    // Its behaviours go first, as the entity's own destruction would take them.
    std::vector<std::unique_ptr<Behaviour>> behaviours = std::move(old->behaviours);
    behaviours.clear();
    // The buffers of its name and tag (those too long to live inside the string) and of its
    // lists are kept, emptied, for the next entity made here.
    std::string name, tag;
    const size_t inside = name.capacity();
    if (old->name.capacity() > inside) name.swap(old->name);
    if (old->tag.capacity() > inside) tag.swap(old->tag);
    std::vector<EntityId> children = std::move(old->children);
    // Default-initialised, not value-initialised: every member has its own initialiser, and
    // zeroing the whole object first (as Entity() would) was a good part of the teardown.
    old->~Entity();
    new (old.get()) Entity;
    if (name.capacity() > inside) {
        name.clear();
        old->name.swap(name);
    }
    if (tag.capacity() > inside) {
        tag.clear();
        old->tag.swap(tag);
    }
    children.clear();
    old->children = std::move(children);
    old->behaviours = std::move(behaviours);
    spare.push_back(std::move(old));
    slots[index].generation++;
    live--;
    // The slot stays empty in the creation order until the flush ends, so that teardown is one
    // pass over the order rather than one erase per entity; walks of the order skip it, and
    // nothing made meanwhile reuses it.
    freed.push_back(index);
}

void World::FlushDestroyed() {
    if (flushing) return;  // an OnDestroy that flushes: the outer flush finishes the work
    flushing = true;
    while (!dying.empty()) {
        std::vector<EntityId> batch;
        batch.swap(dying);  // OnDestroy may destroy more
        dying.reserve(batch.size());
        for (EntityId id : batch) {
            if (Entity* e = Get(id)) Free(*e);
        }
    }
    flushing = false;
    if (freed.empty()) return;
    order.erase(std::remove_if(order.begin(), order.end(), [&](int i) { return !slots[i].entity; }), order.end());
    freeSlots.insert(freeSlots.end(), freed.begin(), freed.end());
    freed.clear();
}

void World::DestroyScene() {
    physics.BeginTeardown();
    for (Entity* root : Roots()) {
        if (!root->resident) Destroy(*root);
    }
    FlushDestroyed();
    physics.EndTeardown();
}

void World::DestroyAll() {
    for (Entity* root : Roots()) Destroy(*root);
    FlushDestroyed();
}

template <class T>
static bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The entity's world pose, each entity worked out once per step from its parent's: the same
// arithmetic as Entity::Position, Rotation and LossyScale, without walking the chain again for
// every entity below it and for each of the three. An entity whose local transform and parent's
// pose are the same bit for bit as in the last step keeps its pose without the arithmetic.
void World::StepPose(Entity& e) {
    const uint64_t step = poseStep;
    const uint64_t checked = e.poseStep;  // the last step that worked it out or found it the same
    if (checked == step) return;
    e.poseStep = step;
    Entity* p = e.Parent();
    if (!p) {
        if (!SameBits(e.stepPosition, e.localPosition) || !SameBits(e.stepRotation, e.localRotation) ||
            !SameBits(e.stepScale, e.localScale) || e.poseParent.IsSet() || checked == 0) {
            e.poseChangedAt = step;
        }
        e.stepPosition = e.localPosition;
        e.stepRotation = e.localRotation;
        e.stepScale = e.localScale;
        e.poseParent = {};
        return;
    }
    StepPose(*p);
    if (checked != 0 && p->poseChangedAt <= checked && e.poseParent == p->id &&
        SameBits(e.poseLocalPosition, e.localPosition) && SameBits(e.poseLocalRotation, e.localRotation) &&
        SameBits(e.poseLocalScale, e.localScale)) {
        return;
    }
    e.poseParent = p->id;
    e.poseLocalPosition = e.localPosition;
    e.poseLocalRotation = e.localRotation;
    e.poseLocalScale = e.localScale;
    e.stepPosition = p->stepPosition + p->stepRotation * Scale(p->stepScale, e.localPosition);
    e.stepRotation = p->stepRotation * e.localRotation;
    e.stepScale = Scale(p->stepScale, e.localScale);
    e.poseChangedAt = step;
}

void World::PushPhysics() {
    RebuildLists();
    poseStep++;
    for (Entity* ep : bodyList) {
        Entity& e = *ep;
        bool want = e.ActiveInHierarchy() && e.collider->enabled;
        if (physics.InWorld(e.physicsHandle) != want) physics.SetInWorld(e.physicsHandle, want);
        StepPose(e);
        if (e.stepScale != e.pushedScale) {
            physics.SetScale(e.physicsHandle, e.stepScale);
            e.pushedScale = e.stepScale;
        }
        if (e.physicsKind == BodyKind::Dynamic) continue;
        if (e.stepPosition != e.pushedPosition || !(e.stepRotation == e.pushedRotation)) {
            physics.SetPose(e.physicsHandle, e.stepPosition, e.stepRotation);
            e.pushedPosition = e.stepPosition;
            e.pushedRotation = e.stepRotation;
        }
    }
}

void World::PullPhysics() {
    RebuildLists();
    for (Entity* ep : bodyList) {
        Entity& e = *ep;
        if (e.physicsKind != BodyKind::Dynamic || !physics.InWorld(e.physicsHandle)) continue;
        Vec3 p;
        Quat r;
        physics.GetPose(e.physicsHandle, p, r);
        // Straight into the local transform: a dynamic body is a root, or moves its parent's
        // frame with it only through its own pose.
        Entity* parent = e.Parent();
        if (!parent) {
            e.localPosition = p;
            e.localRotation = r;
        } else {
            Vec3 s = parent->LossyScale();
            Vec3 d = parent->Rotation().Inverse() * (p - parent->Position());
            e.localPosition = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
            e.localRotation = (parent->Rotation().Inverse() * r).Normalized();
        }
        e.pushedPosition = p;
        e.pushedRotation = r;
    }
}

void World::DispatchContacts() {
    std::vector<Contact> contacts = physics.NewContacts();
    for (const Contact& c : contacts) {
        if (c.entityA < 0 || c.entityB < 0 || c.entityA >= static_cast<int>(slots.size()) ||
            c.entityB >= static_cast<int>(slots.size())) {
            continue;
        }
        Entity* a = slots[c.entityA].entity.get();
        Entity* b = slots[c.entityB].entity.get();
        for (int side = 0; side < 2; side++) {
            Entity* self = side == 0 ? a : b;
            Entity* other = side == 0 ? b : a;
            // Either may have been deactivated or destroyed by the previous callback.
            if (!self || !other || !self->ActiveInHierarchy() || !other->ActiveInHierarchy()) continue;
            for (size_t i = 0; i < self->behaviours.size(); i++) {
                Behaviour& beh = *self->behaviours[i];
                if (!beh.awoken) continue;
                if (c.trigger) beh.OnTriggerEnter(*other);
                else beh.OnCollisionEnter(*other);
                if (!self->ActiveInHierarchy() || !other->ActiveInHierarchy()) break;
            }
        }
    }
}

void World::RebuildLists() const {
    if (listsVersion == version) return;
    listsVersion = version;
    tickingList.clear();
    cameraList.clear();
    bodyList.clear();
    for (int i : order) {
        Entity* e = slots[i].entity.get();
        if (!e) continue;
        if (e->physicsHandle >= 0) bodyList.push_back(e);
        if (!e->ActiveInHierarchy()) continue;
        if (e->camera) cameraList.push_back(e);
        for (const auto& b : e->behaviours) {
            if (b->enabled && b->awoken) tickingList.push_back(b.get());
        }
    }
}

const std::vector<Entity*>& World::Cameras() const {
    RebuildLists();
    return cameraList;
}

void World::CollectTicking(std::vector<Behaviour*>& out) const {
    RebuildLists();
    out = tickingList;
}
