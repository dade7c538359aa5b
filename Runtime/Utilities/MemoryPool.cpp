/*
 * Serves blocks from an intrusive free list and adds a bubble when that list runs dry. Allocate
 * pops the head, Deallocate pushes, and both keep the poisoning in step: a block is unpoisoned
 * before its link is read and poisoned after its link is written. The bubble array is what
 * DeallocateAll walks to give memory back. A separate mutex-guarded list records pools by address,
 * and the destructor takes the pool out of it.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Allocator/AsanPoisoning.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstring>

namespace MemoryPoolLocal
{
constexpr const char* kSourceFile = "Runtime/Utilities/MemoryPool";
constexpr int kBubbleLine = 101;
constexpr int kOutOfMemoryLine = 124;
constexpr int kTooLargeLine = 148;

// Integer division drops the remainder, so 5000 with granularity 4096 gives 9095 / 4096 = 2, hence
// 8192; an exact multiple stays as it is.
uint32_t RoundUp(uint32_t value, uint32_t granularity)
{
    return (value + granularity - 1) / granularity * granularity;
}

// Blocks need not be pointer-aligned (any block size of 8 or more is allowed), so the link is
// copied bytewise.
void* ReadLink(const void* block)
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

void WriteLink(void* block, void* next)
{
    memcpy(block, &next, sizeof(next));
}

void ReportError(const char* message, int line)
{
    LogWithMode(kModeError, message, kSourceFile, line);
}

// The pools alive since the start-up pass. Pools register from any thread.
struct PoolList
{
    explicit PoolList(MemLabelId label) : pools(label) {}
    Mutex mutex;
    dynamic_array<MemoryPool*> pools; // guarded by mutex
};

constinit RuntimeStatic<PoolList, RuntimeStaticCreation::AtStartup> s_PoolList(kMemPoolAlloc);
} // namespace MemoryPoolLocal

// The initialisers build on each other, so m_BlockSize, m_BubbleSize and m_BlocksPerBubble must
// stay declared in this order. With blockSize 48 and bubbleSize 4096 a bubble holds 85 blocks, and
// its last 16 bytes go unused.
MemoryPool::MemoryPool(MemLabelId label, const char* name, uint32_t blockSize, uint32_t bubbleSize, uint32_t alignment)
    : m_BlockSize(std::max(blockSize, kMinBlockSize)),
      m_BubbleSize(MemoryPoolLocal::RoundUp(std::max(bubbleSize, m_BlockSize), kBubbleGranularity)),
      m_BlocksPerBubble(m_BubbleSize / m_BlockSize), m_Bubbles(label), m_Alignment(alignment), m_Label(label)
{
    (void)name;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
    using namespace MemoryPoolLocal;
    // Keeps the list free of dangling addresses.
    if (PoolList* list = s_PoolList.GetIfCreated())
    {
        Mutex::AutoLock lock(list->mutex);
        auto it = std::find(list->pools.begin(), list->pools.end(), this);
        if (it != list->pools.end())
            list->pools.erase_swap_back(it);
    }
}

void* MemoryPool::Allocate(size_t size)
{
    using namespace MemoryPoolLocal;
    if (size > m_BlockSize)
    {
        ReportError(FormatString("requested larger amount than block size! requested: %d, blocksize: %d",
                           static_cast<int>(size), static_cast<int>(m_BlockSize))
                        .c_str(),
                    kTooLargeLine);
        return nullptr;
    }
    if (m_HeadOfFreeList == nullptr)
    {
        AddBubble();
        if (m_HeadOfFreeList == nullptr)
            return nullptr;
    }
    void* block = m_HeadOfFreeList;
    // The link lies inside the poisoned block, so the block is opened before ReadLink.
    UnpoisonAllocatorMemory(block, m_BlockSize);
    m_HeadOfFreeList = ReadLink(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // Written while the block is still accessible; poisoning first would make this write an
    // AddressSanitizer error.
    MemoryPoolLocal::WriteLink(block, m_HeadOfFreeList);
    m_HeadOfFreeList = block;
    PoisonAllocatorMemory(block, m_BlockSize);
}

void MemoryPool::AddBubble()
{
    using namespace MemoryPoolLocal;
    // A pool with growth off returns without the error below; Allocate then sees the empty list
    // and returns null.
    if (!m_AllowGrowth)
        return;
    char* bubble = static_cast<char*>(AllocateWithLabel(m_BubbleSize, m_Label, m_Alignment, kSourceFile, kBubbleLine));
    if (bubble != nullptr)
    {
        m_Bubbles.push_back(bubble);
        // Address order, so consecutive allocations walk the bubble forwards; the last block
        // links to what was free before.
        char* block = bubble;
        // Stops one block short: with 3 blocks it links 0 to 1 and 1 to 2, and leaves block at 2
        // for the line after the loop.
        for (uint32_t i = 0; i + 1 < m_BlocksPerBubble; ++i, block += m_BlockSize)
            WriteLink(block, block + m_BlockSize);
        WriteLink(block, m_HeadOfFreeList);
        m_HeadOfFreeList = bubble;
        PoisonAllocatorMemory(bubble, m_BubbleSize);
    }
    if (m_HeadOfFreeList == nullptr)
        ReportError("out of memory!", kOutOfMemoryLine);
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
    {
        // Blocks still on the free list are poisoned, and the memory must go back to its allocator
        // accessible.
        UnpoisonAllocatorMemory(bubble, m_BubbleSize);
        FreeWithLabel(bubble, m_Label);
    }
    m_Bubbles.clear_dealloc();
    m_HeadOfFreeList = nullptr;
}

size_t MemoryPool::CountFreeBlocks() const
{
    size_t count = 0;
    for (const void* block = m_HeadOfFreeList; block != nullptr; ++count)
    {
        // Opens just the link word of the free block and closes it again, so the rest stays
        // poisoned throughout.
        UnpoisonAllocatorMemory(block, sizeof(void*));
        const void* next = MemoryPoolLocal::ReadLink(block);
        PoisonAllocatorMemory(block, sizeof(void*));
        block = next;
    }
    return count;
}

void RegisterMemoryPool(MemoryPool& pool)
{
    using namespace MemoryPoolLocal;
    if (PoolList* list = s_PoolList.GetIfCreated())
    {
        Mutex::AutoLock lock(list->mutex);
        list->pools.push_back(&pool);
    }
}

bool IsMemoryPoolRegistered(const MemoryPool& pool)
{
    using namespace MemoryPoolLocal;
    PoolList* list = s_PoolList.GetIfCreated();
    if (list == nullptr)
        return false;
    Mutex::AutoLock lock(list->mutex);
    return std::find(list->pools.begin(), list->pools.end(), &pool) != list->pools.end();
}

void RegisterMemoryPoolList()
{
    using namespace MemoryPoolLocal;
    s_PoolList.SetAllocationNames("Memory Pools", "MemoryPoolList");
    s_PoolList.Register();
}
