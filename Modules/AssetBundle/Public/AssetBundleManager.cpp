#include "Modules/AssetBundle/Public/AssetBundleManager.h"

#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <strings.h>
#include <tuple>
#include <vector>

namespace AssetBundleManagerCpp
{
constinit RuntimeStatic<AssetBundleManager, RuntimeStaticCreation::AtStartup> s_Manager(kMemManager);
std::atomic<SortPreloadListFunction> s_Sorter{nullptr};

constexpr const char* kSceneExtension = "quarn";
constexpr const char* kSceneFolder = "Assets/";
constexpr const char* kBuildPlayerPrefix = "BuildPlayer-";

std::string Key(core::string_ref text)
{
    return std::string(text.data(), text.size());
}

bool StartsWithIgnoringCase(core::string_ref text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return text.size() >= length && strncasecmp(text.data(), prefix, length) == 0;
}

bool EndsWithIgnoringCase(core::string_ref text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && strncasecmp(text.data() + text.size() - length, suffix, length) == 0;
}

// A scene name with a folder as the build settings complete it: under "Assets/", with the extension.
core::string FullScenePath(core::string_ref name)
{
    core::string path(kMemTempAlloc);
    if (!StartsWithIgnoringCase(name, kSceneFolder))
        path += kSceneFolder;
    path.append(name.data(), name.size());
    if (!EndsWithIgnoringCase(name, ".quarn"))
        path += ".quarn";
    return path;
}

dynamic_array<core::string> NamesOf(const dynamic_array<ConstantString>& names)
{
    dynamic_array<core::string> copies(kMemTempAlloc);
    for (const ConstantString& name : names)
        copies.emplace_back(name.c_str());
    return copies;
}

} // namespace AssetBundleManagerCpp

core::string AssetBundleMountPoint(const ArchiveStorageReader& archive)
{
    const core::string folder = archive.GetDirectory().empty()
                                    ? core::string(kMemTempAlloc)
                                    : DeleteLastPathNameComponent(archive.GetDirectory()[0].path);
    return AppendPathName(AssetBundleInterfaceImpl::kPathPrefix, folder);
}

dynamic_array<core::string> AssetBundleSerializedFilePaths(const ArchiveStorageReader& archive)
{
    const core::string mountPoint = AssetBundleMountPoint(archive);
    dynamic_array<core::string> paths(kMemTempAlloc);
    for (const ArchiveNode& node : archive.GetDirectory())
        if ((node.flags & kArchiveNodeSerializedFile) != 0)
            paths.push_back(AppendPathName(mountPoint, GetLastPathNameComponent(node.path)));
    return paths;
}

void SetAssetBundlePreloadSorter(SortPreloadListFunction sorter)
{
    AssetBundleManagerCpp::s_Sorter.store(sorter, std::memory_order_release);
}

AssetBundleManager& GetAssetBundleManager()
{
    return *AssetBundleManagerCpp::s_Manager;
}

void RegisterAssetBundleManagerStatic()
{
    using namespace AssetBundleManagerCpp;
    s_Manager.SetAllocationNames("Managers", "AssetBundleManager");
    s_Manager.Register();
}

AssetBundleManager::Keys AssetBundleManager::KeysOf(const AssetBundle& bundle)
{
    Keys keys;
    bundle.CollectScenePaths(keys.scenePaths);
    PersistentManager* persistent = GetPersistentManagerPtr();
    const core::string path =
        persistent != nullptr ? persistent->GetPathName(bundle.GetInstanceID()) : core::string(kMemTempAlloc);
    keys.fileKey = ToLowerAscii(DeletePathNameExtension(GetLastPathNameComponent(path)));
    return keys;
}

void AssetBundleManager::AddAssetBundle(AssetBundle& bundle)
{
    using AssetBundleManagerCpp::Key;
    const Keys keys = KeysOf(bundle);
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    if (!bundle.IsStreamedSceneAssetBundle())
    {
        // A bundle made in code has neither name; it is found through its scenes or not at all.
        for (const char* name : {bundle.GetAssetBundleName().c_str(), keys.fileKey.c_str()})
            if (name != nullptr && name[0] != '\0')
                m_Names[core::string(name, m_Label)] = &bundle;
    }
    for (const core::string& scenePath : keys.scenePaths)
    {
        const auto [place, added] = m_ScenePaths.emplace(Key(scenePath), &bundle);
        if (added)
        {
            m_SceneNames.emplace(Key(DeletePathNameExtension(GetLastPathNameComponent(scenePath))), &bundle);
            continue;
        }
        WarningString(Format("Scene '%s' from AssetBundle '%s' is already registered with another AssetBundle '%s'.",
                             scenePath.c_str(), bundle.GetName(), place->second->GetName())
                          .c_str());
    }
}

