#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>

namespace BaseAllocatorFile
{
// Process-wide; the first allocator gets 1. Constant-initialised, so allocators constructed during
// static initialisation (the bootstrap allocator) see it ready.
std::atomic<uint32_t> s_NextAllocatorIdentifier{1};

// Takes the statistics lock unless the allocator serves one thread only.
class StatisticsLock
{
public:
    StatisticsLock(SpinLock& lock, bool threadLocal) : m_Lock(threadLocal ? nullptr : &lock)
    {
        if (m_Lock != nullptr)
            m_Lock->Lock();
    }
    ~StatisticsLock()
    {
        if (m_Lock != nullptr)
            m_Lock->Unlock();
    }
    StatisticsLock(const StatisticsLock&) = delete;
    StatisticsLock& operator=(const StatisticsLock&) = delete;

private:
    SpinLock* m_Lock;
};
} // namespace BaseAllocatorFile

BaseAllocator::BaseAllocator(const char* name, bool threadLocal)
    : m_Name(name),
      m_AllocatorIdentifier(BaseAllocatorFile::s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed)),
      m_IsThreadLocal(threadLocal)
{
}

BaseAllocator::~BaseAllocator() = default;

bool BaseAllocator::TryDeallocate(void* ptr)
{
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
    BaseAllocatorFile::StatisticsLock lock(m_StatisticsLock, m_IsThreadLocal);
    return m_AllocatedBytes;
}

size_t BaseAllocator::GetReservedMemorySize() const
{
    BaseAllocatorFile::StatisticsLock lock(m_StatisticsLock, m_IsThreadLocal);
    return m_ReservedBytes;
}

size_t BaseAllocator::GetPeakAllocatedMemorySize() const
{
    BaseAllocatorFile::StatisticsLock lock(m_StatisticsLock, m_IsThreadLocal);
    return m_PeakAllocatedBytes;
}

size_t BaseAllocator::GetAllocatorOverhead() const
{
    BaseAllocatorFile::StatisticsLock lock(m_StatisticsLock, m_IsThreadLocal);
    return m_OverheadBytes;
}

int BaseAllocator::GetNumberOfAllocations() const
{
    BaseAllocatorFile::StatisticsLock lock(m_StatisticsLock, m_IsThreadLocal);
    return m_NumberOfAllocations;
}

void BaseAllocator::ThreadInitialize(BaseAllocator*) {}

void BaseAllocator::ThreadCleanup() {}

void BaseAllocator::FrameMaintenance(bool) {}

void BaseAllocator::AddAllocationStatistics(size_t size, size_t overhead, size_t reserved)
{
    BaseAllocatorFile::StatisticsLock lock(m_StatisticsLock, m_IsThreadLocal);
    m_AllocatedBytes += size;
    m_OverheadBytes += overhead;
    m_ReservedBytes += reserved;
    m_NumberOfAllocations += 1;
    if (m_AllocatedBytes > m_PeakAllocatedBytes)
        m_PeakAllocatedBytes = m_AllocatedBytes;
}

void BaseAllocator::RemoveAllocationStatistics(size_t size, size_t overhead, size_t reserved)
{
    BaseAllocatorFile::StatisticsLock lock(m_StatisticsLock, m_IsThreadLocal);
    m_AllocatedBytes -= size;
    m_OverheadBytes -= overhead;
    m_ReservedBytes -= reserved;
    m_NumberOfAllocations -= 1;
}

void BaseAllocator::AddOverhead(int64_t overheadDelta)
{
    BaseAllocatorFile::StatisticsLock lock(m_StatisticsLock, m_IsThreadLocal);
    m_OverheadBytes += static_cast<uint64_t>(overheadDelta);
}
