#pragma once
// Versioned handles shared between the main thread and the mixing side: a handle names a slot and
// the version the slot had when it was issued, so every copy of a freed handle reads as invalid.
// Slots come from and return to a lock-free free list and are never freed while handed out.
//
// Threads: any; a slot is written only by the side that owns or frees it.
#include "Runtime/ThreadPrimitives/AtomicNode.h"

#include <atomic>
#include <cstdint>

class AtomicStack;

struct HandleSlot : AtomicNode
{
    std::atomic<int32_t> index{-1}; // the slot's entry in its owner's table; -1 while free
    std::atomic<int32_t> version{0};
    HandleSlot* nextCreated = nullptr; // the owning list's chain of every slot it made
};

// The marker of a free table entry (index -1, version 0).
HandleSlot* GetEmptyHandleSlot();

struct DSPHandle
{
    HandleSlot* slot = nullptr;
    int32_t version = 0;

    bool IsValid() const { return slot != nullptr && slot->version.load(std::memory_order_acquire) == version; }
    // Valid and placed in a table entry: what command execution requires.
    bool IsPlaced() const { return IsValid() && slot->index.load(std::memory_order_acquire) != -1; }
    int32_t GetIndex() const { return IsValid() ? slot->index.load(std::memory_order_acquire) : -1; }
};

class ConcurrentFreeList
{
public:
    static constexpr uint32_t kDefaultPreallocated = 128;

    explicit ConcurrentFreeList(uint32_t preallocated = kDefaultPreallocated);
    // Frees every slot the list made, also those still handed out: no handle of it may be used after.
    ~ConcurrentFreeList();
    ConcurrentFreeList(const ConcurrentFreeList&) = delete;
    ConcurrentFreeList& operator=(const ConcurrentFreeList&) = delete;

    // A handle on a slot from the list, or a new slot when it is empty; its index is -1.
    DSPHandle Allocate();
    // Invalidates every copy of handle (index -1, version + 1) and returns its slot. Invalid handles
    // change nothing.
    void Free(const DSPHandle& handle);
    // Returns a slot whose handle was already invalidated.
    void PushSlot(HandleSlot* slot);

private:
    HandleSlot* CreateSlot();

    AtomicStack* m_Stack;
    std::atomic<HandleSlot*> m_Created{nullptr};
};
