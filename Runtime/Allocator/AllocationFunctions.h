#pragma once
// The allocation entry points all engine code calls: allocate, reallocate and free under a memory
// label, and construct or destroy an object under one. Every call goes to the process's memory
// manager (Runtime/Allocator/MemoryManager.h), which routes it to the allocator bound to the label.
// Callable from any thread. Kept apart from the manager's class so that the many files that only
// allocate do not compile its locks and atomics.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>
#include <new>

enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateMayFail = 1 << 0, // null instead of the fatal out-of-memory report
};

void* AllocateWithLabel(size_t size, MemLabelId label, size_t alignment, const char* file, int line);
void* AllocateWithLabelAndOptions(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file,
                                  int line);
// count * elementSize bytes, zero-filled; a product past 64 bits is reported like an oversized request.
void* AllocateZeroedWithLabel(size_t count, size_t elementSize, size_t alignment, MemLabelId label, uint32_t options,
                              const char* file, int line);
void* ReallocateWithLabel(void* ptr, size_t size, size_t alignment, MemLabelId label, uint32_t options,
                          const char* file, int line);
// A null pointer is ignored.
void FreeWithLabel(void* ptr, MemLabelId label);
void FreeWithLabelNoThrow(void* ptr, MemLabelId label) noexcept;

#define QUARN_MALLOC(label, size) AllocateWithLabel((size), (label), 16, __FILE__, __LINE__)
#define QUARN_MALLOC_ALIGNED(label, size, align) AllocateWithLabel((size), (label), (align), __FILE__, __LINE__)
#define QUARN_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Typed construction under a label; the object must be destroyed with DeleteWithLabel and the same label.
// (static_cast<Args&&> is std::forward, spelled out so this header needs no <utility>.)
template <class T, class... Args> T* NewWithLabel(MemLabelId label, const char* file, int line, Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), label, alignof(T), file, line);
    return new (memory) T(static_cast<Args&&>(args)...);
}

template <class T> void DeleteWithLabel(T* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(const_cast<void*>(static_cast<const volatile void*>(object)), label);
}

#define QUARN_NEW(T, label) NewWithLabel<T>((label), __FILE__, __LINE__)
#define QUARN_NEW_ARGS(T, label, ...) NewWithLabel<T>((label), __FILE__, __LINE__, __VA_ARGS__)
#define QUARN_DELETE(ptr, label) DeleteWithLabel((ptr), (label))
