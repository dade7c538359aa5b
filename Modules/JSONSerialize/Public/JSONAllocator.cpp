/*
 * Routes the three allocator calls of the JSON library to the engine's labelled functions, using
 * one label and one alignment throughout so that a block from any instance can be resized or freed
 * by another.
 */
#include "Modules/JSONSerialize/Public/JSONAllocator.h"

#include "Runtime/Allocator/AllocationFunctions.h"

namespace JSONAllocatorDetail
{
constexpr size_t kAlignment = 16;
}

void* JSONAllocator::Malloc(size_t size)
{
    if (size == 0)
        return nullptr;
    return AllocateWithLabel(size, kMemTempAlloc, JSONAllocatorDetail::kAlignment, __FILE__, __LINE__);
}

void* JSONAllocator::Realloc(void* originalPtr, size_t originalSize, size_t newSize)
{
    // Size 0 is handled here, so ReallocateWithLabel never sees it.
    if (newSize == 0)
    {
        Free(originalPtr);
        return nullptr;
    }
    return ReallocateWithLabel(originalPtr, newSize, JSONAllocatorDetail::kAlignment, kMemTempAlloc,
                               kAllocateOptionNone, __FILE__, __LINE__);
}

void JSONAllocator::Free(void* ptr)
{
    FreeWithLabel(ptr, kMemTempAlloc);
}
