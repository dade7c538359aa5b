#pragma once
// Member definitions of QuarnDefaultAllocator. Included by QuarnDefaultAllocator.cpp (the system-
// heap instantiation) and by tests that instantiate it over a low-level allocator of their own.
#include "Runtime/Allocator/QuarnDefaultAllocator.h"

#include "Runtime/Allocator/AsanPoisoning.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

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

// Freed blocks are kept whole when the low-level allocator can say how large a block is: blocks of
// a class are then asked for at the class's top size. (Kept under the sanitizer too: a kept block
// is poisoned, and a second release of it is refused by its mark, so both faults are still caught.)
template <class LLAllocator>
constexpr bool kKeepsFreed = requires(void* block) { LLAllocator::UsableSize(block); };

// Set in the header of a block kept freed. Sizes never reach bit 63, so a live block never has it.
constexpr uint64_t kFreedMark = uint64_t(1) << 63;
// What a request of alignment 16 needs beyond its size: the header and up to 15 bytes of padding.
constexpr size_t kFreedRequestExtra = 16 + 7;
constexpr size_t kFreedAlignment = 16;

// The class of a system block size (at least 24): 16-byte steps up to 128, then four per doubling.
constexpr int FreedClass(size_t systemSize)
{
    if (systemSize <= 128)
        return static_cast<int>((systemSize + 15) >> 4);
    const size_t x = systemSize - 1;
    const int log = 63 - __builtin_clzll(x);
    return 9 + (log - 7) * 4 + static_cast<int>((x >> (log - 2)) & 3);
}

// The largest system block size of a class.
constexpr size_t FreedClassTop(int cls)
{
    if (cls <= 8)
        return static_cast<size_t>(cls) * 16;
    const int log = 7 + (cls - 9) / 4;
    return static_cast<size_t>(5 + (cls - 9) % 4) << (log - 2);
}

static_assert(FreedClass(129) == 9 && FreedClassTop(9) == 160 && FreedClass(160) == 9 && FreedClass(161) == 10);
static_assert(FreedClass(256) == 12 && FreedClassTop(12) == 256 && FreedClass(257) == 13 && FreedClassTop(13) == 320);

// FreedClass by 16-byte steps of the system size (every class's top is a multiple of 16), read from
// a table made once: the keeping and taking paths then spend one load on it, not a bit scan.
constexpr size_t kFreedClassSteps = QuarnDefaultAllocatorLimits::kFreedMaxSystemSize / 16 + 1;
constexpr std::array<uint8_t, kFreedClassSteps> MakeFreedClassTable()
{
    std::array<uint8_t, kFreedClassSteps> table{};
    for (size_t step = 1; step < kFreedClassSteps; ++step)
        table[step] = static_cast<uint8_t>(FreedClass(step * 16));
    return table;
}
inline constexpr std::array<uint8_t, kFreedClassSteps> kFreedClassBySteps = MakeFreedClassTable();
constexpr bool FreedClassTableHoldsEverySize()
{
    for (size_t systemSize = 1; systemSize <= QuarnDefaultAllocatorLimits::kFreedMaxSystemSize; ++systemSize)
    {
        if (kFreedClassBySteps[(systemSize + 15) >> 4] != FreedClass(systemSize))
            return false;
    }
    return true;
}
static_assert(FreedClassTableHoldsEverySize());

// The class of a request of size bytes at alignment 16 (size at most kFreedMaxSystemSize - kFreedRequestExtra).
inline int FreedClassOfRequest(size_t size)
{
    return kFreedClassBySteps[(size + kFreedRequestExtra + 15) >> 4];
}

// How many freed blocks a class keeps per thread: kFreedPerClass, fewer for large blocks. Read from
// a table made once: every release asks, and a division there cost it about a fifth of its time.
constexpr std::array<uint32_t, QuarnDefaultAllocatorLimits::kFreedClassCount> MakeFreedClassCapacities()
{
    using Limits = QuarnDefaultAllocatorLimits;
    std::array<uint32_t, Limits::kFreedClassCount> capacities{};
    for (int cls = 0; cls < Limits::kFreedClassCount; ++cls)
    {
        const size_t top = FreedClassTop(cls); // 0 for class 0, which no block reaches
        const size_t byBytes = top != 0 ? Limits::kFreedBytesPerClass / top : Limits::kFreedPerClass;
        capacities[static_cast<size_t>(cls)] =
            byBytes < Limits::kFreedPerClass ? static_cast<uint32_t>(byBytes) : Limits::kFreedPerClass;
    }
    return capacities;
}
inline constexpr std::array<uint32_t, QuarnDefaultAllocatorLimits::kFreedClassCount> kFreedClassCapacities =
    MakeFreedClassCapacities();
