#include "platform/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <btBulletDynamicsCommon.h>

namespace {

constexpr float kTouchDistance = 0.001f;   // a manifold point this close or closer begins a contact
constexpr float kMinSize = 0.001f;         // no collider dimension shrinks below this
constexpr float kMinMass = 0.001f;
constexpr float kBoxMargin = 0.04f;        // Bullet's default convex margin
constexpr float kRollingResistance = 0.15f; // sphere rolling friction per unit of radius
constexpr float kCcdRadiusFraction = 0.9f; // swept sphere a little inside the body, so resting contact is no hit

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

struct Object {
    bool used = false;
    bool inWorld = false;
    int entity = -1;
    BodyDesc body;
    ColliderDesc collider;
    Vec3 position;  // the entity's pose; authoritative for static and kinematic objects
    Quat rotation;
    Vec3 scale{1, 1, 1};
    Vec3 offset;  // collider centre in the entity frame, scaled

    // Scaled collider dimensions, for the swept trigger test and CCD.
    btVector3 halfExtents;  // box
    float radius = 0;       // box: the smallest half extent
    float halfHeight = 0;   // capsule: half of the straight part

    float linearKeep = 1;   // velocity factor per step from drag
    float angularKeep = 1;
    btVector3 sweepStart;

    // Kinematic: whether the entity's pose reached the motion state since Bullet last read it,
    // and whether that read found the body where it was, with the velocities it worked out.
    bool poseMoved = true;
    bool resting = false;
    float restingStep = 0;
    btVector3 restingLinear;
    btVector3 restingAngular;

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> rb;
};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameBits(const btTransform& a, const btTransform& b) {
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            if (!SameBits(a.getBasis()[r][c], b.getBasis()[r][c])) return false;
        }
        if (!SameBits(a.getOrigin()[r], b.getOrigin()[r])) return false;
    }
    return true;
}

// Speculative contacts carry no restitution, so a fast ball would die against a post instead of
// bouncing off it. The swept clamp in integrateTransforms alone keeps it from tunnelling.
//
// Bullet works out every kinematic body's velocity from its last two poses at each step. A body
// that stood still in the last step and has not been moved since would get the same answer
// from the same numbers, so it is given that answer again without the arithmetic: the results
// are bit for bit Bullet's own.
class BulletWorld final : public btDiscreteDynamicsWorld {
public:
    BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config, std::vector<Object>& objects, std::vector<int>& kinematic)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), objects(objects), kinematic(kinematic) {}

protected:
    void createPredictiveContacts(btScalar) override {}

    void saveKinematicState(btScalar step) override {
        if (step == 0) return;
        for (int h : kinematic) {
            Object& o = objects[h];
            btRigidBody& body = *o.rb;
            if (!o.inWorld || body.getActivationState() == ISLAND_SLEEPING) continue;
            if (!o.poseMoved && o.resting && o.restingStep == step) {
                // The solver writes a kinematic body's velocity back with zeros added; Bullet
                // would overwrite that here, and so does this.
                body.setLinearVelocity(o.restingLinear);
                body.setAngularVelocity(o.restingAngular);
                body.setInterpolationLinearVelocity(o.restingLinear);
                body.setInterpolationAngularVelocity(o.restingAngular);
                continue;
            }
            btTransform before = body.getInterpolationWorldTransform();
            body.saveKinematicState(step);
            o.poseMoved = false;
            o.resting = SameBits(before, body.getWorldTransform());
            o.restingStep = step;
            o.restingLinear = body.getLinearVelocity();
            o.restingAngular = body.getAngularVelocity();
        }
    }

private:
    std::vector<Object>& objects;
    std::vector<int>& kinematic;
};

