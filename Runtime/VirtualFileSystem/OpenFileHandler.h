#pragma once
// File-system handlers whose open entries hold an IFile in their open handle (the memory and archive
// handlers; the chain and the asset-bundle handler bind their entries to other handlers, so they hold
// none). The open-file operations go to that file, answering false or 0 (no bytes) without one.
// QuietFileSystemHandler also refuses the entry operations a handler does not provide quietly: false
// or 0 with no error code, where the FileSystemHandler defaults set NotSupported. A handler overrides
// only what it provides.
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class IFile;

class OpenFileHandler : public FileSystemHandler
{
public:
    ~OpenFileHandler() override;

    // The file in the entry's open handle (stored as an IFile pointer); null when none is open.
    static IFile* OpenIFileOf(FileEntry& entry);

    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetSize(FileEntry& entry, uint64_t size) override;
};

class QuietFileSystemHandler : public OpenFileHandler
{
public:
    ~QuietFileSystemHandler() override;

    bool TestFlag4(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    int64_t GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool GetRealPath(FileEntry& entry, FileEntry& resolved) override;
    bool Lock(FileEntry& entry, FileLockKind kind) override;
    bool Copy(FileEntry& source, FileEntry& destination) override;
    bool ExistsForFlags(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Touch(FileEntry& entry) override;
};
