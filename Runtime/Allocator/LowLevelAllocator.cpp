#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

namespace LowLevelAllocatorFile
{
constexpr size_t kHugePage = 2 * 1024 * 1024;

// The advice over the whole huge pages inside a block of kHugePageRequestSize bytes or more: it must
// not reach a neighbour's memory.
void AdviseWholeHugePages(void* block, size_t size, int advice)
{
    if (block == nullptr || size < LowLevelAllocator::kHugePageRequestSize)
        return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, advice); // advice: failure changes nothing
}
} // namespace LowLevelAllocatorFile

// The object registry's ID map holds 32 MB at a million objects; the kernel gives huge pages
// where transparent huge pages are allowed on request (madvise).
void LowLevelAllocator::AdviseHugePages(void* block, size_t size)
{
#if defined(MADV_HUGEPAGE) && !defined(QUARN_ADDRESS_SANITIZER) && !defined(QUARN_THREAD_SANITIZER)
    LowLevelAllocatorFile::AdviseWholeHugePages(block, size, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

void LowLevelAllocator::AdviseSmallPages(void* block, size_t size)
{
#if defined(MADV_NOHUGEPAGE) && !defined(QUARN_ADDRESS_SANITIZER) && !defined(QUARN_THREAD_SANITIZER)
    LowLevelAllocatorFile::AdviseWholeHugePages(block, size, MADV_NOHUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

void LowLevelAllocator::KeepFreedMemoryForReuse()
{
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlockSize)); // a tuning: failure changes nothing
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimSize));
#endif
}

void* LowLevelAllocator::Malloc(size_t size)
{
    void* block = malloc(size);
    AdviseHugePages(block, size);
    return block;
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    void* block = realloc(ptr, size);
    AdviseHugePages(block, size);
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
