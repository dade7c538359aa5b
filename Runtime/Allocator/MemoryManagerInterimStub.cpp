// Interim system-heap routing until the memory manager lands; replaced as a whole by it.
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

void* AllocateWithLabelAndOptions(size_t size, size_t alignment, MemLabelId, uint32_t, const char*, int)
{
    // Rounds a power-of-two alignment up to at least 16, as posix_memalign rejects values below
    // the pointer size: 4 gives (3 | 15) + 1 = 16, while 64 stays 64.
    alignment = ((alignment - 1) | 15) + 1;
    void* p = nullptr;
    // Zero bytes are requested as one, so success yields a distinct pointer that can be freed.
    if (posix_memalign(&p, alignment, size == 0 ? 1 : size) != 0)
        return nullptr;
    return p;
}

void* AllocateWithLabel(size_t size, MemLabelId label, size_t alignment, const char* file, int line)
{
    return AllocateWithLabelAndOptions(size, alignment, label, 0, file, line);
}

void* AllocateZeroedWithLabel(size_t count, size_t elementSize, size_t alignment, MemLabelId label, uint32_t options,
                              const char* file, int line)
{
    void* p = AllocateWithLabelAndOptions(count * elementSize, alignment, label, options, file, line);
    if (p)
        memset(p, 0, count * elementSize);
    return p;
}

void* ReallocateWithLabel(void* ptr, size_t size, size_t alignment, MemLabelId label, uint32_t options,
                          const char* file, int line)
{
    if (ptr == nullptr)
        return AllocateWithLabelAndOptions(size, alignment, label, options, file, line);
    if (size == 0)
    {
        free(ptr);
        return nullptr;
    }
    void* p = AllocateWithLabelAndOptions(size, alignment, label, options, file, line);
    // The old size isn't recorded anywhere, so the heap's usable size bounds the copy. It may
    // exceed what was requested, which only carries over some padding; shrinking to 16 bytes
    // copies just 16.
    size_t old = malloc_usable_size(ptr);
    memcpy(p, ptr, old < size ? old : size);
    free(ptr);
    return p;
}

// Blocks from posix_memalign go back through plain free, so the label isn't needed and null does
// nothing.
void FreeWithLabel(void* ptr, MemLabelId) { free(ptr); }
void FreeWithLabelNoThrow(void* ptr, MemLabelId) noexcept { free(ptr); }
