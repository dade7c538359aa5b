#include "Runtime/Utilities/VersionedIndexAllocator.h"

#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Logging/ErrorMacros.h"

namespace VersionedIndexAllocatorLocal
{
// Slot 0's value: it never equals its own index, so slot 0 never reads as in use.
constexpr uint32_t kReservedSlot = 0xFFFFFF;
} // namespace VersionedIndexAllocatorLocal

VersionedIndexAllocator::VersionedIndexAllocator(MemLabelId label) : m_Slots(label), m_FreeHead(1)
{
    m_Slots.push_back(VersionedIndexAllocatorLocal::kReservedSlot);
}

VersionedIndexAllocator::~VersionedIndexAllocator()
{
    m_Slots.clear_dealloc();
    m_FreeHead = 0xFFFFFFFF;
}

uint32_t VersionedIndexAllocator::AllocateIndex()
{
    const uint32_t index = m_FreeHead;
    if (index == m_Slots.size())
    {
        // The next free index must fit the slot's 24 bits.
        QUARN_FAIL_RETURN_IF(index >= kIndexMask, 0, "VersionedIndexAllocator: all indices are in use");
        m_Slots.push_back(index + 1);
    }
    const uint32_t slot = m_Slots[index];
    m_FreeHead = slot & kIndexMask;
    const uint32_t version = ((slot >> kVersionShift) + 1) & 0xFF;
    m_Slots[index] = (version << kVersionShift) | index;
    return index;
}

void VersionedIndexAllocator::FreeIndex(uint32_t index)
{
    QUARN_FAIL_RETURN_VOID_IF(
        !IsInUse(index), FormatString("VersionedIndexAllocator: freeing index %u, which is not in use", index).c_str());
    m_Slots[index] = (m_Slots[index] & ~kIndexMask) | m_FreeHead;
    m_FreeHead = index;
}
