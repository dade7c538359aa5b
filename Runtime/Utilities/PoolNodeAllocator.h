#pragma once
// A standard-library allocator for node containers whose entries come and go all the time: single
// nodes come from a memory pool (a pop and a push on its free list), everything else (a hash
// table's bucket array, a node larger than the pool's blocks) from the memory manager under the
// pool's label. The pool must outlive every container that uses it.
//
// Threads: as the container and the pool.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cstddef>

template <class T> struct PoolNodeAllocator
{
    using value_type = T;
    MemoryPool* pool;

    explicit PoolNodeAllocator(MemoryPool& nodePool) noexcept : pool(&nodePool) {}
    template <class U> PoolNodeAllocator(const PoolNodeAllocator<U>& other) noexcept : pool(other.pool) {}

    T* allocate(size_t count)
    {
        if (FromPool(count))
            return static_cast<T*>(pool->Allocate(sizeof(T)));
        return static_cast<T*>(AllocateWithLabel(count * sizeof(T), pool->GetMemoryLabel(),
                                                 alignof(T) < 16 ? 16 : alignof(T), __FILE__, __LINE__));
    }
    void deallocate(T* block, size_t count) noexcept
    {
        if (FromPool(count))
            pool->Deallocate(block);
        else
            FreeWithLabel(block, pool->GetMemoryLabel());
    }
    template <class U> bool operator==(const PoolNodeAllocator<U>& other) const noexcept { return pool == other.pool; }

private:
    bool FromPool(size_t count) const { return count == 1 && sizeof(T) <= pool->GetBlockSize() && alignof(T) <= 16; }
};
