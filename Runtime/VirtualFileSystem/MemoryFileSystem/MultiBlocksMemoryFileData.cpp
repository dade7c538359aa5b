#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <cstring>

namespace MultiBlocksMemoryFileDataDetail
{
// Most memory files are small: this many blocks fit before the table first grows.
constexpr size_t kReservedBlockEntries = 64;
constexpr size_t kBlockAlignment = 16;
} // namespace MultiBlocksMemoryFileDataDetail

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelId label, uint32_t blockSize)
    : MemoryFileData(label), m_BlockLabel(label), m_BlockSize(blockSize != 0 ? blockSize : kDefaultBlockSize),
      m_Blocks(label)
{
    m_Blocks.reserve(MultiBlocksMemoryFileDataDetail::kReservedBlockEntries, true);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        FreeWithLabel(block, m_BlockLabel);
}

void MultiBlocksMemoryFileData::ResizeBlockTable(size_t count)
{
    for (size_t i = count; i < m_Blocks.size(); ++i)
        FreeWithLabel(m_Blocks[i], m_BlockLabel);
    m_Blocks.resize(count); // new entries are null
}

uint8_t* MultiBlocksMemoryFileData::GetOrAllocateBlock(size_t index)
{
    uint8_t*& block = m_Blocks[index];
    if (block == nullptr)
    {
        // Zeroed: a write into the middle of a fresh block must not expose what the heap held in the
        // bytes before it, which lie inside the file's size.
        block = static_cast<uint8_t*>(AllocateZeroedWithLabel(m_BlockSize, 1,
                                                              MultiBlocksMemoryFileDataDetail::kBlockAlignment,
                                                              m_BlockLabel, kAllocateOptionNone, __FILE__, __LINE__));
    }
    return block;
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size || size == 0)
        return 0;
    if (size > m_Size - position)
        size = m_Size - position;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t at = position + done;
        const size_t index = static_cast<size_t>(at / m_BlockSize);
        const uint64_t offset = at % m_BlockSize;
        const uint64_t count = std::min<uint64_t>(m_BlockSize - offset, size - done);
        const uint8_t* block = index < m_Blocks.size() ? m_Blocks[index] : nullptr;
        if (block != nullptr)
            memcpy(out + done, block + offset, static_cast<size_t>(count));
        else
            memset(out + done, 0, static_cast<size_t>(count));
        done += count;
    }
    return size;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    if (size > UINT64_MAX - position)
        return 0; // the end would wrap around: no such file
    Mutex::AutoLock lock(m_Mutex);
    const size_t needed = static_cast<size_t>((position + size) / m_BlockSize + 1);
    if (m_Blocks.size() < needed)
        m_Blocks.resize(needed);

    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t at = position + done;
        const size_t index = static_cast<size_t>(at / m_BlockSize);
        const uint64_t offset = at % m_BlockSize;
        const uint64_t count = std::min<uint64_t>(m_BlockSize - offset, size - done);
        memcpy(GetOrAllocateBlock(index) + offset, in + done, static_cast<size_t>(count));
        done += count;
    }
    if (position + done > m_Size)
        m_Size = position + done;
    return done;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    const size_t lastIndex = static_cast<size_t>(size / m_BlockSize);
    ResizeBlockTable(lastIndex + 1);
    if (size < m_Size)
    {
        // Keep the "zero beyond the size" rule: a later growth must read zeros, not old bytes.
        if (uint8_t* last = m_Blocks[lastIndex])
        {
            const uint64_t offset = size % m_BlockSize;
            memset(last + offset, 0, static_cast<size_t>(m_BlockSize - offset));
        }
    }
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

bool MultiBlocksMemoryFileData::LockData(void*& data)
{
    m_Mutex.Lock(); // released by UnlockData
    if (m_Size == 0)
    {
        data = nullptr;
        return true;
    }
    if (m_Size > m_BlockSize)
    {
        void* copy = AllocateWithLabel(static_cast<size_t>(m_Size), m_BlockLabel,
                                       MultiBlocksMemoryFileDataDetail::kBlockAlignment, __FILE__, __LINE__);
        Read(0, m_Size, copy); // the mutex is recursive
        data = copy;
        return true;
    }
    // A file sized without being written has no first block; it reads as zeros, which a fresh
    // zeroed block gives.
    data = GetOrAllocateBlock(0);
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* data)
{
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        FreeWithLabel(data, m_BlockLabel);
    m_Mutex.Unlock();
}

MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = QUARN_NEW_ARGS(MultiBlocksMemoryFileData, kMemFile, kMemFile, m_BlockSize);
    copy->m_Blocks.resize(m_Blocks.size());
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        if (m_Blocks[i] != nullptr)
            memcpy(copy->GetOrAllocateBlock(i), m_Blocks[i], m_BlockSize);
    copy->m_Size = m_Size;
    return copy;
}

size_t MultiBlocksMemoryFileData::GetAllocatedBlockCount()
{
    Mutex::AutoLock lock(m_Mutex);
    size_t count = 0;
    for (uint8_t* block : m_Blocks)
        count += block != nullptr ? 1 : 0;
    return count;
}
