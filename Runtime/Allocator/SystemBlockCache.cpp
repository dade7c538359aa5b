#include "Runtime/Allocator/SystemBlockCache.h"

#include "Runtime/Allocator/AsanPoisoning.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace SystemBlockCacheFile
{
// Classes on x = usable size + 8: x / 16 up to 512, then sixteen classes per doubling (a block
// asked for at its class's size wastes at most 1/16).
constexpr size_t kSmallLimit = 512;
constexpr int kSmallClasses = 32;
constexpr int kStepsPerDoubling = 16;

constexpr int FloorClass(size_t x)
{
    if (x <= kSmallLimit)
        return static_cast<int>(x >> 4);
    const int log = 63 - __builtin_clzll(x);
    return kSmallClasses + (log - 9) * kStepsPerDoubling + static_cast<int>((x >> (log - 4)) & 15);
}

// The smallest x of a class.
constexpr size_t ClassStart(int cls)
{
    if (cls <= kSmallClasses)
        return static_cast<size_t>(cls) << 4;
    const int step = cls - kSmallClasses;
    return static_cast<size_t>(kStepsPerDoubling + step % kStepsPerDoubling) << (9 + step / kStepsPerDoubling - 4);
}

// Requests up to kMaxBlockSize are served: the class of the largest one is the last, and blocks
// whose size falls in it or below are kept.
constexpr int CeilClass(size_t x)
{
    return ClassStart(FloorClass(x)) < x ? FloorClass(x) + 1 : FloorClass(x);
}
constexpr int kClassCount = CeilClass(SystemBlockCache::kMaxBlockSize + 8) + 1;
static_assert(kClassCount == 98);
static_assert(ClassStart(FloorClass(4000)) <= 4000 && ClassStart(FloorClass(4000) + 1) > 4000);
static_assert(ClassStart(kSmallClasses) == kSmallLimit && FloorClass(kSmallLimit + 1) == kSmallClasses);
} // namespace SystemBlockCacheFile

struct SystemBlockCache::ThreadCache
{
    struct Class
    {
        uint32_t count = 0;
        uint32_t sizes[kBlocksPerClass] = {};
        void* blocks[kBlocksPerClass] = {};
    };
    Class classes[SystemBlockCacheFile::kClassCount];
    std::atomic<size_t> bytes{0}; // written by the slot's thread; summed by any
};

SystemBlockCache::SystemBlockCache(ReleaseFunction release, UsableSizeFunction usableSize)
    : m_Release(release), m_UsableSize(usableSize)
{
}

SystemBlockCache::~SystemBlockCache()
{
    // No thread allocates through the owner any more.
    for (std::atomic<ThreadCache*>& slot : m_Caches)
    {
        ThreadCache* cache = slot.load(std::memory_order_acquire);
        if (cache == nullptr)
            continue;
        ReleaseAll(*cache);
        cache->~ThreadCache();
        free(cache);
    }
}

size_t SystemBlockCache::GetSystemRequestSize(size_t size) const
{
    if (m_Release == nullptr)
        return size;
    const int cls = GetClassForRequest(size);
    return cls >= 0 ? SystemBlockCacheFile::ClassStart(cls) - 8 : size;
}

int SystemBlockCache::GetClassForRequest(size_t size)
{
    using namespace SystemBlockCacheFile;
    // Every block of the class must have room for the request: the class that starts at or above it.
    return size <= kMaxBlockSize ? CeilClass(size + 8) : -1;
}

int SystemBlockCache::GetClassForBlock(size_t usable)
{
    using namespace SystemBlockCacheFile;
    if (usable >= ClassStart(kClassCount) - 8) // beyond the last class
        return -1;
    return FloorClass(usable + 8);
}

SystemBlockCache::ThreadCache* SystemBlockCache::CacheOfCallingThread(bool make)
{
    const int slot = AllocationStatistics::GetCallingThreadSlotInline();
    if (slot >= AllocationStatistics::kThreadSlotCount)
        return nullptr;
    ThreadCache* cache = m_Caches[slot].load(std::memory_order_acquire);
    if (cache != nullptr || !make)
        return cache;
    // From the system heap: the owner sits below the memory manager. Only this thread installs
    // the slot's cache, so a plain store publishes it.
    void* memory = calloc(1, sizeof(ThreadCache));
    if (memory == nullptr)
        return nullptr;
    cache = new (memory) ThreadCache();
    m_Caches[slot].store(cache, std::memory_order_release);
    return cache;
}

