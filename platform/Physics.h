#pragma once
// Rigid-body physics on Bullet. One physics object per entity: one collider, and a rigid body
// that is dynamic (simulated), kinematic (follows its entity's transform) or static.
// Objects are addressed by the handle AddObject returns; each carries its entity's index so
// that contact events name both entities. A handle stays valid until RemoveObject; after that a
// later AddObject may hand the same number out again. Invalid handles are ignored: getters return
// zeros, the identity rotation, BodyKind::Static and false.
//
// Materials. Bullet multiplies the two bodies' values of a contact. Friction: each body gives
// Bullet the square root of its friction, so a pair slides with the geometric mean (0.6 on 0.6
// is 0.6). Bounciness: static and kinematic objects ignore theirs; a dynamic body bounces off
// them with its own (0.5 returns a dropped ball to a quarter of its height), and two dynamic
// bodies multiply theirs. Dynamic spheres also get rolling friction of 0.15 x radius against the
// other side's friction, so a ball on grass (0.6) slows by about 0.8 units/s each second once
// rolling and comes to rest.

#include <memory>
#include <vector>

#include "platform/Math.h"

enum class ShapeKind { Sphere, Box, Capsule };

struct ColliderDesc {
    ShapeKind shape = ShapeKind::Box;
    Vec3 center;               // offset from the entity's origin, in its local frame
    Vec3 size{1, 1, 1};        // box: full extents
    float radius = 0.5f;       // sphere, capsule
    float height = 2.0f;       // capsule: full height including both caps, along local y
    bool isTrigger = false;    // reports entries, never pushes
    bool enabled = true;
};

enum class BodyKind { Static, Kinematic, Dynamic };

struct BodyDesc {
    BodyKind kind = BodyKind::Static;
    float mass = 1.0f;          // dynamic only
    float drag = 0.0f;          // per second: each step scales velocity by 1 / (1 + drag * step),
                                // before that step's gravity and forces are added
    float angularDrag = 0.05f;  // the same for angular velocity
    float bounciness = 0.0f;    // restitution 0..1
    float friction = 0.6f;
    bool useGravity = true;
    bool continuous = false;    // swept collision and trigger tests for fast bodies (the ball)
};

struct Contact {
    int entityA = -1;  // the one with the lower handle
    int entityB = -1;
    bool trigger = false;  // one of the two is a trigger
};

class Physics {
public:
    explicit Physics(float fixedStep = 0.02f, Vec3 gravity = {0, -9.81f, 0});
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // A fresh Bullet world, broadphase and solver when no object is left, so that what follows
    // does not depend on what was simulated before. False, and nothing changes, while objects
    // remain.
    bool ResetIfEmpty();
    // A scene's teardown: objects removed between the two stay in the Bullet world until
    // EndTeardown, which drops that world whole if no object is left (each removal on its own
    // searches Bullet's lists, which made teardown quadratic), or else takes them out then.
    // Removed objects are gone for every call in between.
    void BeginTeardown();
    void EndTeardown();

    void SetGravity(const Vec3& g);
    void SetFixedStep(float step);
    float FixedStep() const;

    // scale is the entity's world scale; it scales the collider. inWorld: false leaves it out
    // of the world until SetInWorld (an entity not yet active), as collider.enabled false does.
    int AddObject(int entityIndex, const BodyDesc& body, const ColliderDesc& collider, const Vec3& position,
                  const Quat& rotation, const Vec3& scale, bool inWorld = true);
    void RemoveObject(int handle);
    // Out of the world while its entity is inactive or its collider is switched off.
    void SetInWorld(int handle, bool inWorld);
    bool InWorld(int handle) const;

    // Kinematic and static objects: where the entity is now; the next step moves them there
    // (kinematic bodies push dynamic ones along the way). Dynamic objects, and any object out of
    // the world: a teleport.
    void SetPose(int handle, const Vec3& position, const Quat& rotation);
    void SetScale(int handle, const Vec3& scale);
    void GetPose(int handle, Vec3& position, Quat& rotation) const;
    BodyKind Kind(int handle) const;

    Vec3 Velocity(int handle) const;
    void SetVelocity(int handle, const Vec3& v);
    Vec3 AngularVelocity(int handle) const;
    void SetAngularVelocity(int handle, const Vec3& w);
    // Continuous-force mode: the force acts over the next step only, so the velocity change is
    // force * step / mass. Several calls before a step add up. Ignored out of the world.
    void AddForce(int handle, const Vec3& force);
    void AddTorque(int handle, const Vec3& torque);

    // One fixed step. Afterwards NewContacts lists the pairs that began touching in it, ordered
    // by handles. A pair is reported once, again only after it has come apart. Static and
    // kinematic objects never report each other. A continuous body also reports a trigger its
    // centre passed through within the step.
    void Step();
    const std::vector<Contact>& NewContacts() const;

private:
    struct Pools;
    struct Impl;
    void Renew();  // a new world, broadphase and solver in place of the current ones
    std::unique_ptr<Pools> pools;  // the collision configuration and dispatcher, kept across worlds
    std::unique_ptr<Impl> impl;    // world, broadphase and solver: new for each scene

};
