/*
 * Exercises the allocator that Bullet reaches through btAlignedAlloc once UseBulletBlockCache() is
 * set: raw addresses are compared to show which freed block comes back for which size, and a
 * sanitizer build also checks that a waiting block stays poisoned.
 */
#include <cstdint>

#include <gtest/gtest.h>
#include <LinearMath/btAlignedAllocator.h>

#include "platform/BulletBlocks.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLOCKS_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BLOCKS_TEST_ASAN 1
#endif

TEST(BulletBlocksTest, AFreedBlockIsHandedOutAgainForItsSizeOnly) {
    UseBulletBlockCache();
    void* a = btAlignedAlloc(72, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    btAlignedFree(a);
    // Asked for while a is free, so a cache that ignored size would hand a out here.
    void* other = btAlignedAlloc(400, 16);
    void* again = btAlignedAlloc(72, 16);
    EXPECT_NE(other, a) << "another size class takes a block of its own";
    EXPECT_EQ(again, a) << "the block the last free gave back";
    // Past the header's alignment the block comes from the system, aligned as asked.
    void* wide = btAlignedAlloc(72, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    btAlignedFree(wide);
    btAlignedFree(again);
    btAlignedFree(other);
}

#ifdef BLOCKS_TEST_ASAN
TEST(BulletBlocksTest, UsingAFreedBlockIsStillReportedByTheSanitizer) {
    // This style runs the child from a fresh start of the test binary instead of a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UseBulletBlockCache();
    // volatile keeps the compiler from dropping the write to freed memory below.
    auto* block = static_cast<volatile char*>(btAlignedAlloc(48, 16));
    block[0] = 1;
    btAlignedFree(const_cast<char*>(block));
    EXPECT_DEATH(block[0] = 2, "use-after-poison");
    // The cache hands it out again whole and usable.
    auto* again = static_cast<volatile char*>(btAlignedAlloc(48, 16));
    EXPECT_EQ(again, block);
    again[47] = 3;
    btAlignedFree(const_cast<char*>(again));
}
#endif
