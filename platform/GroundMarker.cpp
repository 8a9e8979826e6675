/*
 * Each Update pins its entity at a fixed height under the parent.
 */
#include "platform/GroundMarker.h"

#include "platform/Entity.h"

void GroundMarker::Fields(FieldVisitor& v) {
    v.Field("height", height);
    v.Field("showBelow", showBelow);
}

void GroundMarker::Update() {
    Entity& e = GetEntity();
    Entity* parent = e.Parent();
    if (!parent) return;
    Vec3 p = parent->Position();
    e.SetPosition({p.x, height, p.z});
    // Cancels the turn inherited from the parent.
    e.SetRotation(kQuatIdentity);
    if (e.mesh) e.mesh->enabled = p.y < showBelow;
}
