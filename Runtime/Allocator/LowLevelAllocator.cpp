#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdlib>
#include <malloc.h>

void* LowLevelAllocator::Malloc(size_t size)
{
    return malloc(size);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    return realloc(ptr, size);
}

void LowLevelAllocator::Free(void* ptr)
{
    free(ptr);
}

size_t LowLevelAllocator::UsableSize(void* ptr)
{
    return malloc_usable_size(ptr);
}
