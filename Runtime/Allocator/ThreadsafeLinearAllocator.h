#pragma once
// Memory that jobs and other threads share for a bounded number of frames ("ALLOC_TEMP_JOB_1_FRAME",
// "_2_FRAMES", "_4_FRAMES" and "ALLOC_TEMP_JOB_ASYNC"). Allocation bumps an offset in the current
// block with one atomic add; a block is reused once every allocation made from it is released.
// Requests larger than eight blocks, or made when no block can be had, go to TempOverflow. Every
// allocation records the frame it was made in, so releases after the permitted lifetime and
// allocations still alive at shutdown are reported. Created by the memory manager (main thread) and
// never freed while the runtime lives. Allocate, Reallocate, Deallocate and the queries are callable
// from any thread; FrameMaintenance only from the main thread, once per frame.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Each returned pointer is preceded by 16 bytes: the requested size (64 bits), then a header word:
// bits 0-7 the block index (0 for overflow), bit 8 overflow, bits 9-31 the distance from the start
// of the reserved region to the pointer, bits 32-55 a marker (0xD06F0D live, 0xCDCDCD released),
// bits 56-59 the birth frame (frame counter mod 16), bits 60-63 the lifetime in frames.
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    static constexpr int32_t kDefaultMaxBlockCount = 64;
    // The live-per-frame counters and the header's birth frame wrap at this many frames.
    static constexpr int kFrameSlots = 16;
    static constexpr int32_t kMaxAllocationBlocks = 8; // larger requests always overflow

    // lifetime: permitted age in frames (1, 2, 4, or 15 for the asynchronous instance, which does
    // not check it). Takes the block table and the first block from the system heap.
    ThreadsafeLinearAllocator(const char* name, int32_t blockSize, int32_t maxBlockCount, int32_t lifetime,
                              bool checkLifetimes);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // Keeps the block when it is large enough and aligned; a failed move leaves the old block.
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    // A pointer without the live marker (foreign, or released before) is reported and ignored.
    void Deallocate(void* ptr) override;
    // Deallocate, answering true: temporary labels are never asked about ownership.
    bool TryDeallocate(void* ptr) override;
    // True for any address inside one of the blocks, or owned by TempOverflow while this allocator
    // has overflow blocks alive.
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    // Main thread: reports allocations past their lifetime, advances the frame; with cleanup also
    // reports allocations still alive.
    void FrameMaintenance(bool cleanup) override;

    // Where requests that do not fit go: the TempOverflow label of the process's memory manager.
    virtual void* AllocateOverflow(size_t size);
    virtual void DeallocateOverflow(void* ptr);
    virtual bool OverflowContains(const void* ptr) const;

    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetLifetime() const { return m_Lifetime; }
    int64_t GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    // -1 while every block is exhausted.
    int64_t GetCurrentBlockIndex() const { return m_CurrentBlock.load(std::memory_order_acquire); }
    int64_t GetOverflowCount() const { return m_OverflowCount.load(std::memory_order_relaxed); }
    uint32_t GetFrameCounter() const { return m_FrameCounter.load(std::memory_order_relaxed); }
    // Allocations alive in the given block (0 for an index past the table).
    int32_t GetBlockLiveCount(int64_t blockIndex) const;

private:
    struct Block
    {
        std::atomic<char*> memory{nullptr};
        std::atomic<int32_t> size{0};
        std::atomic<int32_t> wasted{0};
        // Used bytes in the low half, live allocations in the high half: one atomic add reserves
        // space and counts the allocation together.
        std::atomic<uint64_t> usedAndLive{0};
    };

    // Block mutex held. Makes a block with room for need bytes current: a free one, a new one, or
    // a free one given bigger memory when the table is full.
    bool AcquireBlock(uint64_t need);
    // Block mutex held. Empties a block that has no live allocations; false when an allocation
    // reached it meanwhile.
    bool ResetBlock(Block& block);
    bool ParkBlock(Block& block);
    void UnparkBlock(Block& block);
    void ReportLifetimeExceeded(int age) const;

    Block* m_Blocks;
    std::atomic<int64_t> m_CurrentBlock{-1};
    std::atomic<int64_t> m_BlockCount{0};
    std::atomic<int64_t> m_OverflowCount{0};
    int32_t m_BlockSize;
    int32_t m_MaxAllocation;
    int32_t m_MaxBlockCount;
    int32_t m_Lifetime;
    Mutex m_BlockMutex; // serialises block switching, reuse and replacement
    std::atomic<uint32_t> m_FrameCounter{0};
    std::atomic<int32_t> m_LivePerFrame[kFrameSlots] = {};
    bool m_CheckLifetimes;
    std::atomic<int64_t> m_ReservedBytes{0};
};
