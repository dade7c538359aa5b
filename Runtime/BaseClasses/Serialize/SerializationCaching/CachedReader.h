#pragma once
// The read cursor of serialized data: reads typed values and byte runs from a CacheReaderBase,
// one locked block at a time. The common read is inline (a bounds test against the block end and a
// copy); reads that cross a block end, and long runs, go through the out-of-line paths. The cursor
// reads only inside its range and the source (what happens outside: at the class). Threads: one
// thread at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheReaderBase;

// The range is [range start, range end). The first read or move outside it or the source logs the
// corruption message naming the source once and marks the reader out of bounds: from then on every
// read yields zero bytes and nothing moves, so a damaged object is read to its end with zeroed values
// and no further messages.
class CachedReader
{
public:
    static constexpr size_t kNoBlock = ~size_t(0);

    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;
    ~CachedReader();

    // Attaches to source with the readable range [position, position + size) and places the cursor
    // at position, locking the block that holds it.
    void InitRead(CacheReaderBase& source, size_t position, size_t size);
    // Checks the final position, unlocks the block and detaches; returns the final position.
    size_t End();
    bool IsActive() const { return m_Source != nullptr; }

    template <class T> void Read(T& value)
    {
        if (static_cast<size_t>(m_BlockEnd - m_Cursor) >= sizeof(T))
        {
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            ReadSlow(&value, sizeof(T));
    }
    // Reads at an absolute position (the converting reader reads every field that way).
    template <class T> void Read(T& value, size_t position)
    {
        SetAbsolutePosition(position);
        Read(value);
    }
    // A run of bytes; whole blocks go straight from the source to the destination.
    void ReadDirect(void* destination, size_t size);
    // Bytes that straddle the end of the locked block (or lie past it).
    void ReadSlow(void* destination, size_t size);

    void Skip(size_t count);
    // To the next multiple of 4 counted from the block start (the stream position, for blocks whose
    // size is a multiple of 4); no move when aligned.
    void Align()
    {
        const size_t padding = static_cast<size_t>(-(m_Cursor - m_BlockBegin)) & 3;
        if (padding != 0 && static_cast<size_t>(m_BlockEnd - m_Cursor) >= padding)
            m_Cursor += padding;
        else if (padding != 0)
            AlignSlow();
    }
    void AlignSlow();
    void SetAbsolutePosition(size_t position);
    size_t GetAbsolutePosition() const;

    size_t GetRangeStart() const { return m_RangeStart; }
    size_t GetRangeEnd() const { return m_RangeEnd; }
    // Bytes between the cursor and the range end (0 past it).
    size_t GetBytesLeft() const;
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // The source's name for messages ("" while detached).
    const char* GetPathName() const;

    // Whether [position, position + size) lies in the range and the source. A failing test logs the
    // corruption message (once per reader) and marks the reader out of bounds.
    bool CheckBounds(size_t position, size_t size);

private:
    void LockBlock(size_t block);
    void UnlockBlock();
    void MarkOutOfBounds();

    uint8_t* m_Cursor = nullptr; // never past m_BlockEnd
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr; // clamped to the range end
    CacheReaderBase* m_Source = nullptr;
    size_t m_Block = kNoBlock; // the block the cursor is in
    bool m_BlockLocked = false; // false for a block past the source's end
    bool m_OutOfBounds = false;
    size_t m_BlockSize = 0;
    size_t m_RangeStart = 0;
    size_t m_RangeEnd = 0;
    size_t m_FileLength = 0;
};
