/*
 * Chooses which handler serves a path and manages the life of the handlers it owns. Path
 * operations such as Delete and Enumerate build a FileEntry and pass the work to that entry's
 * handler, while program paths, error text and free space come straight from the local handler.
 * The mounted list and the root pointer change together with the player data archive or the memory
 * handler, and one reader/writer lock keeps lookups consistent with those changes. Memory handler
 * acquisitions are counted under a separate mutex, which is taken before that lock.
 */
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/CurrentDirectory.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

namespace VirtualFileSystemDetail
{
// Created before the order-0 runtime statics and destroyed after them: their clean-ups may still
// touch files.
constexpr int32_t kFileSystemStaticOrder = -1;
RuntimeStatic<VirtualFileSystem, RuntimeStaticCreation::AtStartup> s_FileSystem(kMemFile, kFileSystemStaticOrder);
} // namespace VirtualFileSystemDetail

VirtualFileSystem& GetFileSystem()
{
    return *VirtualFileSystemDetail::s_FileSystem;
}

void RegisterVirtualFileSystemStatics()
{
    VirtualFileSystemDetail::s_FileSystem.SetAllocationNames("VirtualFileSystem", "FileSystem");
    VirtualFileSystemDetail::s_FileSystem.Register();
    RegisterAssetBundleFileSystemStatic();
}

VirtualFileSystem::VirtualFileSystem(MemLabelId label) : m_Label(label), m_Mounted(label)
{
    m_LocalHandler = QUARN_NEW(LocalFileSystemiPhone, m_Label);
    // The root starts as a second pointer to the local handler, not a second owner, so the
    // destructor deletes only m_LocalHandler.
    m_RootHandler = m_LocalHandler;
    // Mounted only while someone holds it (AcquireMemoryFileSystem).
    m_MemoryHandler = QUARN_NEW_ARGS(MemoryFileSystem, m_Label, kMemoryMountPoint);
}

VirtualFileSystem::~VirtualFileSystem()
{
    if (m_MemoryHandler != nullptr)
        QUARN_DELETE(m_MemoryHandler, m_Label);
    // Must come before the local handler is deleted: the chain holds that handler, and removal
    // makes it the root again.
    RemovePlayerDataArchive();
    QUARN_DELETE(m_LocalHandler, m_Label);
}

FileSystemHandler* VirtualFileSystem::FindHandler(const char* path)
{
    if (path == nullptr)
        path = "";
    ReadWriteLock::AutoReadLock lock(m_Lock);
    // Testing i before decrementing it lets an unsigned index run down to 0: three handlers are
    // asked as 2, 1, 0, and an empty list skips the loop.
    for (size_t i = m_Mounted.size(); i-- > 0;)
        if (m_Mounted[i]->HandlesPath(path))
            return m_Mounted[i];
    // The lock covers only the choice. The caller uses the handler after it is released, so a
    // handler may be destroyed only once nobody still works with it.
    return m_RootHandler;
}

bool VirtualFileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    // Checked under the same writer lock as the append, so two threads cannot both add one
    // handler. Unmount relies on this when it stops at the first match.
    for (FileSystemHandler* mounted : m_Mounted)
        if (mounted == handler)
            return false;
    m_Mounted.push_back(handler);
    return true;
}

bool VirtualFileSystem::Unmount(FileSystemHandler* handler)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    for (size_t i = 0; i < m_Mounted.size(); ++i)
    {
        if (m_Mounted[i] == handler)
        {
            // Position is priority, so the gap is closed rather than filled with the last element:
            // removing A from A, B, C leaves B, C, and C is still asked first.
            m_Mounted.erase(m_Mounted.begin() + i);
            return true;
        }
    }
    return false;
}

bool VirtualFileSystem::IsMounted(FileSystemHandler* handler)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    for (FileSystemHandler* mounted : m_Mounted)
        if (mounted == handler)
            return true;
    return false;
}

