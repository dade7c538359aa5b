/*
 * Keeps free lists of connection blocks, one per size class, so that a playable's input and output
 * arrays can be reused instead of allocated each time. Acquire pops a block or makes one when the
 * list is empty; release empties the block and pushes it back; growing swaps a block for one of a
 * larger class. A miss in Acquire sets a flag that the next refill acts on. The lists and counters
 * are shared between threads, the counters through relaxed atomics that order nothing else.
 */
#include "Runtime/Director/Core/ConnectionBlock.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Director/Core/PoolChain.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Threads/AtomicStack.h"

#include <atomic>
#include <cstddef>

namespace ConnectionBlockCpp
{
// Between operations, m_Allocated equals m_InUse plus m_Pooled. Code that moves a block has to
// adjust the matching counters.
struct SizeClassPool
{
    AtomicStack m_Free;
    std::atomic<uint32_t> m_Allocated{0};
    std::atomic<uint32_t> m_InUse{0};
    std::atomic<uint32_t> m_Pooled{0};
    std::atomic<bool> m_Released{false}; // a block came back since the list was last put in order
};
SizeClassPool s_Pools[kConnectionBlockSizeClasses];
std::atomic<bool> s_RefillRequested{false};

constexpr size_t kLinkOffset = offsetof(ConnectionBlock, m_PoolLink);

// One allocation holds the record, then the inputs, then the outputs: class 1 has room for 8
// PlayableInput followed by 8 Playable pointers. The new block belongs to the caller and is
// counted as allocated, but not yet as in use or pooled.
ConnectionBlock* MakeBlock(int32_t sizeClass)
{
    const size_t capacity = GetConnectionBlockClassCapacity(sizeClass);
    // Alignment never increases along the layout, so each array can start right where the previous
    // part ends, without padding.
    static_assert(alignof(ConnectionBlock) >= alignof(PlayableInput) && alignof(PlayableInput) >= alignof(Playable*));
    ConnectionBlock* block = NewPoolRecord<ConnectionBlock>(capacity * (sizeof(PlayableInput) + sizeof(Playable*)));
    block->m_SizeClass = sizeClass;
    block->m_Capacity = capacity;
    // The arrays' buffers of the class follow the record, so a walk over a playable's connections reads
    // them beside it; only the largest class's doubling moves them into blocks of their own.
    PlayableInput* inputs = reinterpret_cast<PlayableInput*>(block + 1);
    Playable** outputs = reinterpret_cast<Playable**>(inputs + capacity);
    block->m_Inputs.wrap_external(inputs, inputs + capacity);
    block->m_Inputs.clear();
    block->m_Outputs.wrap_external(outputs, outputs + capacity);
    block->m_Outputs.clear();
    s_Pools[sizeClass].m_Allocated.fetch_add(1, std::memory_order_relaxed);
    return block;
}

// Leaves m_InUse alone, so it serves both released blocks and new ones that were never handed out.
void PoolBlock(ConnectionBlock* block)
{
    SizeClassPool& pool = s_Pools[block->m_SizeClass];
    pool.m_Free.Push(&block->m_PoolLink);
    pool.m_Pooled.fetch_add(1, std::memory_order_relaxed);
}

// The smallest class whose arrays hold inputCount entries without being full; the largest when none does.
int32_t ClassFor(size_t inputCount)
{
    int32_t sizeClass = 0;
    // A count equal to the capacity moves on to the next class: 3 inputs fit class 0 with its 4
    // entries, while 4 inputs need class 1.
    while (sizeClass + 1 < kConnectionBlockSizeClasses && inputCount >= GetConnectionBlockClassCapacity(sizeClass))
        ++sizeClass;
    return sizeClass;
}
} // namespace ConnectionBlockCpp

size_t GetConnectionBlockClassCapacity(int32_t sizeClass)
{
    // Classes hold 4, 8, 16 entries and so on, doubling each time. The class is not checked here.
    return size_t{4} << sizeClass;
}