void* SystemBlockCache::Take(size_t size)
{
    if (m_Release == nullptr)
        return nullptr;
    int cls = GetClassForRequest(size);
    if (cls < 0)
        return nullptr;
    ThreadCache* cache = CacheOfCallingThread(false);
    if (cache == nullptr)
        return nullptr;
    // The next class up fits too; it also holds the blocks the system heap made larger than asked
    // (glibc has no block under 24 bytes, so requests of up to 8 bytes find theirs there).
    if (cache->classes[cls].count == 0)
    {
        if (++cls == SystemBlockCacheFile::kClassCount || cache->classes[cls].count == 0)
            return nullptr;
    }
    ThreadCache::Class& blocks = cache->classes[cls];
    const uint32_t index = --blocks.count;
    void* block = blocks.blocks[index];
    const size_t usable = blocks.sizes[index];
    cache->bytes.store(cache->bytes.load(std::memory_order_relaxed) - usable, std::memory_order_relaxed);
    // All of it, as the system heap's own usable size promises.
    UnpoisonAllocatorMemory(block, usable);
    return block;
}

void* SystemBlockCache::Take(size_t size, const void** note)
{
    void* block = Take(size);
    *note = nullptr;
    if (block != nullptr)
        std::memcpy(note, block, sizeof(*note));
    return block;
}

bool SystemBlockCache::Put(void* block, const void* note)
{
    return Keep(block, &note);
}

bool SystemBlockCache::Put(void* block)
{
    return Keep(block, nullptr);
}

bool SystemBlockCache::Keep(void* block, const void* const* note)
{
    if (m_Release == nullptr || block == nullptr || (reinterpret_cast<uintptr_t>(block) & 15) != 0)
        return false;
    const size_t usable = m_UsableSize(block);
    const int cls = GetClassForBlock(usable);
    if (cls < 0)
        return false;
    ThreadCache* cache = CacheOfCallingThread(true);
    if (cache == nullptr)
        return false;
    ThreadCache::Class& blocks = cache->classes[cls];
    const size_t bytes = cache->bytes.load(std::memory_order_relaxed);
    if (blocks.count == kBlocksPerClass || bytes + usable > kMaxBytesPerThread)
        return false;
    if (note != nullptr)
    {
        if (usable < sizeof(*note))
            return false;
        std::memcpy(block, note, sizeof(*note));
    }
    blocks.blocks[blocks.count] = block;
    blocks.sizes[blocks.count] = static_cast<uint32_t>(usable);
    ++blocks.count;
    cache->bytes.store(bytes + usable, std::memory_order_relaxed);
    PoisonAllocatorMemory(block, usable);
    return true;
}

void SystemBlockCache::ReleaseAll(ThreadCache& cache)
{
    for (ThreadCache::Class& blocks : cache.classes)
    {
        for (uint32_t i = 0; i < blocks.count; ++i)
        {
            UnpoisonAllocatorMemory(blocks.blocks[i], blocks.sizes[i]);
            m_Release(blocks.blocks[i]);
        }
        blocks.count = 0;
    }
    cache.bytes.store(0, std::memory_order_relaxed);
}

void SystemBlockCache::ReleaseCallingThreadBlocks()
{
    if (ThreadCache* cache = CacheOfCallingThread(false))
        ReleaseAll(*cache);
}

size_t SystemBlockCache::GetCachedBytes() const
{
    size_t total = 0;
    for (int slot = 0; slot < AllocationStatistics::kThreadSlotCount; ++slot)
        total += GetCachedBytesOfSlot(slot);
    return total;
}

size_t SystemBlockCache::GetCachedBytesOfSlot(int slot) const
{
    if (slot < 0 || slot >= AllocationStatistics::kThreadSlotCount)
        return 0;
    const ThreadCache* cache = m_Caches[slot].load(std::memory_order_acquire);
    return cache != nullptr ? cache->bytes.load(std::memory_order_relaxed) : 0;
}
