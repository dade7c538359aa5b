#pragma once
// Makes the data assets of the application's asset catalog readable through the virtual file
// system under a path prefix ("res:" in the player): "res:/name" (or "res:name", "res://name")
// opens the data asset "name" as a read-only file. Nothing is written, no directories exist and
// nothing enumerates. The asset lookup is the main-bundle stand-in's (StandIns/Foundation).
//
// Threads: any; the handler keeps only its prefix, and each open file's record belongs to its
// entry.
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class DataAsset;

// One open data asset, owned by the file entry while it is open (the entry's open handle).
struct AssetCatalogFile
{
    DataAsset* m_Asset = nullptr;
    uint64_t m_Length = 0;
    uint64_t m_Position = 0;
};

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);
    ~AssetCatalogFileSystemHandler() override;

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Close(FileEntry& entry) override;
    // Origins: Begin targets offset, Current the position + offset, End the length - offset; any
    // other origin rewinds to 0. A target beyond the length (compared unsigned) fails.
    bool Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetSize(FileEntry& entry, uint64_t size) override;
    // The open asset's length; for an unopened entry the asset's length without opening it.
    uint64_t GetSize(FileEntry& entry) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void BindEntry(FileEntry& entry) override;
    // An entry dropped while open releases its asset.
    void ReleaseEntry(FileEntry& entry) override;
    const char* GetName() const override { return "AssetCatalog"; }
    bool IsDirectory(FileEntry& entry) override { return false; }
    bool CreateDirectory(FileEntry& entry) override { return false; }
    bool Delete(FileEntry& entry, bool recursive) override { return false; }
    bool Lock(FileEntry& entry, FileLockKind kind) override { return true; } // nothing to lock
    bool GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize, uint32_t options) override;
    bool Exists(FileEntry& entry) override;

    // The asset name of a path: past the longest common start of the path and the prefix, then
    // past every "/" that follows.
    const char* AssetNameOf(const char* path) const;
    const char* GetPrefix() const { return m_Prefix.c_str(); }

private:
    bool ReadFrom(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead);

    core::string m_Prefix{kMemFile};
};
