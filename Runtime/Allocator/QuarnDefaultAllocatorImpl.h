#pragma once
// Member definitions of QuarnDefaultAllocator. Included by QuarnDefaultAllocator.cpp (the system-
// heap instantiation) and by tests that instantiate it over a low-level allocator of their own.
#include "Runtime/Allocator/QuarnDefaultAllocator.h"

#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace QuarnDefaultAllocatorImpl
{
constexpr size_t kHeaderSize = 8;
constexpr size_t kPaddingWordSize = 4;
constexpr unsigned char kPaddingFill = 0xAB;

inline uint64_t ReadHeader(const void* ptr)
{
    uint64_t header;
    memcpy(&header, static_cast<const char*>(ptr) - kHeaderSize, sizeof(header));
    return header;
}

inline void WriteHeader(char* systemBlock, size_t padding, size_t size)
{
    char* user = systemBlock + padding + kHeaderSize;
    const uint64_t header = (static_cast<uint64_t>(size) << 1) | (padding != 0 ? 1u : 0u);
    if (padding == 0)
    {
        memcpy(user - kHeaderSize, &header, sizeof(header));
        return;
    }
    // The filler first: for short padding (the common 8 bytes) one 8-byte store covers it, and
    // the padding word and header written after it overwrite whatever it spilled onto.
    if (padding > kPaddingWordSize + 8)
        memset(systemBlock, kPaddingFill, padding - kPaddingWordSize);
    else if (padding > kPaddingWordSize)
        memset(systemBlock, kPaddingFill, 8);
    const uint32_t paddingWord = static_cast<uint32_t>(padding * 2 + 1);
    memcpy(user - kHeaderSize - kPaddingWordSize, &paddingWord, sizeof(paddingWord));
    memcpy(user - kHeaderSize, &header, sizeof(header));
}

// Under the sanitizer the filler before the header and the slack after the requested size are
// made unaddressable, so an overrun of a block is caught as if it came from malloc itself. The
// system heap (or the test's low-level allocator) makes the memory addressable again when it
// reuses it.
inline void PoisonSlack(char* systemBlock, size_t padding, size_t size, size_t systemSize)
{
#if defined(__SANITIZE_ADDRESS__)
    if (padding > kPaddingWordSize)
        ASAN_POISON_MEMORY_REGION(systemBlock, padding - kPaddingWordSize);
    const size_t used = padding + kHeaderSize + size;
    if (systemSize > used)
        ASAN_POISON_MEMORY_REGION(systemBlock + used, systemSize - used);
#else
    (void)systemBlock;
    (void)padding;
    (void)size;
    (void)systemSize;
#endif
}

// Blocks are kept for reuse only when the low-level allocator can say how large one is.
template <class LLAllocator>
constexpr bool kKeepsBlocks =
    SystemBlockCache::kUsedByAllocators && requires(void* block) { LLAllocator::UsableSize(block); };

template <class LLAllocator> SystemBlockCache::ReleaseFunction CacheRelease()
{
    if constexpr (kKeepsBlocks<LLAllocator>)
        return &LLAllocator::Free;
    else
        return nullptr;
}

template <class LLAllocator> SystemBlockCache::UsableSizeFunction CacheUsableSize()
{
    if constexpr (kKeepsBlocks<LLAllocator>)
        return &LLAllocator::UsableSize;
    else
        return nullptr;
}
} // namespace QuarnDefaultAllocatorImpl

template <class LLAllocator>
QuarnDefaultAllocator<LLAllocator>::QuarnDefaultAllocator(const char* name)
    : BaseAllocator(name), m_Cache(QuarnDefaultAllocatorImpl::CacheRelease<LLAllocator>(),
                                   QuarnDefaultAllocatorImpl::CacheUsableSize<LLAllocator>())
{
}

