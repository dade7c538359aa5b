/*
 * Holds the slower paths of a scratch stack: buffer setup and teardown, resizing, queries, bulk
 * release, and the hand-off of requests that do not fit. A pointer's address decides who handles
 * it: inside the buffer its header gives size and state, outside it the call is forwarded to the
 * fallback label's allocator. Headers link each block to the one below, so unwinding starts at the
 * top.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace StackAllocatorFile
{
// Fallback allocators see the alignment the memory manager would have given them.
inline size_t FallbackAlignment(size_t alignment)
{
    // Raises small alignments to 16 and keeps larger powers of two: 8 gives (7 | 15) + 1 = 16, 32
    // gives (31 | 15) + 1 = 32.
    return ((alignment - 1) | 15) + 1;
}
} // namespace StackAllocatorFile

StackAllocator::StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name)
    : BaseAllocator(name, true), m_Buffer(static_cast<char*>(malloc(blockSize))),
      m_Capacity(m_Buffer != nullptr ? blockSize : 0), m_ConfiguredSize(blockSize), m_FallbackLabel(fallbackLabel)
{
    // Without a buffer every request goes to the fallback allocator, which is still correct.
    PoisonAllocatorMemory(m_Buffer, m_Capacity);
}

StackAllocator::~StackAllocator()
{
    // The poisoning must be lifted before the system heap gets the memory back.
    UnpoisonAllocatorMemory(m_Buffer, m_Capacity);
    free(m_Buffer);
}

BaseAllocator* StackAllocator::GetFallbackAllocator() const
{
    return GetMemoryManager().GetAllocator(m_FallbackLabel);
}

void* StackAllocator::AllocateFromFallback(size_t size, size_t alignment)
{
    BaseAllocator* fallback = GetFallbackAllocator();
    return fallback != nullptr ? fallback->Allocate(size, StackAllocatorFile::FallbackAlignment(alignment)) : nullptr;
}

void StackAllocator::ReleaseToFallback(void* ptr)
{
    if (BaseAllocator* fallback = GetFallbackAllocator())
        fallback->Deallocate(ptr);
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (!IsInBuffer(ptr))
    {
        BaseAllocator* fallback = GetFallbackAllocator();
        return fallback != nullptr ? fallback->Reallocate(ptr, size, StackAllocatorFile::FallbackAlignment(alignment))
                                   : nullptr;
    }

    BlockHeader* header = HeaderOf(ptr);
    const size_t oldSize = header->sizeAndReleased >> 1;
    const size_t freeOffset =
        AlignUp(reinterpret_cast<uintptr_t>(FreeStart()), alignment) - reinterpret_cast<uintptr_t>(m_Buffer);
    // Room behind the aligned free start. With alignment 16 and a 256-byte buffer aligned to 16, a
    // 100-byte top block at offset 16 ends at 116, rounded to 128, so 128 bytes are available and
    // sizes up to 227 stay in place.
    const size_t available = freeOffset < m_Capacity ? m_Capacity - freeOffset : 0;
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;
    // Only the top block can grow in place, since others have a block above them; any block may
    // shrink.
    if ((oldSize >= size || ptr == m_Top) && aligned && oldSize + available > size && size <= kMaxBlockSize)
    {
        PoisonAllocatorMemory(ptr, std::max(oldSize, size));
        UnpoisonAllocatorMemory(ptr, size);
        header->sizeAndReleased = (static_cast<uint32_t>(size) << 1) | (header->sizeAndReleased & kReleasedBit);
        CountOut(oldSize);
        CountIn(size);
        return ptr;
    }

    // Allocate before releasing: the old block must stay readable for the copy.
    void* moved = Allocate(size, alignment);
    if (moved != nullptr)
        memcpy(moved, ptr, std::min(oldSize, size));
    // Released even when the move failed: the caller gets null and must not use the block again.
    Release(ptr);
    return moved;
}

bool StackAllocator::Contains(const void* ptr) const
{
    if (ptr != nullptr && (ptr == m_Top || (m_Top != nullptr && IsInBuffer(ptr))))
        return true;
    const BaseAllocator* fallback = GetFallbackAllocator();
    return fallback != nullptr && fallback->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    if (IsInBuffer(ptr))
        return ReadBlockSize(ptr);
    // Blocks the fallback served have that allocator's header, not ours.
    const BaseAllocator* fallback = GetFallbackAllocator();
    return fallback != nullptr ? fallback->GetPtrSize(ptr) : 0;
}

void StackAllocator::FrameMaintenance(bool)
{
    // The capacity differs from the configured size after a failed malloc, when it is 0; realloc
    // of the null buffer then tries again. Blocks on the stack would dangle if the buffer moved.
    if (m_Top != nullptr || m_Capacity == m_ConfiguredSize)
        return;
    UnpoisonAllocatorMemory(m_Buffer, m_Capacity);
    char* resized = static_cast<char*>(realloc(m_Buffer, m_ConfiguredSize));
    if (resized != nullptr)
    {
        m_Buffer = resized;
        m_Capacity = m_ConfiguredSize;
    }
    PoisonAllocatorMemory(m_Buffer, m_Capacity);
}

void StackAllocator::ReleaseAll()
{
    for (char* block = m_Top; block != nullptr; block = HeaderOf(block)->previousTop)
    {
        BlockHeader* header = HeaderOf(block);
        // Already counted out when it was released.
        if ((header->sizeAndReleased & kReleasedBit) != 0)
            continue;
        CountOut(header->sizeAndReleased >> 1);
        header->sizeAndReleased |= kReleasedBit;
    }
    m_Top = nullptr;
    // Poison last, as the walk above reads the headers. Blocks served by the fallback are not on
    // this chain and stay live.
    PoisonAllocatorMemory(m_Buffer, m_Capacity);
}
