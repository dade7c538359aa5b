#pragma once
// The write cursor of serialized data: writes typed values and byte runs into a CacheWriterBase,
// one locked block at a time. The common write is inline; a write that reaches a block end goes
// through WriteSlow, which continues in the next block.
//
// Threads: one thread at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheWriterBase;

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;
    ~CachedWriter();

    // Locks block 0 of the sink and places the cursor at its start.
    void InitWrite(CacheWriterBase& sink);
    bool IsActive() const { return m_Sink != nullptr; }

    template <class T> void Write(const T& value)
    {
        // Strictly before the block end: the cursor never rests on the end of a locked block.
        if (static_cast<size_t>(m_BlockEnd - m_Cursor) > sizeof(T))
        {
            std::memcpy(m_Cursor, &value, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            WriteSlow(&value, sizeof(T));
    }
    void Write(const void* data, size_t size)
    {
        if (size == 0)
            return; // an empty container may have no storage at all
        if (static_cast<size_t>(m_BlockEnd - m_Cursor) > size)
        {
            std::memcpy(m_Cursor, data, size);
            m_Cursor += size;
        }
        else
            WriteSlow(data, size);
    }
    void WriteSlow(const void* data, size_t size);

    // Zero bytes up to the next multiple of 4 counted from the block start (the position: sinks
    // hand out blocks whose size is a multiple of 4).
    void Align()
    {
        const size_t padding = static_cast<size_t>(-(m_Cursor - m_BlockBegin)) & 3;
        if (padding == 0)
            return;
        if (static_cast<size_t>(m_BlockEnd - m_Cursor) > padding)
        {
            std::memset(m_Cursor, 0, padding);
            m_Cursor += padding;
        }
        else
        {
            static constexpr uint8_t kZeros[4] = {};
            WriteSlow(kZeros, padding);
        }
    }
    size_t GetPosition() const;
    // Unlocks the current block and tells the sink the final size; the sink's answer.
    bool CompleteWriting();

private:
    void LockBlock(size_t block);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    size_t m_Block = 0;
    size_t m_BlockSize = 0;
    CacheWriterBase* m_Sink = nullptr;
};
