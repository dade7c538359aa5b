/*
 * Passes reads, writes, seeks and resizes of an open entry on to the IFile kept as its open
 * handle, and answers a set of other entry operations with a fixed refusal. The forwarding methods
 * look the file up on each call and treat a null handle as a failure. The refusing methods look at
 * none of their arguments and return false or zero.
 */
#include "Runtime/VirtualFileSystem/OpenFileHandler.h"

#include "Runtime/VirtualFileSystem/IFile.h"

OpenFileHandler::~OpenFileHandler() = default;

QuietFileSystemHandler::~QuietFileSystemHandler() = default;

// The cast is not checked, so whoever opens an entry for this handler must store an IFile pointer
// as its handle. A null handle comes back as null, which the callers test for.
IFile* OpenFileHandler::OpenIFileOf(FileEntry& entry)
{
    return static_cast<IFile*>(entry.GetOpenHandle());
}

// --- open files ---

bool OpenFileHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    IFile* file = OpenIFileOf(entry);
    if (file == nullptr)
    {
        // There is no file to set the count, so it is cleared here. A caller that looks only at
        // the count then sees nothing read instead of a stale number.
        bytesRead = 0;
        return false;
    }
    return file->ReadAt(position, size, buffer, bytesRead);
}

// The position comes from the IFile and is not stored here, so successive calls on one open handle
// continue where the file stands.
bool OpenFileHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    IFile* file = OpenIFileOf(entry);
    if (file == nullptr)
    {
        bytesRead = 0;
        return false;
    }
    return file->Read(size, buffer, bytesRead);
}

bool OpenFileHandler::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                              uint64_t& bytesWritten)
{
    IFile* file = OpenIFileOf(entry);
    if (file == nullptr)
    {
        // Cleared for the same reason as in ReadAt: no file is there to report how much was
        // written.
        bytesWritten = 0;
        return false;
    }
    return file->WriteAt(position, size, data, bytesWritten);
}

bool OpenFileHandler::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    IFile* file = OpenIFileOf(entry);
    if (file == nullptr)
    {
        bytesWritten = 0;
        return false;
    }
    return file->Write(size, data, bytesWritten);
}

bool OpenFileHandler::Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin)
{
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t OpenFileHandler::GetPosition(FileEntry& entry)
{
    IFile* file = OpenIFileOf(entry);
    // Zero is also the position at the start of an open file, so the result does not tell whether
    // the entry is open.
    return file != nullptr ? file->GetPosition() : 0;
}

bool OpenFileHandler::SetSize(FileEntry& entry, uint64_t size)
{
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->SetSize(size);
}

// --- entry operations not provided: refused without an error code ---

bool QuietFileSystemHandler::TestFlag4(FileEntry&)
{
    return false;
}

// False is also the ordinary answer for an entry that is no link, so a caller cannot tell the
// refusal from a real no.
bool QuietFileSystemHandler::IsSymbolicLink(FileEntry&)
{
    return false;
}

int64_t QuietFileSystemHandler::GetLastModified(FileEntry&)
{
    // The return type has no room for a failure flag, so zero stands in for a time.
    return 0;
}

bool QuietFileSystemHandler::IsLocked(FileEntry&)
{
    return false;
}

bool QuietFileSystemHandler::SetFlags(FileEntry&, uint32_t, uint32_t)
{
    return false;
}

bool QuietFileSystemHandler::CreateFile(FileEntry&)
{
    return false;
}

bool QuietFileSystemHandler::CreateDirectory(FileEntry&)
{
    return false;
}

bool QuietFileSystemHandler::Delete(FileEntry&, bool)
{
    return false;
}

bool QuietFileSystemHandler::DeleteRecursive(FileEntry&)
{
    return false;
}

// The second entry is left as it was, so the caller must not use it as a result after false.
bool QuietFileSystemHandler::GetRealPath(FileEntry&, FileEntry&)
{
    return false;
}

bool QuietFileSystemHandler::Lock(FileEntry&, FileLockKind)
{
    return false;
}

bool QuietFileSystemHandler::Copy(FileEntry&, FileEntry&)
{
    return false;
}

bool QuietFileSystemHandler::ExistsForFlags(FileEntry&, uint32_t)
{
    return false;
}

// The string and both numbers keep the caller's values, so the result has to be checked before
// they are read.
bool QuietFileSystemHandler::GetFileLocation(FileEntry&, core::string&, uint64_t&, uint64_t&)
{
    return false;
}

bool QuietFileSystemHandler::Touch(FileEntry&)
{
    return false;
}