uint64_t PairKey(int a, int b) {
    if (a > b) {
        std::swap(a, b);
    }
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

bool SegmentHitsBox(const btVector3& a, const btVector3& b, const btVector3& half) {
    float t0 = 0, t1 = 1;
    btVector3 d = b - a;
    for (int i = 0; i < 3; i++) {
        if (std::fabs(d[i]) < 1e-9f) {
            if (std::fabs(a[i]) > half[i]) {
                return false;
            }
            continue;
        }
        float ta = (-half[i] - a[i]) / d[i];
        float tb = (half[i] - a[i]) / d[i];
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

// Squared distance between segments p1-q1 and p2-q2 (Ericson, Real-Time Collision Detection 5.1.9).
float SegmentSegmentDistSq(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    const float eps = 1e-12f;
    btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    float s = 0, t = 0;
    if (a <= eps && e <= eps) {
        return r.length2();
    }
    if (a <= eps) {
        t = Clamp01(f / e);
    } else {
        float c = d1.dot(r);
        if (e <= eps) {
            s = Clamp01(-c / a);
        } else {
            float b = d1.dot(d2);
            float denom = a * e - b * b;
            s = denom > eps ? Clamp01((b * f - c * e) / denom) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

}  // namespace

// Kept for the life of the Physics: building them allocates Bullet's pools, and they carry no
// state that a world's simulation depends on once the world's objects are gone.
struct Physics::Pools {
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};

    // A set piece keeps some dozens of pairs in contact; past the pools Bullet allocates.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
};

struct Physics::Impl {
    float step;
    btDefaultCollisionConfiguration& config;
    btCollisionDispatcher& dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::vector<Object> objects;
    std::vector<int> kinematic;  // handles of the kinematic objects
    BulletWorld world{&dispatcher, &broadphase, &solver, &config, objects, kinematic};

    std::vector<int> freeHandles;
    std::vector<uint64_t> touching;  // sorted pairs in contact after the last step
    std::vector<uint64_t> scratch;
    std::vector<Contact> newContacts;

    Impl(float fixedStep, Pools& pools) : step(fixedStep), config(pools.config), dispatcher(pools.dispatcher) {}
    ~Impl() {
        for (Object& o : objects) {
            RemoveFromWorld(o);
        }
    }

    Object* Get(int h) {
        if (h < 0 || h >= int(objects.size()) || !objects[h].used) {
            return nullptr;
        }
        return &objects[h];
    }
    const Object* Get(int h) const { return const_cast<Impl*>(this)->Get(h); }

    btTransform BodyTransform(const Object& o) const {
        return btTransform(ToBt(o.rotation), ToBt(o.position + o.rotation * o.offset));
    }

    void BuildShape(Object& o) {
        const ColliderDesc& c = o.collider;
        const Vec3& s = o.scale;
        o.offset = Scale(c.center, s);
        switch (c.shape) {
        case ShapeKind::Sphere:
            o.radius = std::max(kMinSize, c.radius * MaxAbs(MaxAbs(s.x, s.y), s.z));
            o.halfHeight = 0;
            o.shape = std::make_unique<btSphereShape>(o.radius);
            break;
        case ShapeKind::Box: {
            btVector3 half(std::max(kMinSize, std::fabs(c.size.x * s.x) * 0.5f),
                           std::max(kMinSize, std::fabs(c.size.y * s.y) * 0.5f),
                           std::max(kMinSize, std::fabs(c.size.z * s.z) * 0.5f));
            o.halfExtents = half;
            o.radius = half[half.minAxis()];
            o.halfHeight = 0;
            auto box = std::make_unique<btBoxShape>(half);
            // Bullet keeps the margin inside the box; a thin box needs a thinner one.
            box->setMargin(std::min(kBoxMargin, o.radius * 0.5f));
            o.shape = std::move(box);
            break;
        }
        case ShapeKind::Capsule: {
            o.radius = std::max(kMinSize, c.radius * MaxAbs(s.x, s.z));
            float height = std::fabs(c.height * s.y);
            o.halfHeight = std::max(0.0f, height * 0.5f - o.radius);
            o.shape = std::make_unique<btCapsuleShape>(o.radius, o.halfHeight * 2);
            break;
        }
        }
    }

    void SetMassAndCcd(Object& o) {
        if (o.body.kind != BodyKind::Dynamic) {
            return;
        }
        float mass = std::max(kMinMass, o.body.mass);
        btVector3 inertia(0, 0, 0);
        o.shape->calculateLocalInertia(mass, inertia);
        o.rb->setMassProps(mass, inertia);
        o.rb->updateInertiaTensor();
        if (o.body.continuous) {
            o.rb->setCcdMotionThreshold(o.radius * 0.5f);
            o.rb->setCcdSweptSphereRadius(o.radius * kCcdRadiusFraction);
        }
        if (o.collider.shape == ShapeKind::Sphere) {
            o.rb->setRollingFriction(kRollingResistance * o.radius);
        }
    }

    // Applied to the velocity before the step, where Bullet's own damping acts too. Bullet's pow
    // form of it rounds the velocity to zero in float once drag * step passes about 0.4.
    void SetDrag(Object& o) {
        o.linearKeep = 1.0f / (1.0f + std::max(0.0f, o.body.drag) * step);
        o.angularKeep = 1.0f / (1.0f + std::max(0.0f, o.body.angularDrag) * step);
    }

    void AddToWorld(Object& o) {
        if (o.inWorld) {
            return;
        }
        world.addRigidBody(o.rb.get());
        o.inWorld = true;
        o.poseMoved = true;
    }

    void RemoveFromWorld(Object& o) {
        if (!o.inWorld) {
            return;
        }
        world.removeRigidBody(o.rb.get());
        o.rb->clearForces();
        o.inWorld = false;
        int h = int(&o - objects.data());
        touching.erase(std::remove_if(touching.begin(), touching.end(),
                                      [h](uint64_t k) { return int(k >> 32) == h || int(k & 0xffffffffu) == h; }),
                       touching.end());
    }

    bool SweepHits(const Object& ball, const Object& trigger) const {
        const btTransform& t = trigger.rb->getWorldTransform();
        btVector3 a = t.invXform(ball.sweepStart);
        btVector3 b = t.invXform(ball.rb->getWorldTransform().getOrigin());
        if (trigger.collider.shape == ShapeKind::Box) {
            return SegmentHitsBox(a, b, trigger.halfExtents);
        }
        btVector3 top(0, trigger.halfHeight, 0);
        return SegmentSegmentDistSq(a, b, -top, top) <= trigger.radius * trigger.radius;
    }

    void FindNewContacts() {
        scratch.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; i++) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0) {
                continue;
            }
            uint64_t key = PairKey(m->getBody0()->getUserIndex(), m->getBody1()->getUserIndex());
            // A pair begins touching within kTouchDistance and stays touching while Bullet keeps
            // any point for it, so a resting body does not flicker in and out.
            bool touches = std::binary_search(touching.begin(), touching.end(), key);
            for (int p = 0; p < points && !touches; p++) {
                touches = m->getContactPoint(p).getDistance() <= kTouchDistance;
            }
            if (touches) {
                scratch.push_back(key);
            }
        }
        for (const Object& ball : objects) {
            if (!ball.used || !ball.inWorld || !ball.body.continuous || ball.body.kind != BodyKind::Dynamic) {
                continue;
            }
            for (const Object& trigger : objects) {
                if (trigger.used && trigger.inWorld && trigger.collider.isTrigger && &trigger != &ball &&
                    SweepHits(ball, trigger)) {
                    scratch.push_back(PairKey(int(&ball - objects.data()), int(&trigger - objects.data())));
                }
            }
        }
        std::sort(scratch.begin(), scratch.end());
        scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
        for (uint64_t key : scratch) {
            if (!std::binary_search(touching.begin(), touching.end(), key)) {
                const Object& a = objects[key >> 32];
                const Object& b = objects[key & 0xffffffffu];
                newContacts.push_back({a.entity, b.entity, a.collider.isTrigger || b.collider.isTrigger});
            }
        }
        touching.swap(scratch);
    }
};

Physics::Physics(float fixedStep, Vec3 gravity)
    : pools(std::make_unique<Pools>()), impl(std::make_unique<Impl>(fixedStep > 0 ? fixedStep : 0.02f, *pools)) {
    // Static objects sleep in Bullet and keep their bounds until SetPose or SetScale moves them.
    impl->world.setForceUpdateAllAabbs(false);
    SetGravity(gravity);
}

Physics::~Physics() = default;

bool Physics::ResetIfEmpty() {
    for (const Object& o : impl->objects) {
        if (o.used) return false;
    }
    float step = impl->step;
    btVector3 g = impl->world.getGravity();
    impl.reset();  // its world goes before the next one uses the dispatcher
    impl = std::make_unique<Impl>(step, *pools);
    impl->world.setForceUpdateAllAabbs(false);
    impl->world.setGravity(g);
    return true;
}

void Physics::SetGravity(const Vec3& g) { impl->world.setGravity(ToBt(g)); }

void Physics::SetFixedStep(float step) {
    if (step <= 0 || step == impl->step) {
        return;
    }
    impl->step = step;
    for (Object& o : impl->objects) {
        impl->SetDrag(o);
    }
}

float Physics::FixedStep() const { return impl->step; }

int Physics::AddObject(int entityIndex, const BodyDesc& body, const ColliderDesc& collider, const Vec3& position,
                       const Quat& rotation, const Vec3& scale) {
    int h;
    if (!impl->freeHandles.empty()) {
        h = impl->freeHandles.back();
        impl->freeHandles.pop_back();
    } else {
        h = int(impl->objects.size());
        impl->objects.emplace_back();
    }
    Object& o = impl->objects[h];
    o.used = true;
    o.entity = entityIndex;
    o.body = body;
    o.collider = collider;
    o.position = position;
    o.rotation = rotation;
    o.scale = scale;
    impl->BuildShape(o);
    impl->SetDrag(o);

    btTransform t = impl->BodyTransform(o);
    if (body.kind == BodyKind::Kinematic) {
        o.motion = std::make_unique<btDefaultMotionState>(t);
    }
    btRigidBody::btRigidBodyConstructionInfo info(0, o.motion.get(), o.shape.get());
    info.m_startWorldTransform = t;
    o.rb = std::make_unique<btRigidBody>(info);
    o.rb->setUserIndex(h);

    int flags = o.rb->getCollisionFlags();
    if (collider.isTrigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    if (body.kind == BodyKind::Kinematic) {
        // Mass 0 flagged it static.
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    o.rb->setCollisionFlags(flags);

    if (body.kind != BodyKind::Static) {
        o.rb->setActivationState(DISABLE_DEACTIVATION);
    }
    // Bullet multiplies the two sides: see the header for what these make of it.
    o.rb->setRestitution(body.kind == BodyKind::Dynamic ? Clamp01(body.bounciness) : 1);
    o.rb->setFriction(std::sqrt(std::max(0.0f, body.friction)));
    if (body.kind == BodyKind::Dynamic && !body.useGravity) {
        o.rb->setFlags(o.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        o.rb->setGravity(btVector3(0, 0, 0));
    }
    impl->SetMassAndCcd(o);
    if (body.kind == BodyKind::Kinematic) {
        impl->kinematic.push_back(h);
    }

    if (collider.enabled) {
        impl->AddToWorld(o);
    }
    return h;
}

void Physics::RemoveObject(int handle) {
    Object* o = impl->Get(handle);
    if (!o) {
        return;
    }
    impl->RemoveFromWorld(*o);
    if (o->body.kind == BodyKind::Kinematic) {
        auto& k = impl->kinematic;
        k.erase(std::find(k.begin(), k.end(), handle));
    }
    o->rb.reset();
    o->motion.reset();
    *o = Object{};
    impl->freeHandles.push_back(handle);
}

void Physics::SetInWorld(int handle, bool inWorld) {
    Object* o = impl->Get(handle);
    if (!o) {
        return;
    }
    if (inWorld) {
        impl->AddToWorld(*o);
    } else {
        impl->RemoveFromWorld(*o);
    }
}

bool Physics::InWorld(int handle) const {
    const Object* o = impl->Get(handle);
    return o && o->inWorld;
}

void Physics::SetPose(int handle, const Vec3& position, const Quat& rotation) {
    Object* o = impl->Get(handle);
    if (!o) {
        return;
    }
    o->position = position;
    o->rotation = rotation;
    o->poseMoved = true;
    btTransform t = impl->BodyTransform(*o);
    if (o->body.kind == BodyKind::Kinematic && o->inWorld) {
        o->motion->setWorldTransform(t);  // read at the step, which derives the velocity
        return;
    }
    // Out of the world a kinematic body is teleported too, so it comes back without a velocity.
    o->rb->setWorldTransform(t);
    o->rb->setInterpolationWorldTransform(t);
    if (o->motion) {
        o->motion->setWorldTransform(t);
    }
    if (o->inWorld) {
        impl->world.updateSingleAabb(o->rb.get());
    }
}

void Physics::SetScale(int handle, const Vec3& scale) {
    Object* o = impl->Get(handle);
    if (!o || o->scale == scale) {
        return;
    }
    if (o->body.kind == BodyKind::Dynamic) {
        GetPose(handle, o->position, o->rotation);
    }
    o->scale = scale;
    o->poseMoved = true;
    std::unique_ptr<btCollisionShape> old = std::move(o->shape);
    impl->BuildShape(*o);
    o->rb->setCollisionShape(o->shape.get());
    impl->SetMassAndCcd(*o);

    btTransform t = impl->BodyTransform(*o);
    if (o->body.kind == BodyKind::Kinematic && o->inWorld) {
        o->motion->setWorldTransform(t);
    } else {
        o->rb->setWorldTransform(t);
        o->rb->setInterpolationWorldTransform(t);
    }
    if (o->inWorld) {
        // Collision algorithms and manifolds were made for the old shape.
        impl->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(o->rb->getBroadphaseHandle(),
                                                                       &impl->dispatcher);
        impl->world.updateSingleAabb(o->rb.get());
    }
}

void Physics::GetPose(int handle, Vec3& position, Quat& rotation) const {
    const Object* o = impl->Get(handle);
    if (!o) {
        position = kVecZero;
        rotation = kQuatIdentity;
        return;
    }
    if (o->body.kind != BodyKind::Dynamic) {
        position = o->position;
        rotation = o->rotation;
        return;
    }
    const btTransform& t = o->rb->getWorldTransform();
    rotation = FromBt(t.getRotation());
    position = FromBt(t.getOrigin()) - rotation * o->offset;
}

BodyKind Physics::Kind(int handle) const {
    const Object* o = impl->Get(handle);
    return o ? o->body.kind : BodyKind::Static;
}

Vec3 Physics::Velocity(int handle) const {
    const Object* o = impl->Get(handle);
    return o ? FromBt(o->rb->getLinearVelocity()) : kVecZero;
}

void Physics::SetVelocity(int handle, const Vec3& v) {
    Object* o = impl->Get(handle);
    if (!o || o->body.kind != BodyKind::Dynamic) {
        return;
    }
    o->rb->activate(true);
    o->rb->setLinearVelocity(ToBt(v));
}

Vec3 Physics::AngularVelocity(int handle) const {
    const Object* o = impl->Get(handle);
    return o ? FromBt(o->rb->getAngularVelocity()) : kVecZero;
}

void Physics::SetAngularVelocity(int handle, const Vec3& w) {
    Object* o = impl->Get(handle);
    if (!o || o->body.kind != BodyKind::Dynamic) {
        return;
    }
    o->rb->activate(true);
    o->rb->setAngularVelocity(ToBt(w));
}

void Physics::AddForce(int handle, const Vec3& force) {
    Object* o = impl->Get(handle);
    if (!o || o->body.kind != BodyKind::Dynamic || !o->inWorld) {
        return;
    }
    o->rb->activate(true);
    o->rb->applyCentralForce(ToBt(force));  // Bullet clears it at the end of the step
}

void Physics::AddTorque(int handle, const Vec3& torque) {
    Object* o = impl->Get(handle);
    if (!o || o->body.kind != BodyKind::Dynamic || !o->inWorld) {
        return;
    }
    o->rb->activate(true);
    o->rb->applyTorque(ToBt(torque));
}

void Physics::Step() {
    impl->newContacts.clear();
    for (Object& o : impl->objects) {
        if (!o.used || !o.inWorld || o.body.kind != BodyKind::Dynamic) {
            continue;
        }
        if (o.linearKeep != 1) {
            o.rb->setLinearVelocity(o.rb->getLinearVelocity() * o.linearKeep);
        }
        if (o.angularKeep != 1) {
            o.rb->setAngularVelocity(o.rb->getAngularVelocity() * o.angularKeep);
        }
        o.sweepStart = o.rb->getWorldTransform().getOrigin();
    }
    impl->world.stepSimulation(impl->step, 1, impl->step);
    impl->FindNewContacts();
}

const std::vector<Contact>& Physics::NewContacts() const { return impl->newContacts; }
