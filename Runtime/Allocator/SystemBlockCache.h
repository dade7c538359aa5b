#pragma once
// System-heap blocks an allocator was given back, kept for the next requests of a similar size from
// the same thread, so that most allocate/free pairs skip the system heap (whose larger sizes go
// through its locked bins). Owned by the system-heap allocators. Each thread slot
// (AllocationStatistics::GetCallingThreadSlot) has a cache of its own, made at its first Put and
// written only by the slot's thread; threads on the shared slot cache nothing.
#include "Runtime/Allocator/AllocationStatistics.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// A cache holds at most kBlocksPerClass blocks per size class and kMaxBytesPerThread bytes, and
// serves requests of up to kMaxBlockSize bytes. A thread that ends leaves its blocks to the next
// holder of its slot unless it calls ReleaseCallingThreadBlocks (the memory manager's thread
// clean-up does); the destructor gives every block back.
//
// Size classes are spaced on (usable size + 8), where glibc's chunk sizes fall: 16-byte steps up
// to 512, then sixteen per doubling. Blocks are asked of the system heap at their class's size
// (GetSystemRequestSize), so a released block goes back to the class its size asks for.
// A cached block is poisoned under AddressSanitizer, so a use after its release is still caught;
// but a second release of a kept block would reach the system heap as a valid one, so under the
// sanitizer the allocators keep nothing (kUsedByAllocators) and every release reaches it.
class SystemBlockCache
{
public:
#if defined(QUARN_ADDRESS_SANITIZER)
    static constexpr bool kUsedByAllocators = false;
#else
    static constexpr bool kUsedByAllocators = true;
#endif
    static constexpr size_t kMaxBlockSize = 8192;
    static constexpr int kBlocksPerClass = 32;
    static constexpr size_t kMaxBytesPerThread = 1024 * 1024;

    using ReleaseFunction = void (*)(void* block);
    using UsableSizeFunction = size_t (*)(void* block);

    // release gives a block back to the system heap; usableSize says how many bytes a block has.
    // With null functions the cache keeps nothing.
    SystemBlockCache(ReleaseFunction release, UsableSizeFunction usableSize);
    ~SystemBlockCache();
    SystemBlockCache(const SystemBlockCache&) = delete;
    SystemBlockCache& operator=(const SystemBlockCache&) = delete;

    // A cached block of the calling thread with at least size usable bytes, 16-byte aligned, or
    // null. Only its first size bytes are addressable under the sanitizer.
    void* Take(size_t size);
    // Keeps the block for the calling thread; false (the caller releases it) when the block is too
    // large or not 16-byte aligned, or its class or the thread's cache is full.
    bool Put(void* block);
    // The same for an owner that keeps a note with each block (where its ownership record lives):
    // the note is kept in the block's first bytes while it waits, so an owner uses these two for all
    // its blocks or neither.
    void* Take(size_t size, const void** note);
    bool Put(void* block, const void* note);
    // What to ask the system heap for when Take found nothing: size raised to the top of its
    // class, so the block comes back to the class that serves the size.
    size_t GetSystemRequestSize(size_t size) const;
    // Gives the calling thread's blocks back to the system heap.
    void ReleaseCallingThreadBlocks();
    // Bytes held by every thread's cache.
    size_t GetCachedBytes() const;
    // Bytes held by the cache of one thread slot (AllocationStatistics::GetCallingThreadSlot), which
    // a thread that ended without releasing its blocks left to the slot's next holder.
    size_t GetCachedBytesOfSlot(int slot) const;

    static int GetClassForRequest(size_t size);
    static int GetClassForBlock(size_t usable);

private:
    struct ThreadCache;

    ThreadCache* CacheOfCallingThread(bool make);
    // Put, with the note (when given) written into the block's first bytes once it is kept.
    bool Keep(void* block, const void* const* note);
    void ReleaseAll(ThreadCache& cache);

    ReleaseFunction m_Release;
    UsableSizeFunction m_UsableSize;
    // Installed by the slot's own thread; read by others only to sum the bytes and at destruction.
    std::atomic<ThreadCache*> m_Caches[AllocationStatistics::kThreadSlotCount] = {};
};
