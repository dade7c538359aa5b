#pragma once
// What a caller holds while a file is open: a FileEntry and an open flag. Every read, write, seek
// and size request goes to the entry's accessor, the FileAccessorHandler that opened the file, and
// its result comes back unchanged (the reason of a failure is in GetEntry().GetLastError()).
// Without an accessor every operation answers false or 0.
//
// A stack or member object of one thread at a time. It may open several files one after another;
// opening while a file is still open closes that file first. Destroying it closes the open file.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemConstants.h"

#include <cstdint>

class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Builds an entry for the path (resolving its handler) and opens it. The open flag is set
    // whether the open succeeds or not, so Close and the destructor let the handler release what a
    // failed open left behind.
    bool Open(const char* path, FileOpenMode mode, uint32_t options = kFileOpenNoOptions);
    bool Open(const core::string& path, FileOpenMode mode, uint32_t options = kFileOpenNoOptions)
    {
        return Open(path.c_str(), mode, options);
    }
    bool Open(const FileEntry& entry, FileOpenMode mode, uint32_t options = kFileOpenNoOptions);
    // True when nothing was opened; false when the entry has no accessor; else the accessor's
    // Close. The flag stays set: a second close is answered by the handler (true for a closed entry).
    bool Close();

    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t& bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten);
    bool Seek(int64_t offset, FileSeekOrigin origin);
    uint64_t GetPosition();
    bool SetSize(uint64_t size);
    uint64_t GetSize();

    // Takes over an entry that is already open (LockEntry): copies it in with its open handle,
    // which leaves the given entry, and sets the open flag, so this accessor now closes the file.
    void AdoptOpenEntry(FileEntry& entry);

    FileEntry& GetEntry() { return m_Entry; }
    const FileEntry& GetEntry() const { return m_Entry; }
    bool IsOpenFlagSet() const { return m_Opened; }

private:
    void ClosePrevious();

    FileEntry m_Entry;
    bool m_Opened = false;
};
