// The global operator new and delete: plain heap objects go through the memory manager under the
// label NewDelete, so they show in the memory overview and fall under the out-of-memory report.
// Built only with QUARN_OVERRIDE_NEW_DELETE; without it the system's operators stay.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SmallBlockHeap.h"

#include <cstddef>
#include <new>

#if defined(QUARN_OVERRIDE_NEW_DELETE)

namespace NewDeleteFile
{
constexpr const char* kNewFile = "Overloaded New";
constexpr const char* kNewArrayFile = "Overloaded New[]";
constexpr size_t kDefaultAlignment = 16;

// A kept block of the calling thread, as MemoryManager::Allocate's first path gives one for the
// label, with no call past the operator: null when there is none (or the label is not routed
// directly), and the manager's routing then serves the request.
[[gnu::always_inline]] inline void* TakeKeptBlock(MemoryManager& manager, size_t size, size_t alignment)
{
    SmallBlockHeap* smallBlocks = manager.GetNewDeleteSmallBlocks();
    return smallBlocks != nullptr && alignment <= kDefaultAlignment ? smallBlocks->AllocateCached(size) : nullptr;
}

void* AllocateObject(size_t size, size_t alignment, const char* file)
{
    // A zero-sized object still gets a block of its own.
    size = size == 0 ? 4 : size;
    MemoryManager& manager = GetMemoryManager();
    if (void* kept = TakeKeptBlock(manager, size, alignment))
        return kept;
    void* ptr = manager.Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
    // A failure was already reported as fatal; should the process still run, a throwing new must
    // not hand back null.
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

void* AllocateObjectNoThrow(size_t size, size_t alignment, const char* file) noexcept
{
    MemoryManager& manager = GetMemoryManager();
    if (size != 0)
    {
        if (void* kept = TakeKeptBlock(manager, size, alignment))
            return kept;
    }
    return manager.Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
}

void ReleaseObject(void* ptr) noexcept
{
    MemoryManager& manager = GetMemoryManager();
    SmallBlockHeap* smallBlocks = manager.GetNewDeleteSmallBlocks();
    if (smallBlocks != nullptr && smallBlocks->ReleaseIfInRange(ptr))
        return;
    manager.Deallocate(ptr, kMemNewDelete);
}
} // namespace NewDeleteFile

void* operator new(std::size_t size)
{
    return NewDeleteFile::AllocateObject(size, NewDeleteFile::kDefaultAlignment, NewDeleteFile::kNewFile);
}

void* operator new[](std::size_t size)
{
    return NewDeleteFile::AllocateObject(size, NewDeleteFile::kDefaultAlignment, NewDeleteFile::kNewArrayFile);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return NewDeleteFile::AllocateObject(size, static_cast<size_t>(alignment), NewDeleteFile::kNewFile);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return NewDeleteFile::AllocateObject(size, static_cast<size_t>(alignment), NewDeleteFile::kNewArrayFile);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return NewDeleteFile::AllocateObjectNoThrow(size, NewDeleteFile::kDefaultAlignment, NewDeleteFile::kNewFile);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return NewDeleteFile::AllocateObjectNoThrow(size, NewDeleteFile::kDefaultAlignment, NewDeleteFile::kNewArrayFile);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewDeleteFile::AllocateObjectNoThrow(size, static_cast<size_t>(alignment), NewDeleteFile::kNewFile);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewDeleteFile::AllocateObjectNoThrow(size, static_cast<size_t>(alignment), NewDeleteFile::kNewArrayFile);
}

void operator delete(void* ptr) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete[](void* ptr) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete(void* ptr, std::size_t) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete[](void* ptr, std::size_t) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete(void* ptr, std::align_val_t) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete[](void* ptr, std::align_val_t) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete(void* ptr, std::size_t, std::align_val_t) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete[](void* ptr, std::size_t, std::align_val_t) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    NewDeleteFile::ReleaseObject(ptr);
}

#endif
