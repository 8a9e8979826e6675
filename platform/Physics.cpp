#include "platform/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include "platform/Broadphase.h"
#include "platform/BulletBlocks.h"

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

    // Where the body goes for the entity's pose (a kinematic one gets there at the next step),
    // and the collider's offset turned with the entity.
    btTransform target;
    Vec3 turnedOffset;
    // Kinematic: whether the pose moved, and whether it turned, since the last step; whether
    // the body's velocities are zero; the half size of its bounds at its current turn.
    bool poseMoved = true;
    bool turned = true;
    bool still = false;
    bool extentStale = true;
    btVector3 extent;

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> rb;
};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Speculative contacts carry no restitution, so a fast ball would die against a post instead of
// bouncing off it. The swept clamp in integrateTransforms alone keeps it from tunnelling.
//
bool SameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            if (!SameBits(a[r][c], b[r][c])) return false;
        }
    }
    return true;
}

void SetVelocities(btRigidBody& body, const btVector3& linear, const btVector3& angular) {
    body.setLinearVelocity(linear);
    body.setAngularVelocity(angular);
    body.setInterpolationLinearVelocity(linear);
    body.setInterpolationAngularVelocity(angular);
}

bool SameBits(const Quat& a, const Quat& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

// Bullet's world with the work this game never needs left out. Kinematic bodies are moved to
// their entity's pose at the start of each step, with the velocity that takes them there (one
// that only slid gets no turn from rounding noise, one that stood still no velocity at all);
// only those that moved get new bounds, and only those that turned have them worked out from
// the shape. The passes over every non-static body that only concern dynamic ones (gravity,
// damping, integration, forces) go over the dynamic ones, and those that never change anything
// here (motion states: there are none; deactivation: every body has it switched off) are left
// out.
class BulletWorld final : public btDiscreteDynamicsWorld {
public:
    BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config, std::vector<Object>& objects, std::vector<int>& kinematic,
                std::vector<int>& dynamic)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config),
          objects(objects),
          kinematic(kinematic),
          dynamic(dynamic) {}

    void updateAabbs() override {
        for (int h : dynamic) {
            Object& o = objects[h];
            if (o.inWorld && o.rb->isActive()) updateSingleAabb(o.rb.get());
        }
    }

    void applyGravity() override {
        for (int h : dynamic) {
            if (objects[h].inWorld) objects[h].rb->applyGravity();
        }
    }

    void clearForces() override {
        for (int h : dynamic) {
            if (objects[h].inWorld) objects[h].rb->clearForces();
        }
    }

    void synchronizeMotionStates() override {}

protected:
    void createPredictiveContacts(btScalar) override {}
    void updateActivationState(btScalar) override {}

    void predictUnconstraintMotion(btScalar step) override {
        for (int h : dynamic) {
            if (!objects[h].inWorld) continue;
            btRigidBody& body = *objects[h].rb;
            body.applyDamping(step);
            body.predictIntegratedTransform(step, body.getInterpolationWorldTransform());
        }
    }

    void integrateTransforms(btScalar step) override {
        moving.clear();
        for (int h : dynamic) {
            if (objects[h].inWorld) moving.push_back(objects[h].rb.get());
        }
        if (!moving.empty()) integrateTransformsInternal(moving.data(), int(moving.size()), step);
    }

    void saveKinematicState(btScalar step) override {
        if (step == 0) return;
        for (int h : kinematic) {
            Object& o = objects[h];
            btRigidBody& body = *o.rb;
            if (!o.inWorld) continue;
            if (!o.poseMoved) {
                // The solver may have written the velocity back; zero stays zero.
                if (!o.still) SetVelocities(body, btVector3(0, 0, 0), btVector3(0, 0, 0));
                o.still = true;
                continue;
            }
            o.poseMoved = false;
            btTransform& now = body.getWorldTransform();
            btVector3 linear = (o.target.getOrigin() - now.getOrigin()) / step;
            btVector3 angular(0, 0, 0);
            if (o.turned && !SameBits(now.getBasis(), o.target.getBasis())) {
                btVector3 unused;
                btTransformUtil::calculateVelocity(now, o.target, step, unused, angular);
                now.setBasis(o.target.getBasis());
            }
            o.turned = false;
            now.setOrigin(o.target.getOrigin());
            body.getInterpolationWorldTransform() = now;
            SetVelocities(body, linear, angular);
            o.still = linear.isZero() && angular.isZero();
            UpdateBounds(o);
        }
    }

