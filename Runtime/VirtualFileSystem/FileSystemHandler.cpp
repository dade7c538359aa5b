#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

FileSystemHandler::~FileSystemHandler() = default;

void FileSystemHandler::BindEntry(FileEntry& entry)
{
    entry.SetHandler(this);
    entry.SetAccessor(this);
}

void FileSystemHandler::ReleaseEntry(FileEntry& entry) {}

bool FileSystemHandler::GetParentDirectory(const char* path, core::string& parent)
{
    return false;
}

const char* FileSystemHandler::GetFileName(const char* path)
{
    return nullptr;
}

bool FileSystemHandler::TestFlag4(FileEntry& entry)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::IsSymbolicLink(FileEntry& entry)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::IsReadOnly(FileEntry& entry)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

int64_t FileSystemHandler::GetLastModified(FileEntry& entry)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return 0;
}

bool FileSystemHandler::IsLocked(FileEntry& entry)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::ReservedEntryQuery(FileEntry& entry, uint32_t value)
{
    return false;
}

bool FileSystemHandler::SetFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    return false;
}

bool FileSystemHandler::CreateFile(FileEntry& entry)
{
    return false;
}

bool FileSystemHandler::DeleteRecursive(FileEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool FileSystemHandler::GetRealPath(FileEntry& entry, FileEntry& resolved)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::Lock(FileEntry& entry, FileLockKind kind)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::SetReadOnly(FileEntry& entry, bool readOnly)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::Copy(FileEntry& source, FileEntry& destination)
{
    source.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::Move(FileEntry& source, FileEntry& destination)
{
    source.SetLastError(FileSystemError::NotSupported);
    return false;
}

FileEntryValue128 FileSystemHandler::GetEntryValue128(FileEntry& entry)
{
    return FileEntryValue128();
}

bool FileSystemHandler::ExistsForFlags(FileEntry& entry, uint32_t flags)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::Touch(FileEntry& entry)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::SetLastModified(FileEntry& entry, int64_t ticks)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::ReservedEntryOperation(FileEntry& entry)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool FileSystemHandler::ResolvesRelativePaths(const char* path)
{
    return false;
}

core::string FileSystemHandler::ReservedText1(const char* path)
{
    return core::string(kMemString);
}

core::string FileSystemHandler::ReservedText2(const char* path)
{
    return core::string(kMemString);
}
