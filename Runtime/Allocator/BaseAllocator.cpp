/*
 * Gives the allocator interface its defaults: size and count queries read the one m_Statistics
 * object that the protected helpers update, and the thread and frame hooks do nothing unless
 * overridden.
 */
#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>

namespace BaseAllocatorFile
{
// Process-wide; the first allocator gets 1. Constant-initialised, so allocators constructed during
// static initialisation (the bootstrap allocator) see it ready.
std::atomic<uint32_t> s_NextAllocatorIdentifier{1};
} // namespace BaseAllocatorFile

// fetch_add returns the value before the increment, so allocators constructed at once on two
// threads still get different identifiers.
BaseAllocator::BaseAllocator(const char* name, bool threadLocal)
    : m_Name(name),
      m_AllocatorIdentifier(BaseAllocatorFile::s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed)),
      m_IsThreadLocal(threadLocal), m_Statistics(threadLocal)
{
}

BaseAllocator::~BaseAllocator() = default;

bool BaseAllocator::TryDeallocate(void* ptr)
{
    // Deallocate does not check its pointer, so ownership must be settled first.
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

bool BaseAllocator::IsAssigned() const
{
    return true;
}

bool BaseAllocator::CheckIntegrity()
{
    return true;
}

size_t BaseAllocator::GetAllocatedMemorySize() const
{
    return m_Statistics.GetAllocatedBytes();
}

size_t BaseAllocator::GetReservedMemorySize() const
{
    return m_Statistics.GetReservedBytes();
}

size_t BaseAllocator::GetPeakAllocatedMemorySize() const
{
    return m_Statistics.GetPeakAllocatedBytes();
}

size_t BaseAllocator::GetAllocatorOverhead() const
{
    return m_Statistics.GetOverheadBytes();
}

// Blocks kept for reuse still count: keeping one of 100 bytes lowers the allocated size by 100 but
// not this number.
int BaseAllocator::GetNumberOfAllocations() const
{
    return m_Statistics.GetNumberOfAllocations();
}

void BaseAllocator::ThreadInitialize(BaseAllocator*) {}

void BaseAllocator::ThreadCleanup() {}

void BaseAllocator::FrameMaintenance(bool) {}

void BaseAllocator::AddOverhead(int64_t overheadDelta)
{
    // Leaves the peak alone, which follows allocated bytes only.
    m_Statistics.AddOverhead(overheadDelta);
}
