#pragma once
// Scratch memory of one thread: blocks are carved from one fixed system-heap buffer in last-in,
// first-out order. A block released out of order is only marked; its space comes back once every
// block above it is released too. Requests that do not fit go to the allocator of the fallback
// label and are released there.
//
// Owned by the thread temporary allocator (TLSAllocator), which creates one per engine thread; the
// script bindings keep small ones of their own. Used by its own thread only, without locks:
// blocks must be released on the thread that allocated them.
//
// Each block is preceded by a 16-byte header: bytes 0-7 the previous top block, bytes 8-11 the
// requested size * 2 with bit 0 set once the block is released, bytes 12-15 unused.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

class StackAllocator final : public BaseAllocator
{
public:
    static constexpr size_t kHeaderSize = 16;

    // blockSize: bytes of the buffer taken from the system heap now. fallbackLabel: whose
    // allocator serves requests that do not fit (TempJobAlloc on the main thread, TempOverflow
    // elsewhere).
    StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    // Both take every pointer: one outside the buffer goes to the fallback label's allocator.
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // The configured size: the buffer is reserved whether used or not.
    size_t GetReservedMemorySize() const override;
    // Gives the buffer back its configured size once the stack is empty.
    void FrameMaintenance(bool cleanup) override;

    // Marks every block still on the stack released and empties it (scopes that drop all their
    // scratch memory at once).
    void ReleaseAll();

    // The size field of a block's header; the block must lie in some stack allocator's buffer.
    static size_t ReadBlockSize(const void* ptr);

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
    size_t GetUsedBytes() const;

private:
    struct BlockHeader
    {
        char* previousTop;
        uint32_t sizeAndReleased; // requested size * 2, bit 0: released
        uint32_t unused;
    };
    static_assert(sizeof(BlockHeader) == kHeaderSize, "the block header layout is fixed");

    static BlockHeader* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
    }
    char* FreeStart() const;
    void Release(void* ptr);
    // Moves the top past the released block and every released block below it.
    void PopReleased();
    BaseAllocator* GetFallbackAllocator() const;

    char* m_Buffer;
    size_t m_Capacity;       // current buffer size
    size_t m_ConfiguredSize; // size given at construction
    MemLabelId m_FallbackLabel;
    char* m_Top = nullptr; // most recent block still on the stack; null when empty
};
