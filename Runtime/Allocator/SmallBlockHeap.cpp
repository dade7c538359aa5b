#include "Runtime/Allocator/SmallBlockHeap.h"

#include <array>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace SmallBlockHeapFile
{
constexpr size_t kHeaderSize = 16;
// A span's class word, then its first block's header, then the block.
constexpr size_t kFirstBlockOffset = 64;
constexpr uint32_t kMaxThreadBlocks = 64;
constexpr size_t kThreadBytesPerClass = 128 * 1024;

// The header word: the block's address, its class in bits 48-55 and its state in bits 0-3
// (addresses of the range are 16-aligned and below 2^48).
constexpr uint64_t kLive = 1;
constexpr uint64_t kReleased = 2;
constexpr int kClassShift = 48;

constexpr uint64_t MakeHeader(uintptr_t address, int cls, uint64_t state)
{
    return address | (static_cast<uint64_t>(cls) << kClassShift) | state;
}

constexpr size_t ClassSize(int cls)
{
    if (cls < 16)
        return static_cast<size_t>(cls + 1) * 16;
    const int log = 8 + (cls - 16) / 4;
    return static_cast<size_t>(5 + (cls - 16) % 4) << (log - 2);
}

constexpr int ClassOf(size_t size)
{
    if (size <= 256)
        return size == 0 ? 0 : static_cast<int>((size + 15) >> 4) - 1;
    const size_t x = size - 1;
    const int log = 63 - __builtin_clzll(x);
    return 16 + (log - 8) * 4 + static_cast<int>((x >> (log - 2)) & 3);
}

static_assert(ClassOf(16) == 0 && ClassOf(17) == 1 && ClassOf(256) == 15 && ClassSize(15) == 256);
static_assert(ClassOf(257) == 16 && ClassSize(16) == 320 && ClassOf(320) == 16 && ClassOf(321) == 17);
static_assert(ClassOf(SmallBlockHeap::kMaxBlockSize) == SmallBlockHeap::kClassCount - 1 &&
              ClassSize(SmallBlockHeap::kClassCount - 1) == SmallBlockHeap::kMaxBlockSize);

constexpr size_t Stride(int cls)
{
    return ClassSize(cls) + kHeaderSize;
}

constexpr std::array<uint32_t, SmallBlockHeap::kClassCount> MakeCapacities()
{
    std::array<uint32_t, SmallBlockHeap::kClassCount> capacities{};
    for (int cls = 0; cls < SmallBlockHeap::kClassCount; ++cls)
    {
        const size_t byBytes = kThreadBytesPerClass / Stride(cls);
        capacities[static_cast<size_t>(cls)] = byBytes < kMaxThreadBlocks ? static_cast<uint32_t>(byBytes) : kMaxThreadBlocks;
    }
    return capacities;
}
inline constexpr std::array<uint32_t, SmallBlockHeap::kClassCount> kCapacities = MakeCapacities();

inline uint64_t LoadHeader(const void* ptr)
{
    return __atomic_load_n(reinterpret_cast<const uint64_t*>(static_cast<const char*>(ptr) - kHeaderSize),
                           __ATOMIC_RELAXED);
}

// Plain stores: only the block's holder writes its header, others only ask whether it is live.
inline void StoreHeader(void* ptr, uint64_t header)
{
    __atomic_store_n(reinterpret_cast<uint64_t*>(static_cast<char*>(ptr) - kHeaderSize), header, __ATOMIC_RELAXED);
}

inline void*& Link(void* block)
{
    return *static_cast<void**>(block);
}

// Single-writer update: only the slot's thread writes its counters.
template <class T> inline void AddTo(std::atomic<T>& counter, T delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
} // namespace SmallBlockHeapFile

struct SmallBlockHeap::ThreadCache
{
    struct Class
    {
        void* head = nullptr;
        std::atomic<uint32_t> count{0}; // written by the slot's thread; read by any to sum the bytes
        char* carveNext = nullptr;      // the rest of the thread's span of the class
        char* carveEnd = nullptr;
    };
    Class classes[kClassCount];
    std::atomic<int64_t> liveBytes{0}; // handed out minus released by the slot's holders
};

SmallBlockHeap::SmallBlockHeap() = default;

SmallBlockHeap::~SmallBlockHeap()
{
    for (std::atomic<ThreadCache*>& slot : m_Caches)
    {
        ThreadCache* cache = slot.load(std::memory_order_acquire);
        if (cache == nullptr)
            continue;
        cache->~ThreadCache();
        free(cache);
    }
    if (m_Mapping != nullptr)
        munmap(m_Mapping, m_MappingSize);
}

int SmallBlockHeap::GetClass(size_t size)
{
    return SmallBlockHeapFile::ClassOf(size);
}

size_t SmallBlockHeap::GetClassSize(int cls)
{
    return SmallBlockHeapFile::ClassSize(cls);
}

uint32_t SmallBlockHeap::GetThreadCapacity(int cls)
{
    return SmallBlockHeapFile::kCapacities[static_cast<size_t>(cls)];
}

SmallBlockHeap::ThreadCache* SmallBlockHeap::CacheOfCallingThread()
{
    const int slot = AllocationStatistics::GetCallingThreadSlotInline();
    if (slot >= AllocationStatistics::kThreadSlotCount)
        return nullptr;
    ThreadCache* cache = m_Caches[slot].load(std::memory_order_acquire);
    return cache != nullptr ? cache : MakeCache(slot);
}

SmallBlockHeap::ThreadCache* SmallBlockHeap::MakeCache(int slot)
{
    // From the system heap: the heap sits below the memory manager. Only this thread installs the
    // slot's cache.
    void* memory = calloc(1, sizeof(ThreadCache));
    if (memory == nullptr)
        return nullptr;
    ThreadCache* cache = new (memory) ThreadCache();
    m_Caches[slot].store(cache, std::memory_order_release);
    return cache;
}

void* SmallBlockHeap::Allocate(size_t size)
{
    using namespace SmallBlockHeapFile;
    if (size > kMaxBlockSize)
        return nullptr;
    ThreadCache* cache = CacheOfCallingThread();
    if (cache == nullptr)
        return nullptr;
    const int cls = ClassOf(size);
    ThreadCache::Class& kept = cache->classes[cls];
    void* block = kept.head;
    if (block != nullptr)
    {
        kept.head = Link(block);
        kept.count.store(kept.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    else
    {
        block = Refill(*cache, cls);
        if (block == nullptr)
            return nullptr;
    }
    StoreHeader(block, MakeHeader(reinterpret_cast<uintptr_t>(block), cls, kLive));
    AddTo(cache->liveBytes, static_cast<int64_t>(ClassSize(cls)));
    return block;
}

bool SmallBlockHeap::TryDeallocate(void* ptr)
{
    using namespace SmallBlockHeapFile;
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    // The header lies in the same span only past the span's class word.
    if (!IsInRange(ptr) || (address & 15) != 0 || (address & (kSpanSize - 1)) < kFirstBlockOffset)
        return false;
    const uint64_t header = LoadHeader(ptr);
    const int cls = static_cast<int>((header >> kClassShift) & 0xff);
    if (header != MakeHeader(address, cls, kLive) || cls >= kClassCount)
        return false;
    StoreHeader(ptr, MakeHeader(address, cls, kReleased));
    ThreadCache* cache = CacheOfCallingThread();
    if (cache == nullptr)
    {
        ReleaseToPool(ptr, cls);
        return true;
    }
    ThreadCache::Class& kept = cache->classes[cls];
    uint32_t count = kept.count.load(std::memory_order_relaxed);
    if (count == kCapacities[static_cast<size_t>(cls)])
    {
        Spill(*cache, cls);
        count = kept.count.load(std::memory_order_relaxed);
    }
    Link(ptr) = kept.head;
    kept.head = ptr;
    kept.count.store(count + 1, std::memory_order_relaxed);
    AddTo(cache->liveBytes, -static_cast<int64_t>(ClassSize(cls)));
    return true;
}

void* SmallBlockHeap::Refill(ThreadCache& cache, int cls)
{
    using namespace SmallBlockHeapFile;
    ThreadCache::Class& kept = cache.classes[cls];
    if (kept.carveNext != kept.carveEnd)
    {
        char* block = kept.carveNext;
        kept.carveNext += Stride(cls);
        return block;
    }
    Mutex::AutoLock lock(m_PoolMutex);
    PoolClass& pool = m_Pool[cls];
    if (pool.head != nullptr)
    {
        // Half a cache's worth: the next requests of the class find their blocks in the cache.
        void* block = pool.head;
        pool.head = Link(block);
        uint32_t moved = 1;
        const uint32_t batch = kCapacities[static_cast<size_t>(cls)] / 2;
        uint32_t count = kept.count.load(std::memory_order_relaxed);
        while (moved < batch && pool.head != nullptr)
        {
            void* next = pool.head;
            pool.head = Link(next);
            Link(next) = kept.head;
            kept.head = next;
            ++count;
            ++moved;
        }
        kept.count.store(count, std::memory_order_relaxed);
        pool.count -= moved;
        m_PoolBytes.store(m_PoolBytes.load(std::memory_order_relaxed) - moved * ClassSize(cls),
                          std::memory_order_relaxed);
        return block;
    }
    char* span = CarveSpan(cls);
    if (span == nullptr)
        return nullptr;
    const size_t blocks = (kSpanSize - kFirstBlockOffset + kHeaderSize) / Stride(cls);
    char* first = span + kFirstBlockOffset;
    kept.carveNext = first + Stride(cls);
    kept.carveEnd = first + blocks * Stride(cls);
    return first;
}

void SmallBlockHeap::Spill(ThreadCache& cache, int cls)
{
    using namespace SmallBlockHeapFile;
    ThreadCache::Class& kept = cache.classes[cls];
    const uint32_t count = kept.count.load(std::memory_order_relaxed);
    const uint32_t moved = count - count / 2;
    void* first = kept.head;
    void* last = first;
    for (uint32_t i = 1; i < moved; ++i)
        last = Link(last);
    kept.head = Link(last);
    kept.count.store(count - moved, std::memory_order_relaxed);
    Mutex::AutoLock lock(m_PoolMutex);
    PoolClass& pool = m_Pool[cls];
    Link(last) = pool.head;
    pool.head = first;
    pool.count += moved;
    m_PoolBytes.store(m_PoolBytes.load(std::memory_order_relaxed) + moved * ClassSize(cls), std::memory_order_relaxed);
}

void SmallBlockHeap::ReleaseToPool(void* ptr, int cls)
{
    using namespace SmallBlockHeapFile;
    Mutex::AutoLock lock(m_PoolMutex);
    PoolClass& pool = m_Pool[cls];
    Link(ptr) = pool.head;
    pool.head = ptr;
    ++pool.count;
    m_PoolBytes.store(m_PoolBytes.load(std::memory_order_relaxed) + ClassSize(cls), std::memory_order_relaxed);
    AddTo(m_SharedSlotLive, -static_cast<int64_t>(ClassSize(cls)));
}

void SmallBlockHeap::ReleaseCallingThreadBlocks()
{
    using namespace SmallBlockHeapFile;
    const int slot = AllocationStatistics::GetCallingThreadSlotInline();
    if (slot >= AllocationStatistics::kThreadSlotCount)
        return;
    ThreadCache* cache = m_Caches[slot].load(std::memory_order_acquire);
    if (cache == nullptr)
        return;
    Mutex::AutoLock lock(m_PoolMutex);
    size_t bytes = 0;
    for (int cls = 0; cls < kClassCount; ++cls)
    {
        ThreadCache::Class& kept = cache->classes[cls];
        PoolClass& pool = m_Pool[cls];
        size_t count = kept.count.load(std::memory_order_relaxed);
        // The rest of the span becomes released blocks of the pool, so no part of it is lost.
        for (char* block = kept.carveNext; block != kept.carveEnd; block += Stride(cls))
        {
            StoreHeader(block, MakeHeader(reinterpret_cast<uintptr_t>(block), cls, kReleased));
            Link(block) = kept.head;
            kept.head = block;
            ++count;
        }
        kept.carveNext = kept.carveEnd = nullptr;
        while (kept.head != nullptr)
        {
            void* block = kept.head;
            kept.head = Link(block);
            Link(block) = pool.head;
            pool.head = block;
        }
        pool.count += count;
        bytes += count * ClassSize(cls);
        kept.count.store(0, std::memory_order_relaxed);
    }
    m_PoolBytes.store(m_PoolBytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}

bool SmallBlockHeap::ReserveRange()
{
    // One span more than the range, so that the range can start on a span boundary.
    const size_t mappingSize = kRangeSize + kSpanSize;
    void* mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                         -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    m_Mapping = mapping;
    m_MappingSize = mappingSize;
    const uintptr_t base = (reinterpret_cast<uintptr_t>(mapping) + kSpanSize - 1) & ~(kSpanSize - 1);
    m_RangeBase.store(base, std::memory_order_relaxed);
    m_CarvedEnd.store(base, std::memory_order_relaxed);
    m_RangeSize.store(kRangeSize, std::memory_order_release);
    return true;
}

char* SmallBlockHeap::CarveSpan(int cls)
{
    if (m_Mapping == nullptr && !ReserveRange())
        return nullptr;
    const uintptr_t base = m_RangeBase.load(std::memory_order_relaxed);
    const uintptr_t carved = m_CarvedEnd.load(std::memory_order_relaxed);
    if (carved - base + kSpanSize > kRangeSize)
        return nullptr;
    char* span = reinterpret_cast<char*>(carved);
    __atomic_store_n(reinterpret_cast<uint32_t*>(span), static_cast<uint32_t>(cls), __ATOMIC_RELAXED);
    m_CarvedEnd.store(carved + kSpanSize, std::memory_order_release);
    m_SpanBytes.store(m_SpanBytes.load(std::memory_order_relaxed) + kSpanSize, std::memory_order_relaxed);
    return span;
}

bool SmallBlockHeap::Contains(const void* ptr) const
{
    using namespace SmallBlockHeapFile;
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsInRange(ptr) || (address & 15) != 0)
        return false;
    const uintptr_t offset = address & (kSpanSize - 1);
    const uintptr_t span = address - offset;
    if (offset < kFirstBlockOffset || span >= m_CarvedEnd.load(std::memory_order_acquire))
        return false;
    const int cls = static_cast<int>(__atomic_load_n(reinterpret_cast<const uint32_t*>(span), __ATOMIC_RELAXED));
    // Only a block's start: inside a block, user data could look like a header.
    if (cls >= kClassCount || (offset - kFirstBlockOffset) % Stride(cls) != 0)
        return false;
    return LoadHeader(ptr) == MakeHeader(address, cls, kLive);
}

size_t SmallBlockHeap::GetBlockSize(const void* ptr) const
{
    using namespace SmallBlockHeapFile;
    return ClassSize(static_cast<int>((LoadHeader(ptr) >> kClassShift) & 0xff));
}

size_t SmallBlockHeap::GetLiveBytes() const
{
    int64_t total = m_SharedSlotLive.load(std::memory_order_relaxed);
    for (const std::atomic<ThreadCache*>& slot : m_Caches)
    {
        if (const ThreadCache* cache = slot.load(std::memory_order_acquire))
            total += cache->liveBytes.load(std::memory_order_relaxed);
    }
    return total > 0 ? static_cast<size_t>(total) : 0;
}

size_t SmallBlockHeap::GetCachedBytesOfSlot(int slot) const
{
    if (slot < 0 || slot >= AllocationStatistics::kThreadSlotCount)
        return 0;
    const ThreadCache* cache = m_Caches[slot].load(std::memory_order_acquire);
    size_t total = 0;
    for (int cls = 0; cache != nullptr && cls < kClassCount; ++cls)
        total += cache->classes[cls].count.load(std::memory_order_relaxed) * SmallBlockHeapFile::ClassSize(cls);
    return total;
}

size_t SmallBlockHeap::GetCachedBytes() const
{
    size_t total = m_PoolBytes.load(std::memory_order_relaxed);
    for (int slot = 0; slot < AllocationStatistics::kThreadSlotCount; ++slot)
        total += GetCachedBytesOfSlot(slot);
    return total;
}
