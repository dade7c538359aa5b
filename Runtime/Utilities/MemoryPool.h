#pragma once
// Fixed-size blocks carved from large blocks ("bubbles"), for objects created and destroyed
// often. Allocation and release are one pop or push on an intrusive free list (a free block's
// first pointer-sized word links to the next). Freed blocks go back to the pool, never to the
// memory manager; bubbles are returned only by DeallocateAll or destruction. Under
// AddressSanitizer the blocks on the free list are poisoned.
//
// Threads: one thread at a time, or under the owner's lock.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class MemoryPool
{
public:
    static constexpr uint32_t kMinBlockSize = 8; // room for the free-list link
    static constexpr uint32_t kBubbleGranularity = 4096;

    // blockSize below 8 becomes 8; bubbleSize is rounded up to a multiple of 4096 (and to at
    // least one block). The name is for the caller's reports only and is not kept. Nothing is
    // allocated until the first Allocate.
    MemoryPool(MemLabelId label, const char* name, uint32_t blockSize, uint32_t bubbleSize, uint32_t alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Null, with an error, for a size above the block size; null when no bubble can be added.
    // The block's contents are whatever was there.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Null is ignored. The block must come from this pool and be in use.
    void Deallocate(void* block);
    // Frees every bubble; every block handed out becomes invalid. The pool can grow again.
    void DeallocateAll();

    // When false, no new bubble is added: Allocate fails once the free list is empty.
    void SetAllowGrowth(bool allow) { m_AllowGrowth = allow; }
    bool GetAllowGrowth() const { return m_AllowGrowth; }

    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetBubbleSize() const { return m_BubbleSize; }
    uint32_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    // Walks the free list: for tests and reports, not for hot paths.
    size_t CountFreeBlocks() const;

private:
    void AddBubble();

    uint32_t m_BlockSize;
    uint32_t m_BubbleSize;
    uint32_t m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_HeadOfFreeList = nullptr;
    bool m_AllowGrowth = true;
    uint32_t m_Alignment;
    MemLabelId m_Label;
};

// Records the pool in the process-wide list of pools, kept for memory reports.
// While the list does not exist (before the start-up pass or after the shutdown pass) the call
// does nothing. Any thread.
void RegisterMemoryPool(MemoryPool& pool);
// Whether the pool was recorded in the list since it was created.
bool IsMemoryPoolRegistered(const MemoryPool& pool);
// Registers the list with the start-up and shut-down registry (order 0, label PoolAlloc). Call it
// before the registry's initialisation pass, in PlayerStaticInit.
void RegisterMemoryPoolList();