private:
    // As Bullet's own bounds: the shape's, grown by the contact threshold.
    void UpdateBounds(Object& o) {
        const btTransform& t = o.rb->getWorldTransform();
        if (o.extentStale) {
            btVector3 lo, hi;
            o.shape->getAabb(btTransform(t.getBasis()), lo, hi);
            o.extent = (hi - lo) * 0.5f + btVector3(1, 1, 1) * gContactBreakingThreshold;
            o.extentStale = false;
        }
        getBroadphase()->setAabb(o.rb->getBroadphaseHandle(), t.getOrigin() - o.extent, t.getOrigin() + o.extent,
                                 getDispatcher());
    }

    std::vector<Object>& objects;
    std::vector<int>& kinematic;
    std::vector<int>& dynamic;
    std::vector<btRigidBody*> moving;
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

float PointSegmentDistSq(const btVector3& p, const btVector3& a, const btVector3& b) {
    btVector3 d = b - a;
    float len2 = d.length2();
    float t = len2 > 1e-12f ? Clamp01((p - a).dot(d) / len2) : 0;
    return (p - (a + d * t)).length2();
}

// Bullet's dispatcher, which asks the world in use whether it decides a pair itself.
struct Dispatcher final : btCollisionDispatcher {
    explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {}
    std::function<bool(btBroadphasePair&)> decides;
};

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    Dispatcher& d = static_cast<Dispatcher&>(dispatcher);
    if (d.decides && d.decides(pair)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

// Kept for the life of the Physics: building them allocates Bullet's pools, and they carry no
// state that a world's simulation depends on once the world's objects are gone.
struct Physics::Pools {
    struct BlockCache {
        BlockCache() { UseBulletBlockCache(); }
    } blockCache;  // before Bullet's first allocation
    btDefaultCollisionConfiguration config{PoolSizes()};
    Dispatcher dispatcher{&config};
    // A sphere on a box is a closest point on the box, not a GJK search (and, inside a box, no
    // EPA either); Bullet's default configuration leaves this pair to the general algorithm.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;

    Pools() {
        boxSphere.m_swapped = true;
        dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        dispatcher.setNearCallback(NearCallback);
    }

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
    Dispatcher& dispatcher;
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::vector<Object> objects;
    std::vector<int> kinematic;  // handles of the kinematic objects
    std::vector<int> dynamic;    // and of the dynamic ones
    BulletWorld world{&dispatcher, &broadphase, &solver, &config, objects, kinematic, dynamic};

    std::vector<int> freeHandles;
    bool fresh = true;           // nothing added or stepped since it was made
    bool deferRemovals = false;  // in a teardown: removed objects wait in gone
    bool dropWhole = false;      // being dropped with its objects still in the Bullet world
    std::vector<int> gone;
    std::vector<uint64_t> touching;  // sorted pairs in contact after the last step
    std::vector<uint64_t> scratch;
    std::vector<uint64_t> triggered;  // trigger pairs found touching in this step
    std::vector<Contact> newContacts;

    // expected: about how many objects the world will hold (the last scene's count).
    Impl(float fixedStep, Pools& pools, int expected)
        : step(fixedStep), config(pools.config), dispatcher(pools.dispatcher) {
        dispatcher.decides = [this](btBroadphasePair& pair) { return TriggerPair(pair); };
        objects.reserve(size_t(expected));
        world.getCollisionObjectArray().reserve(expected);
        world.getNonStaticRigidBodies().reserve(expected);
        broadphase.Reserve(expected);
    }
    ~Impl() {
        // Dropped whole, the world takes its objects out of the broadphase as it goes.
        for (Object& o : objects) {
            if (!dropWhole) RemoveFromWorld(o);
        }
        dispatcher.decides = nullptr;
    }

    Object* Get(int h) {
        if (h < 0 || h >= int(objects.size()) || !objects[h].used) {
            return nullptr;
        }
        return &objects[h];
    }
    const Object* Get(int h) const { return const_cast<Impl*>(this)->Get(h); }

    // The entity's pose and where that puts the body; the arithmetic of the turn only when
    // it turned.
    void Aim(Object& o, const Vec3& position, const Quat& rotation, bool reshaped = false) {
        if (reshaped || !SameBits(rotation, o.rotation)) {
            o.rotation = rotation;
            o.turnedOffset = rotation * o.offset;
            o.target.setRotation(ToBt(rotation));
            o.turned = true;
            o.extentStale = true;
        }
        o.position = position;
        o.target.setOrigin(ToBt(position + o.turnedOffset));
        o.poseMoved = true;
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

    // A trigger and a sphere need no contact points, only whether they touch, which is a
    // distance from the sphere's centre: Bullet would run GJK (and EPA while the ball is inside
    // a large trigger) every step for it. Other pairs with a trigger go to Bullet.
    bool TriggerPair(btBroadphasePair& pair) {
        auto* bodyA = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* bodyB = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const Object& a = objects[bodyA->getUserIndex()];
        const Object& b = objects[bodyB->getUserIndex()];
        if (!a.collider.isTrigger && !b.collider.isTrigger) return false;
        bool sphereA = a.collider.shape == ShapeKind::Sphere;
        if (!sphereA && b.collider.shape != ShapeKind::Sphere) return false;
        if (!dispatcher.needsCollision(bodyA, bodyB)) return true;
        const Object& sphere = sphereA ? a : b;
        const Object& other = sphereA ? b : a;
        float gap = SphereGap(sphere, other);
        uint64_t key = PairKey(bodyA->getUserIndex(), bodyB->getUserIndex());
        // Touching begins within kTouchDistance and lasts while Bullet would keep a contact
        // point (2 % of the sphere's radius), as for other contacts.
        bool was = std::binary_search(touching.begin(), touching.end(), key);
        if (gap <= kTouchDistance || (was && gap <= 0.02f * sphere.radius)) triggered.push_back(key);
        return true;
    }

    // How far the sphere's surface is from the other collider (negative inside it).
    static float SphereGap(const Object& sphere, const Object& other) {
        btVector3 c = sphere.rb->getWorldTransform().getOrigin();
        const btTransform& t = other.rb->getWorldTransform();
        switch (other.collider.shape) {
        case ShapeKind::Sphere:
            return (c - t.getOrigin()).length() - other.radius - sphere.radius;
        case ShapeKind::Box: {
            btVector3 p = t.invXform(c);
            const btVector3& h = other.halfExtents;
            btVector3 nearest(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                              std::clamp(p.z(), -h.z(), h.z()));
            return (p - nearest).length() - sphere.radius;
        }
        case ShapeKind::Capsule: {
            btVector3 top(0, other.halfHeight, 0);
            float d2 = PointSegmentDistSq(t.invXform(c), -top, top);
            return std::sqrt(d2) - other.radius - sphere.radius;
        }
        }
        return 0;
    }

    void FindNewContacts() {
        scratch.swap(triggered);
        triggered.clear();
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
        for (int h : dynamic) {
            const Object& ball = objects[h];
            if (!ball.inWorld || !ball.body.continuous) {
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
    : pools(std::make_unique<Pools>()), impl(std::make_unique<Impl>(fixedStep > 0 ? fixedStep : 0.02f, *pools, 0)) {
    // Static objects sleep in Bullet and keep their bounds until SetPose or SetScale moves them.
    impl->world.setForceUpdateAllAabbs(false);
    SetGravity(gravity);
}

Physics::~Physics() = default;

bool Physics::ResetIfEmpty() {
    if (impl->fresh) return true;
    for (const Object& o : impl->objects) {
        if (o.used) return false;
    }
    Renew();
    return true;
}

void Physics::Renew() {
    float step = impl->step;
    btVector3 g = impl->world.getGravity();
    int expected = int(impl->objects.size());
    impl.reset();  // its world goes before the next one uses the dispatcher
    impl = std::make_unique<Impl>(step, *pools, expected);
    impl->world.setForceUpdateAllAabbs(false);
    impl->world.setGravity(g);
}

void Physics::BeginTeardown() { impl->deferRemovals = true; }

void Physics::EndTeardown() {
    impl->deferRemovals = false;
    if (impl->gone.empty()) return;
    bool anyLeft = false;
    for (const Object& o : impl->objects) anyLeft = anyLeft || o.used;
    if (!anyLeft) {
        impl->dropWhole = true;
        Renew();
        return;
    }
    std::vector<int> gone;
    gone.swap(impl->gone);
    for (int h : gone) {
        impl->objects[h].used = true;
        RemoveObject(h);
    }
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
                       const Quat& rotation, const Vec3& scale, bool inWorld) {
    int h;
    if (!impl->freeHandles.empty()) {
        h = impl->freeHandles.back();
        impl->freeHandles.pop_back();
    } else {
        h = int(impl->objects.size());
        impl->objects.emplace_back();
    }
    Object& o = impl->objects[h];
    impl->fresh = false;
    o.used = true;
    o.entity = entityIndex;
    o.body = body;
    o.collider = collider;
    o.position = position;
    o.rotation = rotation;
    o.scale = scale;
    impl->BuildShape(o);
    impl->SetDrag(o);

    impl->Aim(o, position, rotation, true);
    const btTransform& t = o.target;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, o.shape.get());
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
    } else if (body.kind == BodyKind::Dynamic) {
        impl->dynamic.push_back(h);
    }

    if (collider.enabled && inWorld) {
        impl->AddToWorld(o);
    }
    return h;
}

void Physics::RemoveObject(int handle) {
    Object* o = impl->Get(handle);
    if (!o) {
        return;
    }
    if (impl->deferRemovals) {
        o->used = false;
        impl->gone.push_back(handle);
        return;
    }
    impl->RemoveFromWorld(*o);
    if (o->body.kind != BodyKind::Static) {
        auto& list = o->body.kind == BodyKind::Kinematic ? impl->kinematic : impl->dynamic;
        list.erase(std::find(list.begin(), list.end(), handle));
    }
    o->rb.reset();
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
    impl->Aim(*o, position, rotation);
    const btTransform& t = o->target;
    if (o->body.kind == BodyKind::Kinematic && o->inWorld) {
        return;  // the step moves it there and derives the velocity
    }
    // Out of the world a kinematic body is teleported too, so it comes back without a velocity.
    o->rb->setWorldTransform(t);
    o->rb->setInterpolationWorldTransform(t);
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
    std::unique_ptr<btCollisionShape> old = std::move(o->shape);
    impl->BuildShape(*o);
    o->rb->setCollisionShape(o->shape.get());
    impl->SetMassAndCcd(*o);
    o->extentStale = true;

    impl->Aim(*o, o->position, o->rotation, true);  // the collider's offset scaled too
    const btTransform& t = o->target;  // a kinematic body in the world gets there at the next step
    if (o->body.kind != BodyKind::Kinematic || !o->inWorld) {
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
    impl->fresh = false;
    impl->newContacts.clear();
    for (int h : impl->dynamic) {
        Object& o = impl->objects[h];
        if (!o.inWorld) {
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