static_assert(kFreedClassCapacities[2] == 64 && kFreedClassCapacities[32] == 8);

// The system block size a block of size bytes is asked for at: its class's top when it has one.
template <class LLAllocator> size_t SystemRequestSize(size_t size, size_t alignment)
{
    const size_t systemSize = size + alignment + 7;
    if constexpr (kKeepsFreed<LLAllocator>)
    {
        if (size <= QuarnDefaultAllocatorLimits::kFreedMaxSystemSize - kFreedRequestExtra)
            return std::max(systemSize, FreedClassTop(FreedClass(size + kFreedRequestExtra)));
    }
    return systemSize;
}

// The header word, read and written as one atomic word: a kept block's mark is set by the thread
// that releases it while others may ask whether the block is live.
inline uint64_t LoadHeader(const void* ptr)
{
    return __atomic_load_n(reinterpret_cast<const uint64_t*>(static_cast<const char*>(ptr) - kHeaderSize),
                           __ATOMIC_ACQUIRE);
}

inline void StoreHeader(void* ptr, uint64_t header)
{
    __atomic_store_n(reinterpret_cast<uint64_t*>(static_cast<char*>(ptr) - kHeaderSize), header, __ATOMIC_RELEASE);
}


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

template <class LLAllocator> struct QuarnDefaultAllocator<LLAllocator>::FreedBlocks
{
    // A block is kept as its address with the header's padding flag in bit 0, so that handing it
    // out again writes the header without reading it.
    struct Class
    {
        std::atomic<uint32_t> count{0}; // written by the slot's thread; read by any to sum the bytes
        uintptr_t blocks[kFreedPerClass] = {};
    };
    Class classes[kFreedClassCount];
};

template <class LLAllocator>
QuarnDefaultAllocator<LLAllocator>::QuarnDefaultAllocator(const char* name)
    : BaseAllocator(name), m_Cache(QuarnDefaultAllocatorImpl::CacheRelease<LLAllocator>(),
                                   QuarnDefaultAllocatorImpl::CacheUsableSize<LLAllocator>())
{
    using namespace QuarnDefaultAllocatorImpl;
    static_assert(FreedClass(kFreedMaxSystemSize) == kFreedClassCount - 1);
    static_assert(FreedClassTop(kFreedClassCount - 1) == kFreedMaxSystemSize);
}

// Live blocks are not released (the memory manager destroys its allocators only at shutdown, and
// late frees of their blocks are then ignored); the bitmap gives its nodes back and the caches their
// kept blocks.
template <class LLAllocator> QuarnDefaultAllocator<LLAllocator>::~QuarnDefaultAllocator()
{
    // No thread allocates through this allocator any more.
    for (std::atomic<FreedBlocks*>& slot : m_Freed)
    {
        FreedBlocks* blocks = slot.load(std::memory_order_acquire);
        if (blocks == nullptr)
            continue;
        ReleaseFreed(*blocks);
        blocks->~FreedBlocks();
        free(blocks);
    }
}

template <class LLAllocator>
[[gnu::always_inline]] inline typename QuarnDefaultAllocator<LLAllocator>::FreedBlocks*
QuarnDefaultAllocator<LLAllocator>::FreedBlocksOfCallingThread(bool make)
{
    const int slot = AllocationStatistics::GetCallingThreadSlotInline();
    if (slot >= AllocationStatistics::kThreadSlotCount)
        return nullptr;
    FreedBlocks* blocks = m_Freed[slot].load(std::memory_order_acquire);
    if (blocks != nullptr || !make)
        return blocks;
    return MakeFreedBlocks(slot);
}

template <class LLAllocator>
typename QuarnDefaultAllocator<LLAllocator>::FreedBlocks* QuarnDefaultAllocator<LLAllocator>::MakeFreedBlocks(int slot)
{
    // From the system heap: this allocator sits below the memory manager. Only this thread installs
    // the slot's blocks.
    void* memory = calloc(1, sizeof(FreedBlocks));
    if (memory == nullptr)
        return nullptr;
    FreedBlocks* blocks = new (memory) FreedBlocks();
    m_Freed[slot].store(blocks, std::memory_order_release);
    return blocks;
}

