#include "Runtime/VirtualFileSystem/FileEntryOperations.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <cstring>

bool LockEntry(FileEntry& entry, FileLockKind kind, FileAccessor* accessor)
{
    if (!entry.Lock(kind))
        return false;
    if (accessor != nullptr)
        accessor->AdoptOpenEntry(entry);
    return true;
}

const char* FileNameOfPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}
