#pragma once
// Files and folders by path, without handling entries and accessors: tests, creation, deletion,
// listing and whole-file reads, all through the virtual file system (nothing here calls the
// operating system). Paths are made absolute with the file system's ToAbsolutePath before an
// entry is built, except where a function says otherwise.
//
// Failures return false, 0 or an empty string; the reason stays in the entry's last error and is
// not passed on. Only CreateDirectory prints (a console line). Free functions; any thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <set>

// The sorted names GetFolderContentsAtPath fills: byte order (unsigned, a proper prefix first), no
// repeats.
using FileNameSet = std::set<core::string>;

// How GetFolderContentsAtPath names what it finds.
enum class FolderContentsNaming : int32_t
{
    RelativeToCurrentDirectory = 0, // the file system's current directory stripped from the front
    RelativeToPrefix = 1,           // the given prefix stripped from the front
    FullPath = 2,
};

core::string ToAbsolutePath(const char* path);
bool IsAbsoluteFilePath(const char* path);
// Exists and is not a directory.
bool IsFileCreated(const char* path);
bool IsDirectoryCreated(const char* path);
// False for an empty path.
bool IsFileOrDirectoryCreated(const char* path);
// On the path as given (not made absolute).
bool IsFileLocked(const char* path);
uint64_t GetFileLength(const char* path);
// Attribute flags of the file (on the device: its backup exclusion).
bool SetFileFlags(const char* path, uint32_t mask, uint32_t value);

// One level. An existing directory is success; an existing file is failure without a message.
// Another thread or process creating it at the same moment also counts as success.
bool CreateDirectory(const char* path);
// Creates the missing parents first, top down.
bool CreateDirectoryRecursive(const char* path);
// Success when the path is a directory already; no message on failure.
bool CreateDirectoryIfMissing(const char* path, bool recursive);
// An existing file is success, an existing directory failure; otherwise creates an empty file.
bool EnsureFileExists(const char* path);
bool DeleteFileOrDirectory(const char* path);
// False when nothing exists at the path.
bool DeleteIfExists(const char* path, bool recursive);

// The whole file. On failure out is left as it was (a failed open) or emptied (a short read).
bool ReadStringFromFile(core::string& out, const char* path);
// One ReadAt of size bytes at position, on the path as given; the byte count is not checked.
bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size);

// The direct contents of the folder (enumeration options as in FileSystemConstants.h), named as
// naming says, added to out. Always true, also for a missing folder.
bool GetFolderContentsAtPath(const char* path, uint32_t options, FileNameSet& out, FolderContentsNaming naming,
                             const char* prefix = "");

core::string GetProgramPath();
core::string GetProgramFolder();

// A new, empty directory named base followed directly by a fresh identifier's 32 hexadecimal
// digits (base is a folder path ending in "/" or a folder path plus a name prefix). Each of up to
// attempts tries takes a new identifier; a name that exists or cannot be created is reported as a
// warning and the next try goes on. The empty string after the last try (and for 0 attempts).
core::string CreateTemporaryCacheDirectory(const char* base, int attempts);

// --- core string overloads ---
inline core::string ToAbsolutePath(const core::string& path)
{
    return ToAbsolutePath(path.c_str());
}
inline bool IsAbsoluteFilePath(const core::string& path)
{
    return IsAbsoluteFilePath(path.c_str());
}
inline bool IsFileCreated(const core::string& path)
{
    return IsFileCreated(path.c_str());
}
inline bool IsDirectoryCreated(const core::string& path)
{
    return IsDirectoryCreated(path.c_str());
}
inline bool IsFileOrDirectoryCreated(const core::string& path)
{
    return IsFileOrDirectoryCreated(path.c_str());
}
inline bool IsFileLocked(const core::string& path)
{
    return IsFileLocked(path.c_str());
}
inline uint64_t GetFileLength(const core::string& path)
{
    return GetFileLength(path.c_str());
}
inline bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t value)
{
    return SetFileFlags(path.c_str(), mask, value);
}
inline bool CreateDirectory(const core::string& path)
{
    return CreateDirectory(path.c_str());
}
inline bool CreateDirectoryRecursive(const core::string& path)
{
    return CreateDirectoryRecursive(path.c_str());
}
inline bool CreateDirectoryIfMissing(const core::string& path, bool recursive)
{
    return CreateDirectoryIfMissing(path.c_str(), recursive);
}
inline bool EnsureFileExists(const core::string& path)
{
    return EnsureFileExists(path.c_str());
}
inline bool DeleteFileOrDirectory(const core::string& path)
{
    return DeleteFileOrDirectory(path.c_str());
}
inline bool DeleteIfExists(const core::string& path, bool recursive)
{
    return DeleteIfExists(path.c_str(), recursive);
}
inline bool ReadStringFromFile(core::string& out, const core::string& path)
{
    return ReadStringFromFile(out, path.c_str());
}
inline bool ReadFromFile(const core::string& path, void* buffer, uint64_t position, uint64_t size)
{
    return ReadFromFile(path.c_str(), buffer, position, size);
}