// Only a block placed as a request of alignment 16 places it: its padding is below 16.
template <class LLAllocator>
[[gnu::always_inline]] inline bool QuarnDefaultAllocator<LLAllocator>::IsPlacedForKeeping(const void* ptr,
                                                                                           uint64_t header)
{
    using namespace QuarnDefaultAllocatorImpl;
    if ((header & 1) == 0)
        return true;
    uint32_t paddingWord;
    memcpy(&paddingWord, static_cast<const char*>(ptr) - kHeaderSize - kPaddingWordSize, sizeof(paddingWord));
    return paddingWord / 2 < kFreedAlignment;
}

template <class LLAllocator>
[[gnu::always_inline]] inline bool QuarnDefaultAllocator<LLAllocator>::KeepFreed(void* ptr, uint64_t header)
{
    using namespace QuarnDefaultAllocatorImpl;
    const size_t size = static_cast<size_t>(header >> 1);
    if (size > kFreedMaxSystemSize - kFreedRequestExtra)
        return false;
    if (!IsPlacedForKeeping(ptr, header))
        return false;
    FreedBlocks* blocks = FreedBlocksOfCallingThread(true);
    if (blocks == nullptr)
        return false;
    const int cls = FreedClassOfRequest(size);
    typename FreedBlocks::Class& kept = blocks->classes[cls];
    const size_t top = FreedClassTop(cls);
    const uint32_t count = kept.count.load(std::memory_order_relaxed);
    if (count == kFreedClassCapacities[static_cast<size_t>(cls)])
        return false;
    kept.blocks[count] = reinterpret_cast<uintptr_t>(ptr) | (header & 1);
    kept.count.store(count + 1, std::memory_order_relaxed);
    KeepAllocationStatistics(size);
#if defined(QUARN_ADDRESS_SANITIZER)
    // LeakSanitizer scans kept blocks (the kept list reaches them): the pointers a released block
    // still held would keep the blocks they name alive, hiding their leak.
    memset(ptr, 0, size);
#endif
    // The data and the slack after it, up to the class's top; the header stays readable.
    PoisonAllocatorMemory(ptr, top - kFreedRequestExtra);
    return true;
}

template <class LLAllocator>
[[gnu::always_inline]] inline bool QuarnDefaultAllocator<LLAllocator>::KeepWithoutCall(void* ptr)
{
    using namespace QuarnDefaultAllocatorImpl;
    if constexpr (kKeepsFreed<LLAllocator>)
    {
        if (!m_Bitmap.TestRemembered(ptr))
            return false;
        const uint64_t header = LoadHeader(ptr);
        if ((header & kFreedMark) != 0)
            return false; // released already: the full path refuses it
        const size_t size = static_cast<size_t>(header >> 1);
        if (size > kFreedMaxSystemSize - kFreedRequestExtra || !IsPlacedForKeeping(ptr, header))
            return false;
        const int slot = AllocationStatistics::t_SlotIndex;
        if (slot < 0 || slot >= AllocationStatistics::kThreadSlotCount)
            return false;
        FreedBlocks* blocks = m_Freed[slot].load(std::memory_order_acquire);
        if (blocks == nullptr)
            return false;
        const int cls = FreedClassOfRequest(size);
        typename FreedBlocks::Class& kept = blocks->classes[cls];
        const uint32_t count = kept.count.load(std::memory_order_relaxed);
        if (count == kFreedClassCapacities[static_cast<size_t>(cls)] || !TryKeepAllocationStatistics(slot, size))
            return false;
        StoreHeader(ptr, header | kFreedMark);
        kept.blocks[count] = reinterpret_cast<uintptr_t>(ptr) | (header & 1);
        kept.count.store(count + 1, std::memory_order_relaxed);
#if defined(QUARN_ADDRESS_SANITIZER)
        memset(ptr, 0, size); // as KeepFreed: the leak check scans kept blocks
#endif
        PoisonAllocatorMemory(ptr, FreedClassTop(cls) - kFreedRequestExtra);
        return true;
    }
    (void)ptr;
    return false;
}

template <class LLAllocator> void QuarnDefaultAllocator<LLAllocator>::ReleaseFreed(FreedBlocks& blocks)
{
    using namespace QuarnDefaultAllocatorImpl;
    for (typename FreedBlocks::Class& kept : blocks.classes)
    {
        const uint32_t count = kept.count.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < count; ++i)
        {
            void* ptr = reinterpret_cast<void*>(kept.blocks[i] & ~uintptr_t(1));
            const size_t size = static_cast<size_t>((LoadHeader(ptr) & ~kFreedMark) >> 1);
            RemoveKeptAllocationStatistics(size, kBlockOverhead, size + kBlockOverhead);
            m_Bitmap.Clear(ptr);
            LLAllocator::Free(GetSystemBlock(ptr));
        }
        kept.count.store(0, std::memory_order_relaxed);
    }
}

