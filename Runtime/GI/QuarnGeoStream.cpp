/*
 * Serves reads and writes through one in-memory window of the file and goes to the file directly
 * for requests the window cannot take. A read loads the page around the position, while a write
 * gathers bytes until one falls outside the window. Both directions share the position, the window
 * start and its fill. A failed file access clears the good state and nothing here sets it again,
 * so a caller can do many reads and check once.
 */
#include "Runtime/GI/QuarnGeoStream.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <algorithm>
#include <cstring>

// True when all requested bytes lie in the filled part. With a start of 4096 and a fill of 100,
// four bytes at 4192 are inside and four at 4193 are not.
bool QuarnGeoStream::InWindow(uint64_t total) const
{
    return m_Position >= m_WindowStart && m_Position + total <= m_WindowStart + m_WindowFill;
}

size_t QuarnGeoStream::Read(void* buffer, size_t elementSize, size_t count)
{
    const uint64_t total = static_cast<uint64_t>(elementSize) * count;
    if (total == 0)
        return 0;
    if (!InWindow(total))
    {
        // Pages start at multiples of 4096, so position 5000 gives 4096. A read crossing a page
        // end, such as 8 bytes at 8190, loads no page.
        const uint64_t pageStart = m_Position / kWindowSize * kWindowSize;
        if (m_Position + total <= pageStart + kWindowSize)
        {
            uint64_t delivered = 0;
            if (!m_File.ReadAt(pageStart, kWindowSize, m_Window, delivered))
            {
                m_WindowFill = 0;
                m_Good = false;
                return 0;
            }
            m_WindowStart = pageStart;
            m_WindowFill = delivered;
        }
    }
    // Asked again because the file's last page may be filled only in part; a request beyond that
    // part goes on to the direct read.
    if (InWindow(total))
    {
        std::memcpy(buffer, m_Window + (m_Position - m_WindowStart), static_cast<size_t>(total));
        m_Position += total;
        return count;
    }
    ++m_DirectReads;
    uint64_t done = 0;
    while (done < total)
    {
        const uint64_t chunk = std::min(total - done, kDirectChunkSize);
        uint64_t delivered = 0;
        const bool ok = m_File.ReadAt(m_Position, chunk, static_cast<uint8_t*>(buffer) + done, delivered);
        // A short delivery is no error, as the loop continues behind it; only a failed call or
        // zero bytes ends the read.
        if (!ok || delivered == 0)
        {
            m_Good = false;
            return 0;
        }
        done += delivered;
        m_Position += delivered;
    }
    m_End = true;
    return count;
}

size_t QuarnGeoStream::Write(const void* buffer, size_t elementSize, size_t count)
{
    const uint64_t total = static_cast<uint64_t>(elementSize) * count;
    // The last test prevents a gap: a write starting beyond the filled bytes would leave unset
    // bytes between them and its own.
    const bool outside = m_Position < m_WindowStart || m_Position + total > m_WindowStart + kWindowSize ||
                         m_Position > m_WindowStart + m_WindowFill;
    if (outside)
    {
        if (m_WindowFill > 0)
        {
            uint64_t written = 0;
            if (!m_File.WriteAt(m_WindowStart, m_WindowFill, m_Window, written) || written != m_WindowFill)
            {
                m_Good = false;
                return 0;
            }
        }
        m_WindowFill = 0;
        // Here the window starts at the position itself, not at a page boundary, so any write of
        // up to 4096 bytes now fits.
        m_WindowStart = m_Position;
    }
    if (m_Position + total <= m_WindowStart + kWindowSize)
    {
        if (total > 0)
            std::memcpy(m_Window + (m_Position - m_WindowStart), buffer, static_cast<size_t>(total));
        // The maximum keeps bytes behind an overwrite: with a fill of 100, four bytes written at
        // offset 10 leave it at 100.
        m_WindowFill = std::max(m_WindowFill, m_Position + total - m_WindowStart);
        m_Position += total;
        return count;
    }
    // Only a write larger than the whole window gets here, and the earlier window bytes have been
    // written out by then.
    uint64_t done = 0;
    while (done < total)
    {
        const uint64_t chunk = std::min(total - done, kDirectChunkSize);
        uint64_t written = 0;
        if (!m_File.WriteAt(m_Position, chunk, static_cast<const uint8_t*>(buffer) + done, written) || written != chunk)
        {
            m_Good = false;
            return 0;
        }
        done += chunk;
        m_Position += chunk;
    }
    return count;
}

int64_t QuarnGeoStream::GetLength() const
{
    return static_cast<int64_t>(m_File.GetSize());
}
