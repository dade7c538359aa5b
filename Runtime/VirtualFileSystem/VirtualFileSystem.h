#pragma once
// The process-wide file system (GetFileSystem): routes every path to the handler that serves it.
// Mounted handlers are asked newest first (HandlesPath); a path none of them claims goes to the
// root handler: the device's local handler, or, once the player data archive is installed, a
// handler chain that asks the archive before the device. Who owns which handler, and the locks: at
// the class.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileListEntry.h"

#include <cstdint>

class ArchiveFileSystem;
class FileSystemHandler;
class HandlerChain;
class LocalFileSystemHandler;
class LocalFileSystemiPhone;

// The file system owns the local handler, the memory handler, the player data handler and the chain;
// handlers mounted by other code stay theirs and must be unmounted before they go away.
//
// Any thread. Resolution (FindHandler, ToAbsolutePath, IsAbsolutePath) reads the mounted handlers
// under the reader lock; Mount and Unmount take it as writer. The handlers' own operations are not
// serialised here: each handler guards its own state.
class VirtualFileSystem
{
public:
    // Mount point of the memory handler.
    static constexpr const char* kMemoryMountPoint = "mem:/";

    explicit VirtualFileSystem(MemLabelId label);
    ~VirtualFileSystem();
    VirtualFileSystem(const VirtualFileSystem&) = delete;
    VirtualFileSystem& operator=(const VirtualFileSystem&) = delete;

    // The newest mounted handler that claims the path, else the root handler. Never null.
    FileSystemHandler* FindHandler(const char* path);
    // Appends to the mounted handlers; false for null or an already mounted handler.
    bool Mount(FileSystemHandler* handler);
    // Removes it, keeping the order of the others; false when it is not mounted.
    bool Unmount(FileSystemHandler* handler);
    bool IsMounted(FileSystemHandler* handler);

    // Mounts the archive file at archivePath so that its files are found under mountPoint before
    // the device's. False, silently, when the archive file does not exist; prints "Loading player
    // data from <path>" otherwise, and "Failed to install Player data archive: <path>!" when it
    // cannot be mounted. The first call makes the archive handler and the chain (local handler
    // first, archive second) and makes the chain the root; later calls reuse them.
    bool InstallPlayerDataArchive(const char* mountPoint, const char* archivePath);
    // Undoes the installation: the local handler becomes the root again, the chain and the archive
    // handler (with its archives) are destroyed. Nothing may hold a file of the archive open.
    void RemovePlayerDataArchive();
    ArchiveFileSystem* GetPlayerDataHandler();

    // The memory handler (created with the file system), mounted by the first acquisition and
    // unmounted when the last one is released.
    FileSystemHandler* AcquireMemoryFileSystem();
    void ReleaseMemoryFileSystem();

    // The first mounted handler (newest first) that calls the path absolute keeps it; one that
    // resolves relative paths makes it absolute; otherwise the local handler decides.
    core::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    // The process's current directory (CurrentDirectory.h); Set returns the previous value.
    core::string SetCurrentDirectory(const char* path);
    core::string GetCurrentDirectory();

    // Builds an entry for the path and asks its handler; false when the entry has none.
    bool Delete(const char* path, bool recursive);
    // Asks the path's handler, without a size total: do not pass kEnumerateSizeOnly here.
    bool Enumerate(const char* path, FileList& list, bool recursive, uint32_t options);

    FileSystemHandler* GetRootHandler();
    LocalFileSystemHandler* GetLocalHandler();
    // Forwards to the local handler.
    core::string GetProgramPath();
    core::string GetProgramFolder();
    core::string GetLastErrorText();
    bool GetFreeSpace(const char* path, uint64_t& bytes);

    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    LocalFileSystemiPhone* m_LocalHandler;
    FileSystemHandler* m_RootHandler;             // guarded by m_Lock
    FileSystemHandler* m_MemoryHandler = nullptr; // owned; mounted while acquired
    ArchiveFileSystem* m_PlayerDataHandler = nullptr; // owned; guarded by m_Lock
    HandlerChain* m_Chain = nullptr;                  // owned; guarded by m_Lock
    dynamic_array<FileSystemHandler*> m_Mounted;  // guarded by m_Lock; in mount order
    ReadWriteLock m_Lock;
    Mutex m_MemoryMutex;
    uint32_t m_MemoryAcquireCount = 0; // guarded by m_MemoryMutex
};

// The process's file system, created by the start-up pass (or on first use) under the File label
// and destroyed by the shutdown pass.
VirtualFileSystem& GetFileSystem();

// Registers the file system's runtime static with the start-up and shutdown registry; part of the
// engine's registration, called once before the player's static start-up.
void RegisterVirtualFileSystemStatics();
