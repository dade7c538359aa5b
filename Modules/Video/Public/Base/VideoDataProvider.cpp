/*
 * Maps a window of a file, given by offset and size, onto positions that start at 0. Init opens
 * the file and fixes the window, and the reads and seeks then clamp to it before they add the
 * offset. Without an open file they return 0 or false.
 */
#include "Modules/Video/Public/Base/VideoDataProvider.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/FileUtilities/FileVFS.h"

#include <algorithm>

VideoDataFileProvider::VideoDataFileProvider() : m_Path(kMemVideo) {}

VideoDataFileProvider::~VideoDataFileProvider()
{
    CloseFile();
}

void VideoDataFileProvider::CloseFile()
{
    if (m_File == nullptr)
        return;
    m_File->Close();
    QUARN_DELETE(m_File, kMemVideo);
    m_File = nullptr;
}

bool VideoDataFileProvider::Init(const char* path, uint64_t offset, uint64_t size)
{
    CloseFile();
    m_Size = 0;
    m_File = QUARN_NEW(File, kMemVideo);
    if (!m_File->Open(path, FileOpenMode::Read))
    {
        CloseFile();
        return false;
    }
    const uint64_t length = m_File->GetFileLength();
    // Clamping the offset first keeps the subtraction below from wrapping.
    m_Offset = std::min(offset, length);
    // Unsigned on purpose: a size of 0 wraps round and so, like one past the end, means the rest.
    m_Size = size - 1 < length - m_Offset ? size : length - m_Offset;
    m_Path = path;
    // Needs the size and offset set above, since Seek clamps and shifts with them.
    Seek(0);
    return true;
}

uint64_t VideoDataFileProvider::Read(uint64_t count, void* destination)
{
    if (m_File == nullptr)
        return 0;
    const uint64_t position = GetPosition();
    // Guards the unsigned subtraction when the position is at or past the end.
    const uint64_t left = position < m_Size ? m_Size - position : 0;
    return m_File->Read(destination, std::min(count, left));
}

uint64_t VideoDataFileProvider::ReadAt(uint64_t position, uint64_t count, void* destination)
{
    if (m_File == nullptr || position >= m_Size)
        return 0;
    return m_File->Read(m_Offset + position, destination, std::min(count, m_Size - position));
}

bool VideoDataFileProvider::Seek(uint64_t position)
{
    if (m_File == nullptr)
        return false;
    position = std::min(position, m_Size);
    return m_File->Seek(static_cast<int64_t>(m_Offset + position), FileSeekOrigin::Begin);
}

uint64_t VideoDataFileProvider::GetPosition() const
{
    return m_File == nullptr ? 0 : m_File->GetPosition() - m_Offset;
}
