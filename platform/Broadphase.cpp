/*
 * Keeps each object's bounds in flat arrays indexed by slot and finds overlaps by scanning them
 * all. Creating a proxy takes a slot, moving it rewrites the slot's bounds, and destroying it
 * empties them and frees the slot for reuse. Pairs change in two places: the per-step update drops
 * separated ones and adds new ones, and destruction removes those of the proxy. Ray, box and
 * world-bounds queries read the same arrays, so the arrays must stay in step with the proxies.
 */
#include "platform/Broadphase.h"

#include <limits>

#include <LinearMath/btAabbUtil2.h>

namespace {

// A pair stays while its bounds are at most this far apart, as Bullet's tree keeps bounds
// fattened by its margin: a ball resting or rolling on a surface keeps its manifold.
constexpr float kPairKeepMargin = 0.05f;
// With a minimum of +infinity and a maximum of -infinity, a free slot fails every overlap
// comparison, even with a margin added, so scans need no separate check for it.
constexpr float kEmptyLow = std::numeric_limits<float>::infinity();

// Two static or kinematic objects are never paired by Bullet's filter; only objects that can
// meet those need to look for partners.
bool SeeksStatic(int group, int mask) {
    return group != btBroadphaseProxy::StaticFilter || (mask & btBroadphaseProxy::StaticFilter) != 0;
}

}  // namespace

Broadphase::Broadphase() = default;

Broadphase::~Broadphase() = default;

void Broadphase::Reserve(int proxies) {
    for (std::vector<float>* v : {&minX, &minY, &minZ, &maxX, &maxY, &maxZ}) v->reserve(size_t(proxies));
    pairsWithStatic.reserve(size_t(proxies));
    chunks.reserve(size_t(proxies / kChunk + 1));
}

void Broadphase::Store(int slot, const btVector3& lo, const btVector3& hi) {
    minX[slot] = lo.x();
    minY[slot] = lo.y();
    minZ[slot] = lo.z();
    maxX[slot] = hi.x();
    maxY[slot] = hi.y();
    maxZ[slot] = hi.z();
}

bool Broadphase::Overlap(int a, int b, float margin) const {
    return minX[a] <= maxX[b] + margin && minX[b] <= maxX[a] + margin && minY[a] <= maxY[b] + margin &&
           minY[b] <= maxY[a] + margin && minZ[a] <= maxZ[b] + margin && minZ[b] <= maxZ[a] + margin;
}

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int, void* userPtr,
                                           int collisionFilterGroup, int collisionFilterMask, btDispatcher*) {
    int slot;
    // The slot freed last is reused first; its array entries already exist and are overwritten
    // below.
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = slots++;
        // Slots 0 to 15 share the first chunk and slot 16 starts the second. Growing the outer
        // vector moves only the pointers to chunks, so proxy addresses held by Bullet stay valid.
        if (slot % kChunk == 0) chunks.push_back(std::make_unique<Proxy[]>(kChunk));
        for (std::vector<float>* v : {&minX, &minY, &minZ, &maxX, &maxY, &maxZ}) v->push_back(0);
        pairsWithStatic.push_back(0);
    }
    Proxy& p = At(slot);
    p.m_clientObject = userPtr;
    p.m_collisionFilterGroup = collisionFilterGroup;
    p.m_collisionFilterMask = collisionFilterMask;
    p.m_aabbMin = aabbMin;
    p.m_aabbMax = aabbMax;
    // A reused slot still gets a new id, since Bullet's pair cache identifies proxies by it.
    p.m_uniqueId = nextId++;
    p.slot = slot;
    Store(slot, aabbMin, aabbMax);
    pairsWithStatic[slot] = SeeksStatic(collisionFilterGroup, collisionFilterMask);
    if (pairsWithStatic[slot]) {
        // A reused slot can be lower than those already listed, so it is inserted in place; the
        // order of this list decides the order in which pairs are added.
        auto at = seekers.begin();
        while (at != seekers.end() && *at < slot) at++;
        seekers.insert(at, slot);
    }
    return &p;
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // Pairs go first, while the proxy still has its id, and the slot is read before the reset
    // below sets it to -1.
    pairs.removeOverlappingPairsContainingProxy(proxy, dispatcher);
    int slot = SlotOf(proxy);
    Store(slot, btVector3(kEmptyLow, kEmptyLow, kEmptyLow), btVector3(-kEmptyLow, -kEmptyLow, -kEmptyLow));
    if (pairsWithStatic[slot]) {
        for (auto it = seekers.begin(); it != seekers.end(); ++it) {
            if (*it == slot) {
                seekers.erase(it);
                break;
            }
        }
    }
    pairsWithStatic[slot] = 0;
    At(slot) = Proxy{};
    freeSlots.push_back(slot);
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher*) {
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    // The scans read only the arrays, while getAabb reads the proxy, so both copies are written.
    Store(SlotOf(proxy), aabbMin, aabbMax);
}

void Broadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

// Every object whose bounds, grown by the cast shape's, the segment crosses (the slab test
// Bullet's tree uses on its leaves).
void Broadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                         const btVector3& aabbMin, const btVector3& aabbMax) {
    btVector3 lo = rayFrom;
    btVector3 hi = rayFrom;
    lo.setMin(rayTo);
    hi.setMax(rayTo);
    // A box around the whole segment, grown by the cast shape, rejects distant objects before the
    // costlier slab test.
    lo += aabbMin;
    hi += aabbMax;
    float lambdaMax = rayCallback.m_lambda_max;
    for (int s = 0; s < slots; s++) {
        if (minX[s] > hi.x() || maxX[s] < lo.x() || minY[s] > hi.y() || maxY[s] < lo.y() || minZ[s] > hi.z() ||
            maxZ[s] < lo.z()) {
            continue;
        }
        // Growing the object by the shape's opposite corners lets the shape be cast as a point. An
        // object from 4 to 6 on an axis and a shape from -1 to 1 give 3 to 7.
        btVector3 bounds[2] = {btVector3(minX[s], minY[s], minZ[s]) - aabbMax,
                               btVector3(maxX[s], maxY[s], maxZ[s]) - aabbMin};
        btScalar tmin = 0;
        if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, tmin, 0, lambdaMax)) {
            rayCallback.process(&At(s));
        }
    }
}

void Broadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    for (int s = 0; s < slots; s++) {
        if (minX[s] <= aabbMax.x() && maxX[s] >= aabbMin.x() && minY[s] <= aabbMax.y() && maxY[s] >= aabbMin.y() &&
            minZ[s] <= aabbMax.z() && maxZ[s] >= aabbMin.z()) {
            callback.process(&At(s));
        }
    }
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    btBroadphasePairArray& list = pairs.getOverlappingPairArray();
    for (int i = 0; i < list.size();) {
        btBroadphaseProxy* a = list[i].m_pProxy0;
        btBroadphaseProxy* b = list[i].m_pProxy1;
        // A pair 0.03 apart stays, though the scan below would not add it anew; one 0.06 apart
        // goes.
        if (Overlap(SlotOf(a), SlotOf(b), kPairKeepMargin)) {
            i++;
        } else {
            pairs.removeOverlappingPair(a, b, dispatcher);  // the last pair takes its place
        }
    }
    const float* x0 = minX.data();
    const float* y0 = minY.data();
    const float* z0 = minZ.data();
    const float* x1 = maxX.data();
    const float* y1 = maxY.data();
    const float* z1 = maxZ.data();
    for (int a : seekers) {
        const float ax0 = x0[a], ay0 = y0[a], az0 = z0[a], ax1 = x1[a], ay1 = y1[a], az1 = z1[a];
        hits.clear();
        for (int s = 0; s < slots; s++) {
            // One branch for the six comparisons: almost every object is far away.
            if ((x0[s] <= ax1) & (ax0 <= x1[s]) & (y0[s] <= ay1) & (ay0 <= y1[s]) & (z0[s] <= az1) & (az0 <= z1[s])) {
                hits.push_back(s);
            }
        }
        for (int s : hits) {
            // If slots 2 and 5 both seek and overlap, the pair is added on 2's turn and skipped on
            // 5's. A slot 1 that does not seek has no turn, so 5 must add that pair although 1 is
            // lower.
            if (s == a || (pairsWithStatic[s] && s < a)) continue;  // itself, or found from s's side
            // The cache applies the group and mask filter itself, so an overlap here does not
            // always become a pair.
            pairs.addOverlappingPair(&At(a), &At(s));                // an existing pair is kept as it is
        }
    }
}

void Broadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    // Starts inverted, so that the first live object sets both corners.
    aabbMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    aabbMax = -aabbMin;
    bool any = false;
    for (int s = 0; s < slots; s++) {
        // Counting a free slot would set the flag and return the inverted starting box when no
        // live object remains.
        if (minX[s] > maxX[s]) continue;
        aabbMin.setMin(btVector3(minX[s], minY[s], minZ[s]));
        aabbMax.setMax(btVector3(maxX[s], maxY[s], maxZ[s]));
        any = true;
    }
    if (!any) aabbMin = aabbMax = btVector3(0, 0, 0);
}
