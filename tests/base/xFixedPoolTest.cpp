/*
 * Checks how a pool of equal blocks opens and releases its chunks of 64 blocks. Free is static and
 * takes just the block, so a block may be returned after its pool is gone or from another thread.
 * The live chunk count is shared by all pools, which is why the first test measures against a
 * starting value.
 */
#include "base/xFixedPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(FixedPool, ChunksOpenAtTheSixtyFifthBlockAndCloseWhenAllAreFreed)
{
    const int64_t before = x::FixedPool::LiveChunks();
    std::vector<void*> blocks;
    {
        x::FixedPool pool(24);
        for (int i = 0; i < 64; ++i)
            blocks.push_back(pool.Alloc());
        EXPECT_EQ(x::FixedPool::LiveChunks(), before + 1);
        blocks.push_back(pool.Alloc());
        EXPECT_EQ(x::FixedPool::LiveChunks(), before + 2);

        // Frees blocks 0 to 62 and leaves block 63 to hold the first chunk open.
        for (int i = 0; i < 63; ++i)
            x::FixedPool::Free(blocks[i]);
        EXPECT_EQ(x::FixedPool::LiveChunks(), before + 2);   // 63 of 64 freed: stays
        x::FixedPool::Free(blocks[63]);
        EXPECT_EQ(x::FixedPool::LiveChunks(), before + 1);
    }
    // The pool is gone but its last block is still in use: the chunk waits for it.
    EXPECT_EQ(x::FixedPool::LiveChunks(), before + 1);
    x::FixedPool::Free(blocks[64]);
    EXPECT_EQ(x::FixedPool::LiveChunks(), before);
}

TEST(FixedPool, BlocksAreDistinctAndAligned)
{
    x::FixedPool pool(12);
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i) {
        void* b = pool.Alloc();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(void*), 0u);
        // Fills the whole requested size, so that the block is really used up to its twelfth byte.
        std::memset(b, 0xAB, 12);
        blocks.push_back(b);
    }
    // Sorting puts equal addresses side by side, where adjacent_find would see a block handed out
    // twice.
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end());
    for (void* b : blocks)
        x::FixedPool::Free(b);
}

TEST(FixedPool, ContainersOnThePoolsWorkAcrossThreads)
{
    x::list<int> shared;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i)
            shared.push_back(i);
    });
    worker.join();
    x::map<int, int> m;
    for (int v : shared)
        m[v] = v * 2;
    shared.clear();   // nodes handed out by the worker, freed here
    EXPECT_EQ(m.size(), 1000u);
    EXPECT_EQ(m[999], 1998);
}

} // namespace
