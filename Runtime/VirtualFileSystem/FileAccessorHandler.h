#pragma once
// Root of the handler hierarchy: the operations on an open file. A FileEntry's accessor is the
// FileAccessorHandler that opened it (a file-system handler, or an IFileAdapter), and FileAccessor
// sends every read, write, seek and size request there.
//
// Open stores the handler's per-open-file data in the entry's open handle and binds the entry's
// handler and accessor; the other operations use that handle. A false result leaves the reason in
// the entry's last error where the handler sets one. Handlers guard their own state; an entry and
// its open file belong to one thread at a time.
#include "Runtime/Utilities/NonCopyable.h"
#include "Runtime/VirtualFileSystem/FileSystemConstants.h"

#include <cstdint>

class FileEntry;

class FileAccessorHandler : private NonCopyable
{
public:
    virtual ~FileAccessorHandler();

    // options is passed through; the handlers of this engine ignore it.
    virtual bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) = 0;
    // Seek from the start to position, then Read.
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    // At the current position, which advances.
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    // Seek from the start to position, then Write.
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                         uint64_t& bytesWritten) = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) = 0;
    // Releases the open handle; closing a closed entry succeeds.
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin) = 0;
    virtual uint64_t GetPosition(FileEntry& entry) = 0;
    // Truncates or extends the file.
    virtual bool SetSize(FileEntry& entry, uint64_t size) = 0;
    // 0 when the size cannot be read.
    virtual uint64_t GetSize(FileEntry& entry) = 0;
};
