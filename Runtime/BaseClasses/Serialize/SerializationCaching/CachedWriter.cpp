#include "Runtime/BaseClasses/Serialize/SerializationCaching/CachedWriter.h"

#include "Runtime/BaseClasses/Serialize/SerializationCaching/CacheWriterBase.h"

#include <algorithm>

CachedWriter::~CachedWriter()
{
    if (m_Sink != nullptr)
        m_Sink->UnlockCacheBlock(m_Block);
}

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    if (m_Sink != nullptr)
        m_Sink->UnlockCacheBlock(m_Block);
    m_Sink = &sink;
    m_BlockSize = sink.GetCacheSize();
    m_Block = 0;
    m_Sink->LockCacheBlock(0, &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

void CachedWriter::LockBlock(size_t block)
{
    m_Sink->UnlockCacheBlock(m_Block);
    m_Block = block;
    m_Sink->LockCacheBlock(block, &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

void CachedWriter::WriteSlow(const void* data, size_t size)
{
    if (m_Sink == nullptr || m_BlockSize == 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        const size_t count = std::min(static_cast<size_t>(m_BlockEnd - m_Cursor), size);
        std::memcpy(m_Cursor, in, count);
        m_Cursor += count;
        in += count;
        size -= count;
        if (m_Cursor == m_BlockEnd)
        {
            LockBlock(m_Block + 1);
            if (m_BlockEnd == m_BlockBegin)
                return; // a sink that hands out empty blocks takes nothing more
        }
    }
}

size_t CachedWriter::GetPosition() const
{
    return m_Block * m_BlockSize + static_cast<size_t>(m_Cursor - m_BlockBegin);
}

bool CachedWriter::CompleteWriting()
{
    if (m_Sink == nullptr)
        return false;
    const size_t size = GetPosition();
    m_Sink->UnlockCacheBlock(m_Block);
    CacheWriterBase* sink = m_Sink;
    m_Sink = nullptr;
    m_BlockBegin = m_BlockEnd = m_Cursor = nullptr;
    return sink->CompleteWriting(size);
}