ConnectionBlock* AcquireConnectionBlock(int32_t sizeClass)
{
    using namespace ConnectionBlockCpp;
    QUARN_FAIL_RETURN_IF(sizeClass < 0 || sizeClass >= kConnectionBlockSizeClasses, nullptr,
                         "connection block size class out of range");
    SizeClassPool& pool = s_Pools[sizeClass];
    ConnectionBlock* block;
    if (AtomicNode* link = pool.m_Free.Pop())
    {
        pool.m_Pooled.fetch_sub(1, std::memory_order_relaxed);
        block = RecordOfPoolLink<ConnectionBlock, kLinkOffset>(link);
    }
    else
    {
        block = MakeBlock(sizeClass);
        // The list ran dry, so this call pays for an allocation and asks for a refill to spare
        // later ones.
        s_RefillRequested.store(true, std::memory_order_relaxed);
    }
    pool.m_InUse.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void ReleaseConnectionBlock(ConnectionBlock* block)
{
    using namespace ConnectionBlockCpp;
    if (block == nullptr)
        return;
    // Emptied before the push, because another thread may pop the block as soon as it is on the
    // list. For the same reason the caller must not touch it after this call.
    block->m_Inputs.clear();
    block->m_Outputs.clear();
    s_Pools[block->m_SizeClass].m_InUse.fetch_sub(1, std::memory_order_relaxed);
    // Set here and not in PoolBlock, so blocks added by a refill do not cause a reordering.
    s_Pools[block->m_SizeClass].m_Released.store(true, std::memory_order_relaxed);
    PoolBlock(block);
}

// Callers must go on with the returned pointer, since the old block may already be back in the
// pool. The result always has room for more than inputCount inputs.
ConnectionBlock* GrowConnectionBlock(ConnectionBlock* block, size_t inputCount)
{
    using namespace ConnectionBlockCpp;
    if (inputCount < block->m_Capacity)
        return block;
    const int32_t sizeClass = ClassFor(inputCount);
    if (sizeClass <= block->m_SizeClass)
    {
        // The largest class: the arrays double until the inputs fit without filling them.
        while (inputCount >= block->m_Capacity)
            block->m_Capacity *= 2;
        block->m_Inputs.reserve(block->m_Capacity, true);
        block->m_Outputs.reserve(block->m_Capacity, true);
        return block;
    }
    ConnectionBlock* larger = AcquireConnectionBlock(sizeClass);
    // Both arrays are copied before the old block is released, as the release clears them.
    larger->m_Inputs.assign(block->m_Inputs.begin(), block->m_Inputs.end());
    larger->m_Outputs.assign(block->m_Outputs.begin(), block->m_Outputs.end());
    ReleaseConnectionBlock(block);
    // Returns at once if the new block is large enough; otherwise it is of the largest class and
    // the call doubles its arrays.
    return GrowConnectionBlock(larger, inputCount);
}

void RefillConnectionBlockPool()
{
    using namespace ConnectionBlockCpp;
    // Cleared first: a request made by another thread during the refill is kept for the next one.
    if (!s_RefillRequested.exchange(false, std::memory_order_relaxed))
        return;
    for (int32_t sizeClass = 0; sizeClass < kConnectionBlockSizeClasses; ++sizeClass)
    {
        SizeClassPool& pool = s_Pools[sizeClass];
        if (!pool.m_Free.IsEmpty())
            continue;
        // Read once before the loop, because MakeBlock raises the counter. A class with 6 blocks,
        // all in use, gets 6 more; one that never had a block gets none.
        const uint32_t made = pool.m_Allocated.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < made; ++i)
            PoolBlock(MakeBlock(sizeClass));
    }
}

void OrderPooledConnectionBlocks()
{
    using namespace ConnectionBlockCpp;
    for (SizeClassPool& pool : s_Pools)
        if (pool.m_Released.exchange(false, std::memory_order_relaxed))
            OrderPoolByAddress(pool.m_Free);
}

// Deletes only the blocks on the lists. Those in use stay valid and counted, and return to the
// pool when released.
void FreeConnectionBlockPool()
{
    using namespace ConnectionBlockCpp;
    for (SizeClassPool& pool : s_Pools)
    {
        const uint32_t freed = DeletePoolChain<ConnectionBlock, kLinkOffset>(pool.m_Free.PopAll());
        pool.m_Pooled.fetch_sub(freed, std::memory_order_relaxed);
        pool.m_Allocated.fetch_sub(freed, std::memory_order_relaxed);
    }
    s_RefillRequested.store(false, std::memory_order_relaxed);
}

// The three values are read one after another, so they may not add up while other threads acquire
// or release. An out-of-range class yields default counts.
ConnectionBlockPoolCounts GetConnectionBlockPoolCounts(int32_t sizeClass)
{
    using namespace ConnectionBlockCpp;
    ConnectionBlockPoolCounts counts;
    if (sizeClass < 0 || sizeClass >= kConnectionBlockSizeClasses)
        return counts;
    const SizeClassPool& pool = s_Pools[sizeClass];
    counts.m_Allocated = pool.m_Allocated.load(std::memory_order_relaxed);
    counts.m_InUse = pool.m_InUse.load(std::memory_order_relaxed);
    counts.m_Pooled = pool.m_Pooled.load(std::memory_order_relaxed);
    return counts;
}

bool IsConnectionBlockRefillRequested()
{
    return ConnectionBlockCpp::s_RefillRequested.load(std::memory_order_relaxed);
}
