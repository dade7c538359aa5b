#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/AsanPoisoning.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace StackAllocatorFile
{
constexpr uint32_t kReleasedBit = 1;

inline uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    return (value + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
}

// Fallback allocators see the alignment the memory manager would have given them.
inline size_t FallbackAlignment(size_t alignment)
{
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
    UnpoisonAllocatorMemory(m_Buffer, m_Capacity);
    free(m_Buffer);
}

BaseAllocator* StackAllocator::GetFallbackAllocator() const
{
    return GetMemoryManager().GetAllocator(m_FallbackLabel);
}

size_t StackAllocator::ReadBlockSize(const void* ptr)
{
    return HeaderOf(ptr)->sizeAndReleased >> 1;
}

char* StackAllocator::FreeStart() const
{
    return m_Top != nullptr ? m_Top + ReadBlockSize(m_Top) : m_Buffer;
}

size_t StackAllocator::GetUsedBytes() const
{
    return static_cast<size_t>(FreeStart() - m_Buffer);
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    using namespace StackAllocatorFile;
    const uintptr_t alignedStart = AlignUp(reinterpret_cast<uintptr_t>(FreeStart()), alignment);
    const size_t offset = alignedStart - reinterpret_cast<uintptr_t>(m_Buffer);
    // The size field holds size * 2 in 32 bits; anything larger cannot be a stack block.
    if (offset < m_Capacity && size <= (UINT32_MAX >> 1))
    {
        // The header sits directly before the block, so alignments above 16 need that much room.
        const size_t headerSpace = std::max(kHeaderSize, alignment);
        const size_t needed = AlignUp(size + headerSpace, alignment);
        if (m_Capacity - offset >= needed)
        {
            char* block = reinterpret_cast<char*>(alignedStart) + headerSpace;
            UnpoisonAllocatorMemory(block - kHeaderSize, kHeaderSize + size);
            BlockHeader* header = HeaderOf(block);
            header->previousTop = m_Top;
            header->sizeAndReleased = static_cast<uint32_t>(size) << 1;
            header->unused = 0;
            m_Top = block;
            AddAllocationStatistics(size, kHeaderSize, 0);
            return block;
        }
    }
    BaseAllocator* fallback = GetFallbackAllocator();
    return fallback != nullptr ? fallback->Allocate(size, FallbackAlignment(alignment)) : nullptr;
}

void StackAllocator::PopReleased()
{
    char* const oldEnd = m_Top + ReadBlockSize(m_Top);
    m_Top = HeaderOf(m_Top)->previousTop;
    while (m_Top != nullptr && (HeaderOf(m_Top)->sizeAndReleased & StackAllocatorFile::kReleasedBit) != 0)
        m_Top = HeaderOf(m_Top)->previousTop;
    // Everything from the new free start up was handed back: headers, padding and blocks.
    char* const freeStart = FreeStart();
    PoisonAllocatorMemory(freeStart, static_cast<size_t>(oldEnd - freeStart));
}

void StackAllocator::Release(void* ptr)
{
    using namespace StackAllocatorFile;
    if (ptr == nullptr)
        return;
    if (!IsInBuffer(ptr))
    {
        if (BaseAllocator* fallback = GetFallbackAllocator())
            fallback->Deallocate(ptr);
        return;
    }
    BlockHeader* header = HeaderOf(ptr);
    // Releasing a marked block again would count it off the statistics twice.
    if ((header->sizeAndReleased & kReleasedBit) != 0)
        return;
    const size_t size = header->sizeAndReleased >> 1;
    RemoveAllocationStatistics(size, kHeaderSize, 0);
    header->sizeAndReleased |= kReleasedBit;
    if (ptr == m_Top)
    {
        PopReleased();
        return;
    }
    // The header stays readable: unwinding the stack later walks through it.
    PoisonAllocatorMemory(ptr, size);
}

void StackAllocator::Deallocate(void* ptr)
{
    Release(ptr);
}

bool StackAllocator::TryDeallocate(void* ptr)
{
    Release(ptr);
    return true;
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    using namespace StackAllocatorFile;
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (!IsInBuffer(ptr))
    {
        BaseAllocator* fallback = GetFallbackAllocator();
        return fallback != nullptr ? fallback->Reallocate(ptr, size, FallbackAlignment(alignment)) : nullptr;
    }

    BlockHeader* header = HeaderOf(ptr);
    const size_t oldSize = header->sizeAndReleased >> 1;
    const size_t freeOffset =
        AlignUp(reinterpret_cast<uintptr_t>(FreeStart()), alignment) - reinterpret_cast<uintptr_t>(m_Buffer);
    const size_t available = freeOffset < m_Capacity ? m_Capacity - freeOffset : 0;
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;
    if ((oldSize >= size || ptr == m_Top) && aligned && oldSize + available > size && size <= (UINT32_MAX >> 1))
    {
        PoisonAllocatorMemory(ptr, std::max(oldSize, size));
        UnpoisonAllocatorMemory(ptr, size);
        header->sizeAndReleased = (static_cast<uint32_t>(size) << 1) | (header->sizeAndReleased & kReleasedBit);
        RemoveAllocationStatistics(oldSize, kHeaderSize, 0);
        AddAllocationStatistics(size, kHeaderSize, 0);
        return ptr;
    }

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

size_t StackAllocator::GetReservedMemorySize() const
{
    return m_ConfiguredSize;
}

void StackAllocator::FrameMaintenance(bool)
{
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
        if ((header->sizeAndReleased & StackAllocatorFile::kReleasedBit) != 0)
            continue;
        RemoveAllocationStatistics(header->sizeAndReleased >> 1, kHeaderSize, 0);
        header->sizeAndReleased |= StackAllocatorFile::kReleasedBit;
    }
    m_Top = nullptr;
    PoisonAllocatorMemory(m_Buffer, m_Capacity);
}
