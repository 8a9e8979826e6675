#pragma once
// What the pointer touches in the 3D scene: the nearest active entity whose enabled collider
// (trigger or not) the ray under a screen point meets, seen through the main camera. Taps on
// 3D things (a chest, a ball) use it; a press that the UI took never reaches them.

#include "platform/Math.h"

class Entity;
class Game;

// Nearest collider along the ray, or null. Boxes and spheres are exact; a capsule is taken as
// its bounding box.
Entity* PickCollider(Game& game, const Vec3& origin, const Vec3& direction);

// Whether the primary pointer went down this frame on e's collider, outside the UI.
bool TappedThisFrame(Game& game, const Entity& e);
