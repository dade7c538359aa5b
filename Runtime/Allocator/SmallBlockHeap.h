#pragma once
// Small blocks of the system-heap allocators, carved from one address range the heap reserves and
// kept per thread by size class, so that an allocation and a release of a small block are a few
// plain loads and stores of the calling thread's own cache: no lock, no locked instruction, no
// shared record to update. The range answers "is this pointer one of mine?" by its bounds, and each
// block's header word (its own address, its class and whether it is live) answers the rest without
// a record of live blocks. Any thread; the shared pool and the carving of spans are under a mutex.
#include "Runtime/Allocator/AllocationStatistics.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The size classes, for the heap's inline paths.
namespace SmallBlockHeapClasses
{
constexpr int kCount = 32;
constexpr size_t kHeaderSize = 16;
constexpr uint32_t kMaxThreadBlocks = 64;
constexpr size_t kThreadBytesPerClass = 128 * 1024;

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

constexpr size_t Stride(int cls)
{
    return ClassSize(cls) + kHeaderSize;
}

constexpr uint32_t Capacity(int cls)
{
    const size_t byBytes = kThreadBytesPerClass / Stride(cls);
    return byBytes < kMaxThreadBlocks ? static_cast<uint32_t>(byBytes) : kMaxThreadBlocks;
}

// Read from tables made once: the release asks for both on every call.
template <class Value> constexpr std::array<uint32_t, kCount> MakeTable(Value value)
{
    std::array<uint32_t, kCount> table{};
    for (int cls = 0; cls < kCount; ++cls)
        table[static_cast<size_t>(cls)] = static_cast<uint32_t>(value(cls));
    return table;
}
inline constexpr std::array<uint32_t, kCount> kSizes = MakeTable([](int cls) { return ClassSize(cls); });
inline constexpr std::array<uint32_t, kCount> kCapacities = MakeTable([](int cls) { return Capacity(cls); });

static_assert(ClassOf(16) == 0 && ClassOf(17) == 1 && ClassOf(256) == 15 && ClassSize(15) == 256);
static_assert(ClassOf(257) == 16 && ClassSize(16) == 320 && ClassOf(320) == 16 && ClassOf(321) == 17);
static_assert(ClassOf(4096) == kCount - 1 && ClassSize(kCount - 1) == 4096);
} // namespace SmallBlockHeapClasses

// Classes on the requested size: 16-byte steps up to 256, then four per doubling up to
// kMaxBlockSize. Each block has a 16-byte header before it and starts 16-byte aligned; a span of
// kSpanSize bytes (aligned to its size) holds blocks of one class. Each thread slot
// (AllocationStatistics::GetCallingThreadSlot) keeps at most GetThreadCapacity(class) released blocks
// a class, the extra going to the shared pool in batches, and carves its blocks from a span of its
// own; a thread on the shared slot takes nothing from the heap (its requests go elsewhere) and gives
// the blocks it releases to the pool. A block released on another thread than the one it came from
// goes to the releasing thread's cache. A thread that ends leaves its cache to the next holder of its
// slot unless it calls ReleaseCallingThreadBlocks (the memory manager's thread clean-up does), which
// gives its blocks, and the rest of its spans, to the pool. Memory never goes back to the system
// before the heap goes: released blocks serve later requests of their class.
//
// A second release of a block is refused by its header (the mark is a plain store, so two threads
// releasing the same block at the same moment are not told apart). Under AddressSanitizer the
// allocators do not use the heap (kUsedByAllocators): its blocks would be out of the sanitizer's
// sight, and the leak check would neither see them leak nor scan them for pointers.
class SmallBlockHeap
{
public:
#if defined(QUARN_ADDRESS_SANITIZER)
    static constexpr bool kUsedByAllocators = false;
#else
    static constexpr bool kUsedByAllocators = true;
#endif
    static constexpr size_t kMaxBlockSize = 4096;
    static constexpr int kClassCount = SmallBlockHeapClasses::kCount;
    static constexpr size_t kSpanSize = 64 * 1024;
    // Address space reserved at the first allocation (not memory: pages are made on first touch).
    static constexpr size_t kRangeSize = size_t(8) << 30;

