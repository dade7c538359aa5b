#pragma once
// A table of small integer indices with a free list and an 8-bit reuse counter per slot. Objects
// that need a compact index for as long as they live (sprites, meshes, intermediate renderers)
// take one here; index 0 is never issued, so it can mean "none". A slot's value while in use is
// (reuse count << 24) | index: a holder that keeps that versioned value can tell, with
// IsCurrent, whether its index was freed and handed to someone else since (up to 256 reuses).
// Threads: one thread at a time, or under the owner's lock.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class VersionedIndexAllocator
{
public:
    static constexpr uint32_t kIndexMask = 0xFFFFFF;
    static constexpr uint32_t kVersionShift = 24;

    explicit VersionedIndexAllocator(MemLabelId label);
    ~VersionedIndexAllocator();
    VersionedIndexAllocator(const VersionedIndexAllocator&) = delete;
    VersionedIndexAllocator& operator=(const VersionedIndexAllocator&) = delete;

    // 0 (with an error) only when all 2^24 - 1 indices are in use.
    uint32_t AllocateIndex();
    // An index that is not in use (0, never issued, or already freed) is refused with an error:
    // linking it into the free list again would hand it to two owners.
    void FreeIndex(uint32_t index);

    bool IsInUse(uint32_t index) const { return index < m_Slots.size() && (m_Slots[index] & kIndexMask) == index; }
    // The versioned value of an index in use ((reuse count << 24) | index); 0 when not in use.
    uint32_t GetVersionedIndex(uint32_t index) const { return IsInUse(index) ? m_Slots[index] : 0; }
    // True while the index named by versionedIndex is in use and has not been reissued since.
    bool IsCurrent(uint32_t versionedIndex) const
    {
        const uint32_t index = versionedIndex & kIndexMask;
        return IsInUse(index) && m_Slots[index] == versionedIndex;
    }
    static uint32_t IndexOf(uint32_t versionedIndex) { return versionedIndex & kIndexMask; }
    static uint32_t VersionOf(uint32_t versionedIndex) { return versionedIndex >> kVersionShift; }

    // Slots in the table, the reserved slot 0 included.
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_Slots.size()); }
    uint32_t GetSlot(uint32_t index) const { return m_Slots[index]; }

private:
    // The low 24 bits hold the slot's own index while it is in use and the next free index while it is
    // free; the high 8 bits count how often it was issued (wrapping at 256).
    dynamic_array<uint32_t> m_Slots;
    uint32_t m_FreeHead;
};
