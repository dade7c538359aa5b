/*
 * Forwards reads, writes, seeks and locks to a heap copy of an entry and an accessor that are
 * created together in Open and freed together in Release. A null accessor therefore marks the
 * closed state, and the transfer methods test it before doing anything with the file. Open, Close
 * and the destructor all go through Release, so a handle can be reopened without closing it first.
 * The position is kept here as well and moved by the byte counts the accessor delivers.
 */
#include "Runtime/FileUtilities/FileVFS.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileEntryOperations.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace FileVFSDetail
{
// The allocation sites and the report site File names in memory and log reports.
constexpr const char* kSourceFile = "Runtime/Utilities/FileVFS.cpp";
constexpr int kEntryAllocationLine = 397;
constexpr int kAccessorAllocationLine = 398;
constexpr int kCloseErrorLine = 483;
} // namespace FileVFSDetail

File::File() = default;

File::~File()
{
    Close();
}

const char* File::GetPath() const
{
    return m_Entry != nullptr ? m_Entry->GetPath() : "";
}

bool File::Open(const char* path, FileOpenMode mode, uint32_t options)
{
    const FileEntry entry(GetFileSystem().ToAbsolutePath(path));
    return Open(entry, mode, options);
}

bool File::Open(const FileEntry& entry, FileOpenMode mode, uint32_t options)
{
    // Passing false means a failed close of the previous file is not logged here, and the new open
    // goes on regardless.
    Release(false);
    m_Position = 0;
    m_Entry =
        NewWithLabel<FileEntry>(kMemResource, FileVFSDetail::kSourceFile, FileVFSDetail::kEntryAllocationLine, entry);
    m_Accessor =
        NewWithLabel<FileAccessor>(kMemResource, FileVFSDetail::kSourceFile, FileVFSDetail::kAccessorAllocationLine);

    const int attempts = (options & kOpenRetry) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // No pause comes before the first attempt, so five failed attempts sleep four times, 0.8 s
        // in total.
        if (attempt > 0)
            Thread::Sleep(kOpenRetryPause);
        if (m_Accessor->Open(*m_Entry, mode, kFileOpenNoOptions))
            return true;
    }
    Close();
    return false;
}

bool File::Release(bool report)
{
    bool result = true;
    // The accessor is closed even when report is false, because that flag is tested last. The
    // message takes its path from m_Entry, so it has to be built before the entry is deleted
    // below.
    if (m_Accessor != nullptr && !m_Accessor->Close() && report)
    {
        const core::string message = core::string("Closing file ", kMemTempAlloc) + GetPath();
        LogWithMode(kModeError, message.c_str(), FileVFSDetail::kSourceFile, FileVFSDetail::kCloseErrorLine);
        result = false;
    }
    if (m_Entry != nullptr)
    {
        // A lock taken through Lock keeps its own descriptor in the File's entry; closing it
        // releases the lock, which would otherwise stay held for the life of the process.
        if (m_Entry->GetOpenHandle() != nullptr && m_Entry->GetAccessor() != nullptr)
            m_Entry->GetAccessor()->Close(*m_Entry);
        DeleteWithLabel(m_Entry, kMemResource);
        m_Entry = nullptr;
    }
    if (m_Accessor != nullptr)
    {
        DeleteWithLabel(m_Accessor, kMemResource);
        m_Accessor = nullptr;
    }
    return result;
}

bool File::Close()
{
    return Release(true);
}

uint64_t File::Read(uint64_t position, void* buffer, uint64_t size)
{
    // The position is stored before any check, so it stays at the requested place even when
    // nothing is read.
    m_Position = position;
    if (m_Accessor == nullptr)
        return 0;
    uint64_t total = 0;
    // Short chunks are joined up. Asking for 16 bytes at position 6 of a ten-byte file gets 4,
    // then the next ReadAt fails or gives 0 and the result is 4.
    while (total < size)
    {
        uint64_t bytesRead = 0;
        if (!m_Accessor->ReadAt(m_Position, size - total, static_cast<char*>(buffer) + total, bytesRead) ||
            bytesRead == 0)
            break;
        total += bytesRead;
        m_Position += bytesRead;
    }
    return total;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t bytesRead = 0;
    if (!m_Accessor->Read(size, buffer, bytesRead))
        return 0;
    m_Position += bytesRead;
    return bytesRead;
}

bool File::Write(const void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return false;
    uint64_t bytesWritten = 0;
    const bool result = m_Accessor->Write(size, buffer, bytesWritten);
    // A partial write still moves the position by the bytes that went out, although the method
    // then returns false.
    m_Position += bytesWritten;
    return result && bytesWritten == size;
}

bool File::Seek(int64_t offset, FileSeekOrigin origin)
{
    if (m_Accessor == nullptr || !m_Accessor->Seek(offset, origin))
        return false;
    // The offset may count from the current position or the end, so the resulting place is asked
    // from the accessor. A failed seek leaves m_Position alone.
    m_Position = m_Accessor->GetPosition();
    return true;
}

uint64_t File::GetFileLength()
{
    return m_Accessor != nullptr ? m_Accessor->GetSize() : 0;
}

bool File::Lock(FileLockKind kind)
{
    return m_Entry != nullptr && LockEntry(*m_Entry, kind, nullptr);
}
