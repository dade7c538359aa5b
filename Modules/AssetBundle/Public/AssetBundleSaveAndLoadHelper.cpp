/*
 * Takes a loaded bundle apart in an order that lets each step still find what it needs. The
 * persistent manager is asked for a file's objects by path while its stream is still open, and the
 * bundle object, which owns the archive reader, survives that pass and hands the reader over
 * before it is destroyed. The streams and the archive are closed next, and the backing file is
 * given up last, after the reader's release. Objects are carried between the steps as instance
 * IDs, because destroying one can destroy others in the same list.
 */
#include "Modules/AssetBundle/Public/AssetBundleSaveAndLoadHelper.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <atomic>
#include <string_view>

namespace AssetBundleSaveAndLoadHelperCpp
{
// Null until a release function is installed; a cached path given back before that is dropped
// without a call.
std::atomic<ReleaseCachedBackingFunction> s_CachedBackingRelease{nullptr};

// Components added at run time to the file's game objects go first, last to first, so that the file's
// own objects are destroyed as they were loaded.
void DestroyRuntimeComponents(const dynamic_array<int32_t>& loaded)
{
    for (int32_t instanceID : loaded)
    {
        // Looked up by ID on each pass, since an earlier destruction may have taken this object
        // along; an ID without a live game object is skipped.
        GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObject(instanceID));
        if (gameObject == nullptr)
            continue;
        // Counting down keeps the lower indexes valid when a component is removed. The count is
        // signed so that the loop ends at -1; with no components it starts there and does nothing.
        for (int32_t i = static_cast<int32_t>(gameObject->GetComponentCount()) - 1; i >= 0; --i)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(static_cast<size_t>(i));
            if (component != nullptr && !component->IsPersistent())
                DestroyObjectHighLevel(component);
        }
    }
}

} // namespace AssetBundleSaveAndLoadHelperCpp

void DestroyObjectsLoadedFromBundle(const dynamic_array<int32_t>& loaded, const Object* except)
{
    AssetBundleSaveAndLoadHelperCpp::DestroyRuntimeComponents(loaded);
    for (int32_t instanceID : loaded)
        if (GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObject(instanceID)))
            DestroyObjectHighLevel(gameObject);
    // The second pass looks the IDs up again and meets what the game objects did not take with
    // them. The exception lets the caller go on using the bundle object, which can be in its own
    // file's list.
    for (int32_t instanceID : loaded)
        if (Object* object = FindLiveObject(instanceID); object != nullptr && object != except)
            DestroySingleObject(object);
}

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    using namespace AssetBundleSaveAndLoadHelperCpp;
    GetAssetBundleManager().RemoveAssetBundle(&bundle);
    ArchiveStorageReader* archive = bundle.GetArchiveReader();
    QUARN_FAIL_RETURN_VOID_IF(archive == nullptr, "Resource file has already been unloaded.");
    // Path, flag and file list are kept in locals because they are needed after the bundle object
    // has been destroyed.
    const core::string backingFile = bundle.GetBackingFile();
    const bool cached = bundle.IsBackingFileCached();
    const dynamic_array<core::string> serializedFiles = AssetBundleSerializedFilePaths(*archive);
    PersistentManager& persistent = GetPersistentManager();
    for (const core::string& path : serializedFiles)
    {
        dynamic_array<int32_t> loaded(kMemTempAlloc);
        persistent.GetLoadedInstanceIDsAtPath(path.c_str(), loaded);
        if (unloadAllLoadedObjects)
            DestroyObjectsLoadedFromBundle(loaded, &bundle);
        else
            for (int32_t instanceID : loaded)
                if (instanceID != bundle.GetInstanceID())
                    persistent.MakeObjectUnpersistent(instanceID, 0);
    }
    // Taken out before the bundle is destroyed, because the reader must live on until the file
    // system has let go of it.
    ArchiveStorageReader* reader = bundle.TakeArchiveReader();
    DestroySingleObject(&bundle);
    for (const core::string& path : serializedFiles)
    {
        persistent.UnloadStream(path.c_str());
        persistent.UnregisterFileObjects(path.c_str());
    }
    if (AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem())
        fileSystem->RemoveArchive(reader);
    reader->Release();
    ReleaseAssetBundleBackingPath(backingFile, cached);
}

void SetAssetBundleCachedBackingRelease(ReleaseCachedBackingFunction release)
{
    AssetBundleSaveAndLoadHelperCpp::s_CachedBackingRelease.store(release, std::memory_order_release);
}

void ReleaseAssetBundleBackingPath(const core::string& path, bool cached)
{
    if (path.empty())
        return;
    // A cached backing file stays for the cache, which only learns it is no longer used.
    if (cached)
    {
        // Loaded once, so the pointer tested is the pointer called; the acquire pairs with the
        // release store of the installer.
        if (ReleaseCachedBackingFunction release =
                AssetBundleSaveAndLoadHelperCpp::s_CachedBackingRelease.load(std::memory_order_acquire))
            release(path);
        return;
    }
    VirtualFileSystem& files = GetFileSystem();
    files.Delete(path.c_str(), true);
    // Checked after the delete, which still needs the memory file system that this hold keeps
    // alive.
    if (std::string_view(path.c_str(), path.size()).starts_with(VirtualFileSystem::kMemoryMountPoint))
        files.ReleaseMemoryFileSystem();
}
