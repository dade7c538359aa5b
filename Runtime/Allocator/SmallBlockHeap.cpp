/*
 * Runs the slower paths of a size-class heap: it moves free blocks between per-thread caches and a
 * shared pool, and carves new ones from one reserved address range. Refill brings blocks into a
 * cache, from the pool in batches or else from a fresh span that holds a single class, while
 * Spill, ReleaseToPool and ReleaseCallingThreadBlocks send them to the pool. The pool lists and
 * the carving change only under m_PoolMutex. The byte totals are atomics, so the size queries read
 * them without that lock. Spans stay mapped until the destructor unmaps the whole range.
 */
#include "Runtime/Allocator/SmallBlockHeap.h"

#include <array>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

SmallBlockHeap::SmallBlockHeap() = default;

SmallBlockHeap::~SmallBlockHeap()
{
    for (std::atomic<ThreadCache*>& slot : m_Caches)
    {
        ThreadCache* cache = slot.load(std::memory_order_acquire);
        if (cache == nullptr)
            continue;
        // The cache was built by placement new in calloc memory, so it needs an explicit
        // destructor call and then free, not delete.
        cache->~ThreadCache();
        free(cache);
    }
    if (m_Mapping != nullptr)
        munmap(m_Mapping, m_MappingSize);
}

int SmallBlockHeap::GetClass(size_t size)
{
    return SmallBlockHeapClasses::ClassOf(size);
}

size_t SmallBlockHeap::GetClassSize(int cls)
{
    return SmallBlockHeapClasses::ClassSize(cls);
}

uint32_t SmallBlockHeap::GetThreadCapacity(int cls)
{
    return SmallBlockHeapClasses::kCapacities[static_cast<size_t>(cls)];
}

SmallBlockHeap::ThreadCache* SmallBlockHeap::MakeCache(int slot)
{
    // From the system heap: the heap sits below the memory manager. Only this thread installs the
    // slot's cache.
    void* memory = calloc(1, sizeof(ThreadCache));
    if (memory == nullptr)
        return nullptr;
    ThreadCache* cache = new (memory) ThreadCache();
    // The release store pairs with the acquire loads of the size queries, so another thread that
    // sees the pointer also sees a constructed cache.
    m_Caches[slot].store(cache, std::memory_order_release);
    return cache;
}

// Tries the thread's own uncarved span first, which needs no lock, then the pool, then a new span.
// The returned block is not counted in the cache. Null means that the range could not be reserved
// or is used up.
void* SmallBlockHeap::Refill(ThreadCache& cache, int cls)
{
    using namespace SmallBlockHeapClasses;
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
        // With a capacity of 64 the batch is 32: one block is returned and up to 31 go to the
        // cache. The pool count therefore drops by one more than the cache count grows.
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
        // A plain load and store is enough because writers hold m_PoolMutex; the atomic serves
        // readers without the lock.
        m_PoolBytes.store(m_PoolBytes.load(std::memory_order_relaxed) - moved * ClassSize(cls),
                          std::memory_order_relaxed);
        return block;
    }
    char* span = CarveSpan(cls);
    if (span == nullptr)
        return nullptr;
    // The last block needs no room for a following header, so kHeaderSize is added back. For
    // example, 1000 bytes with an 8-byte header and a stride of 112 give 1008 / 112 = 9 blocks,
    // not 8.
    const size_t blocks = (kSpanSize - kFirstBlockOffset + kHeaderSize) / Stride(cls);
    char* first = span + kFirstBlockOffset;
    kept.carveNext = first + Stride(cls);
    kept.carveEnd = first + blocks * Stride(cls);
    return first;
}

// Moves the front half of the cache's list, rounded up: of 5 blocks 3 go and 2 stay. The cache
// must hold at least one block, since the link of the last moved one is read. The chain is cut
// before locking, so the lock covers only the splice.
void SmallBlockHeap::Spill(ThreadCache& cache, int cls)
{
    using namespace SmallBlockHeapClasses;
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
    using namespace SmallBlockHeapClasses;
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
    using namespace SmallBlockHeapClasses;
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
            // These blocks were never handed out, so they get a released header here before
            // joining the list.
            StoreHeader(block, MakeHeader(reinterpret_cast<uintptr_t>(block), cls, kReleased));
            Link(block) = kept.head;
            kept.head = block;
            ++count;
        }
        // Equal pointers make Refill skip its carving branch; otherwise it would hand out the same
        // blocks again.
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
    // Rounds up to a span boundary, which lets Contains find a span by masking an address. With 64
    // KB spans, 0x7001000 becomes 0x7010000.
    const uintptr_t base = (reinterpret_cast<uintptr_t>(mapping) + kSpanSize - 1) & ~(kSpanSize - 1);
    m_RangeBase.store(base, std::memory_order_relaxed);
    m_CarvedEnd.store(base, std::memory_order_relaxed);
    // Stored last, so a reader that acquires the size also sees the base and the carved end.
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
    // Published after the class number is written: Contains acquires this end before it reads a
    // span's class.
    m_CarvedEnd.store(carved + kSpanSize, std::memory_order_release);
    m_SpanBytes.store(m_SpanBytes.load(std::memory_order_relaxed) + kSpanSize, std::memory_order_relaxed);
    return span;
}

bool SmallBlockHeap::Contains(const void* ptr) const
{
    using namespace SmallBlockHeapClasses;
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
    // The expected header is built from the address, the class and the live state, so a released
    // block does not match.
    return LoadHeader(ptr) == MakeHeader(address, cls, kLive);
}

size_t SmallBlockHeap::GetBlockSize(const void* ptr) const
{
    using namespace SmallBlockHeapClasses;
    // The header is used unchecked, so ptr must be a block of this heap. The result is the class
    // size, not the size requested.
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
    // The counters are read one by one while threads may change them, so a sum below zero is
    // reported as 0.
    return total > 0 ? static_cast<size_t>(total) : 0;
}

size_t SmallBlockHeap::GetCachedBytesOfSlot(int slot) const
{
    if (slot < 0 || slot >= AllocationStatistics::kThreadSlotCount)
        return 0;
    const ThreadCache* cache = m_Caches[slot].load(std::memory_order_acquire);
    size_t total = 0;
    for (int cls = 0; cache != nullptr && cls < kClassCount; ++cls)
        total += cache->classes[cls].count.load(std::memory_order_relaxed) * SmallBlockHeapClasses::ClassSize(cls);
    return total;
}

size_t SmallBlockHeap::GetCachedBytes() const
{
    // Not a snapshot: during a Spill, blocks have left the cache count before they reach the pool
    // total, and can be missed.
    size_t total = m_PoolBytes.load(std::memory_order_relaxed);
    for (int slot = 0; slot < AllocationStatistics::kThreadSlotCount; ++slot)
        total += GetCachedBytesOfSlot(slot);
    return total;
}
