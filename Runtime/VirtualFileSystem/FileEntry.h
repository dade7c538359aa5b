#pragma once
// A path bound to the handler that serves it: the unit every file-system operation works on.
// Entries are values, created on the stack, copied and assigned. Constructing from a path resolves
// the handler through the file system (GetFileSystem().FindHandler); a copy takes the path, handler
// and accessor but neither the open handle nor the last error, and the handler binds it anew.
//
// Operations that fail return false (or 0, or null) and leave the reason in GetLastError; an entry
// without a handler answers false, 0 or null to every forwarding call. Belongs to one thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemConstants.h"
#include "Runtime/VirtualFileSystem/FileSystemError.h"

#include <cstddef>
#include <cstdint>

class FileAccessorHandler;
class FileSystemHandler;

struct FileEntryValue128
{
    uint8_t bytes[16] = {};
    bool IsZero() const;
};

class FileEntry
{
public:
    static constexpr size_t kPathCapacity = 1040;
    static constexpr size_t kMaxPathLength = kPathCapacity - 1;

    // Empty: no path, no handler.
    FileEntry();
    explicit FileEntry(const char* path);
    explicit FileEntry(const core::string& path);
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Replaces the path ("\" becomes "/") and binds the handler that serves it. A path longer than
    // kMaxPathLength cannot be held: the entry is left empty (no handler) with last error Failed,
    // rather than naming a different, cut-off file.
    void SetPath(const char* path);
    const char* GetPath() const { return m_Path; }
    bool IsEmpty() const { return m_Handler == nullptr && m_Accessor == nullptr; }

    // --- set by the handlers ---
    FileSystemHandler* GetHandler() const { return m_Handler; }
    void SetHandler(FileSystemHandler* handler) { m_Handler = handler; }
    FileAccessorHandler* GetAccessor() const { return m_Accessor; }
    void SetAccessor(FileAccessorHandler* accessor) { m_Accessor = accessor; }
    // The handler's per-open-file data; null while closed. Its type is the serving handler's own.
    void* GetOpenHandle() const { return m_OpenHandle; }
    void SetOpenHandle(void* handle) { m_OpenHandle = handle; }
    FileSystemError GetLastError() const { return m_LastError; }
    void SetLastError(FileSystemError error) { m_LastError = error; }

    // --- forwards to the handler's operations ---
    bool IsDirectory();
    bool TestFlag4();
    bool IsSymbolicLink();
    bool IsReadOnly();
    int64_t GetLastModified();
    bool IsLocked();
    bool ReservedEntryQuery(uint32_t value);
    bool SetFlags(uint32_t mask, uint32_t value);
    bool CreateFile();
    bool CreateDirectory();
    bool Delete(bool recursive);
    bool DeleteRecursive();
    bool GetRealPath(FileEntry& resolved);
    bool Lock(FileLockKind kind);
    bool SetReadOnly(bool readOnly);
    bool Copy(FileEntry& destination);
    bool Move(FileEntry& destination);
    FileEntryValue128 GetEntryValue128();
    bool ExistsForFlags(uint32_t flags);
    bool GetFileLocation(core::string& path, uint64_t& offset, uint64_t& size);
    bool Touch();
    bool SetLastModified(int64_t ticks);
    bool Exists();
    bool ReservedEntryOperation();
    uint64_t GetSize();
    const char* GetFileName();
    // IsDirectory, then Exists.
    bool IsExistingDirectory();

private:
    void CopyFrom(const FileEntry& other);
    void Release();

    char m_Path[kPathCapacity];
    FileSystemHandler* m_Handler = nullptr;
    FileAccessorHandler* m_Accessor = nullptr;
    void* m_OpenHandle = nullptr;
    FileSystemError m_LastError = FileSystemError::None;
};
