#pragma once
// A first-in, first-out ring buffer for uploads whose blocks are released roughly in the order they were allocated (the
// asynchronous upload manager's). Releasing only marks a block; its space comes back once every older block is released
// too. A request that does not fit returns null: the owner waits for releases and tries again. Not a BaseAllocator; its
// owner keeps it and serialises every call (no locks inside).
//
// Each block is preceded by an 8-byte header: bytes 0-1 the marker 0xABCD, byte 2 the released flag, byte 3 the wrap
// flag (the next block starts at the buffer start), bytes 4-7 the block's size with its header, a multiple of 4. Space
// nobody holds is poisoned under AddressSanitizer.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

class QueueAllocator
{
public:
    static constexpr size_t kHeaderSize = 8;
    static constexpr uint16_t kMarker = 0xABCD;

    // size: bytes of the ring, rounded up to a multiple of 4; allocated now, 16-byte aligned.
    QueueAllocator(uint32_t size, MemLabelId label);
    ~QueueAllocator();
    QueueAllocator(const QueueAllocator&) = delete;
    QueueAllocator& operator=(const QueueAllocator&) = delete;

    // 4-byte aligned room for size bytes, or null when the ring has no such gap now.
    void* Allocate(uint32_t size);
    // Marks the block released. A pointer this queue did not hand out, or one released already, is
    // reported and ignored.
    void Release(void* ptr);
    // Reclaims released space first.
    bool IsEmpty();

    uint32_t GetCapacity() const { return m_Capacity; }
    // Offset of a block (the pointer Allocate returned) from the ring's start, for reports.
    size_t GetOffset(const void* ptr) const;
    // The wrap flag of a live block.
    bool WrapsAfter(const void* ptr) const;

private:
    struct BlockHeader
    {
        uint16_t marker;
        uint8_t released;
        uint8_t wraps;
        uint32_t size;
    };
    static_assert(sizeof(BlockHeader) == kHeaderSize, "the block header layout is fixed");

    void Reclaim();
    BlockHeader* NextOf(BlockHeader* block) const;
    size_t OffsetOf(const BlockHeader* block) const
    {
        return static_cast<size_t>(reinterpret_cast<const char*>(block) - m_Buffer);
    }
    BlockHeader* LiveHeaderOf(const void* ptr) const;

    BlockHeader* m_Newest = nullptr; // null when empty
    BlockHeader* m_Oldest = nullptr; // null when empty
    char* m_Buffer;
    uint32_t m_Capacity;
    MemLabelId m_Label;
};
