#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    // The capacity stays: a caller that writes into the same array again (a stream written once a
    // frame, an object copied over and over) would otherwise regrow it from scratch every pass.
    m_Target.resize_uninitialized(size);
    return true;
}

void MemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t size = (block + 1) * kBlockSize;
    // Below the limit the array doubles (its own growth policy), which keeps the copies of the bytes
    // already written linear in the output; past it, it grows in large fixed steps.
    if (m_Target.size() > kDoublingLimit && m_Target.capacity() < size)
        m_Target.reserve((size + kLargeGrowthStep - 1) / kLargeGrowthStep * kLargeGrowthStep, true);
    m_Target.resize_uninitialized(size);
    *begin = m_Target.data() + block * kBlockSize;
    *end = *begin + kBlockSize;
    ++m_LockCount;
}
