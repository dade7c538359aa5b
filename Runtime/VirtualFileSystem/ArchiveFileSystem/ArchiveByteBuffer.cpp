#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveByteBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <utility>

bool ArchiveByteBuffer::Resize(size_t size)
{
    if (size <= m_Capacity)
    {
        m_Size = size;
        return true;
    }
    Free();
    // Cache-line aligned: the kernel's copy from the page cache and the decoder's stores run
    // measurably slower into a buffer that starts inside a line.
    void* block = AllocateWithLabelAndOptions(size, 64, m_Label, kAllocateMayFail, __FILE__, __LINE__);
    if (block == nullptr)
        return false;
    m_Data = static_cast<uint8_t*>(block);
    m_Size = size;
    m_Capacity = size;
    m_Owned = true;
    return true;
}

void ArchiveByteBuffer::WrapExternal(uint8_t* data, size_t size)
{
    Free();
    m_Data = data;
    m_Size = size;
    m_Capacity = size;
    m_Owned = false;
}

void ArchiveByteBuffer::Free()
{
    if (m_Owned)
        FreeWithLabel(m_Data, m_Label);
    m_Data = nullptr;
    m_Size = 0;
    m_Capacity = 0;
    m_Owned = false;
}

void ArchiveByteBuffer::Swap(ArchiveByteBuffer& other)
{
    std::swap(m_Data, other.m_Data);
    std::swap(m_Size, other.m_Size);
    std::swap(m_Capacity, other.m_Capacity);
    std::swap(m_Owned, other.m_Owned);
}
