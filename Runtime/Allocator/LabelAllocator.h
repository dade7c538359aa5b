#pragma once
// A standard-library allocator that takes its blocks from the memory manager under one label, for
// the ordered containers the engine's own containers do not cover (multisets and maps whose
// iterators must stay valid while entries come and go).
//
// Threads: as the container that uses it.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>

template <class T> struct LabelAllocator
{
    using value_type = T;
    MemLabelId label;

    explicit LabelAllocator(MemLabelId memLabel) noexcept : label(memLabel) {}
    template <class U> LabelAllocator(const LabelAllocator<U>& other) noexcept : label(other.label) {}

    T* allocate(size_t count)
    {
        return static_cast<T*>(
            AllocateWithLabel(count * sizeof(T), label, alignof(T) < 16 ? 16 : alignof(T), __FILE__, __LINE__));
    }
    void deallocate(T* block, size_t) noexcept { FreeWithLabel(block, label); }
    template <class U> bool operator==(const LabelAllocator<U>& other) const noexcept { return label == other.label; }
};
