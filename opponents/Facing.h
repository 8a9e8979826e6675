#pragma once
// How opponents keep an eye on the ball: an unauthored ball is the entity tagged "Player", and
// they turn about the vertical only, looking at the ball's x and z at their own height.

#include "platform/World.h"

inline void TakeBallIfUnset(const World& world, EntityRef& ball) {
    if (ball.IsSet()) return;
    if (Entity* e = world.FindWithTag("Player")) ball.id = e->Id();
}

inline void TurnToBall(Entity& self, const Entity* ball) {
    if (!ball) return;
    Vec3 p = ball->Position();
    self.LookAt({p.x, self.Position().y, p.z});
}
