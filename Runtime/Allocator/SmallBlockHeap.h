#pragma once
// Small blocks of the system-heap allocators, carved from one address range the heap reserves and
// kept per thread by size class, so that an allocation and a release of a small block are a few
// plain loads and stores of the calling thread's own cache: no lock, no locked instruction, no
// shared record to update. The range answers "is this pointer one of mine?" by its bounds, and each
// block's header word (its own address, its class and whether it is live) answers the rest without
// a record of live blocks. Any thread; the shared pool and the carving of spans are under a mutex.
#include "Runtime/Allocator/AllocationStatistics.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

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
    static constexpr int kClassCount = 32;
    static constexpr size_t kSpanSize = 64 * 1024;
    // Address space reserved at the first allocation (not memory: pages are made on first touch).
    static constexpr size_t kRangeSize = size_t(8) << 30;

    SmallBlockHeap();
    // Every block goes with the range: no thread may hold one any more.
    ~SmallBlockHeap();
    SmallBlockHeap(const SmallBlockHeap&) = delete;
    SmallBlockHeap& operator=(const SmallBlockHeap&) = delete;

    // A block of at least size bytes, 16-byte aligned; null when size is above kMaxBlockSize, the
    // calling thread is on the shared slot, or the range is used up.
    void* Allocate(size_t size);
    // False, changing nothing, when ptr is not a live block of this heap.
    bool TryDeallocate(void* ptr);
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

    // Bytes of the blocks handed out and not yet released (their class's size), by every thread.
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
    struct ThreadCache;
    struct PoolClass
    {
        void* head = nullptr;
        size_t count = 0;
    };

    ThreadCache* CacheOfCallingThread();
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
