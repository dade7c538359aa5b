#include "Runtime/Allocator/QueueAllocator.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/AsanPoisoning.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace QueueAllocatorCpp
{
constexpr const char* kSourceFile = "Runtime/Allocator/QueueAllocator";
constexpr size_t kBufferAlignment = 16;

uint32_t RoundCapacity(uint32_t size)
{
    const uint64_t rounded = (static_cast<uint64_t>(size) + 3) & ~uint64_t(3);
    return rounded > UINT32_MAX ? UINT32_MAX & ~uint32_t(3) : static_cast<uint32_t>(rounded);
}
} // namespace QueueAllocatorCpp

QueueAllocator::QueueAllocator(uint32_t size, MemLabelId label)
    : m_Capacity(QueueAllocatorCpp::RoundCapacity(size)), m_Label(label)
{
    using namespace QueueAllocatorCpp;
    m_Buffer = static_cast<char*>(AllocateWithLabel(m_Capacity, m_Label, kBufferAlignment, kSourceFile, 16));
    LowLevelAllocator::AdviseSmallPages(m_Buffer, m_Capacity);
    PoisonAllocatorMemory(m_Buffer, m_Capacity);
}

QueueAllocator::~QueueAllocator()
{
    // Whatever is still held goes with the ring.
    m_Newest = nullptr;
    m_Oldest = nullptr;
    UnpoisonAllocatorMemory(m_Buffer, m_Capacity);
    FreeWithLabel(m_Buffer, m_Label);
}

QueueAllocator::BlockHeader* QueueAllocator::NextOf(BlockHeader* block) const
{
    if (block->wraps != 0)
        return reinterpret_cast<BlockHeader*>(m_Buffer);
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(block) + block->size);
}

void QueueAllocator::Reclaim()
{
    while (m_Oldest != nullptr && m_Oldest->released != 0)
    {
        BlockHeader* reclaimed = m_Oldest;
        if (reclaimed == m_Newest)
        {
            m_Oldest = nullptr;
            m_Newest = nullptr;
        }
        else
        {
            m_Oldest = NextOf(reclaimed);
        }
        PoisonAllocatorMemory(reclaimed, reclaimed->size);
    }
}

void* QueueAllocator::Allocate(uint32_t size)
{
    Reclaim();
    // The header plus the size rounded up to 4, in 64 bits so a size near 4 GB cannot wrap.
    const uint64_t needed = (static_cast<uint64_t>(size) + kHeaderSize + 3) & ~uint64_t(3);
    if (needed > m_Capacity)
        return nullptr;
    const size_t n = static_cast<size_t>(needed);

    size_t offset = 0;
    if (m_Newest != nullptr)
    {
        const size_t newestEnd = OffsetOf(m_Newest) + m_Newest->size;
        const size_t oldestStart = OffsetOf(m_Oldest);
        if (OffsetOf(m_Newest) >= oldestStart)
        {
            // In use from the oldest up to the newest: room behind the newest, else before the oldest.
            if (newestEnd + n <= m_Capacity)
                offset = newestEnd;
            else if (n <= oldestStart)
                offset = 0;
            else
                return nullptr;
        }
        else
        {
            // Wrapped: the only gap lies between the newest and the oldest.
            if (newestEnd + n > oldestStart)
                return nullptr;
            offset = newestEnd;
        }
    }

    BlockHeader* block = reinterpret_cast<BlockHeader*>(m_Buffer + offset);
    UnpoisonAllocatorMemory(block, kHeaderSize + size);
    block->marker = kMarker;
    block->released = 0;
    block->wraps = 0;
    block->size = static_cast<uint32_t>(n);
    if (m_Newest != nullptr)
        m_Newest->wraps = offset == 0 ? 1 : 0;
    else
        m_Oldest = block;
    m_Newest = block;
    return reinterpret_cast<char*>(block) + kHeaderSize;
}

QueueAllocator::BlockHeader* QueueAllocator::LiveHeaderOf(const void* ptr) const
{
    const char* p = static_cast<const char*>(ptr);
    if (m_Newest == nullptr || p < m_Buffer + kHeaderSize || p >= m_Buffer + m_Capacity)
        return nullptr;
    // Only blocks between the oldest and the newest are live: walk them rather than trust the
    // bytes before a foreign pointer, which may be poisoned or a stale header.
    for (BlockHeader* block = m_Oldest;; block = NextOf(block))
    {
        if (reinterpret_cast<const char*>(block) + kHeaderSize == p)
            return block;
        if (block == m_Newest)
            return nullptr;
    }
}

void QueueAllocator::Release(void* ptr)
{
    using namespace QueueAllocatorCpp;
    if (ptr == nullptr)
        return;
    BlockHeader* block = LiveHeaderOf(ptr);
    // A second release would let the space be reused while its first owner may still write it.
    QUARN_LOG_RETURN_VOID_IF(block == nullptr || block->marker != kMarker || block->released != 0, kModeError,
                             "QueueAllocator: released a block that is not live in this queue", kSourceFile, 60);
    block->released = 1;
    PoisonAllocatorMemory(ptr, block->size - kHeaderSize);
}

bool QueueAllocator::IsEmpty()
{
    Reclaim();
    return m_Oldest == nullptr;
}

size_t QueueAllocator::GetOffset(const void* ptr) const
{
    return static_cast<size_t>(static_cast<const char*>(ptr) - m_Buffer);
}

bool QueueAllocator::WrapsAfter(const void* ptr) const
{
    const BlockHeader* block = LiveHeaderOf(ptr);
    return block != nullptr && block->wraps != 0;
}
