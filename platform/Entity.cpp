/*
 * Keeps the transform hierarchy of an entity and gives access to its physics object and animator.
 * Only local position, rotation and scale are the stored truth: world values are worked out by
 * walking up the parents, which are found by id through the World, and a world value being set is
 * converted back into the parent's space. Parent and child know each other by id, so SetParent
 * changes both sides together. Setting the pose of a dynamic body also hands it to physics, and
 * the velocity and force calls go straight there once physicsHandle is 0 or more.
 */
#include "platform/Entity.h"

#include <algorithm>

#include "platform/Game.h"
#include "platform/World.h"

bool Animator::GetBool(const std::string& p) const {
    // A parameter that was never set reads as false, and looking it up does not create an entry.
    auto it = bools.find(p);
    return it != bools.end() && it->second;
}

int Animator::GetInteger(const std::string& p) const {
    auto it = ints.find(p);
    return it == ints.end() ? 0 : it->second;
}

void Entity::SetActive(bool on) {
    if (activeSelf == on) {
        return;
    }
    activeSelf = on;
    world->RefreshActive(*this);
}

void Entity::MarkResident() {
    if (parent.IsSet()) {
        // SetParent with null leaves the resident flag alone, while a later SetParent under some
        // entity clears it.
        SetParent(nullptr, true);
    }
    resident = true;
}

Entity* Entity::Parent() const { return world->Get(parent); }

Entity* Entity::GetChild(int i) const {
    if (i < 0 || i >= ChildCount()) {
        return nullptr;
    }
    return world->Get(children[i]);
}

Entity* Entity::FindChild(std::string_view childName) const {
    for (EntityId c : children) {
        Entity* e = world->Get(c);
        if (e && e->name == childName) {
            return e;
        }
    }
    return nullptr;
}