    SmallBlockHeap();
    // Every block goes with the range: no thread may hold one any more.
    ~SmallBlockHeap();
    SmallBlockHeap(const SmallBlockHeap&) = delete;
    SmallBlockHeap& operator=(const SmallBlockHeap&) = delete;

    // A block of at least size bytes, 16-byte aligned; null when size is above kMaxBlockSize, the
    // calling thread is on the shared slot, or the range is used up. Inline, as TryDeallocate is, for
    // the allocator's paths and the memory manager's routing.
    [[gnu::always_inline]] void* Allocate(size_t size);
    // Allocate's path through the calling thread's kept blocks alone, with no call: null when it has
    // none of the class (Allocate then makes or finds them).
    [[gnu::always_inline]] void* AllocateCached(size_t size);
    // False, changing nothing, when ptr is not a live block of this heap.
    [[gnu::always_inline]] bool TryDeallocate(void* ptr);
    // True when ptr lies in the heap's range, which no other allocator's block does: the block is
    // released (TryDeallocate), or refused when it is not a live block of the heap (a second release).
    [[gnu::always_inline]] bool ReleaseIfInRange(void* ptr)
    {
        if (!IsInRange(ptr))
            return false;
        TryDeallocate(ptr);
        return true;
    }
    // Whether ptr lies in the heap's range: a pointer outside it is none of its blocks.
    [[gnu::always_inline]] bool IsInRange(const void* ptr) const
    {
        const uintptr_t size = m_RangeSize.load(std::memory_order_acquire);
        return reinterpret_cast<uintptr_t>(ptr) - m_RangeBase.load(std::memory_order_relaxed) < size;
    }
    // Whether ptr is the start of a live block of this heap (any pointer).
    bool Contains(const void* ptr) const;
    // The usable bytes of a live block.
    size_t GetBlockSize(const void* ptr) const;
    // Gives the calling thread's kept blocks and the rest of its spans to the shared pool.
    void ReleaseCallingThreadBlocks();

    // Bytes of the blocks handed out and still live (their class's size), by every thread.
    size_t GetLiveBytes() const;
    // Bytes of the released blocks waiting in the threads' caches and the shared pool.
    size_t GetCachedBytes() const;
    // Those waiting in one thread slot's cache.
    size_t GetCachedBytesOfSlot(int slot) const;
    // Bytes of the spans carved from the range.
    size_t GetSpanBytes() const { return m_SpanBytes.load(std::memory_order_relaxed); }

    static int GetClass(size_t size);
    static size_t GetClassSize(int cls);
    // How many released blocks of a class a thread keeps before it gives some to the pool.
    static uint32_t GetThreadCapacity(int cls);

private:
    static constexpr size_t kHeaderSize = SmallBlockHeapClasses::kHeaderSize;
    // A span's class word, then its first block's header, then the block.
    static constexpr size_t kFirstBlockOffset = 64;
    // The header word: the block's address, its class in bits 48-55 and its state in bits 0-3
    // (addresses of the range are 16-aligned and below 2^48).
    static constexpr uint64_t kLive = 1;
    static constexpr uint64_t kReleased = 2;
    static constexpr int kClassShift = 48;

    struct ThreadCache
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
    struct PoolClass
    {
        void* head = nullptr;
        size_t count = 0;
    };

    static constexpr uint64_t MakeHeader(uintptr_t address, int cls, uint64_t state)
    {
        return address | (static_cast<uint64_t>(cls) << kClassShift) | state;
    }
    static uint64_t LoadHeader(const void* ptr)
    {
        return __atomic_load_n(reinterpret_cast<const uint64_t*>(static_cast<const char*>(ptr) - kHeaderSize),
                               __ATOMIC_RELAXED);
    }
    // Plain stores: only the block's holder writes its header, others only ask whether it is live.
    static void StoreHeader(void* ptr, uint64_t header)
    {
        __atomic_store_n(reinterpret_cast<uint64_t*>(static_cast<char*>(ptr) - kHeaderSize), header,
                         __ATOMIC_RELAXED);
    }
    static void*& Link(void* block) { return *static_cast<void**>(block); }
    // Single-writer update: only the slot's thread writes its counters.
    template <class T> static void AddTo(std::atomic<T>& counter, T delta)
    {
        counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }

