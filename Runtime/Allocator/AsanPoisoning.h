#pragma once
// Marks memory that an allocator carves from its own buffers as unaddressable while nobody owns
// it, so that under AddressSanitizer a touch of carved-but-unallocated memory is reported like a
// heap overflow. Without the sanitizer both calls compile to nothing.
#include <cstddef>

#if defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

inline void PoisonAllocatorMemory(const void* start, size_t size)
{
#if defined(QUARN_ADDRESS_SANITIZER)
    ASAN_POISON_MEMORY_REGION(start, size);
#else
    (void)start;
    (void)size;
#endif
}

inline void UnpoisonAllocatorMemory(const void* start, size_t size)
{
#if defined(QUARN_ADDRESS_SANITIZER)
    ASAN_UNPOISON_MEMORY_REGION(start, size);
#else
    (void)start;
    (void)size;
#endif
}
