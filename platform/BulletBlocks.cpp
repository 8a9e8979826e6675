#include "platform/BulletBlocks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

namespace {

// Every block starts with a header of this size, which keeps the 16-byte alignment Bullet
// asks for (the system allocator's blocks are 16-aligned here).
constexpr size_t kBlockHeader = 16;
constexpr size_t kBlockStep = 16;
constexpr size_t kLargestCached = 2048;  // larger blocks go straight back to the system
constexpr int kClasses = int(kLargestCached / kBlockStep) + 1;

struct BlockHeader {
    void* start;     // what the system allocator returned
    uint32_t size;   // the size class in steps; 0: not cached
    uint32_t unused;
};
static_assert(sizeof(BlockHeader) <= kBlockHeader);

struct BlockCache {
    std::vector<void*> free[kClasses];
    ~BlockCache();
};

thread_local bool blockCacheGone = false;  // the thread is ending: blocks go to the system
thread_local BlockCache blockCache;

BlockCache::~BlockCache() {
    blockCacheGone = true;
    for (auto& list : free) {
        for (void* p : list) std::free(p);
    }
}

void* AllocateBlock(size_t size, int alignment) {
    size_t steps = size == 0 ? 1 : (size + kBlockStep - 1) / kBlockStep;
    if (alignment <= int(kBlockHeader) && steps * kBlockStep <= kLargestCached && !blockCacheGone) {
        std::vector<void*>& list = blockCache.free[steps];
        void* start;
        if (!list.empty()) {
            start = list.back();
            list.pop_back();
        } else {
            start = std::malloc(kBlockHeader + steps * kBlockStep);
            if (!start) return nullptr;
        }
        auto* h = static_cast<BlockHeader*>(start);
        h->start = start;
        h->size = uint32_t(steps);
        return static_cast<char*>(start) + kBlockHeader;
    }
    // Large, or aligned past the header: the header sits right before the aligned block.
    size_t align = alignment > int(kBlockHeader) ? size_t(alignment) : kBlockHeader;
    char* start = static_cast<char*>(std::malloc(size + align + kBlockHeader));
    if (!start) return nullptr;
    uintptr_t at = (reinterpret_cast<uintptr_t>(start) + kBlockHeader + align - 1) & ~(uintptr_t(align) - 1);
    auto* h = reinterpret_cast<BlockHeader*>(at - kBlockHeader);
    h->start = start;
    h->size = 0;
    return reinterpret_cast<void*>(at);
}

void FreeBlock(void* block) {
    if (!block) return;
    auto* h = reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - kBlockHeader);
    if (h->size == 0 || blockCacheGone) {
        std::free(h->start);
        return;
    }
    blockCache.free[h->size].push_back(h->start);
}

}  // namespace

void UseBulletBlockCache() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustomAligned(AllocateBlock, FreeBlock); });
}