bool VirtualFileSystem::InstallPlayerDataArchive(const char* mountPoint, const char* archivePath)
{
    if (archivePath == nullptr)
        return false;
    {
        FileEntry entry(archivePath);
        if (entry.GetHandler() == nullptr || !entry.GetHandler()->Exists(entry))
            return false; // the archive is optional: no message
    }
    PrintConsoleMessage("Loading player data from %s\n", archivePath);
    ArchiveFileSystem* archive;
    {
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        if (m_PlayerDataHandler == nullptr)
        {
            // The mount point is taken only here, when the handler is created; it holds for later
            // archives until RemovePlayerDataArchive.
            m_PlayerDataHandler = QUARN_NEW_ARGS(ArchiveFileSystem, m_Label, m_Label, mountPoint);
            m_Chain = QUARN_NEW(HandlerChain, m_Label);
            // Asked last added first: the archive before the device.
            m_Chain->AddHandler(m_LocalHandler);
            m_Chain->AddHandler(m_PlayerDataHandler);
            // Switched last and under the writer lock, so a lookup sees either the bare local
            // handler or a chain with both handlers in it.
            m_RootHandler = m_Chain;
        }
        archive = m_PlayerDataHandler;
    }
    // Runs outside m_Lock, so lookups on other threads do not wait for the archive. On failure the
    // chain stays the root, and a later call mounts into the same handler.
    if (!archive->MountArchive(archivePath, nullptr))
    {
        PrintConsoleMessage("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    return true;
}

void VirtualFileSystem::RemovePlayerDataArchive()
{
    ArchiveFileSystem* archive;
    HandlerChain* chain;
    {
        // The pointers are detached under the lock and deleted after it, so new lookups already
        // get the local handler when destruction begins. A repeated call finds nulls and deletes
        // nothing.
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        archive = m_PlayerDataHandler;
        chain = m_Chain;
        m_PlayerDataHandler = nullptr;
        m_Chain = nullptr;
        m_RootHandler = m_LocalHandler;
    }
    // The archives first: their readers' entries were bound through the chain.
    if (archive != nullptr)
        QUARN_DELETE(archive, m_Label);
    if (chain != nullptr)
        QUARN_DELETE(chain, m_Label);
}

ArchiveFileSystem* VirtualFileSystem::GetPlayerDataHandler()
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return m_PlayerDataHandler;
}

FileSystemHandler* VirtualFileSystem::AcquireMemoryFileSystem()
{
    Mutex::AutoLock lock(m_MemoryMutex);
    // Only the step from 0 to 1 mounts. After two acquisitions the count is 2, the first release
    // leaves 1 and keeps the handler mounted, and the second reaches 0 and unmounts it.
    if (m_MemoryAcquireCount++ == 0 && m_MemoryHandler != nullptr)
        Mount(m_MemoryHandler);
    return m_MemoryHandler;
}

void VirtualFileSystem::ReleaseMemoryFileSystem()
{
    Mutex::AutoLock lock(m_MemoryMutex);
    if (m_MemoryAcquireCount == 0)
        return; // an unbalanced release must not wrap the count and leave the handler mounted
    if (--m_MemoryAcquireCount == 0 && m_MemoryHandler != nullptr)
        Unmount(m_MemoryHandler);
}

core::string VirtualFileSystem::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        path = "";
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        // Each handler gets both questions before an older one is asked, so a newer handler that
        // resolves the path wins over an older one that would call it absolute.
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            FileSystemHandler* handler = m_Mounted[i];
            if (handler->IsAbsolutePath(path))
                return core::string(path, kMemString);
            if (handler->ResolvesRelativePaths(path))
                return handler->ToAbsolutePath(path);
        }
    }
    // Needs no lock, as m_LocalHandler is set in the constructor and never reassigned. The player
    // data archive has no say here, because it is reached through the root and not the mounted
    // list.
    return m_LocalHandler->ToAbsolutePath(path);
}

bool VirtualFileSystem::IsAbsolutePath(const char* path)
{
    if (path == nullptr)
        path = "";
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
            if (m_Mounted[i]->IsAbsolutePath(path))
                return true;
    }
    return m_LocalHandler->IsAbsolutePath(path);
}

core::string VirtualFileSystem::SetCurrentDirectory(const char* path)
{
    return SetFileSystemCurrentDirectory(path);
}

core::string VirtualFileSystem::GetCurrentDirectory()
{
    return GetFileSystemCurrentDirectory();
}

bool VirtualFileSystem::Delete(const char* path, bool recursive)
{
    FileEntry entry(path);
    // False means either that no handler was found or that the handler did not delete.
    return entry.GetHandler() != nullptr && entry.GetHandler()->Delete(entry, recursive);
}

bool VirtualFileSystem::Enumerate(const char* path, FileList& list, bool recursive, uint32_t options)
{
    FileEntry entry(path);
    if (entry.GetHandler() == nullptr)
        return false;
    uint64_t unusedTotal = 0;
    return entry.GetHandler()->Enumerate(entry.GetPath(), list, recursive, unusedTotal, options);
}

FileSystemHandler* VirtualFileSystem::GetRootHandler()
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return m_RootHandler;
}

LocalFileSystemHandler* VirtualFileSystem::GetLocalHandler()
{
    return m_LocalHandler;
}

core::string VirtualFileSystem::GetProgramPath()
{
    return m_LocalHandler->GetProgramPath();
}

core::string VirtualFileSystem::GetProgramFolder()
{
    return m_LocalHandler->GetProgramFolder();
}

core::string VirtualFileSystem::GetLastErrorText()
{
    return m_LocalHandler->GetLastErrorText();
}

bool VirtualFileSystem::GetFreeSpace(const char* path, uint64_t& bytes)
{
    // The path is not routed: even one that a mounted handler claims is put to the local handler.
    return m_LocalHandler->GetFreeSpace(path, bytes);
}
