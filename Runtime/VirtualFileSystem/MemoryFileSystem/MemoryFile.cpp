/*
 * Puts a cursor over a shared data object. Read and Write hand the current position to ReadAt and
 * WriteAt, which move it past the bytes transferred, so positioned and sequential calls share one
 * cursor. The reference held from construction lasts until Close, after which reads, writes and
 * resizes are refused.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"
#include "Runtime/VirtualFileSystem/SeekTarget.h"

MemoryFile::MemoryFile(MemLabelId label, MemoryFileData* data, FileOpenMode mode)
    : m_Data(data), m_Mode(mode), m_Label(label)
{
    // Data made here already carries its maker's reference, so either branch leaves exactly one
    // for Close to release.
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = QUARN_NEW_ARGS(MultiBlocksMemoryFileData, label, label, MultiBlocksMemoryFileData::kDefaultBlockSize);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Open(FileEntry& entry, FileOpenMode mode, uint32_t options)
{
    return m_Data != nullptr;
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
    {
        m_Data->Release();
        // Null keeps the destructor's Close from releasing again after an explicit Close.
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    if (m_Data == nullptr || !CanRead())
        return false;
    const uint64_t count = m_Data->Read(position, size, buffer);
    bytesRead = count;
    if (count > 0)
    {
        m_Position = position + count;
        return true;
    }
    // With 100 bytes stored, reading at 100 succeeds with 0 bytes and at 101 fails; the cursor
    // stays put either way.
    return position <= m_Data->GetSize();
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t& bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    if (m_Data == nullptr || m_Mode == FileOpenMode::Read)
        return false;
    const uint64_t count = m_Data->Write(position, size, data);
    m_Position = position + count;
    bytesWritten = count;
    // A short write also returns true, so callers must compare bytesWritten with size.
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t& bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, FileSeekOrigin origin)
{
    const uint64_t size = GetSize();
    __int128 target;
    if (!ComputeSeekTarget(offset, origin, m_Position, size, target))
        return false;
    // Checked while still signed and wide, before the cast. With size 100, End with offset 30
    // lands on 70, and offset -1 gives 101 and is refused.
    if (target < 0 || target > static_cast<__int128>(size))
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

bool MemoryFile::SetSize(uint64_t size)
{
    if (m_Data == nullptr || m_Mode == FileOpenMode::Read)
        return false;
    // The cursor is not moved: after a shrink below it, Read fails until a Seek brings it back.
    m_Data->SetSize(size);
    return true;
}

uint64_t MemoryFile::GetSize()
{
    return m_Data != nullptr ? m_Data->GetSize() : 0;
}

FileEntry CreateEntryForMemoryBlock(MemLabelId label, FileOpenMode mode, void* buffer, uint64_t length,
                                    bool takesOwnership)
{
    SingleBlockMemoryFileData* data =
        QUARN_NEW_ARGS(SingleBlockMemoryFileData, label, label, buffer, length, takesOwnership);
    MemoryFile* file = QUARN_NEW_ARGS(MemoryFile, label, label, data, mode);
    data->Release(); // the file holds the only reference now
    return CreateEntryForFile(label, file, true);
}
