/*
 * Work happens in two phases: Allocate only records an entry with an offset into a block that does
 * not exist yet, and Commit turns the offsets into addresses and writes them through the recorded
 * targets. Entries start in storage inside the object and move to a temporary heap array through
 * Grow. Order matters, since an entry may name only an earlier one as its parent and Commit walks
 * them in that order.
 */
#include "Runtime/Allocator/BatchAllocator.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace BatchAllocatorCpp
{
constexpr const char* kSourceFile = "Runtime/Allocator/BatchAllocator";

// Valid for powers of two only: 13 with alignment 8 gives 20 & ~7 = 16, while 16 stays 16.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace BatchAllocatorCpp

BatchAllocator::BatchAllocator() : m_Entries(m_InlineEntries) {}

BatchAllocator::~BatchAllocator()
{
    if (m_Entries != m_InlineEntries)
        FreeWithLabel(m_Entries, kMemTempAlloc);
}

void BatchAllocator::Grow()
{
    using namespace BatchAllocatorCpp;
    const size_t capacity = m_Capacity * 2;
    Entry* entries = static_cast<Entry*>(
        AllocateWithLabel(capacity * sizeof(Entry), kMemTempAlloc, alignof(Entry), kSourceFile, 30));
    memcpy(entries, m_Entries, m_EntryCount * sizeof(Entry));
    // The inline array is part of the object, so only an array from an earlier Grow is freed,
    // after its entries were copied.
    if (m_Entries != m_InlineEntries)
        FreeWithLabel(m_Entries, kMemTempAlloc);
    m_Entries = entries;
    m_Capacity = capacity;
}

int64_t BatchAllocator::Allocate(uintptr_t target, int64_t parentIndex, size_t elementSize, size_t count,
                                 size_t alignment, size_t copySize)
{
    using namespace BatchAllocatorCpp;
    // A parent declared later could not receive its child's pointer: its memory is placed
    // after the child's store would need it.
    QUARN_LOG_RETURN_IF(
        alignment == 0 || (alignment & (alignment - 1)) != 0 || parentIndex >= static_cast<int64_t>(m_EntryCount) ||
            parentIndex < kNoParent || (count != 0 && elementSize > SIZE_MAX / count),
        kRefused, kModeError, "BatchAllocator: bad array declaration (alignment, parent or size)", kSourceFile, 45);
    if (m_EntryCount == m_Capacity)
        Grow();
    const size_t offset = AlignUp(m_TotalSize, alignment);
    QUARN_LOG_RETURN_IF(elementSize * count > SIZE_MAX - offset - kCacheLineSize, kRefused, kModeError,
                        "BatchAllocator: the batch grew past the address space", kSourceFile, 52);
    m_Entries[m_EntryCount] = Entry{target, parentIndex, offset, copySize};
    m_TotalSize = offset + elementSize * count;
    // For powers of two this yields the larger one: 16 against 4 gives (15 | 3) + 1 = 16.
    m_LargestAlignment = ((alignment - 1) | (m_LargestAlignment - 1)) + 1;
    return static_cast<int64_t>(m_EntryCount++);
}

void BatchAllocator::AlignToCacheLine()
{
    m_TotalSize = BatchAllocatorCpp::AlignUp(m_TotalSize, kCacheLineSize);
    if (m_LargestAlignment < kCacheLineSize)
        m_LargestAlignment = kCacheLineSize;
}

void* BatchAllocator::Commit(MemLabelId label)
{
    using namespace BatchAllocatorCpp;
    if (m_EntryCount == 0)
        return nullptr;
    char* block = static_cast<char*>(AllocateWithLabel(m_TotalSize, label, m_LargestAlignment, kSourceFile, 63));
    for (size_t i = 0; i < m_EntryCount; ++i)
    {
        const Entry& entry = m_Entries[i];
        char* memory = block + entry.offset;
        // A child's pointer lies in the parent's new memory, which the loop has already filled, so
        // a child's copySize works only if the parent's own copy brought the old pointer over.
        void** pointer = entry.parentIndex == kNoParent
                             ? reinterpret_cast<void**>(entry.target)
                             : reinterpret_cast<void**>(block + m_Entries[entry.parentIndex].offset + entry.target);
        if (entry.copySize != 0 && *pointer != nullptr)
            memcpy(memory, *pointer, entry.copySize);
        *pointer = memory;
    }
    return block;
}
