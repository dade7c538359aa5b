/*
 * Asset-bundle paths are routed here to whatever really serves them. GetAssetBundleFileSystem
 * creates the single instance lazily; AddArchive mounts it and fills the inner archive file
 * system, and RemoveArchive undoes the mount. When an entry gets a path under the prefix,
 * BindEntry hands it to a redirect target, the archive file system or the local handler, so later
 * operations bypass this class. Two locks are involved: CreationMutex covers the instance's
 * creation and destruction, m_Mutex the state inside it.
 */
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <atomic>
#include <cstring>

namespace AssetBundleFileSystemDetail
{
std::atomic<AssetBundleFileSystem*> s_Instance{nullptr};
InitCleanupNode s_CleanupNode;

// A function-local static is constructed on first use, so the mutex is ready whatever the order of
// static initialisation.
Mutex& CreationMutex()
{
    static Mutex mutex;
    return mutex;
}

void DestroyInstance(void*)
{
    Mutex::AutoLock lock(CreationMutex());
    // The pointer is cleared before the delete, so a caller arriving meanwhile finds null rather
    // than the dying object, and then waits on the same mutex if it wants to create one.
    AssetBundleFileSystem* instance = s_Instance.exchange(nullptr);
    if (instance != nullptr)
        QUARN_DELETE(instance, kMemFile);
}
} // namespace AssetBundleFileSystemDetail

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    using namespace AssetBundleFileSystemDetail;
    // Fast path without the lock. The acquire pairs with the release store below, so a thread that
    // sees the pointer also sees the constructed object.
    if (AssetBundleFileSystem* existing = s_Instance.load(std::memory_order_acquire))
        return existing;
    IAssetBundle* assetBundle = GetIAssetBundle();
    if (assetBundle == nullptr)
        return nullptr; // the prefix is the module's: nothing to create before it registers
    Mutex::AutoLock lock(CreationMutex());
    // Checked again under the lock: two threads may both have found null above, and the second
    // must not create another instance.
    if (s_Instance.load(std::memory_order_acquire) == nullptr)
        s_Instance.store(QUARN_NEW_ARGS(AssetBundleFileSystem, kMemFile, kMemFile, assetBundle->GetArchivePrefix()),
                         std::memory_order_release);
    return s_Instance.load(std::memory_order_acquire);
}

void RegisterAssetBundleFileSystemStatic()
{
    using namespace AssetBundleFileSystemDetail;
    // The Contains check makes repeated registration harmless. No start-up callback is given
    // because the instance is created on demand.
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    // Order 0: destroyed before the file system it is mounted in (order -1).
    if (!registry.Contains(s_CleanupNode))
        registry.AddNode(s_CleanupNode, nullptr, &DestroyInstance, InitCleanupRegistry::kDefaultOrder, nullptr);
}

// A null prefix is stored as empty, and BeginsWithPrefix then matches no path.
AssetBundleFileSystem::AssetBundleFileSystem(MemLabelId label, const char* prefix)
    : m_Redirects(label), m_Label(label), m_Prefix(prefix != nullptr ? prefix : "", label)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    Mutex::AutoLock lock(m_Mutex);
    // Unmounting comes first, so the virtual file system no longer refers to this handler when the
    // archive file system behind it goes away.
    if (m_Mounted)
        GetFileSystem().Unmount(this);
    m_Mounted = false;
    if (m_ArchiveFileSystem != nullptr)
        QUARN_DELETE(m_ArchiveFileSystem, m_Label);
    m_ArchiveFileSystem = nullptr;
}

bool AssetBundleFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    // If mounting fails the flag stays false, and the next AddArchive tries again.
    if (!m_Mounted)
        m_Mounted = GetFileSystem().Mount(this);
    if (m_ArchiveFileSystem == nullptr)
        m_ArchiveFileSystem = QUARN_NEW_ARGS(ArchiveFileSystem, m_Label, m_Label, m_Prefix.c_str());
    return m_ArchiveFileSystem->AddReader(reader);
}

void AssetBundleFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_ArchiveFileSystem == nullptr)
        return;
    m_ArchiveFileSystem->RemoveReader(reader);
    // Only the mount is undone. The archive file system stays allocated until the destructor, so
    // pointers from GetArchiveFileSystem remain valid and a later AddArchive reuses it.
    if (m_Mounted && m_Redirects.empty() && !m_ArchiveFileSystem->HasReaders())
    {
        GetFileSystem().Unmount(this);
        m_Mounted = false;
    }
}

bool AssetBundleFileSystem::IsMounted()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Mounted;
}

ArchiveFileSystem* AssetBundleFileSystem::GetArchiveFileSystem()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ArchiveFileSystem;
}

bool AssetBundleFileSystem::BeginsWithPrefix(const char* path) const
{
    // The comparison is case-sensitive. The check for an empty prefix is needed because comparing
    // zero characters would match every path. No lock is taken, as m_Prefix is not changed after
    // construction.
    return path != nullptr && !m_Prefix.empty() && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

// Call with m_Mutex held and use the result before releasing it, since it points into m_Redirects.
const core::string* AssetBundleFileSystem::FindRedirect(const char* path) const
{
    if (m_Redirects.empty() || !BeginsWithPrefix(path))
        return nullptr;
    const char* relative = path + m_Prefix.size();
    while (*relative == '/')
        ++relative;
    const auto found = m_Redirects.find(core::string(relative, kMemTempAlloc));
    return found != m_Redirects.end() ? &found->second : nullptr;
}

// Entries are bound to the serving handler at once, so these are reached only by an entry made
// before that binding: they refuse.
bool AssetBundleFileSystem::Open(FileEntry&, FileOpenMode, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::Close(FileEntry&)
{
    return false;
}

uint64_t AssetBundleFileSystem::GetSize(FileEntry&)
{
    return 0;
}

bool AssetBundleFileSystem::HandlesPath(const char* path)
{
    return BeginsWithPrefix(path);
}

core::string AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    // A path already under the prefix comes back unchanged, so converting twice does not add the
    // prefix twice.
    if (BeginsWithPrefix(path))
        return core::string(path, kMemString);
    return AppendPathName(m_Prefix, path != nullptr ? path : "");
}

bool AssetBundleFileSystem::IsAbsolutePath(const char* path)
{
    return BeginsWithPrefix(path);
}

void AssetBundleFileSystem::BindEntry(FileEntry& entry)
{
    FileSystemHandler* target = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (const core::string* redirect = FindRedirect(entry.GetPath()))
        {
            // SetPath cuts the target to an entry's capacity and binds its handler itself.
            entry.SetPath(redirect->c_str());
            return;
        }
        // Only the pointer is taken under the lock; the target's own BindEntry runs after it is
        // released.
        target = m_ArchiveFileSystem;
    }
    if (target == nullptr)
        target = GetFileSystem().GetLocalHandler();
    target->BindEntry(entry);
}

const char* AssetBundleFileSystem::GetName() const
{
    return "ArchiveRedirect";
}

bool AssetBundleFileSystem::IsDirectory(FileEntry&)
{
    return false;
}

bool AssetBundleFileSystem::CreateDirectory(FileEntry&)
{
    return false;
}

bool AssetBundleFileSystem::Delete(FileEntry&, bool)
{
    return false;
}

bool AssetBundleFileSystem::ExistsForFlags(FileEntry& entry, uint32_t)
{
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool AssetBundleFileSystem::GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    ArchiveFileSystem* archive = nullptr;
    core::string target(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_Mutex);
        if (const core::string* redirect = FindRedirect(entry.GetPath()))
            target.assign(redirect->c_str(), redirect->size());
        archive = m_ArchiveFileSystem;
    }
    if (!target.empty())
    {
        FileEntry redirected(target.c_str());
        return redirected.GetFileLocation(path, offset, size);
    }
    // Without a redirect the caller's own entry is passed on; before the first AddArchive there is
    // no archive file system and the answer is false.
    return archive != nullptr && archive->GetFileLocation(entry, path, offset, size);
}

bool AssetBundleFileSystem::Enumerate(const char*, FileList&, bool, uint64_t&, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::Exists(FileEntry&)
{
    return false;
}