void AssetBundleManager::RemoveAssetBundle(AssetBundle* bundle)
{
    using AssetBundleManagerCpp::Key;
    if (bundle == nullptr)
        return;
    const Keys keys = KeysOf(*bundle);
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    if (!bundle->IsStreamedSceneAssetBundle())
    {
        m_Names.erase(core::string(bundle->GetAssetBundleName().c_str(), kMemTempAlloc));
        m_Names.erase(keys.fileKey);
    }
    for (const core::string& scenePath : keys.scenePaths)
    {
        const auto path = m_ScenePaths.find(Key(scenePath));
        if (path != m_ScenePaths.end() && path->second == bundle)
            m_ScenePaths.erase(path);
        const auto name = m_SceneNames.find(Key(DeletePathNameExtension(GetLastPathNameComponent(scenePath))));
        if (name != m_SceneNames.end() && name->second == bundle)
            m_SceneNames.erase(name);
    }
}

AssetBundle* AssetBundleManager::FindBundleByName(core::string_ref name) const
{
    const auto found = m_Names.find(core::string(name.data(), name.size(), kMemTempAlloc));
    return found != m_Names.end() ? found->second : nullptr;
}

void AssetBundleManager::AddLoadAssetOperation(PendingAssetBundleLoad* operation)
{
    if (operation == nullptr)
        return;
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    m_PendingLoads.insert(operation);
}

void AssetBundleManager::RemoveLoadAssetOperation(PendingAssetBundleLoad* operation)
{
    if (operation == nullptr)
        return;
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    m_PendingLoads.erase(operation);
}

void AssetBundleManager::CollectPendingAssetLoads(dynamic_array<int32_t>& instanceIDs)
{
    std::set<int32_t> pending;
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        dynamic_array<int32_t> list(kMemTempAlloc);
        for (const PendingAssetBundleLoad* operation : m_PendingLoads)
        {
            list.clear();
            operation->CopyPreloadList(list);
            pending.insert(list.begin(), list.end());
        }
    }
    instanceIDs.insert(instanceIDs.end(), pending.begin(), pending.end());
}

void AssetBundleManager::CollectPreloadDependencies(const AssetBundle* bundle,
                                                    const dynamic_array<core::string>& dependencyNames,
                                                    dynamic_array<int32_t>& instanceIDs, bool onlyScripts)
{
    WalkDependencies(bundle, dependencyNames, instanceIDs, onlyScripts, false);
}

void AssetBundleManager::CollectPreloadDependenciesOfBundle(int32_t bundleInstanceID,
                                                            dynamic_array<int32_t>& instanceIDs, bool onlyScripts)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    LockObjectRegistry();
    const AssetBundle* bundle =
        bundleInstanceID != 0 ? DynamicObjectCast<AssetBundle>(FindLiveObject(bundleInstanceID)) : nullptr;
    UnlockObjectRegistry();
    QUARN_WARN_RETURN_VOID_IF(bundle == nullptr, "Asset bundle was already unloaded.");
    WalkDependencies(bundle, AssetBundleManagerCpp::NamesOf(bundle->GetDependencies()), instanceIDs, onlyScripts,
                     true);
}

