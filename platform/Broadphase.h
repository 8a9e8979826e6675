#pragma once
// Which physics objects' bounds overlap, for Bullet's world. A set piece has one or a few
// simulated bodies (the ball) among hundreds of static and kinematic ones (the stadium, the
// figures' limbs, the obstacles), and Bullet's filter never pairs two static or kinematic
// objects. So moving an object only stores its bounds, and each step the bounds of every
// object that can pair with static ones are compared with everyone's: a flat scan over
// arrays, whose cost does not depend on how many objects moved. New pairs are added in
// order of the objects' slots, so the same calls give the same pairs in the same order.

#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

class Broadphase final : public btBroadphaseInterface {
public:
    Broadphase();
    ~Broadphase() override;
    Broadphase(const Broadphase&) = delete;
    Broadphase& operator=(const Broadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    // Drops the pairs whose bounds came apart by more than a small margin (so a resting contact
    // keeps its manifold), then adds the pairs whose bounds overlap now.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}
    void Reserve(int proxies);

private:
    struct Proxy : btBroadphaseProxy {
        int slot = -1;
    };
    // A chunk stays under the size that Bullet's block cache keeps for reuse (see BulletBlocks), so
    // a new world per load takes the last one's chunks instead of the system allocator's.
    static constexpr int kChunk = 16;

    Proxy& At(int slot) { return chunks[slot / kChunk][slot % kChunk]; }
    static int SlotOf(const btBroadphaseProxy* p) { return static_cast<const Proxy*>(p)->slot; }
    void Store(int slot, const btVector3& lo, const btVector3& hi);
    bool Overlap(int a, int b, float margin) const;

    std::vector<std::unique_ptr<Proxy[]>> chunks;  // proxies keep their address for their life
    // Bounds by slot, one array per coordinate; a free slot's are empty (min +inf, max -inf).
    std::vector<float> minX, minY, minZ, maxX, maxY, maxZ;
    std::vector<char> pairsWithStatic;  // by slot: may pair with static and kinematic objects
    std::vector<int> seekers;           // those slots, ascending
    std::vector<int> freeSlots;
    std::vector<int> hits;              // scratch of one scan
    int slots = 0;
    int nextId = 1;
    btHashedOverlappingPairCache pairs;
};
