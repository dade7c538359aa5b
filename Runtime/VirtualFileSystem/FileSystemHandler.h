#pragma once
// A file-system handler: serves some set of paths (the device's files, files in memory under
// "mem:/", files inside archives) through the operations on paths and entries below, on top of the
// open-file operations of FileAccessorHandler. The virtual file system routes each path to one
// handler (VirtualFileSystem::FindHandler).
//
// Handlers override what they provide; the rest keep the defaults given here (most set last error
// NotSupported and return false). Nothing here throws or logs: a failure is a false (or 0) result
// with the reason in the entry's last error. Each handler guards its own state; any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileListEntry.h"

#include <cstdint>

class FileSystemHandler : public FileAccessorHandler
{
public:
    ~FileSystemHandler() override;

    virtual bool HandlesPath(const char* path) = 0;
    virtual core::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Sets the entry's handler and accessor; default: this handler for both.
    virtual void BindEntry(FileEntry& entry);
    // Called before an entry bound to this handler is destroyed or reassigned. Default: nothing.
    virtual void ReleaseEntry(FileEntry& entry);
    // "Local", "Chain", "Archive", "ArchiveRedirect", "Memory", "AssetCatalog".
    virtual const char* GetName() const = 0;
    // Default false.
    virtual bool GetParentDirectory(const char* path, core::string& parent);
    // Pointer into path after its last separator. Default null.
    virtual const char* GetFileName(const char* path);
    virtual bool IsDirectory(FileEntry& entry) = 0;
    // Whether attribute flag bit 2 is set.
    virtual bool TestFlag4(FileEntry& entry);
    virtual bool IsSymbolicLink(FileEntry& entry);
    virtual bool IsReadOnly(FileEntry& entry);
    // Date-time ticks; 0 when unknown.
    virtual int64_t GetLastModified(FileEntry& entry);
    // Whether another process holds a lock on the file (or on any file below a directory).
    virtual bool IsLocked(FileEntry& entry);
    // Reserved slot; no handler provides it. Default false.
    virtual bool ReservedEntryQuery(FileEntry& entry, uint32_t value);
    // Attribute flags: new = (old AND NOT mask) OR value. Default false.
    virtual bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value);
    // Creates an empty file when none exists. Default false.
    virtual bool CreateFile(FileEntry& entry);
    // One directory level.
    virtual bool CreateDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    // Default: Delete with recursive set, its result ignored; true.
    virtual bool DeleteRecursive(FileEntry& entry);
    // Resolves symbolic links into resolved.
    virtual bool GetRealPath(FileEntry& entry, FileEntry& resolved);
    // Advisory lock, opening the file when needed.
    virtual bool Lock(FileEntry& entry, FileLockKind kind);
    virtual bool SetReadOnly(FileEntry& entry, bool readOnly);
    // Within this handler; the default sets NotSupported on the source.
    virtual bool Copy(FileEntry& source, FileEntry& destination);
    virtual bool Move(FileEntry& source, FileEntry& destination);
    // Reserved slot; every handler answers all zero.
    virtual FileEntryValue128 GetEntryValue128(FileEntry& entry);
    virtual bool ExistsForFlags(FileEntry& entry, uint32_t flags);
    // The real file and byte range holding the entry's data, for direct reads.
    virtual bool GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) = 0;
    // Appends one record per item found below path. In size mode (kEnumerateSizeOnly) no record is
    // added and every file's size is added to totalSize instead.
    virtual bool Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize, uint32_t options) = 0;
    // Sets the modification time to now.
    virtual bool Touch(FileEntry& entry);
    virtual bool SetLastModified(FileEntry& entry, int64_t ticks);
    virtual bool Exists(FileEntry& entry) = 0;
    // Reserved slot; no handler provides it.
    virtual bool ReservedEntryOperation(FileEntry& entry);
    // Whether ToAbsolutePath applies to a relative path; true only for the local handler.
    virtual bool ResolvesRelativePaths(const char* path);
    // Reserved slots; empty strings.
    virtual core::string ReservedText1(const char* path);
    virtual core::string ReservedText2(const char* path);
};