void AssetBundleManager::WalkDependencies(const AssetBundle* bundle, const dynamic_array<core::string>& dependencyNames,
                                          dynamic_array<int32_t>& instanceIDs, bool onlyScripts, bool lockHeld)
{
    if (instanceIDs.empty())
        return;
    struct Pending
    {
        int32_t instanceID;
        const AssetBundle* bundle;
        dynamic_array<core::string> names;
    };
    std::set<int32_t> visited;
    std::vector<Pending> stack;
    const auto visit = [&](int32_t instanceID, const AssetBundle* owner, const dynamic_array<core::string>& names) {
        if (!visited.insert(instanceID).second)
            return;
        LockObjectRegistry();
        const bool loaded = FindLiveObject(instanceID) != nullptr;
        UnlockObjectRegistry();
        if (!loaded)
            stack.push_back({instanceID, owner, names});
    };
    for (int32_t instanceID : instanceIDs)
        visit(instanceID, bundle, dependencyNames);
    dynamic_array<int32_t> scratch(kMemTempAlloc);
    while (!stack.empty())
    {
        const Pending top = std::move(stack.back());
        stack.pop_back();
        if (!lockHeld)
            m_Lock.ReadLock();
        const AssetBundle* owner = nullptr;
        if (top.bundle != nullptr && top.bundle->AppendPreloadForAsset(top.instanceID, scratch))
            owner = top.bundle;
        for (size_t i = 0; owner == nullptr && i < top.names.size(); ++i)
        {
            const AssetBundle* named = FindBundleByName(top.names[i]);
            if (named != nullptr && named->AppendPreloadForAsset(top.instanceID, scratch))
                owner = named;
        }
        dynamic_array<core::string> ownerNames(kMemTempAlloc);
        if (owner != nullptr)
            ownerNames = AssetBundleManagerCpp::NamesOf(owner->GetDependencies());
        if (!lockHeld)
            m_Lock.ReadUnlock();
        for (int32_t instanceID : scratch)
            visit(instanceID, owner, ownerNames);
        scratch.clear();
    }
    instanceIDs.assign(visited.begin(), visited.end());
    if (SortPreloadListFunction sorter = AssetBundleManagerCpp::s_Sorter.load(std::memory_order_acquire))
        sorter(instanceIDs, onlyScripts);
}

AssetBundle* AssetBundleManager::FindSceneBundle(const char* sceneName, core::string* scenePath) const
{
    using namespace AssetBundleManagerCpp;
    const core::string_ref name(sceneName != nullptr ? sceneName : "");
    if (name.view().find('/') == std::string_view::npos)
    {
        const auto found = m_SceneNames.find(Key(name));
        if (found == m_SceneNames.end())
            return nullptr;
        for (const auto& entry : found->second->GetContainer())
        {
            const core::string shortName = DeletePathNameExtension(GetLastPathNameComponent(entry.first));
            if (shortName.size() == name.size() && strncasecmp(shortName.c_str(), name.data(), name.size()) == 0)
            {
                if (scenePath != nullptr)
                    *scenePath = entry.first;
                break;
            }
        }
        return found->second;
    }
    const bool full = StartsWithIgnoringCase(name, kSceneFolder) && EndsWithIgnoringCase(name, ".quarn");
    const auto found = m_ScenePaths.find(full ? Key(name) : Key(FullScenePath(name)));
    if (found == m_ScenePaths.end())
        return nullptr;
    if (scenePath != nullptr)
        scenePath->assign(found->first.c_str(), found->first.size());
    return found->second;
}

bool AssetBundleManager::GetSceneFilePaths(const char* sceneName, AssetBundleSceneFiles& files)
{
    using namespace AssetBundleManagerCpp;
    ReadWriteLock::AutoReadLock lock(m_Lock);
    core::string scenePath(kMemTempAlloc);
    const AssetBundle* bundle = FindSceneBundle(sceneName, &scenePath);
    const ArchiveStorageReader* archive = bundle != nullptr ? bundle->GetArchiveReader() : nullptr;
    if (archive == nullptr || archive->GetDirectory().empty())
        return false;
    core::string fileName(kMemTempAlloc);
    if (!bundle->GetSceneHash(scenePath, fileName))
    {
        core::string shortName = GetLastPathNameComponent(sceneName);
        if (strcasecmp(GetPathNameExtension(shortName).c_str(), kSceneExtension) == 0)
            shortName = DeletePathNameExtension(shortName);
        fileName = core::string(kBuildPlayerPrefix) + shortName;
    }
    files.scenePath = scenePath;
    files.sceneFile = AppendPathName(AssetBundleMountPoint(*archive), fileName);
    files.sharedAssetsFile = AppendPathNameExtension(files.sceneFile, "sharedAssets");
    return true;
}
