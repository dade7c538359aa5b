#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cstring>

void MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Only what the blocks hold (the cursor keeps its reads inside GetFileLength()); the rest zeroed.
    const size_t available = position < m_Size ? std::min(size, m_Size - position) : 0;
    std::memset(out + available, 0, size - available);
    size = available;
    while (size > 0)
    {
        const size_t block = position / m_BlockSize;
        const size_t offset = position - block * m_BlockSize;
        const size_t count = std::min(size, m_BlockSize - offset);
        std::memcpy(out, m_Blocks[block] + offset, count);
        out += count;
        position += count;
        size -= count;
    }
}

void MemoryCacherReadBlocks::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t start = block * m_BlockSize;
    if (m_BlockSize == 0 || start >= m_Size)
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + std::min(m_BlockSize, m_Size - start);
}
