/*
 * Projects a world point to pixels by dividing its camera-space x and y by depth, and undoes that
 * for a ray; both use the same half-angle tangent, so they agree.
 */
#include "platform/Projection.h"

#include <cmath>

#include "platform/Entity.h"

// fieldOfView is the full vertical angle in degrees: 90 gives the tangent of 45 degrees, 1.
// Callers check cam.camera first.
static float TanHalfFov(const Entity& cam) {
    return std::tan(cam.camera->fieldOfView * 3.14159265358979f / 360.0f);
}

bool WorldToScreen(const Entity& cam, const Vec3& point, int w, int h, Vec2& out) {
    if (!cam.camera || w <= 0 || h <= 0) return false;
    Vec3 c = cam.Rotation().Inverse() * (point - cam.Position());
    if (c.z <= cam.camera->nearClip) return false;
    float t = TanHalfFov(cam);
    float aspect = static_cast<float>(w) / h;
    float nx = (c.x / c.z) / (t * aspect);
    float ny = (c.y / c.z) / t;
    out = {(nx + 1) * 0.5f * w, (1 - ny) * 0.5f * h};
    return true;
}

void ScreenRay(const Entity& cam, float x, float y, int w, int h, Vec3& origin, Vec3& direction) {
    float t = cam.camera ? TanHalfFov(cam) : 1.0f;
    float aspect = h > 0 ? static_cast<float>(w) / h : 1.0f;
    float nx = w > 0 ? x / w * 2 - 1 : 0;
    float ny = h > 0 ? 1 - y / h * 2 : 0;
    Vec3 local{nx * t * aspect, ny * t, 1};
    origin = cam.Position();
    direction = (cam.Rotation() * local).Normalized();
}
