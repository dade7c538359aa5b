#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::DirectRead(void* destination, size_t position, size_t size)
{
    const size_t length = m_Source.size();
    const size_t available = position < length ? std::min(size, length - position) : 0;
    if (available > 0)
        std::memcpy(destination, m_Source.data() + position, available);
    if (available < size)
        std::memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
}

void MemoryCacheReader::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    ++m_LockCount;
    const size_t length = m_Source.size();
    if (block >= (length + kBlockSize - 1) / kBlockSize)
    {
        *begin = *end = nullptr;
        return;
    }
    const size_t start = block * kBlockSize;
    // The reader never writes through the block pointers; the interface is shared with writable sources.
    *begin = const_cast<uint8_t*>(m_Source.data()) + start;
    *end = *begin + std::min(kBlockSize, length - start);
}
