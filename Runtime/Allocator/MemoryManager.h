#pragma once
// Allocation entry points used by all engine code. Every block is allocated and freed under a
// memory label; the memory manager routes the request to the allocator bound to that label.
// (Interim header: the memory manager class itself is declared here once it lands.)
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateMayFail = 1 << 0,  // null instead of the fatal out-of-memory report
};

void* AllocateWithLabel(size_t size, MemLabelId label, size_t alignment, const char* file, int line);
void* AllocateWithLabelAndOptions(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file,
                                  int line);
void* AllocateZeroedWithLabel(size_t count, size_t elementSize, size_t alignment, MemLabelId label, uint32_t options,
                              const char* file, int line);
void* ReallocateWithLabel(void* ptr, size_t size, size_t alignment, MemLabelId label, uint32_t options,
                          const char* file, int line);
void FreeWithLabel(void* ptr, MemLabelId label);
void FreeWithLabelNoThrow(void* ptr, MemLabelId label) noexcept;

#define QUARN_MALLOC(label, size) AllocateWithLabel((size), (label), 16, __FILE__, __LINE__)
#define QUARN_MALLOC_ALIGNED(label, size, align) AllocateWithLabel((size), (label), (align), __FILE__, __LINE__)
#define QUARN_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Typed construction under a label; the object must be destroyed with DeleteWithLabel and the same label.
template <class T, class... Args>
T* NewWithLabel(MemLabelId label, const char* file, int line, Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), label, alignof(T), file, line);
    return new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void DeleteWithLabel(T* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(const_cast<void*>(static_cast<const volatile void*>(object)), label);
}

#define QUARN_NEW(T, label) NewWithLabel<T>((label), __FILE__, __LINE__)
#define QUARN_NEW_ARGS(T, label, ...) NewWithLabel<T>((label), __FILE__, __LINE__, __VA_ARGS__)
#define QUARN_DELETE(ptr, label) DeleteWithLabel((ptr), (label))
