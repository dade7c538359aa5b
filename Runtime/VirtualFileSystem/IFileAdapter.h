#pragma once
// Makes an IFile usable wherever a FileEntry is expected: a FileAccessorHandler that forwards
// every open-file operation to one IFile. Made by CreateEntryForFile; it destroys itself (and the
// file, when it owns it) in Close. Belongs to the thread that uses its entry.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"

class IFile;

class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(IFile* file, MemLabelId label, bool ownsFile);
    ~IFileAdapter() override;

    // Asks the file; on success the file becomes the entry's open handle.
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    // Closes and destroys an owned file, then destroys this adapter and clears the entry's open
    // handle and accessor. The adapter must not be used afterwards.
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetSize(FileEntry& entry, uint64_t size) override;
    uint64_t GetSize(FileEntry& entry) override;

    IFile* GetFile() const { return m_File; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    bool OwnsFile() const { return m_OwnsFile; }

private:
    IFile* m_File;
    MemLabelId m_Label; // of the adapter, and of the file when owned
    bool m_OwnsFile;
};
