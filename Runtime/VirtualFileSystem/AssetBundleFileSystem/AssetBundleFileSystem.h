#pragma once
// The process-wide handler of paths that begin with the asset-bundle prefix ("archive:/"): it binds such paths to an
// archive file system of its own, into which the asset-bundle loaders add each loaded bundle's reader. Mounted in the
// virtual file system while it holds at least one archive. Read-only: every operation on its own answers false or 0;
// entries it binds go to its archive file system.
//
// Created by the first GetAssetBundleFileSystem once the asset-bundle module has registered (File label) and destroyed
// by the runtime's shutdown pass. Any thread; the mutex guards the owned archive file system's creation and the mounted
// flag.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    AssetBundleFileSystem(MemLabelId label, const char* prefix);
    // Unmounts itself and destroys its archive file system.
    ~AssetBundleFileSystem() override;

    // Makes the reader's nodes reachable under the prefix, mounting this handler first if needed.
    bool AddArchive(ArchiveStorageReader* reader);
    // The reverse; unmounts this handler when no archive is left.
    void RemoveArchive(ArchiveStorageReader* reader);
    bool IsMounted();
    // Null until the first AddArchive.
    ArchiveFileSystem* GetArchiveFileSystem();
    const core::string& GetPrefix() const { return m_Prefix; }

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetSize(FileEntry& entry, uint64_t size) override;
    uint64_t GetSize(FileEntry& entry) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    // Binds the entry to the handler that serves it: the owned archive file system (the local
    // handler before there is one), or the handler of a redirect's target.
    void BindEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry& entry) override;
    const char* GetName() const override;
    bool IsDirectory(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    // NotSupported.
    bool ExistsForFlags(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize, uint32_t options) override;
    bool Exists(FileEntry& entry) override;

private:
    bool BeginsWithPrefix(const char* path) const;
    // The redirect target of a path under the prefix, or null.
    const core::string* FindRedirect(const char* path) const;

    // Paths relative to the prefix mapped to target paths. Nothing in the engine adds one.
    core::hash_map<core::string, core::string> m_Redirects;
    MemLabelId m_Label;
    ArchiveFileSystem* m_ArchiveFileSystem = nullptr; // guarded by m_Mutex; owned
    core::string m_Prefix;
    bool m_Mounted = false; // guarded by m_Mutex
    Mutex m_Mutex;
};

// The process's asset-bundle file system, created on the first call; null while the asset-bundle
// module has not registered its interface (the prefix comes from it).
AssetBundleFileSystem* GetAssetBundleFileSystem();

// Enters the clean-up that destroys it into the init/clean-up registry; part of the file system's
// registration (RegisterVirtualFileSystemStatics).
void RegisterAssetBundleFileSystemStatic();
