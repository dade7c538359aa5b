#pragma once
// A read-only file-system handler serving the nodes of one or more mounted archives under a root
// path. The player data archive is mounted into one (VirtualFileSystem::InstallPlayerDataArchive);
// the asset-bundle file system adds each loaded bundle's reader to its own. Any thread: the mutex
// guards the reader list and the maps during lookups and changes; it is never held during data
// reads, which go through the open file and the reader's own locking.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveNodeMap.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <string_view>

class ArchiveReadFile;
class ArchiveStorageReader;
struct ArchiveNode;

// A node is found by its key, the reader's mount prefix followed by the node's path, from a path
// relative to the root (or to a mounted archive's folder). Readers mounted with MountArchive are
// owned (one reference each, released by the destructor); readers added with AddReader stay their
// callers' and must be removed before those release them.
class ArchiveFileSystem : public FileSystemHandler
{
public:
    // A trailing "/" of the root is dropped.
    ArchiveFileSystem(MemLabelId label, const char* root);
    ~ArchiveFileSystem() override;

    // Reads the archive file's header and adds its nodes under the prefix (none: empty). False when
    // the archive cannot be read (the reader reports why) or the path was mounted before.
    bool MountArchive(const char* archivePath, const char* mountPrefix);
    // Adds an opened reader's nodes (a later reader's node takes over an existing key) or removes
    // them (whichever reader a key points at now). Both true.
    bool AddReader(ArchiveStorageReader* reader);
    bool RemoveReader(ArchiveStorageReader* reader);
    bool HasReaders();

    // --- open files (ArchiveReadFile) ---
    // Read mode only.
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    // False without an open file.
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetSize(FileEntry& entry, uint64_t size) override;
    // The open file's node size; for a closed entry the size of the node its path names, else 0.
    uint64_t GetSize(FileEntry& entry) override;

    // --- paths and entries ---
    // The path begins with the root or with a mounted archive's folder.
    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void BindEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry& entry) override;
    const char* GetName() const override;
    // True when the parent is itself a node.
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetFileName(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool TestFlag4(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    int64_t GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool ReservedEntryQuery(FileEntry& entry, uint32_t value) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool GetRealPath(FileEntry& entry, FileEntry& resolved) override;
    bool Lock(FileEntry& entry, FileLockKind kind) override;
    bool Copy(FileEntry& source, FileEntry& destination) override;
    FileEntryValue128 GetEntryValue128(FileEntry& entry) override;
    bool ExistsForFlags(FileEntry& entry, uint32_t flags) override;
    // The archive file and the node's byte range, when every block under the node is stored.
    bool GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    // The nodes below a folder node (or below the root), named by key or, for an absolute path,
    // by the archive's folder and key. Size mode is not served: records are appended instead.
    bool Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize, uint32_t options) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

    const core::string& GetRoot() const { return m_Root; }
    // The file an entry opened here holds (ArchiveReadFile::ReadLent reads without a copy); null
    // when the entry is not open.
    static ArchiveReadFile* OpenFileOf(FileEntry& entry);

private:
    // With m_Mutex held.
    void AddReaderLocked(ArchiveStorageReader* reader);
    std::string_view RelativePath(const char* path, const core::string** matchedFolder = nullptr) const;
    const ArchiveNode* FindNode(const char* path, ArchiveStorageReader** reader = nullptr) const;
    bool BeginsWithKnownFolder(const char* path) const;

    MemLabelId m_Label;
    core::string m_Root;
    dynamic_array<ArchiveStorageReader*> m_Readers;                       // guarded by m_Mutex
    core::hash_map<core::string, ArchiveStorageReader*> m_ReadersByPath;  // guarded by m_Mutex
    mutable Mutex m_Mutex;
    ArchiveNodeMap m_Nodes; // guarded by m_Mutex
};