// Live blocks are not released (the memory manager destroys its allocators only at shutdown, and
// late frees of their blocks are then ignored); the bitmap gives its nodes back and the cache its
// kept blocks.
template <class LLAllocator> QuarnDefaultAllocator<LLAllocator>::~QuarnDefaultAllocator() = default;

template <class LLAllocator>
size_t QuarnDefaultAllocator<LLAllocator>::GetPadding(const void* systemBlock, size_t alignment)
{
    // The header must end on an alignment boundary: s + padding + 8 is a multiple of alignment.
    const uintptr_t start = reinterpret_cast<uintptr_t>(systemBlock);
    return (alignment - 1) & (0 - start - QuarnDefaultAllocatorImpl::kHeaderSize);
}

template <class LLAllocator> void* QuarnDefaultAllocator<LLAllocator>::GetSystemBlock(const void* ptr)
{
    using namespace QuarnDefaultAllocatorImpl;
    const char* header = static_cast<const char*>(ptr) - kHeaderSize;
    size_t padding = 0;
    if (ReadHeader(ptr) & 1)
    {
        uint32_t paddingWord;
        memcpy(&paddingWord, header - kPaddingWordSize, sizeof(paddingWord));
        padding = paddingWord / 2;
    }
    return const_cast<char*>(header - padding);
}

template <class LLAllocator> bool QuarnDefaultAllocator<LLAllocator>::RegisterBlock(void* ptr, size_t size)
{
    const AddressBitmap::SetResult result = m_Bitmap.Set(ptr);
    if (result == AddressBitmap::SetResult::kNoMemory)
        return false; // nodes made before the failure stay (empty) until the bitmap goes
    AddAllocationStatistics(size, kBlockOverhead, size + kBlockOverhead);
    // Logged after the block is recorded: the log sink allocates, possibly from this allocator.
    if (result == AddressBitmap::SetResult::kOutsideRegions && !m_RegionsFullReported.exchange(true))
        ReportRegionsFull();
    return true;
}

template <class LLAllocator> bool QuarnDefaultAllocator<LLAllocator>::UnregisterBlock(void* ptr)
{
    // Of two threads releasing the same pointer only one clears its bit, so it is counted once.
    if (!m_Bitmap.Clear(ptr))
        return false;
    const size_t size = static_cast<size_t>(QuarnDefaultAllocatorImpl::ReadHeader(ptr) >> 1);
    RemoveAllocationStatistics(size, kBlockOverhead, size + kBlockOverhead);
    return true;
}

template <class LLAllocator> void QuarnDefaultAllocator<LLAllocator>::ReportRegionsFull()
{
    // Once per allocator: the blocks stay owned (recorded outside the regions), so repeating it for
    // every later block would only flood the log.
    LogWithMode(kModeError, "Using memoryadresses from more than 16GB of memory",
                "Runtime/Allocator/QuarnDefaultAllocator", 120);
}

template <class LLAllocator> void* QuarnDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    using namespace QuarnDefaultAllocatorImpl;
    // Room for the header and any padding the alignment needs (the block is at least 8-aligned).
    if (size > SIZE_MAX - alignment - 7)
        return nullptr;
    const size_t systemSize = size + alignment + 7;
    char* systemBlock = static_cast<char*>(TakeSystemBlock(systemSize));
    if (systemBlock == nullptr)
        return nullptr;
    const size_t padding = GetPadding(systemBlock, alignment);
    WriteHeader(systemBlock, padding, size);
    char* user = systemBlock + padding + kHeaderSize;
    if (!RegisterBlock(user, size))
    {
        GiveSystemBlockBack(systemBlock);
        return nullptr;
    }
    PoisonSlack(systemBlock, padding, size, systemSize);
    return user;
}