    [[gnu::always_inline]] ThreadCache* CacheOfCallingThread();
    [[gnu::noinline]] ThreadCache* MakeCache(int slot);
    // A block of the class for an empty cache: from its span, the pool or a new span; null when the
    // range is used up.
    [[gnu::noinline]] void* Refill(ThreadCache& cache, int cls);
    // Half the cache's blocks of the class to the pool.
    [[gnu::noinline]] void Spill(ThreadCache& cache, int cls);
    [[gnu::noinline]] void ReleaseToPool(void* ptr, int cls);
    // Under m_PoolMutex: a new span of the class, or null.
    char* CarveSpan(int cls);
    bool ReserveRange();

    // Written once, under m_PoolMutex (the size last, with release): IsInRange is true only after.
    std::atomic<uintptr_t> m_RangeBase{0};
    std::atomic<uintptr_t> m_RangeSize{0};
    void* m_Mapping = nullptr;
    size_t m_MappingSize = 0;
    std::atomic<uintptr_t> m_CarvedEnd{0}; // spans below it have their class written
    std::atomic<size_t> m_SpanBytes{0};

    mutable Mutex m_PoolMutex;
    PoolClass m_Pool[kClassCount];             // guarded by m_PoolMutex
    std::atomic<size_t> m_PoolBytes{0};        // written under m_PoolMutex
    std::atomic<int64_t> m_SharedSlotLive{0};  // live bytes released by threads on the shared slot
    // Installed by the slot's own thread; read by others only to sum the bytes and at destruction.
    std::atomic<ThreadCache*> m_Caches[AllocationStatistics::kThreadSlotCount] = {};
};

inline SmallBlockHeap::ThreadCache* SmallBlockHeap::CacheOfCallingThread()
{
    const int slot = AllocationStatistics::GetCallingThreadSlotInline();
    if (slot >= AllocationStatistics::kThreadSlotCount)
        return nullptr;
    ThreadCache* cache = m_Caches[slot].load(std::memory_order_acquire);
    return cache != nullptr ? cache : MakeCache(slot);
}

inline void* SmallBlockHeap::AllocateCached(size_t size)
{
    const int slot = AllocationStatistics::t_SlotIndex;
    if (size > kMaxBlockSize || slot < 0 || slot >= AllocationStatistics::kThreadSlotCount)
        return nullptr;
    ThreadCache* cache = m_Caches[slot].load(std::memory_order_acquire);
    if (cache == nullptr)
        return nullptr;
    const int cls = SmallBlockHeapClasses::ClassOf(size);
    ThreadCache::Class& kept = cache->classes[cls];
    void* block = kept.head;
    if (block == nullptr)
        return nullptr;
    kept.head = Link(block);
    kept.count.store(kept.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    StoreHeader(block, MakeHeader(reinterpret_cast<uintptr_t>(block), cls, kLive));
    AddTo(cache->liveBytes, static_cast<int64_t>(SmallBlockHeapClasses::kSizes[static_cast<size_t>(cls)]));
    return block;
}

inline void* SmallBlockHeap::Allocate(size_t size)
{
    if (size > kMaxBlockSize)
        return nullptr;
    ThreadCache* cache = CacheOfCallingThread();
    if (cache == nullptr)
        return nullptr;
    const int cls = SmallBlockHeapClasses::ClassOf(size);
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
    AddTo(cache->liveBytes, static_cast<int64_t>(SmallBlockHeapClasses::kSizes[static_cast<size_t>(cls)]));
    return block;
}

inline bool SmallBlockHeap::TryDeallocate(void* ptr)
{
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
    if (count == SmallBlockHeapClasses::kCapacities[static_cast<size_t>(cls)])
    {
        Spill(*cache, cls);
        count = kept.count.load(std::memory_order_relaxed);
    }
    Link(ptr) = kept.head;
    kept.head = ptr;
    kept.count.store(count + 1, std::memory_order_relaxed);
    AddTo(cache->liveBytes, -static_cast<int64_t>(SmallBlockHeapClasses::kSizes[static_cast<size_t>(cls)]));
    return true;
}
