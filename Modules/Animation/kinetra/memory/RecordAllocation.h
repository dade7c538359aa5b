#pragma once
// Placing runtime records and their arrays in memory from a kinetra allocator.
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include <cstring>
#include <new>

namespace kinetra::memory
{
// A default-constructed record, at alignment 8 or its own where larger.
template <class T> T* NewRecord(RuntimeBaseAllocator& allocator)
{
    return new (allocator.Allocate(sizeof(T), alignof(T) > 8 ? alignof(T) : 8)) T;
}

// count zero-filled entries (trivial types only), or null for none.
template <class T> T* NewZeroedArray(RuntimeBaseAllocator& allocator, uint32_t count, uint64_t alignment)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(uint64_t(count) * sizeof(T), alignment);
    memset(memory, 0, uint64_t(count) * sizeof(T));
    return static_cast<T*>(memory);
}

// count copies of value, or null for none.
template <class T>
T* NewFilledArray(RuntimeBaseAllocator& allocator, uint32_t count, const T& value, uint64_t alignment)
{
    if (count == 0)
        return nullptr;
    T* values = static_cast<T*>(allocator.Allocate(uint64_t(count) * sizeof(T), alignment));
    for (uint32_t i = 0; i < count; ++i)
        new (&values[i]) T(value);
    return values;
}

// count default-constructed entries, or null for none.
template <class T> T* NewArray(RuntimeBaseAllocator& allocator, uint32_t count)
{
    if (count == 0)
        return nullptr;
    T* values = static_cast<T*>(allocator.Allocate(uint64_t(count) * sizeof(T), alignof(T)));
    for (uint32_t i = 0; i < count; ++i)
        new (&values[i]) T();
    return values;
}
} // namespace kinetra::memory
