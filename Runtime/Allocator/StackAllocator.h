#pragma once
// Scratch memory of one thread: blocks are carved from one fixed system-heap buffer in last-in,
// first-out order. A block released out of order is only marked; its space comes back once every
// block above it is released too. Requests that do not fit go to the allocator of the fallback
// label and are released there. Owned by the thread temporary allocator (TLSAllocator), which
// creates one per engine thread; the script bindings keep small ones of their own. Used by its own
// thread only, without locks: blocks must be released on the thread that allocated them. Its
// statistics may be read from any thread (for reports); they are exact only on the owning thread.
#include "Runtime/Allocator/AsanPoisoning.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Each block is preceded by a 16-byte header: bytes 0-7 the previous top block, bytes 8-11 the
// requested size * 2 with bit 0 set once the block is released, bytes 12-15 unused.
//
// Allocation and release are the engine's hottest memory path, so their in-buffer parts are
// defined here, where the thread temporary allocator and the memory manager can inline them.
class StackAllocator final : public BaseAllocator
{
public:
    static constexpr size_t kHeaderSize = 16;
    // The size field holds size * 2 in 32 bits.
    static constexpr size_t kMaxBlockSize = UINT32_MAX >> 1;

    // blockSize: bytes of the buffer taken from the system heap now. fallbackLabel: whose
    // allocator serves requests that do not fit (TempJobAlloc on the main thread, TempOverflow
    // elsewhere).
    StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override
    {
        void* block = AllocateInBuffer(size, alignment);
        return block != nullptr ? block : AllocateFromFallback(size, alignment);
    }
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    // Both take every pointer: one outside the buffer goes to the fallback label's allocator.
    void Deallocate(void* ptr) override { Release(ptr); }
    bool TryDeallocate(void* ptr) override
    {
        Release(ptr);
        return true;
    }
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

    size_t GetAllocatedMemorySize() const override { return m_AllocatedBytes.load(std::memory_order_relaxed); }
    // The configured size: the buffer is reserved whether used or not.
    size_t GetReservedMemorySize() const override { return m_ConfiguredSize; }
    size_t GetPeakAllocatedMemorySize() const override { return m_PeakAllocatedBytes.load(std::memory_order_relaxed); }
    size_t GetAllocatorOverhead() const override { return kHeaderSize * GetLiveCount(); }
    int GetNumberOfAllocations() const override { return static_cast<int>(GetLiveCount()); }

    // Gives the buffer back its configured size once the stack is empty.
    void FrameMaintenance(bool cleanup) override;

    // Marks every block still on the stack released and empties it (scopes that drop all their
    // scratch memory at once).
    void ReleaseAll();

    // The size field of a block's header; the block must lie in some stack allocator's buffer.
    static size_t ReadBlockSize(const void* ptr) { return HeaderOf(ptr)->sizeAndReleased >> 1; }

    bool IsEmpty() const { return m_Top == nullptr; }
    bool IsInBuffer(const void* ptr) const
    {
        const char* p = static_cast<const char*>(ptr);
        return p >= m_Buffer && p < m_Buffer + m_Capacity;
    }
    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetConfiguredSize() const { return m_ConfiguredSize; }
    // Bytes from the buffer start to the end of the top block (0 when empty).
    size_t GetUsedBytes() const { return static_cast<size_t>(FreeStart() - m_Buffer); }

private:
    struct BlockHeader
    {
        char* previousTop;
        uint32_t sizeAndReleased; // requested size * 2, bit 0: released
        uint32_t unused;
    };
    static_assert(sizeof(BlockHeader) == kHeaderSize, "the block header layout is fixed");
    static constexpr uint32_t kReleasedBit = 1;

    static BlockHeader* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
    }
    static uintptr_t AlignUp(uintptr_t value, size_t alignment)
    {
        return (value + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    }
    char* FreeStart() const { return m_Top != nullptr ? m_Top + ReadBlockSize(m_Top) : m_Buffer; }
    size_t GetLiveCount() const { return m_LiveCount.load(std::memory_order_relaxed); }

    // Only the owning thread writes the counters: plain read-modify-write, atomic so that reports
    // from other threads read whole values.
    void CountIn(size_t size)
    {
        const size_t allocated = m_AllocatedBytes.load(std::memory_order_relaxed) + size;
        m_AllocatedBytes.store(allocated, std::memory_order_relaxed);
        m_LiveCount.store(GetLiveCount() + 1, std::memory_order_relaxed);
        if (allocated > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
            m_PeakAllocatedBytes.store(allocated, std::memory_order_relaxed);
    }
    void CountOut(size_t size)
    {
        m_AllocatedBytes.store(m_AllocatedBytes.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
        m_LiveCount.store(GetLiveCount() - 1, std::memory_order_relaxed);
    }

    // Null when the block does not fit behind the top.
    void* AllocateInBuffer(size_t size, size_t alignment)
    {
        const uintptr_t alignedStart = AlignUp(reinterpret_cast<uintptr_t>(FreeStart()), alignment);
        const size_t offset = alignedStart - reinterpret_cast<uintptr_t>(m_Buffer);
        if (offset >= m_Capacity || size > kMaxBlockSize)
            return nullptr;
        // The header sits directly before the block, so alignments above 16 need that much room.
        const size_t headerSpace = alignment > kHeaderSize ? alignment : kHeaderSize;
        const size_t needed = AlignUp(size + headerSpace, alignment);
        if (m_Capacity - offset < needed)
            return nullptr;
        char* block = reinterpret_cast<char*>(alignedStart) + headerSpace;
        UnpoisonAllocatorMemory(block - kHeaderSize, kHeaderSize + size);
        BlockHeader* header = HeaderOf(block);
        header->previousTop = m_Top;
        header->sizeAndReleased = static_cast<uint32_t>(size) << 1;
        m_Top = block;
        CountIn(size);
        return block;
    }

    void Release(void* ptr)
    {
        if (ptr == nullptr)
            return;
        if (!IsInBuffer(ptr))
        {
            ReleaseToFallback(ptr);
            return;
        }
        BlockHeader* header = HeaderOf(ptr);
        const uint32_t field = header->sizeAndReleased;
        // Releasing a marked block again would count it off twice.
        if ((field & kReleasedBit) != 0)
            return;
        CountOut(field >> 1);
        header->sizeAndReleased = field | kReleasedBit;
        if (ptr != m_Top)
        {
            // The header stays readable: unwinding the stack later walks through it.
            PoisonAllocatorMemory(ptr, field >> 1);
            return;
        }
        // Pop the block and every released block below it.
        char* const oldEnd = m_Top + (field >> 1);
        char* top = header->previousTop;
        while (top != nullptr && (HeaderOf(top)->sizeAndReleased & kReleasedBit) != 0)
            top = HeaderOf(top)->previousTop;
        m_Top = top;
        // Everything from the new free start up was handed back: headers, padding and blocks.
        char* const freeStart = FreeStart();
        PoisonAllocatorMemory(freeStart, static_cast<size_t>(oldEnd - freeStart));
    }

    void* AllocateFromFallback(size_t size, size_t alignment);
    void ReleaseToFallback(void* ptr);
    BaseAllocator* GetFallbackAllocator() const;

    char* m_Buffer;
    size_t m_Capacity;       // current buffer size
    size_t m_ConfiguredSize; // size given at construction
    MemLabelId m_FallbackLabel;
    char* m_Top = nullptr; // most recent block still on the stack; null when empty
    std::atomic<size_t> m_AllocatedBytes{0};
    std::atomic<size_t> m_PeakAllocatedBytes{0};
    std::atomic<size_t> m_LiveCount{0};
};
