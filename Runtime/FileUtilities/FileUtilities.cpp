/*
 * Offers path-based helpers to test, create, delete, read and list files, on top of the virtual
 * file system. Most of them turn the path into an absolute one first and then ask a FileEntry or
 * FileAccessor to do the work. The outcome comes back as the return value; creating a single
 * directory also prints the reason for a failure, and the temporary cache directory logs warnings.
 * The creation helpers accept what already exists if it is of the right kind, so they can be
 * called repeatedly.
 */
#include "Runtime/FileUtilities/FileUtilities.h"

#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileListEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>

namespace FileUtilitiesDetail
{
// The report sites of the temporary cache directory's warnings.
constexpr const char* kSourceFile = "Runtime/Utilities/FileUtilities.cpp";
// Fixed numbers in place of __LINE__, so that the reported positions stay the same when the code
// around them moves.
constexpr int kCacheDirectoryExistsLine = 383;
constexpr int kCacheDirectoryFailedLine = 390;

// The path with prefix cut from its front (and the separators after it), when the prefix ends at
// a component boundary; otherwise the path itself. An empty prefix cuts nothing: the path would
// lose its leading "/" and, relative, name a different file.
const char* StripFolderPrefix(const char* path, const core::string& prefix)
{
    const size_t length = prefix.size();
    if (length == 0 || strncmp(path, prefix.c_str(), length) != 0)
        return path;
    // Within bounds: the whole prefix matched, so the path has at least that many characters, and
    // this is the next one or the terminator.
    const char next = path[length];
    // A prefix ending in "/" is already at a boundary. Without one, the path has to continue with
    // "/" or end here: "/data" is cut from "/data/x", leaving "x".
    if (prefix[length - 1] != '/' && next != '/' && next != '\0')
        return path; // "/data" is not a folder of "/database/x"
    return SkipPathPrefix(path, prefix.c_str(), length, true);
}
} // namespace FileUtilitiesDetail

core::string ToAbsolutePath(const char* path)
{
    return GetFileSystem().ToAbsolutePath(path);
}

bool IsAbsoluteFilePath(const char* path)
{
    return GetFileSystem().IsAbsolutePath(path);
}

bool IsFileCreated(const char* path)
{
    FileEntry entry(ToAbsolutePath(path));
    // A directory exists as well, so it is ruled out before the existence test.
    if (entry.IsDirectory())
        return false;
    return entry.Exists();
}

bool IsDirectoryCreated(const char* path)
{
    FileEntry entry(ToAbsolutePath(path));
    return entry.IsExistingDirectory();
}

bool IsFileOrDirectoryCreated(const char* path)
{
    // A null or empty path is answered here, before it is resolved against anything.
    if (path == nullptr || path[0] == '\0')
        return false;
    FileEntry entry(ToAbsolutePath(path));
    return entry.Exists();
}

bool IsFileLocked(const char* path)
{
    FileEntry entry(path);
    return entry.IsLocked();
}

uint64_t GetFileLength(const char* path)
{
    FileEntry entry(ToAbsolutePath(path));
    return entry.GetSize();
}

bool SetFileFlags(const char* path, uint32_t mask, uint32_t value)
{
    FileEntry entry(ToAbsolutePath(path));
    return entry.SetFlags(mask, value);
}

bool CreateDirectory(const char* path)
{
    const core::string absolute = ToAbsolutePath(path);
    FileEntry entry(absolute);
    // An existing directory counts as success, while a file of the same name makes the call fail.
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateDirectory())
        return true;
    // Someone else created it between the test and the creation.
    if (entry.GetLastError() == FileSystemError::AlreadyExists && entry.IsDirectory())
        return true;

    VirtualFileSystem& fileSystem = GetFileSystem();
    // The error text is fetched before the current directory is asked for, since a further file
    // system call could replace the last error.
    const core::string errorText = fileSystem.GetLastErrorText();
    const core::string currentDirectory = fileSystem.GetCurrentDirectory();
    PrintConsoleMessage("CreateDirectory '%s' failed: %s (current dir: %s)\n", absolute.c_str(), errorText.c_str(),
                        currentDirectory.c_str());
    return false;
}

