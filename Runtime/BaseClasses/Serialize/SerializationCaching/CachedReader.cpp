/*
 * Moves a cursor through a block source, keeping at most one block locked, and confines reads to
 * the byte range given to InitRead. Reads that the locked block can satisfy are plain copies;
 * others go through CheckBounds and then from block to block with SetAbsolutePosition. A failed
 * check is sticky: until the next InitRead, further reads deliver zeros. InitRead must come before
 * reading, and End releases the block and returns the final position.
 */
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CachedReader.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RunFaults.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CacheReaderBase.h"

#include <algorithm>

CachedReader::~CachedReader()
{
    UnlockBlock();
}

void CachedReader::InitRead(CacheReaderBase& source, size_t position, size_t size)
{
    // The old block must go back to the old source, so this comes before m_Source is replaced.
    UnlockBlock();
    m_Source = &source;
    m_BlockSize = source.GetCacheSize();
    m_FileLength = source.GetFileLength();
    m_RangeStart = position;
    // Clamps instead of wrapping, so a huge size means no limit but the file's length.
    m_RangeEnd = size > ~size_t(0) - position ? ~size_t(0) : position + size;
    m_OutOfBounds = false;
    m_Block = kNoBlock;
    m_BlockBegin = m_BlockEnd = m_Cursor = nullptr;
    // A block size of 0 would divide by zero in SetAbsolutePosition.
    if (m_BlockSize == 0)
    {
        MarkOutOfBounds();
        return;
    }
    SetAbsolutePosition(position);
}

size_t CachedReader::End()
{
    // The position is derived from the locked block, so it is taken before the block is dropped.
    const size_t position = GetAbsolutePosition();
    CheckBounds(position, 0);
    UnlockBlock();
    m_Block = kNoBlock;
    m_BlockBegin = m_BlockEnd = m_Cursor = nullptr;
    m_Source = nullptr;
    return position;
}

const char* CachedReader::GetPathName() const
{
    return m_Source != nullptr ? m_Source->GetPathName() : "";
}

size_t CachedReader::GetAbsolutePosition() const
{
    if (m_Block == kNoBlock)
        return m_RangeStart;
    return m_Block * m_BlockSize + static_cast<size_t>(m_Cursor - m_BlockBegin);
}

size_t CachedReader::GetBytesLeft() const
{
    const size_t position = GetAbsolutePosition();
    const size_t end = std::min(m_RangeEnd, m_FileLength);
    return position < end ? end - position : 0;
}

void CachedReader::MarkOutOfBounds()
{
    m_OutOfBounds = true;
    // The inline path can no longer succeed: every later read goes through ReadSlow, which zero-fills.
    m_Cursor = m_BlockEnd;
}

bool CachedReader::CheckBounds(size_t position, size_t size)
{
    if (m_OutOfBounds)
        return false;
    // Testing size first keeps the subtraction from wrapping, and position + size is never formed
    // because it could overflow. With a length of 100, an 8-byte read passes at position 92 and
    // fails at 93.
    const bool pastFile = size > m_FileLength || position > m_FileLength - size;
    const bool pastRange = size > m_RangeEnd || position > m_RangeEnd - size;
    const bool beforeRange = position < m_RangeStart;
    if (!pastFile && !pastRange && !beforeRange)
        return true;
    ErrorString(Format("The file '%s' is corrupted! Remove it and launch quarn again!\n[Position out of bounds!]",
                       GetPathName())
                    .c_str());
    RecordRunFault(RunFaultKind::DataNotLoaded, GetPathName());
    MarkOutOfBounds();
    return false;
}

void CachedReader::UnlockBlock()
{
    // Unlocks whatever m_Block names, so it has to run before m_Block changes. The flag makes
    // repeated calls harmless.
    if (m_BlockLocked && m_Source != nullptr)
        m_Source->UnlockCacheBlock(m_Block);
    m_BlockLocked = false;
}

// Cuts the visible end of the block at the range end: with 256-byte blocks and a range ending at
// 300, block 1 starts at 256 and shows 44 bytes.
void CachedReader::LockBlock(size_t block)
{
    UnlockBlock();
    m_Block = block;
    m_BlockBegin = m_BlockEnd = nullptr;
    const size_t blockStart = block * m_BlockSize;
    if (blockStart >= m_FileLength)
        return; // the position right at the end of the data: nothing to lock
    m_Source->LockCacheBlock(block, &m_BlockBegin, &m_BlockEnd);
    // Set before the range is looked at, so a lock that gave an unusable range is still released.
    m_BlockLocked = true;
    if (m_BlockBegin == nullptr || m_BlockEnd < m_BlockBegin)
    {
        m_BlockBegin = m_BlockEnd = nullptr;
        return;
    }
    // Reads past the range end must take the slow path, which checks the bounds.
    if (m_RangeEnd >= blockStart && m_RangeEnd - blockStart < static_cast<size_t>(m_BlockEnd - m_BlockBegin))
        m_BlockEnd = m_BlockBegin + (m_RangeEnd - blockStart);
    else if (m_RangeEnd < blockStart)
        m_BlockEnd = m_BlockBegin;
}