template <class LLAllocator> int64_t QuarnDefaultAllocator<LLAllocator>::GetKeptBlockCount() const
{
    int64_t total = 0;
    for (const std::atomic<FreedBlocks*>& slot : m_Freed)
    {
        const FreedBlocks* blocks = slot.load(std::memory_order_acquire);
        for (int cls = 0; blocks != nullptr && cls < kFreedClassCount; ++cls)
            total += blocks->classes[cls].count.load(std::memory_order_relaxed);
    }
    return total;
}

// The base counts still hold the kept blocks (see KeepFreed), less their sizes: their number and
// their per-block overhead go here. A read racing other threads' kept blocks stays at least 0.
template <class LLAllocator> int QuarnDefaultAllocator<LLAllocator>::GetNumberOfAllocations() const
{
    const int64_t count = static_cast<int64_t>(BaseAllocator::GetNumberOfAllocations()) - GetKeptBlockCount();
    return count > 0 ? static_cast<int>(count) : 0;
}

template <class LLAllocator> size_t QuarnDefaultAllocator<LLAllocator>::LessKeptOverhead(size_t bytes) const
{
    const size_t keptOverhead = static_cast<size_t>(GetKeptBlockCount()) * kBlockOverhead;
    return bytes > keptOverhead ? bytes - keptOverhead : 0;
}

template <class LLAllocator> size_t QuarnDefaultAllocator<LLAllocator>::GetCachedBytes() const
{
    size_t total = 0;
    for (int slot = 0; slot < AllocationStatistics::kThreadSlotCount; ++slot)
        total += GetCachedBytesOfSlot(slot);
    return total;
}

template <class LLAllocator> size_t QuarnDefaultAllocator<LLAllocator>::GetCachedBytesOfSlot(int slot) const
{
    if (slot < 0 || slot >= AllocationStatistics::kThreadSlotCount)
        return 0;
    size_t total = m_Cache.GetCachedBytesOfSlot(slot);
    const FreedBlocks* blocks = m_Freed[slot].load(std::memory_order_acquire);
    for (int cls = 0; blocks != nullptr && cls < kFreedClassCount; ++cls)
        total += blocks->classes[cls].count.load(std::memory_order_relaxed) * QuarnDefaultAllocatorImpl::FreedClassTop(cls);
    return total;
}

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
    if (void* kept = AllocateKept(size, alignment))
        return kept;
    return AllocateFromSystem(size, alignment);
}

template <class LLAllocator>
[[gnu::always_inline]] inline void* QuarnDefaultAllocator<LLAllocator>::AllocateKept(size_t size, size_t alignment)
{
    return TakeKept(size, alignment, KeptPath::kMayCall);
}

template <class LLAllocator>
[[gnu::always_inline]] inline void* QuarnDefaultAllocator<LLAllocator>::AllocateKeptWithoutCall(size_t size)
{
    return TakeKept(size, QuarnDefaultAllocatorImpl::kFreedAlignment, KeptPath::kWithoutCall);
}

template <class LLAllocator>
[[gnu::always_inline]] inline void* QuarnDefaultAllocator<LLAllocator>::TakeKept(size_t size, size_t alignment,
                                                                                 KeptPath path)
{
    using namespace QuarnDefaultAllocatorImpl;
    if constexpr (kKeepsFreed<LLAllocator>)
    {
        if (alignment != kFreedAlignment || size > kFreedMaxSystemSize - kFreedRequestExtra)
            return nullptr;
        // A thread with no slot yet has kept nothing; asking for its slot would be a call.
        const int slot = path == KeptPath::kWithoutCall ? AllocationStatistics::t_SlotIndex
                                                        : AllocationStatistics::GetCallingThreadSlotInline();
        if (slot < 0 || slot >= AllocationStatistics::kThreadSlotCount)
            return nullptr;
        FreedBlocks* blocks = m_Freed[slot].load(std::memory_order_acquire);
        if (blocks == nullptr)
            return nullptr;
        // The class's own blocks, else the next class's, which fit too.
        int cls = FreedClassOfRequest(size);
        uint32_t count = blocks->classes[cls].count.load(std::memory_order_relaxed);
        if (count == 0 && cls + 1 < kFreedClassCount)
            count = blocks->classes[++cls].count.load(std::memory_order_relaxed);
        if (count == 0)
            return nullptr;
        typename FreedBlocks::Class& kept = blocks->classes[cls];
        const uintptr_t entry = kept.blocks[count - 1];
        void* user = reinterpret_cast<void*>(entry & ~uintptr_t(1));
        const size_t keptSize = static_cast<size_t>((LoadHeader(user) & ~kFreedMark) >> 1);
        if (path == KeptPath::kWithoutCall)
        {
            if (!TryTakeKeptAllocationStatistics(slot, keptSize, size))
                return nullptr;
        }
        else
        {
            TakeKeptAllocationStatistics(keptSize, size);
        }
        kept.count.store(count - 1, std::memory_order_relaxed);
        UnpoisonAllocatorMemory(user, size);
        StoreHeader(user, (static_cast<uint64_t>(size) << 1) | (entry & 1));
        return user;
    }
    return nullptr;
}

