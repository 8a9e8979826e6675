// Bodies, shapes and the ground the physics tests build their scenes from.
#pragma once

#include "platform/Physics.h"

inline BodyDesc Dynamic(float mass = 1) {
    BodyDesc b;
    b.kind = BodyKind::Dynamic;
    b.mass = mass;
    return b;
}

inline ColliderDesc Sphere(float radius) {
    ColliderDesc c;
    c.shape = ShapeKind::Sphere;
    c.radius = radius;
    return c;
}

inline ColliderDesc Box(Vec3 size = kVecOne, bool trigger = false) {
    ColliderDesc c;
    c.size = size;
    c.isTrigger = trigger;
    return c;
}

// A static slab whose top is y = 0.
inline int AddGround(Physics& p, int entity = 0, float friction = 0.6f) {
    BodyDesc b;
    b.friction = friction;
    return p.AddObject(entity, b, Box({200, 1, 200}), {0, -0.5f, 0}, kQuatIdentity, kVecOne);
}

inline Vec3 Position(const Physics& p, int h) {
    Vec3 pos;
    Quat rot;
    p.GetPose(h, pos, rot);
    return pos;
}
