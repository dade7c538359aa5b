#pragma once
// One open file inside an archive: a node of a mounted reader and a position in it. Made by
// ArchiveFileSystem::Open, which stores it as the entry's open handle; it holds one reference on
// the reader and one open of the reader's file until Close. Read-only. One thread at a time.
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveBlockLoan.h"
#include "Runtime/VirtualFileSystem/IFile.h"

#include <cstdint>

class ArchiveStorageReader;

class ArchiveReadFile : public IFile
{
public:
    // Takes over one reference on the reader (the caller has added it).
    ArchiveReadFile(ArchiveStorageReader* reader, uint64_t nodeOffset, uint64_t nodeSize);
    ~ArchiveReadFile() override;

    // True while the file holds its reader.
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) override;
    // Closes the reader once and releases the reference.
    bool Close() override;
    // A position beyond the node's size fails; otherwise reads what the node holds from there and
    // moves the position past what was read.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead) override;
    // Like Read, without the copy: lends up to size bytes from the position out of the archive's
    // block cache, at most to the end of the block that holds the position, and moves the position
    // past them. The bytes stay valid until the next ReadLent, ReturnLent or Close.
    bool ReadLent(uint64_t size, const uint8_t*& data, uint64_t& bytesRead);
    void ReturnLent();
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t& bytesWritten) override;
    // Begin: offset; Current: position + offset; End: size - offset. The new position must lie
    // below the node's size (so the end itself cannot be sought); otherwise nothing moves.
    bool Seek(int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition() override { return m_Position; }
    bool SetSize(uint64_t size) override { return false; }
    uint64_t GetSize() override { return m_NodeSize; }
    bool IsAvailable() override { return true; }

    ArchiveStorageReader* GetReader() const { return m_Reader; }

private:
    ArchiveStorageReader* m_Reader;
    uint64_t m_NodeOffset;
    uint64_t m_NodeSize;
    uint64_t m_Position = 0;
    ArchiveBlockLoan m_Loan;
};