// Works from the top down by recursion: for "a/b/c" with nothing there yet, the calls go down to
// "a", which is created first, then "a/b", then "a/b/c". The first level that fails stops the
// rest, and levels already created stay.
bool CreateDirectoryRecursive(const char* path)
{
    if (path != nullptr && path[0] != '\0')
    {
        const core::string parent = DeleteLastPathNameComponent(path);
        // The root and a lone component have no parent to create ("/" exists; "" is no folder).
        if (!parent.empty() && parent != path && !IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
            return false;
    }
    return CreateDirectory(path);
}

bool CreateDirectoryIfMissing(const char* path, bool recursive)
{
    FileEntry entry(ToAbsolutePath(path));
    // What exists is settled first: a directory is success in both modes, a file is failure.
    if (entry.Exists())
        return entry.IsDirectory();
    if (recursive)
        return CreateDirectoryRecursive(path);
    return entry.CreateDirectory();
}

bool EnsureFileExists(const char* path)
{
    FileEntry entry(ToAbsolutePath(path));
    // An existing file is left as it is, contents included; a directory in its place is a failure.
    if (entry.Exists())
        return !entry.IsDirectory();
    return entry.CreateFile();
}

bool DeleteFileOrDirectory(const char* path)
{
    return GetFileSystem().Delete(ToAbsolutePath(path).c_str(), true);
}

bool DeleteIfExists(const char* path, bool recursive)
{
    FileEntry entry(ToAbsolutePath(path));
    // False therefore means either that there was nothing to delete or that the deletion failed.
    if (!entry.Exists())
        return false;
    return entry.Delete(recursive);
}

// Reads the whole file into out. When the file cannot be opened, out keeps its old contents; when
// reading stops early, out is emptied. An empty file is a success with an empty string.
bool ReadStringFromFile(core::string& out, const char* path)
{
    FileEntry entry(ToAbsolutePath(path));
    // The size taken here sets how much is read: bytes appended later are not picked up, and a
    // file that has shrunk makes the call fail.
    const uint64_t size = entry.GetSize();
    FileAccessor accessor;
    if (!accessor.Open(entry, FileOpenMode::Read))
        return false;

    out.resize(static_cast<size_t>(size));
    uint64_t total = 0;
    // A read may deliver less than asked (the system caps one call near 2 GB), so it goes on until
    // the size is reached or a read fails.
    while (total < size)
    {
        uint64_t bytesRead = 0;
        // Each round asks for the rest only: with a size of 10 and 6 bytes delivered, the next
        // read asks for 4 and writes them at position 6. A read of zero bytes has to end the loop,
        // or it would spin forever at the end of a shortened file.
        if (!accessor.Read(size - total, out.data() + total, bytesRead) || bytesRead == 0)
            break;
        total += bytesRead;
    }
    accessor.Close();
    if (total < size)
    {
        // A partial text is not handed out, and its memory is given back as well.
        out.clear();
        out.shrink_to_fit();
        return false;
    }
    return true;
}

bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor accessor;
    if (!accessor.Open(path, FileOpenMode::Read))
        return false;
    uint64_t bytesRead = 0;
    const bool result = accessor.ReadAt(position, size, buffer, bytesRead);
    accessor.Close();
    return result;
}

bool GetFolderContentsAtPath(const char* path, uint32_t options, FileNameSet& out, FolderContentsNaming naming,
                             const char* prefix)
{
    VirtualFileSystem& fileSystem = GetFileSystem();
    FileList list(kMemDynamicArray);
    fileSystem.Enumerate(ToAbsolutePath(path).c_str(), list, false, options);

    const core::string currentDirectory = fileSystem.GetCurrentDirectory();
    // A null prefix is allowed and is treated as an empty one.
    const size_t prefixLength = prefix != nullptr ? strlen(prefix) : 0;
    // Names are added to what out already holds; it is not cleared first.
    for (size_t i = 0; i < list.size(); ++i)
    {
        const char* found = list[i].path;
        switch (naming)
        {
        case FolderContentsNaming::RelativeToCurrentDirectory:
            // With the current directory "/work", "/work/a/b" is listed as "a/b", while a path
            // outside it keeps its full form.
            out.insert(core::string(FileUtilitiesDetail::StripFolderPrefix(found, currentDirectory), kMemString));
            break;
        case FolderContentsNaming::RelativeToPrefix:
            out.insert(
                core::string(SkipPathPrefix(found, prefix != nullptr ? prefix : "", prefixLength, true), kMemString));
            break;
        case FolderContentsNaming::FullPath:
            out.insert(core::string(found, kMemString));
            break;
        default:
            break;
        }
    }
    return true;
}

core::string GetProgramPath()
{
    return GetFileSystem().GetProgramPath();
}

core::string GetProgramFolder()
{
    return GetFileSystem().GetProgramFolder();
}

// Tries up to the given number of times, with a new GUID each time, and returns the path as built
// from base, not its absolute form. An empty string means that every attempt failed or that
// attempts was zero or less.
core::string CreateTemporaryCacheDirectory(const char* base, int attempts)
{
    using namespace FileUtilitiesDetail;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        core::string path(base != nullptr ? base : "", kMemString);
        // The GUID is appended directly, so base needs its own trailing separator: "tmp/" gives a
        // folder inside tmp, "tmp" a sibling whose name starts with tmp.
        path += GUIDToString(GenerateGUID());
        FileEntry entry(ToAbsolutePath(path).c_str());
        if (entry.Exists())
        {
            LogWithMode(kModeWarning, Format("Temporary cache directory '%s' exists", path.c_str()).c_str(), kSourceFile,
                        kCacheDirectoryExistsLine);
            continue;
        }
        if (entry.CreateDirectory())
            return path;
        LogWithMode(kModeWarning, Format("Failed to create temporary cache directory '%s'", path.c_str()).c_str(),
                    kSourceFile, kCacheDirectoryFailedLine);
    }
    return core::string(kMemString);
}
