#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <new>
#include <set>

namespace x {

// Blocks of one size carved from chunks of 64. Handing out a block is one bump of a
// pointer; a freed block is never reused, and a chunk goes back to the heap as a whole
// once every one of its blocks has been handed out and freed.
class FixedPool {
public:
    static constexpr uint32_t kBlocksPerChunk = 64;
    static constexpr size_t kMaxPooledSize = 184;

    explicit FixedPool(size_t blockSize, uint32_t blocksPerChunk = kBlocksPerChunk);
    ~FixedPool();
    FixedPool(const FixedPool&) = delete;
    FixedPool& operator=(const FixedPool&) = delete;

    void* Alloc();
    static void Free(void* block);   // any block of any pool, from any thread

    // Chunks of every pool that are still on the heap (for tests and leak checks).
    static int64_t LiveChunks();

private:
    struct Chunk;
    static void DropBlocks(Chunk* chunk, uint32_t blocks);

    size_t stride_;
    uint32_t blocksPerChunk_;
    Chunk* current_ = nullptr;
    unsigned char* next_ = nullptr;
    unsigned char* end_ = nullptr;
};

// The pool for nodes of one size (rounded up to 8 bytes). Each thread has its own set
// of pools, so handing out needs no lock; freeing only touches the block's chunk.
FixedPool* PoolForSize(size_t size);

// The standard-allocator face of the pools: single nodes up to 184 bytes come from
// them, anything else from the heap.
template <class T>
class allocator {
public:
    using value_type = T;

    allocator() noexcept = default;
    template <class U>
    allocator(const allocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        if (Pooled(n))
            return static_cast<T*>(PoolForSize(sizeof(T))->Alloc());
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }

    void deallocate(T* p, size_t n) noexcept
    {
        if (Pooled(n))
            FixedPool::Free(p);
        else
            ::operator delete(p);
    }

    template <class U>
    bool operator==(const allocator<U>&) const noexcept { return true; }

private:
    static constexpr bool Pooled(size_t n)
    {
        return n == 1 && sizeof(T) <= FixedPool::kMaxPooledSize && alignof(T) <= alignof(void*);
    }
};

template <class T>
using list = std::list<T, allocator<T>>;
template <class K, class V, class Less = std::less<K>>
using map = std::map<K, V, Less, allocator<std::pair<const K, V>>>;
template <class K, class Less = std::less<K>>
using set = std::set<K, Less, allocator<K>>;

} // namespace x
