#include "base/xFixedPool.h"


namespace x {

namespace {

std::atomic<int64_t> gLiveChunks{0};

constexpr size_t kLink = sizeof(void*);

constexpr size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

} // namespace

// A chunk starts with its live count, then the blocks, each behind a link to the chunk.
struct FixedPool::Chunk {
    std::atomic<uint32_t> live;
};

constexpr size_t kChunkHeader = RoundUp(sizeof(std::atomic<uint32_t>), alignof(std::max_align_t));

FixedPool::FixedPool(size_t blockSize, uint32_t blocksPerChunk)
    : stride_(RoundUp(blockSize == 0 ? 1 : blockSize, kLink) + kLink),
      blocksPerChunk_(blocksPerChunk == 0 ? 1 : blocksPerChunk)
{
}

FixedPool::~FixedPool()
{
    // Blocks never handed out count as freed; a chunk with blocks still in use lives on
    // until their owners free them.
    if (current_ != nullptr && next_ != end_)
        DropBlocks(current_, static_cast<uint32_t>((end_ - next_) / stride_));
}

void* FixedPool::Alloc()
{
    if (next_ == end_) {
        const size_t bytes = kChunkHeader + blocksPerChunk_ * stride_;
        unsigned char* raw = static_cast<unsigned char*>(::operator new(bytes));
        current_ = new (raw) Chunk{};
        current_->live.store(blocksPerChunk_, std::memory_order_relaxed);
        next_ = raw + kChunkHeader;
        end_ = raw + bytes;
        gLiveChunks.fetch_add(1, std::memory_order_relaxed);
    }
    unsigned char* slot = next_;
    *reinterpret_cast<Chunk**>(slot) = current_;
    next_ += stride_;
    return slot + kLink;
}

void FixedPool::Free(void* block)
{
    if (block == nullptr)
        return;
    Chunk* chunk = *reinterpret_cast<Chunk**>(static_cast<unsigned char*>(block) - kLink);
    DropBlocks(chunk, 1);
}

void FixedPool::DropBlocks(Chunk* chunk, uint32_t blocks)
{
    if (chunk->live.fetch_sub(blocks, std::memory_order_acq_rel) == blocks) {
        chunk->~Chunk();
        ::operator delete(static_cast<void*>(chunk));
        gLiveChunks.fetch_sub(1, std::memory_order_relaxed);
    }
}

int64_t FixedPool::LiveChunks() { return gLiveChunks.load(std::memory_order_relaxed); }

namespace {

constexpr size_t kSlots = FixedPool::kMaxPooledSize / 8;

// Plain storage that outlives the thread's destructors: a pool asked for after the
// clean-up ran (from another object's destructor) is simply never freed.
thread_local FixedPool* tPools[kSlots] = {};
thread_local bool tCleanupArmed = false;

struct PoolCleanup {
    ~PoolCleanup()
    {
        for (FixedPool*& pool : tPools) {
            delete pool;
            pool = nullptr;
        }
    }
};

} // namespace

FixedPool* PoolForSize(size_t size)
{
    if (!tCleanupArmed) {
        tCleanupArmed = true;
        thread_local PoolCleanup cleanup;
        (void)cleanup;
    }
    FixedPool*& pool = tPools[size == 0 ? 0 : (size - 1) / 8];
    if (pool == nullptr)
        pool = new FixedPool(((size == 0 ? 0 : (size - 1) / 8) + 1) * 8);
    return pool;
}

} // namespace x
