#pragma once
// File: an owning handle on one open file with a position, over the virtual file system. Open
// builds its own copy of the entry and a FileAccessor (both on the heap under the Resource label);
// Close and the destructor release them. A failed open leaves the File closed; opening again closes
// the previous file first. Belongs to one thread at a time.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemConstants.h"

#include <cstdint>

class FileAccessor;
class FileEntry;

class File
{
public:
    // Options bit of Open: up to five attempts, 0.2 s apart (a file another process is still
    // writing or moving into place).
    static constexpr uint32_t kOpenRetry = 0x2;
    static constexpr int kOpenAttempts = 5;
    static constexpr double kOpenRetryPause = 0.2;

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Makes the path absolute (ToAbsolutePath), then opens it as below.
    bool Open(const char* path, FileOpenMode mode, uint32_t options = 0);
    bool Open(const core::string& path, FileOpenMode mode, uint32_t options = 0)
    {
        return Open(path.c_str(), mode, options);
    }
    bool Open(const FileEntry& entry, FileOpenMode mode, uint32_t options = 0);
    // Reports an error entry "Closing file <path>" when the handler's close fails. Closing a closed
    // File succeeds.
    bool Close();

    // Reads from position until size bytes arrived, a read fails or delivers nothing; the position
    // follows every chunk. Returns the bytes read.
    uint64_t Read(uint64_t position, void* buffer, uint64_t size);
    // One read at the current position, which advances; a failure reads 0.
    uint64_t Read(void* buffer, uint64_t size);
    // One write at the current position; true when all size bytes were written.
    bool Write(const void* buffer, uint64_t size);
    bool Seek(int64_t offset, FileSeekOrigin origin);
    uint64_t GetFileLength();
    // An advisory lock on the file (LockEntry on the File's entry).
    bool Lock(FileLockKind kind);
    bool IsValid() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    uint64_t GetPosition() const { return m_Position; }
    const char* GetPath() const;

private:
    // Releases entry and accessor; with report set, a failed close is reported and gives false.
    bool Release(bool report);

    FileEntry* m_Entry = nullptr;       // Resource label; null while closed
    FileAccessor* m_Accessor = nullptr; // Resource label; null while closed
    uint64_t m_Position = 0;
};
