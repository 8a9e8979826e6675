/*
 * Remembers each drawn entity's last two recorded poses and blends between them for drawing.
 * Record advances the step counter and walks the active hierarchy, shifting last into before; At
 * reads the pair back and falls back to the current pose when it does not apply.
 */
#include "platform/MotionHistory.h"

#include "platform/Entity.h"
#include "platform/World.h"

static bool Same(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

Pose MotionHistory::Of(const Entity& e) { return {e.Position(), e.Rotation(), e.LossyScale()}; }

void MotionHistory::Visit(const Entity& e) {
    if (!e.ActiveInHierarchy()) return;
    if (e.mesh || e.camera) {
        const EntityId id = e.Id();
        if (entries.size() <= static_cast<size_t>(id.index)) entries.resize(static_cast<size_t>(id.index) + 1);
        Entry& en = entries[id.index];
        Pose now = Of(e);
        // Blending needs a pose from the step just before: at step 7 the entry must say 6. After a
        // gap, as when an entity was inactive, or when the index has passed to another generation,
        // both poses start at the current one, so nothing slides in from a stale place.
        bool continues = en.generation == id.generation && en.step == step - 1;
        en.before = continues ? en.last : now;
        en.last = now;
        en.generation = id.generation;
        en.step = step;
    }
    for (int i = 0; i < e.ChildCount(); i++) {
        if (const Entity* c = e.GetChild(i)) Visit(*c);
    }
}

void MotionHistory::Record(const World& world) {
    if (!enabled) return;
    step++;
    for (const Entity* root : world.Roots()) Visit(*root);
}

Pose MotionHistory::At(const Entity& e, float alpha) const {
    Pose now = Of(e);
    const EntityId id = e.Id();
    if (!enabled || id.index < 0 || static_cast<size_t>(id.index) >= entries.size()) return now;
    const Entry& en = entries[id.index];
    // The exact comparison is deliberate: an entity moved since the last Record is drawn where it
    // now stands.
    if (en.generation != id.generation || en.step != step || !Same(now, en.last)) return now;
    alpha = Clamp01(alpha);
    return {Lerp(en.before.position, en.last.position, alpha), Quat::Slerp(en.before.rotation, en.last.rotation, alpha),
            Lerp(en.before.scale, en.last.scale, alpha)};
}
