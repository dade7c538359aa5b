#pragma once
// The interface every allocator of the memory manager implements, and the allocation statistics
// the memory overview shows. Allocators are created and owned by the MemoryManager (placed in its
// static arena, never freed); each does its own locking, so every operation is callable from any
// thread unless the allocator is thread-local.
#include "Runtime/Allocator/AllocationStatistics.h"

#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    // name: a static text shown in reports; threadLocal: the allocator serves one thread only,
    // so its statistics need no per-thread slots.
    explicit BaseAllocator(const char* name, bool threadLocal = false);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Null when the memory could not be had. The memory manager raises every alignment to a power
    // of two of at least 16 before it gets here.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* ptr, size_t size, size_t alignment) = 0;
    // Not checked: the pointer must be one this allocator handed out (see TryDeallocate).
    virtual void Deallocate(void* ptr) = 0;
    // Releases the block when this allocator owns it; false (and nothing done) otherwise.
    virtual bool TryDeallocate(void* ptr);
    // Whether the pointer is the start of a live block of this allocator. Never touches memory
    // the allocator does not own, so any pointer may be asked about.
    virtual bool Contains(const void* ptr) const = 0;
    // The size requested for an owned block.
    virtual size_t GetPtrSize(const void* ptr) const = 0;
    // False while the allocator cannot serve the calling thread (per-thread allocators).
    virtual bool IsAssigned() const;
    virtual bool CheckIntegrity();

    virtual size_t GetAllocatedMemorySize() const;
    virtual size_t GetReservedMemorySize() const;
    virtual size_t GetPeakAllocatedMemorySize() const;
    virtual size_t GetAllocatorOverhead() const;
    virtual int GetNumberOfAllocations() const;

    // Called by the memory manager on every engine thread's start and end, and once per frame.
    virtual void ThreadInitialize(BaseAllocator* allocator);
    virtual void ThreadCleanup();
    virtual void FrameMaintenance(bool cleanup);

    const char* GetName() const { return m_Name; }
    // Unique per constructed allocator, starting at 1.
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    bool IsThreadLocal() const { return m_IsThreadLocal; }

protected:
    // One block came (went): size counts as allocated, overhead as bookkeeping, reserved as taken
    // from the system.
    [[gnu::always_inline]] void AddAllocationStatistics(size_t size, size_t overhead, size_t reserved)
    {
        m_Statistics.Add(size, overhead, reserved);
    }
    [[gnu::always_inline]] void RemoveAllocationStatistics(size_t size, size_t overhead, size_t reserved)
    {
        m_Statistics.Remove(size, overhead, reserved);
    }
    // A live block kept whole for reuse, handed out again, and released for good while kept (see
    // AllocationStatistics::Keep): its counts stay while it is kept.
    [[gnu::always_inline]] void KeepAllocationStatistics(size_t size) { m_Statistics.Keep(size); }
    [[gnu::always_inline]] void TakeKeptAllocationStatistics(size_t keptSize, size_t size)
    {
        m_Statistics.TakeKept(keptSize, size);
    }
    // For the calling thread's own statistics slot, given (AllocationStatistics::t_SlotIndex, checked).
    [[gnu::always_inline]] bool TryKeepAllocationStatistics(int slot, size_t size)
    {
        return m_Statistics.TryKeepInOwnSlot(slot, size);
    }
    [[gnu::always_inline]] bool TryTakeKeptAllocationStatistics(int slot, size_t keptSize, size_t size)
    {
        return m_Statistics.TryTakeKeptFromOwnSlot(slot, keptSize, size);
    }
    void RemoveKeptAllocationStatistics(size_t size, size_t overhead, size_t reserved)
    {
        m_Statistics.RemoveKept(size, overhead, reserved);
    }
    // Bookkeeping that is not tied to one block (tree nodes, tables); may be negative.
    void AddOverhead(int64_t overheadDelta);

private:
    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    bool m_IsThreadLocal;
    // Per-thread counters summed when read (see AllocationStatistics for how the peak stays right).
    AllocationStatistics m_Statistics;
};