template <class LLAllocator> void* QuarnDefaultAllocator<LLAllocator>::AllocateFromSystem(size_t size, size_t alignment)
{
    using namespace QuarnDefaultAllocatorImpl;
    // Room for the header and any padding the alignment needs (the block is at least 8-aligned).
    if (size > SIZE_MAX - alignment - 7)
        return nullptr;
    const size_t systemSize = SystemRequestSize<LLAllocator>(size, alignment);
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

    const size_t systemSize = SystemRequestSize<LLAllocator>(size, alignment);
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
    return TryDeallocateInline(ptr);
}

template <class LLAllocator>
[[gnu::always_inline]] inline bool QuarnDefaultAllocator<LLAllocator>::TryDeallocateInline(void* ptr)
{
    using namespace QuarnDefaultAllocatorImpl;
    if (ptr == nullptr)
        return false;
    if constexpr (kKeepsFreed<LLAllocator>)
    {
        // The header is read only once the bitmap says the block is ours (live or kept freed). A
        // second release of a block is refused by its mark; the mark is a plain store, not a
        // read-modify-write (which would cost the release path a locked instruction), so two
        // threads releasing the same block at the same moment are not told apart.
        if (!m_Bitmap.Test(ptr))
            return false;
        const uint64_t header = LoadHeader(ptr);
        if ((header & kFreedMark) != 0)
            return false;
        StoreHeader(ptr, header | kFreedMark);
        if (KeepFreed(ptr, header))
            return true;
        return ReleaseMarked(ptr, header);
    }
    if (!UnregisterBlock(ptr))
        return false;
    GiveSystemBlockBack(GetSystemBlock(ptr));
    return true;
}

template <class LLAllocator> bool QuarnDefaultAllocator<LLAllocator>::ReleaseMarked(void* ptr, uint64_t header)
{
    // Not kept: the mark stays until the memory is handed out again, after the bit is gone.
    if (!m_Bitmap.Clear(ptr))
        return false;
    const size_t size = static_cast<size_t>(header >> 1);
    RemoveAllocationStatistics(size, kBlockOverhead, size + kBlockOverhead);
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
    return LessKeptOverhead(BaseAllocator::GetReservedMemorySize()) + GetCachedBytes();
}

template <class LLAllocator> void QuarnDefaultAllocator<LLAllocator>::ThreadCleanup()
{
    if (FreedBlocks* blocks = FreedBlocksOfCallingThread(false))
        ReleaseFreed(*blocks);
    m_Cache.ReleaseCallingThreadBlocks();
}

template <class LLAllocator> bool QuarnDefaultAllocator<LLAllocator>::Contains(const void* ptr) const
{
    if (ptr == nullptr || !m_Bitmap.Test(ptr))
        return false;
    if constexpr (QuarnDefaultAllocatorImpl::kKeepsFreed<LLAllocator>)
        return (QuarnDefaultAllocatorImpl::LoadHeader(ptr) & QuarnDefaultAllocatorImpl::kFreedMark) == 0;
    return true;
}

template <class LLAllocator> size_t QuarnDefaultAllocator<LLAllocator>::GetAllocatorOverhead() const
{
    return LessKeptOverhead(BaseAllocator::GetAllocatorOverhead()) + m_Bitmap.GetNodeBytes();
}

template <class LLAllocator> size_t QuarnDefaultAllocator<LLAllocator>::GetPtrSize(const void* ptr) const
{
    return static_cast<size_t>(QuarnDefaultAllocatorImpl::ReadHeader(ptr) >> 1);
}
