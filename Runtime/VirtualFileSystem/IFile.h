#pragma once
// A file object that exists apart from any path (a file held in memory, a file inside an
// archive). CreateEntryForFile wraps one in an entry, so it can be opened through a FileAccessor
// wherever a FileEntry is expected. Whether one object may serve several entries at once is the
// implementation's business.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/NonCopyable.h"
#include "Runtime/VirtualFileSystem/FileSystemConstants.h"

#include <cstdint>

class FileEntry;

class IFile : private NonCopyable
{
public:
    virtual ~IFile();

    // Whether the object can serve the entry now (a memory file: whether it still holds data).
    virtual bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) = 0;
    // Releases the object's hold on its data.
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    // At the current position.
    virtual bool Read(uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t& bytesWritten) = 0;
    virtual bool Seek(int64_t offset, FileSeekOrigin origin) = 0;
    virtual uint64_t GetPosition() = 0;
    virtual bool SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
    virtual bool IsAvailable() = 0;
};

// An entry with an empty path, no handler and, as its accessor, an IFileAdapter over the file
// (allocated under label). Open it through FileAccessor::Open (entry); the accessor's Close destroys
// the adapter, and with ownsFile set also the file (which must then have been allocated with
// QUARN_NEW under the same label). Such an entry can be opened and closed once; an entry that is
// never opened keeps its adapter alive, so open every entry made here.
FileEntry CreateEntryForFile(MemLabelId label, IFile* file, bool ownsFile);
