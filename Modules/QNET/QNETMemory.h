#pragma once
// Where a host's messages, payloads and packets come from: two thread-safe linear allocators (a
// block given out is never freed on its own; all go when the allocator does) and fixed-size pools.
// Each counts what is out, so the teardown can be checked to return everything.
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class QNETLinearAllocator
{
public:
    QNETLinearAllocator() = default;
    ~QNETLinearAllocator();
    QNETLinearAllocator(const QNETLinearAllocator&) = delete;
    QNETLinearAllocator& operator=(const QNETLinearAllocator&) = delete;

    // Any thread.
    void* Allocate(size_t size);
    // Counts the block back; its memory goes with the allocator.
    void Return(void* block);
    int32_t GetOutstanding() const { return m_Outstanding.load(std::memory_order_acquire); }

private:
    Mutex m_Mutex;
    dynamic_array<void*> m_Blocks{kMemNetwork}; // guarded by m_Mutex
    std::atomic<int32_t> m_Outstanding{0};
};

class QNETMemoryPool
{
public:
    explicit QNETMemoryPool(size_t elementSize);
    ~QNETMemoryPool();
    QNETMemoryPool(const QNETMemoryPool&) = delete;
    QNETMemoryPool& operator=(const QNETMemoryPool&) = delete;

    // Any thread.
    void* Allocate();
    void Free(void* element);
    int32_t GetOutstanding() const { return m_Outstanding.load(std::memory_order_acquire); }

private:
    size_t m_ElementSize;
    Mutex m_Mutex;
    dynamic_array<void*> m_Free{kMemNetwork}; // guarded by m_Mutex
    std::atomic<int32_t> m_Outstanding{0};
};
