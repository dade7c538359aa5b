#pragma once
// The general-purpose allocator behind "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT" and "ALLOC_GFX": blocks
// from the low-level allocator with an 8-byte header before each returned pointer, and every live
// block recorded in an address bitmap so the allocator can say whether it owns a pointer without
// touching it. Any thread, without a lock: the bitmap's bits are atomic and the statistics are
// kept per thread (see AddressBitmap and AllocationStatistics). The member definitions are in
// QuarnDefaultAllocatorImpl.h; QuarnDefaultAllocator.cpp instantiates them for LowLevelAllocator.
#include "Runtime/Allocator/AddressBitmap.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/SystemBlockCache.h"

#include <atomic>

// Header (the 8 bytes before the returned pointer): bit 0 set when the block starts after alignment
// padding, bits 1-63 the requested size. With padding, the 32-bit word before the header holds
// padding * 2 + 1, and padding bytes before that word are filled with 0xAB.
// The freed blocks a thread keeps whole: per size class, at most kFreedPerClass blocks and about
// kFreedBytesPerClass bytes (about 1.2 MB a thread in all). Classes are on the system block size a
// request of alignment 16 needs (size + 23 bytes): 16-byte steps up to 128, then four per doubling
// up to kFreedMaxSystemSize. Every block of the allocator whose size falls in a class is taken from
// the system heap at the class's top size, so any freed block of a class serves any request of it.
struct QuarnDefaultAllocatorLimits
{
    static constexpr size_t kFreedMaxSystemSize = 8192;
    static constexpr uint32_t kFreedPerClass = 64;
    static constexpr size_t kFreedBytesPerClass = 64 * 1024;
    static constexpr int kFreedClassCount = 33;
};

template <class LLAllocator> class QuarnDefaultAllocator : public BaseAllocator, public QuarnDefaultAllocatorLimits
{
public:
    // Counted per block: the header and the bitmap bit, as the memory overview shows them.
    static constexpr size_t kBlockOverhead = 23;

    explicit QuarnDefaultAllocator(const char* name);
    ~QuarnDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    // One bitmap look-up decides and releases, instead of Contains and then Deallocate.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // The per-block bookkeeping plus the bitmap's nodes.
    size_t GetAllocatorOverhead() const override;
    // The live blocks' share plus the released blocks kept for reuse.
    size_t GetReservedMemorySize() const override;
    // The live blocks (not those kept for reuse).
    int GetNumberOfAllocations() const override;
    // Gives the calling thread's kept blocks back to the system heap.
    void ThreadCleanup() override;

    // The kept-block paths of Allocate and TryDeallocate, inline for the memory manager's routing
    // (which includes QuarnDefaultAllocatorImpl.h): a kept block of the calling thread, or null;
    // TryDeallocate itself.
    void* AllocateKept(size_t size, size_t alignment);
    // AllocateKept for alignment 16 with no call on any path, so the routing around it saves no
    // registers: null also when the calling thread has no slot yet or its statistics need their
    // out-of-line path (Allocate then takes the block).
    void* AllocateKeptWithoutCall(size_t size);
    // TryDeallocateInline's common case with no call on any path: keeps a live block of alignment
    // 16 for the calling thread when its remembered bitmap node, its kept blocks and its statistics
    // serve without one. False, changing nothing, otherwise (TryDeallocateInline then decides).
    bool KeepWithoutCall(void* ptr);
    bool TryDeallocateInline(void* ptr);
    // Bytes of the released blocks kept for reuse, by every thread.
    size_t GetCachedBytes() const;
    // Those kept for one thread slot (AllocationStatistics::GetCallingThreadSlot): a thread that ends
    // without ThreadCleanup leaves its kept blocks to the slot's next holder.
    size_t GetCachedBytesOfSlot(int slot) const;

    // Header placement, exposed for tests: bytes between the system block start and the header.
    static size_t GetPadding(const void* systemBlock, size_t alignment);
    static void* GetSystemBlock(const void* ptr);

private:
    struct FreedBlocks;
    // Whether a kept-block path may call out (for a slot, the statistics' charging).
    enum class KeptPath
    {
        kMayCall,
        kWithoutCall,
    };
    void* TakeKept(size_t size, size_t alignment, KeptPath path);

    // The calling thread's freed blocks; null for threads on the shared statistics slot (or without
    // memory for them). make: create them when missing.
    FreedBlocks* FreedBlocksOfCallingThread(bool make);
    FreedBlocks* MakeFreedBlocks(int slot);
    // Keeps a live block whole for the calling thread; false, changing nothing, when it cannot. The
    // block stays in the statistics' counts, less its size (AllocationStatistics::Keep): a release
    // and a reuse then write two counters, not five.
    bool KeepFreed(void* ptr, uint64_t header);
    // Whether a live block sits where a request of alignment 16 would place it (so it may be kept).
    static bool IsPlacedForKeeping(const void* ptr, uint64_t header);
    // Blocks kept for reuse by every thread, and bytes less their per-block overhead.
    int64_t GetKeptBlockCount() const;
    size_t LessKeptOverhead(size_t bytes) const;
    // The paths past the freed blocks, out of line so the kept-block paths stay small.
    [[gnu::noinline]] void* AllocateFromSystem(size_t size, size_t alignment);
    // Releases a block already marked released (KeepFreed did not keep it).
    [[gnu::noinline]] bool ReleaseMarked(void* ptr, uint64_t header);
    // Gives kept blocks back: out of the bitmap, then to the system heap.
    void ReleaseFreed(FreedBlocks& blocks);

    // False when the bitmap could not take the block (no memory for a node).
    bool RegisterBlock(void* ptr, size_t size);
    // False, changing nothing, when the pointer is not a live block of this allocator.
    bool UnregisterBlock(void* ptr);
    void ReportRegionsFull();

    // A system block for systemSize bytes: a kept one when there is one.
    void* TakeSystemBlock(size_t systemSize);
    void GiveSystemBlockBack(void* systemBlock);

    AddressBitmap m_Bitmap;
    // Released system blocks kept per thread for reuse when the low-level allocator can say how large a
    // block is (a static UsableSize); they count as reserved while kept.
    SystemBlockCache m_Cache;
    std::atomic<bool> m_RegionsFullReported{false};
    // In front of the cache each thread keeps recently freed blocks whole: such a block keeps its bitmap
    // bit and its header, marked as freed, so handing it out again touches neither the bitmap nor the
    // system heap. Installed by the slot's own thread; read by others only to sum the bytes and at
    // destruction.
    std::atomic<FreedBlocks*> m_Freed[AllocationStatistics::kThreadSlotCount] = {};
};
