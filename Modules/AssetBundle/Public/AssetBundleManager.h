#pragma once
// AssetBundleManager: the process-wide registry of loaded asset bundles. It finds a loaded bundle by
// name (for the preload dependencies one bundle has on another), finds the bundle holding a scene, keeps
// the pending asset loads (whose preload lists the unused-asset collection keeps alive) and completes a
// list of objects to load across the bundles it depends on. It does not own the bundles.
//
// Threads: every table is guarded by the manager's reader-writer lock: registration, removal and the
// pending set's changes write, lookups read. Registration and removal run on the main thread; lookups
// also on the preload thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

class ArchiveStorageReader;
class AssetBundle;
class ConstantString;

// The folder a bundle archive's files are mounted under: "archive:/" and the first node's folder.
core::string AssetBundleMountPoint(const ArchiveStorageReader& archive);
// The paths the archive's serialized files are opened under, in directory order (the bundle's own first).
dynamic_array<core::string> AssetBundleSerializedFilePaths(const ArchiveStorageReader& archive);

// An asset load that has not finished: the objects it will load, which must stay alive until it does.
class PendingAssetBundleLoad
{
public:
    virtual ~PendingAssetBundleLoad() = default;
    // Appends the current preload list, taken under the load's own lock.
    virtual void CopyPreloadList(dynamic_array<int32_t>& instanceIDs) const = 0;
};

// What the manager needs of the preload manager, which lives in a library above the module: the order
// in which a preload list is read. The engine's start-up installs it; until then lists keep ascending
// instance-ID order.
using SortPreloadListFunction = void (*)(dynamic_array<int32_t>& instanceIDs, bool onlyScripts);
void SetAssetBundlePreloadSorter(SortPreloadListFunction sorter);

struct AssetBundleSceneFiles
{
    core::string scenePath;
    core::string sceneFile;
    core::string sharedAssetsFile;
};

class AssetBundleManager
{
public:
    explicit AssetBundleManager(MemLabelId label) : m_Label(label) {}

    // A non-scene bundle under its bundle name and the lowered file key of its serialized file (the
    // last registration of a name wins); a scene bundle's scenes by path and by file name (the first
    // registration wins; a scene already registered is warned about and left with the other bundle).
    void AddAssetBundle(AssetBundle& bundle);
    // Its names, and its scenes where they point to it. A null bundle is ignored.
    void RemoveAssetBundle(AssetBundle* bundle);
    // Exact name match; only under a read lock the caller holds (ReadLock).
    AssetBundle* FindBundleByName(core::string_ref name) const;

    void AddLoadAssetOperation(PendingAssetBundleLoad* operation);
    void RemoveLoadAssetOperation(PendingAssetBundleLoad* operation);
    // The union of the pending loads' preload lists, ascending without duplicates, appended.
    void CollectPendingAssetLoads(dynamic_array<int32_t>& instanceIDs);

    // Replaces instanceIDs by its closure over bundle (may be null) and the named bundles, each bundle
    // found bringing in the ranges of its own dependencies, in the preload manager's order. An ID that no
    // bundle knows stays, adding nothing. An empty list is left alone.
    void CollectPreloadDependencies(const AssetBundle* bundle, const dynamic_array<core::string>& dependencyNames,
                                    dynamic_array<int32_t>& instanceIDs, bool onlyScripts);
    // The same for the live bundle of that instance ID with its own dependencies; a bundle that is gone
    // is warned about and the list left unchanged.
    void CollectPreloadDependenciesOfBundle(int32_t bundleInstanceID, dynamic_array<int32_t>& instanceIDs,
                                            bool onlyScripts);

    // The bundle holding the scene (by file name without "/", else by full path), its path in
    // *scenePath; null when none. Only under a read lock the caller holds.
    AssetBundle* FindSceneBundle(const char* sceneName, core::string* scenePath) const;
    // The scene's level and shared-assets files inside its bundle's mounted archive; false when no
    // loaded bundle with an archive holds it.
    bool GetSceneFilePaths(const char* sceneName, AssetBundleSceneFiles& files);

    void ReadLock() { m_Lock.ReadLock(); }
    void ReadUnlock() { m_Lock.ReadUnlock(); }

private:
    struct Keys
    {
        dynamic_array<core::string> scenePaths{kMemTempAlloc};
        core::string fileKey{kMemTempAlloc};
    };
    static Keys KeysOf(const AssetBundle& bundle);
    // The walk of CollectPreloadDependencies; takes the read lock per lookup unless lockHeld.
    void WalkDependencies(const AssetBundle* bundle, const dynamic_array<core::string>& dependencyNames,
                          dynamic_array<int32_t>& instanceIDs, bool onlyScripts, bool lockHeld);

    MemLabelId m_Label;
    std::map<core::string, AssetBundle*> m_Names; // sorted byte-wise
    std::unordered_set<PendingAssetBundleLoad*> m_PendingLoads;
    std::unordered_map<std::string, AssetBundle*> m_ScenePaths;
    std::unordered_map<std::string, AssetBundle*> m_SceneNames;
    mutable ReadWriteLock m_Lock;
};

AssetBundleManager& GetAssetBundleManager();
// Registers the manager with the runtime statics (memory area "Managers"); the module's registration
// calls it.
void RegisterAssetBundleManagerStatic();
