/*
 * Hands a cached writer consecutive fixed-size blocks of one growing array, then trims the array
 * to the bytes really written.
 */
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Target.resize_uninitialized(size);
    m_Target.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t size = (block + 1) * kBlockSize;
    if (m_Target.size() > kDoublingLimit)
    {
        // Beyond the limit, capacity rises in whole steps. Growth can move the array, so block
        // pointers taken earlier may go stale.
        const size_t capacity = (size + kLargeGrowthStep - 1) / kLargeGrowthStep * kLargeGrowthStep;
        if (m_Target.capacity() < size)
            m_Target.reserve(capacity, true);
    }
    m_Target.resize_uninitialized(size);
    *begin = m_Target.data() + block * kBlockSize;
    *end = *begin + kBlockSize;
    ++m_LockCount;
}
