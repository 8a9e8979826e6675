/*
 * Each OnEnable spawns one Effect at the entity's current world position.
 */
#include "platform/EffectOnEnable.h"

#include "platform/Game.h"

void EffectOnEnable::OnEnable() {
    Vec3 p = GetEntity().Position();
    GetGame().Spawn(Effect, &p);
}
