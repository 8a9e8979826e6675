/*
 * Turns a tap into a yes or no for one entity: the pointer position becomes a world ray, the
 * entity tree is walked from its roots, and the closest hit is compared with the entity asked
 * about. Best hit and distance are passed by reference through the recursion, so later colliders
 * must beat earlier ones.
 */
#include "platform/Picking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Game.h"
#include "platform/Projection.h"

// Distance along a ray (in the box's frame) to an axis-aligned box, or a negative number.
static float RayBox(const Vec3& o, const Vec3& d, const Vec3& lo, const Vec3& hi) {
    float t0 = 0, t1 = std::numeric_limits<float>::max();
    for (int a = 0; a < 3; a++) {
        // A ray parallel to this slab never crosses its faces, and dividing could give 0/0, so
        // only the origin's place counts.
        if (std::fabs(d[a]) < 1e-9f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return -1;
            continue;
        }
        float n = (lo[a] - o[a]) / d[a], f = (hi[a] - o[a]) / d[a];
        // Heading down the axis meets hi first: from 5 with d = -1 and faces -1 and 1, 6 and 4
        // become 4 and 6.
        if (n > f) std::swap(n, f);
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
        if (t0 > t1) return -1;
    }
    return t0;
}

// Needs a unit d, as the quadratic's leading term is dropped. From 5 away with r = 1, b = -5, q =
// 24, disc = 1, giving 4.
static float RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r) {
    Vec3 m = o - c;
    float b = Dot(m, d), q = Dot(m, m) - r * r;
    if (q > 0 && b > 0) return -1;
    float disc = b * b - q;
    if (disc < 0) return -1;
    return std::max(0.0f, -b - std::sqrt(disc));
}

// Distance in world units along the (unit) world ray, or a negative number.
static float HitDistance(const Entity& e, const Vec3& origin, const Vec3& dir) {
    const ColliderDesc& c = *e.collider;
    Vec3 s = e.LossyScale();
    if (c.shape == ShapeKind::Sphere) {
        float r = c.radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        return RaySphere(origin, dir, e.TransformPoint(c.center), r);
    }
    // In the entity's frame, unscaled: the box keeps its scaled extents there.
    Quat inv = e.Rotation().Inverse();
    Vec3 o = inv * (origin - e.Position());
    // Rotation keeps dir's length, so distances stay comparable with the sphere's.
    Vec3 d = inv * dir;
    Vec3 half = c.shape == ShapeKind::Box ? c.size * 0.5f : Vec3{c.radius, c.height * 0.5f, c.radius};
    Vec3 center{c.center.x * s.x, c.center.y * s.y, c.center.z * s.z};
    Vec3 ext{half.x * std::fabs(s.x), half.y * std::fabs(s.y), half.z * std::fabs(s.z)};
    return RayBox(o, d, center - ext, center + ext);
}

static void Walk(Entity& e, const Vec3& origin, const Vec3& dir, Entity*& best, float& bestT) {
    if (!e.ActiveInHierarchy()) return;
    if (e.collider && e.collider->enabled) {
        float t = HitDistance(e, origin, dir);
        // On a tie the entity walked first stays.
        if (t >= 0 && t < bestT) {
            bestT = t;
            best = &e;
        }
    }
    for (int i = 0; i < e.ChildCount(); i++) {
        if (Entity* c = e.GetChild(i)) Walk(*c, origin, dir, best, bestT);
    }
}

Entity* PickCollider(Game& game, const Vec3& origin, const Vec3& direction) {
    Entity* best = nullptr;
    float bestT = std::numeric_limits<float>::max();
    Vec3 dir = direction.Normalized();
    for (Entity* root : game.world.Roots()) Walk(*root, origin, dir, best, bestT);
    return best;
}

bool TappedThisFrame(Game& game, const Entity& e) {
    if (!game.input.GetPointerDown(Input::kPrimary) || game.ui.PointerOverUi()) return false;
    Entity* cam = game.MainCamera();
    if (!cam) return false;
    Vec2 p = game.input.PointerPosition();
    Vec3 origin, dir;
    ScreenRay(*cam, p.x, p.y, game.display.screenWidth, game.display.screenHeight, origin, dir);
    // A nearer collider, even a child's, blocks the tap.
    return PickCollider(game, origin, dir) == &e;
}