void CachedReader::SetAbsolutePosition(size_t position)
{
    // A size of 0 lets the cursor stand exactly at the end of the data or range.
    if (!CheckBounds(position, 0))
        return;
    const size_t block = position / m_BlockSize;
    if (block != m_Block)
        LockBlock(block);
    const size_t offset = position - block * m_BlockSize;
    // A source that delivered a short block cannot place the cursor inside it.
    if (offset > static_cast<size_t>(m_BlockEnd - m_BlockBegin))
    {
        MarkOutOfBounds();
        return;
    }
    m_Cursor = m_BlockBegin + offset;
}

void CachedReader::ReadSlow(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetAbsolutePosition();
    if (!CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    // Each pass takes what the current block still holds. With 256-byte blocks, 8 bytes at
    // position 252 come as 4 from block 0, then 4 from block 1, which SetAbsolutePosition locks at
    // 256.
    while (size > 0)
    {
        SetAbsolutePosition(position);
        const size_t available = static_cast<size_t>(m_BlockEnd - m_Cursor);
        const size_t count = std::min(available, size);
        if (count == 0 || m_OutOfBounds)
        {
            // The source delivered less than it claims to hold.
            std::memset(out, 0, size);
            // One byte at the file's length is out of bounds by definition, so this call reports
            // the error and sets the flag by the usual route.
            if (!m_OutOfBounds)
                CheckBounds(m_FileLength, 1);
            return;
        }
        std::memcpy(out, m_Cursor, count);
        m_Cursor += count;
        out += count;
        position += count;
        size -= count;
    }
}

// With 256-byte blocks, 1000 bytes at position 100 split into 156 from the current block, 768
// straight from the source as three whole blocks, and 76 through ReadSlow.
void CachedReader::ReadDirect(void* destination, size_t size)
{
    if (size == 0)
        return; // an empty container may have no storage at all
    if (static_cast<size_t>(m_BlockEnd - m_Cursor) >= size)
    {
        std::memcpy(destination, m_Cursor, size);
        m_Cursor += size;
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetAbsolutePosition();
    if (!CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    // The rest of the current block first, so the whole blocks start on a block boundary.
    if (position % m_BlockSize != 0)
    {
        const size_t count = std::min(static_cast<size_t>(m_BlockEnd - m_Cursor), size);
        std::memcpy(out, m_Cursor, count);
        m_Cursor += count;
        out += count;
        position += count;
        size -= count;
    }
    const size_t wholeBlocks = (size / m_BlockSize) * m_BlockSize;
    if (wholeBlocks > 0)
    {
        m_Source->DirectRead(out, position, wholeBlocks);
        out += wholeBlocks;
        position += wholeBlocks;
        size -= wholeBlocks;
    }
    // DirectRead bypasses the cursor, which still points into the old block and must catch up.
    SetAbsolutePosition(position);
    if (size > 0)
        ReadSlow(out, size);
}

void CachedReader::Skip(size_t count)
{
    if (static_cast<size_t>(m_BlockEnd - m_Cursor) >= count)
    {
        m_Cursor += count;
        return;
    }
    const size_t position = GetAbsolutePosition();
    // The sum would wrap to a small, seemingly valid position. CheckBounds is certain to fail on
    // these values and marks the reader.
    if (count > ~size_t(0) - position)
    {
        CheckBounds(position, count);
        return;
    }
    SetAbsolutePosition(position + count);
}

void CachedReader::AlignSlow()
{
    if (m_OutOfBounds)
        return;
    const size_t position = GetAbsolutePosition();
    // Rounds up to a multiple of 4: offset 5 gives -5 & 3 = 3 and lands on 8, while offset 8 gives
    // 0. The offset is counted from the block's start, which relies on block sizes being multiples
    // of 4.
    const size_t padding = static_cast<size_t>(-(m_Cursor - m_BlockBegin)) & 3;
    SetAbsolutePosition(position + padding);
}
