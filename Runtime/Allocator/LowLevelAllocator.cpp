#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

namespace LowLevelAllocatorFile
{
// Blocks this large are tables and arrays read all over (the object registry's ID map holds 32 MB
// at a million objects): on 4 KB pages nearly every random read also misses the TLB. They ask for
// huge pages, which the kernel gives where transparent huge pages are allowed on request.
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kHugePageRequestSize = 2 * kHugePage;

void AdviseHugePages(void* block, size_t size)
{
#if defined(MADV_HUGEPAGE) && !defined(QUARN_ADDRESS_SANITIZER) && !defined(QUARN_THREAD_SANITIZER)
    if (block == nullptr || size < kHugePageRequestSize)
        return;
    // Only whole huge pages inside the block: the advice must not reach a neighbour's memory.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE); // advice: failure changes nothing
#else
    (void)block;
    (void)size;
#endif
}
} // namespace LowLevelAllocatorFile

void* LowLevelAllocator::Malloc(size_t size)
{
    void* block = malloc(size);
    LowLevelAllocatorFile::AdviseHugePages(block, size);
    return block;
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    void* block = realloc(ptr, size);
    LowLevelAllocatorFile::AdviseHugePages(block, size);
    return block;
}

void LowLevelAllocator::Free(void* ptr)
{
    free(ptr);
}

size_t LowLevelAllocator::UsableSize(void* ptr)
{
    return malloc_usable_size(ptr);
}