template <class LLAllocator>
void* QuarnDefaultAllocator<LLAllocator>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    using namespace QuarnDefaultAllocatorImpl;
    if (ptr == nullptr)
        return Allocate(size, alignment);
    // A header is read only once the bitmap says the block is ours.
    if (!Contains(ptr) || size > SIZE_MAX - alignment - 7)
        return nullptr;

    const size_t systemSize = size + alignment + 7;
    char* oldBlock = static_cast<char*>(GetSystemBlock(ptr));
    const size_t oldPadding = static_cast<size_t>(static_cast<char*>(ptr) - kHeaderSize - oldBlock);
    const size_t keep = std::min(size, static_cast<size_t>(ReadHeader(ptr) >> 1));

    // Shrinking a block that had a large alignment padding: the resized system block would end
    // before the data that must be kept, so move it to a fresh block instead.
    if (oldPadding + kHeaderSize + keep > systemSize)
    {
        void* fresh = Allocate(size, alignment);
        if (fresh == nullptr)
            return nullptr;
        memcpy(fresh, ptr, keep);
        Deallocate(ptr);
        return fresh;
    }

    // Out of the bitmap before the system heap may hand the address to another thread.
    const size_t oldSize = static_cast<size_t>(ReadHeader(ptr) >> 1);
    UnregisterBlock(ptr);
    char* systemBlock = static_cast<char*>(LLAllocator::Realloc(oldBlock, systemSize));
    if (systemBlock == nullptr)
    {
        RegisterBlock(ptr, oldSize); // the old block is still live
        return nullptr;
    }
    const size_t padding = GetPadding(systemBlock, alignment);
    char* user = systemBlock + padding + kHeaderSize;
    if (padding != oldPadding)
        memmove(user, systemBlock + oldPadding + kHeaderSize, keep);
    WriteHeader(systemBlock, padding, size);
    if (!RegisterBlock(user, size))
    {
        LLAllocator::Free(systemBlock);
        return nullptr;
    }
    PoisonSlack(systemBlock, padding, size, systemSize);
    return user;
}

template <class LLAllocator> void QuarnDefaultAllocator<LLAllocator>::Deallocate(void* ptr)
{
    // A pointer that is not a live block of ours is never handed to the system heap.
    TryDeallocate(ptr);
}

template <class LLAllocator> bool QuarnDefaultAllocator<LLAllocator>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr || !UnregisterBlock(ptr))
        return false;
    GiveSystemBlockBack(GetSystemBlock(ptr));
    return true;
}

template <class LLAllocator> void* QuarnDefaultAllocator<LLAllocator>::TakeSystemBlock(size_t systemSize)
{
    if (void* kept = m_Cache.Take(systemSize))
        return kept;
    return LLAllocator::Malloc(m_Cache.GetSystemRequestSize(systemSize));
}

template <class LLAllocator> void QuarnDefaultAllocator<LLAllocator>::GiveSystemBlockBack(void* systemBlock)
{
    if (!m_Cache.Put(systemBlock))
        LLAllocator::Free(systemBlock);
}

template <class LLAllocator> size_t QuarnDefaultAllocator<LLAllocator>::GetReservedMemorySize() const
{
    return BaseAllocator::GetReservedMemorySize() + m_Cache.GetCachedBytes();
}

template <class LLAllocator> void QuarnDefaultAllocator<LLAllocator>::ThreadCleanup()
{
    m_Cache.ReleaseCallingThreadBlocks();
}

template <class LLAllocator> bool QuarnDefaultAllocator<LLAllocator>::Contains(const void* ptr) const
{
    return ptr != nullptr && m_Bitmap.Test(ptr);
}

template <class LLAllocator> size_t QuarnDefaultAllocator<LLAllocator>::GetAllocatorOverhead() const
{
    return BaseAllocator::GetAllocatorOverhead() + m_Bitmap.GetNodeBytes();
}

template <class LLAllocator> size_t QuarnDefaultAllocator<LLAllocator>::GetPtrSize(const void* ptr) const
{
    return static_cast<size_t>(QuarnDefaultAllocatorImpl::ReadHeader(ptr) >> 1);
}
