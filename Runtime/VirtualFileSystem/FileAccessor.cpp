/*
 * Forwards file operations to the accessor stored in the held entry, and looks that accessor up
 * anew on each call because opening may bind a different one. The open flag records that an open
 * was attempted, while the entry's open handle shows whether a file is really held. Open and
 * AdoptOpenEntry both close what is held before they replace the entry.
 */
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"

FileAccessor::FileAccessor() = default;

// Goes by the flag alone and does not look at the handle, so a handler's Close must cope with an
// entry whose open failed or that is already closed.
FileAccessor::~FileAccessor()
{
    // A failure here has nobody left to report to.
    if (m_Opened && m_Entry.GetAccessor() != nullptr)
        m_Entry.GetAccessor()->Close(m_Entry);
}

void FileAccessor::ClosePrevious()
{
    // Replacing the entry drops its open handle; closing first keeps the descriptor (or the
    // adapter) from leaking when a caller reopens without closing.
    if (m_Opened && m_Entry.GetOpenHandle() != nullptr && m_Entry.GetAccessor() != nullptr)
        m_Entry.GetAccessor()->Close(m_Entry);
}

bool FileAccessor::Open(const char* path, FileOpenMode mode, uint32_t options)
{
    // This entry only resolves the path; the open works on the member copy. An overlong path
    // leaves no accessor, so the open answers false.
    const FileEntry entry(path);
    return Open(entry, mode, options);
}

bool FileAccessor::Open(const FileEntry& entry, FileOpenMode mode, uint32_t options)
{
    // Has to come before the assignment, which overwrites the handle needed for closing.
    ClosePrevious();
    m_Opened = true;
    m_Entry = entry; // a copy never takes the open handle
    // Matters when the caller passes this accessor's own entry: self-assignment does nothing, so
    // this line is what clears the handle.
    m_Entry.SetOpenHandle(nullptr);
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Open(m_Entry, mode, options);
}

bool FileAccessor::Close()
{
    if (!m_Opened)
        return true;
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Close(m_Entry);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t& bytesRead)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    if (accessor == nullptr)
    {
        // Zeroed so a caller that adds up counts does not use a stale value.
        bytesRead = 0;
        return false;
    }
    return accessor->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    if (accessor == nullptr)
    {
        bytesRead = 0;
        return false;
    }
    return accessor->ReadAt(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t& bytesWritten)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    if (accessor == nullptr)
    {
        bytesWritten = 0;
        return false;
    }
    return accessor->Write(m_Entry, size, data, bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    if (accessor == nullptr)
    {
        bytesWritten = 0;
        return false;
    }
    return accessor->WriteAt(m_Entry, position, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, FileSeekOrigin origin)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::GetPosition()
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    // 0 can also mean the start of the file, so it does not prove that an accessor is missing.
    return accessor != nullptr ? accessor->GetPosition(m_Entry) : 0;
}

bool FileAccessor::SetSize(uint64_t size)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->SetSize(m_Entry, size);
}

uint64_t FileAccessor::GetSize()
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->GetSize(m_Entry) : 0;
}

void FileAccessor::AdoptOpenEntry(FileEntry& entry)
{
    ClosePrevious();
    m_Opened = true;
    m_Entry = entry;
    // The assignment has just nulled the handle, so it is carried over by hand, and only
    // afterwards.
    m_Entry.SetOpenHandle(entry.GetOpenHandle());
    // One owner per open file: the handle now belongs to this accessor alone.
    entry.SetOpenHandle(nullptr);
}
