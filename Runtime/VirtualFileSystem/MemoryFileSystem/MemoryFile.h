#pragma once
// A file object over one MemoryFileData: its own position and access mode, one reference on the
// data. The memory file system opens its files as MemoryFile objects; CreateEntryForMemoryBlock
// makes any memory block openable like a path. Several memory files may share one data object on
// different threads (the data locks itself), but one file's position belongs to one thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemConstants.h"
#include "Runtime/VirtualFileSystem/IFile.h"

#include <cstdint>

class MemoryFileData;

class MemoryFile : public IFile
{
public:
    // Takes a reference on data; without data, a new MultiBlocksMemoryFileData under label with
    // 8192-byte blocks. Allocate the file with QUARN_NEW_ARGS under the same label.
    MemoryFile(MemLabelId label, MemoryFileData* data, FileOpenMode mode);
    ~MemoryFile() override;

    // Whether the file still holds data.
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) override;
    // Releases the data reference; the file can no longer read or write. True.
    bool Close() override;
    // Refused without data or unless the mode is Read or ReadWrite. Zero bytes is a success only
    // when position is not beyond the end.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead) override;
    // Refused without data or in Read mode.
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t& bytesWritten) override;
    // End takes a positive distance back from the end (0 is the end itself). A target outside
    // [0, size] fails and keeps the position.
    bool Seek(int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition() override { return m_Position; }
    // Refused without data or in Read mode.
    bool SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    bool IsAvailable() override { return true; }

    // The data this file holds a reference on; null after Close.
    MemoryFileData* GetData() const { return m_Data; }
    FileOpenMode GetMode() const { return m_Mode; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    bool CanRead() const { return m_Mode == FileOpenMode::Read || m_Mode == FileOpenMode::ReadWrite; }

    MemoryFileData* m_Data;
    FileOpenMode m_Mode;
    MemLabelId m_Label;
    uint64_t m_Position = 0;
};

// An entry that reads and writes the caller's block [buffer, buffer + length) through a
// MemoryFile in mode. Over a block it does not own, writes stop at the block's end; with
// takesOwnership the block (allocated under label) is freed with the data. Open the entry once
// through FileAccessor::Open (entry); its Close destroys the file and, with the last reference,
// the data.
FileEntry CreateEntryForMemoryBlock(MemLabelId label, FileOpenMode mode, void* buffer, uint64_t length,
                                    bool takesOwnership);
