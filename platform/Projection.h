#pragma once
// Where a world point shows on the screen through a camera, and the ray under a screen point.
// Cameras look along their forward (+z) with +x to the right and +y up; the screen has (0, 0)
// at the top left.

#include "platform/Widget.h"

class Entity;

// False when the point lies behind the camera.
bool WorldToScreen(const Entity& camera, const Vec3& point, int screenWidth, int screenHeight, Vec2& out);
void ScreenRay(const Entity& camera, float x, float y, int screenWidth, int screenHeight, Vec3& origin, Vec3& direction);