// Takes one path step per turn: "A/B" first finds child "A", then searches that child for "B" and
// stops as no slash is left. A step without a match makes at null, which ends the loop and is the
// result.
Entity* Entity::FindBelow(std::string_view path) const {
    const Entity* at = this;
    size_t start = 0;
    while (at) {
        size_t slash = path.find('/', start);
        at = at->FindChild(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Entity*>(at);
}

void Entity::SetParent(Entity* newParent, bool keepWorldPose) {
    // The world pose must be read before the links change, since afterwards the same local values
    // would be measured from the new parent.
    Vec3 p = Position();
    Quat r = Rotation();
    if (Entity* old = Parent()) {
        auto& sib = old->children;
        sib.erase(std::remove(sib.begin(), sib.end(), id), sib.end());
    }
    parent = newParent ? newParent->id : EntityId{};
    world->RootsChanged();
    if (newParent) {
        newParent->children.push_back(id);
        // Only a root stays resident; below a parent the entity gives up the flag.
        resident = false;
    }
    // Position and rotation are restored by recomputing the local values; localScale stays as it
    // is. Without keepWorldPose the local values are kept and the entity moves with its new
    // parent.
    if (keepWorldPose) {
        SetPosition(p);
        SetRotation(r);
    }
    world->RefreshActive(*this);
}

// The parent's world pose, worked out from the root down, once for each ancestor: the same
// operations, in the same order, as the parent's own Position, Rotation and LossyScale, which
// walk the chain again for each ancestor. Needs a parent; false when the chain is too deep
// (the callers then take the walk per ancestor).
bool Entity::ParentPose(Vec3& position, Quat& rotation, Vec3& scale) const {
    constexpr int kMaxDepth = 32;
    const Entity* chain[kMaxDepth];
    int n = 0;
    for (const Entity* at = Parent(); at; at = at->Parent()) {
        // 32 ancestors still fit; a 33rd gives false.
        if (n == kMaxDepth) return false;
        chain[n++] = at;
    }
    // The chain was filled from the parent upwards, so the last entry is the root. With no parent
    // n would be 0 and the index -1, hence the callers' check of Parent first.
    const Entity* root = chain[n - 1];
    position = root->localPosition;
    rotation = root->localRotation;
    scale = root->localScale;
    for (int i = n - 2; i >= 0; i--) {
        const Entity& c = *chain[i];
        // Position comes first because it needs the rotation and scale of the level above, which
        // the next two lines overwrite. An unrotated root at x 10 with scale 2 puts a child with
        // local x 1 at 10 + 2 * 1 = 12.
        position = position + rotation * Scale(scale, c.localPosition);
        rotation = rotation * c.localRotation;
        scale = Scale(scale, c.localScale);
    }
    return true;
}

Vec3 Entity::Position() const {
    const Entity* p = Parent();
    if (!p) return localPosition;
    Vec3 position, scale;
    Quat rotation;
    // The parent's own Position tries ParentPose again with one ancestor fewer, so the fallback
    // ends: with 34 ancestors the parent has 33 and falls back too, and the next one up has 32 and
    // fits.
    if (!ParentPose(position, rotation, scale)) return p->TransformPoint(localPosition);
    return position + rotation * Scale(scale, localPosition);
}

// Position, Rotation and LossyScale in one walk of the chain, bit for bit the same as each.
void Entity::WorldPose(Vec3& position, Quat& rotation, Vec3& scale) const {
    if (!Parent()) {
        position = localPosition;
        rotation = localRotation;
        scale = localScale;
        return;
    }
    Vec3 p, s;
    Quat r;
    if (!ParentPose(p, r, s)) {
        position = Position();
        rotation = Rotation();
        scale = LossyScale();
        return;
    }
    position = p + r * Scale(s, localPosition);
    rotation = r * localRotation;
    scale = Scale(s, localScale);
}

Vec3 Entity::TransformPoint(const Vec3& local) const {
    return Position() + Rotation() * Scale(LossyScale(), local);
}

void Entity::SetPosition(const Vec3& pos) {
    Entity* p = Parent();
    if (!p) {
        localPosition = pos;
    } else {
        Vec3 s = p->LossyScale();
        Vec3 d = p->Rotation().Inverse() * (pos - p->Position());
        // Undoes the parent's scale per axis: under an unrotated parent at x 10 with scale 2,
        // world x 14 becomes local 2. An axis scaled to 0 has no inverse and gets local 0 instead
        // of a division by zero.
        localPosition = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
    }
    if (physicsHandle >= 0 && body && body->kind == BodyKind::Dynamic) {
        // The pose is read back rather than taken from pos, as rounding or a zero scale can make
        // the two differ.
        world->GetPhysics().SetPose(physicsHandle, Position(), Rotation());
        pushedPosition = Position();
    }
}

Quat Entity::Rotation() const {
    Entity* p = Parent();
    return p ? p->Rotation() * localRotation : localRotation;
}

void Entity::SetRotation(const Quat& q) {
    Entity* p = Parent();
    // Normalized so that rounding errors do not build up over repeated turns.
    localRotation = p ? (p->Rotation().Inverse() * q).Normalized() : q.Normalized();
    if (physicsHandle >= 0 && body && body->kind == BodyKind::Dynamic) {
        world->GetPhysics().SetPose(physicsHandle, Position(), Rotation());
        pushedRotation = Rotation();
    }
}

// Multiplies scales axis by axis and ignores rotations: 2 under a parent of 3 gives 6.
Vec3 Entity::LossyScale() const {
    Entity* p = Parent();
    return p ? Scale(p->LossyScale(), localScale) : localScale;
}

void Entity::Translate(const Vec3& delta, bool worldSpace) {
    SetPosition(Position() + (worldSpace ? delta : Rotation() * delta));
}

void Entity::Rotate(const Vec3& axis, float degrees, bool worldSpace) {
    Quat turn = Quat::AngleAxis(degrees, axis);
    // Multiplying from the left turns about the world's axes, from the right about the entity's
    // own.
    SetRotation(worldSpace ? turn * Rotation() : Rotation() * turn);
}

void Entity::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - Position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (d.LengthSquared() < 1e-12f) {
        return;
    }
    SetRotation(Quat::LookRotation(d, up));
}

Behaviour* Entity::FindBehaviour(const std::string& typeName) const {
    for (const auto& b : behaviours) {
        if (typeName == b->TypeName()) {
            return b.get();
        }
    }
    return nullptr;
}

static bool IsDynamic(const Entity& e) { return e.body && e.body->kind == BodyKind::Dynamic; }

Vec3 Entity::Velocity() const {
    return physicsHandle >= 0 ? world->GetPhysics().Velocity(physicsHandle) : kVecZero;
}

// Setters need a dynamic body as well as a physics object; the getters need only the object and
// otherwise give zero.
void Entity::SetVelocity(const Vec3& v) {
    if (physicsHandle >= 0 && IsDynamic(*this)) {
        world->GetPhysics().SetVelocity(physicsHandle, v);
    }
}

Vec3 Entity::AngularVelocity() const {
    return physicsHandle >= 0 ? world->GetPhysics().AngularVelocity(physicsHandle) : kVecZero;
}

void Entity::SetAngularVelocity(const Vec3& w) {
    if (physicsHandle >= 0 && IsDynamic(*this)) {
        world->GetPhysics().SetAngularVelocity(physicsHandle, w);
    }
}

void Entity::AddForce(const Vec3& f) {
    if (physicsHandle >= 0 && IsDynamic(*this)) {
        world->GetPhysics().AddForce(physicsHandle, f);
    }
}

void Entity::AddTorque(const Vec3& t) {
    if (physicsHandle >= 0 && IsDynamic(*this)) {
        world->GetPhysics().AddTorque(physicsHandle, t);
    }
}

void Entity::SetColliderEnabled(bool on) {
    if (collider) {
        collider->enabled = on;  // the next physics step adds or removes the object
    }
}

void Entity::SetBool(const std::string& param, bool value) {
    if (!animator) {
        return;
    }
    animator->bools[param] = value;
    // Stamped on each call, even when the value stays the same.
    animator->changedAt[param] = world->GetGame().time.time;
}

void Entity::SetInteger(const std::string& param, int value) {
    if (!animator) {
        return;
    }
    animator->ints[param] = value;
    animator->changedAt[param] = world->GetGame().time.time;
}

void Entity::Play(const std::string& state) {
    if (!animator) {
        return;
    }
    animator->state = state;
    // Playing the current state again also resets its start time.
    animator->stateStartedAt = world->GetGame().time.time;
}

void Entity::SetAnimatorEnabled(bool on) {
    if (animator) {
        animator->enabled = on;
    }
}
