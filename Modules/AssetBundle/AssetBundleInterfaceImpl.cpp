/*
 * Answers the runtime's asset-bundle questions by forwarding them to the bundle manager or to a
 * bundle object. Scene, dependency and pending-load queries go to the manager, while the type test
 * and the per-asset preload need only their arguments.
 */
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"

bool AssetBundleInterfaceImpl::GetSceneFilePaths(const char* sceneName, core::string& scenePath,
                                                 core::string& levelFile, core::string& sharedAssetsFile)
{
    AssetBundleSceneFiles files;
    // The three outputs are written only after the manager has found the scene, so on false they
    // keep the caller's values.
    if (!GetAssetBundleManager().GetSceneFilePaths(sceneName, files))
        return false;
    scenePath = files.scenePath;
    levelFile = files.sceneFile;
    sharedAssetsFile = files.sharedAssetsFile;
    return true;
}

void AssetBundleInterfaceImpl::CollectPreloadDependencies(const dynamic_array<core::string>& dependencyNames,
                                                          dynamic_array<int32_t>& instanceIDs)
{
    GetAssetBundleManager().CollectPreloadDependencies(nullptr, dependencyNames, instanceIDs, false);
}

void AssetBundleInterfaceImpl::CollectPendingAssetLoads(dynamic_array<int32_t>& instanceIDs)
{
    GetAssetBundleManager().CollectPendingAssetLoads(instanceIDs);
}

bool AssetBundleInterfaceImpl::IsAssetBundleType(const TypeRecord* type) const
{
    // An exact comparison: a type derived from AssetBundle would not pass.
    return type == AssetBundle::GetTypeStatic();
}

bool AssetBundleInterfaceImpl::GetPreloadForAsset(Object* object, const char* assetName,
                                                  dynamic_array<int32_t>& instanceIDs)
{
    const AssetBundle* bundle = DynamicObjectCast<AssetBundle>(object);
    if (bundle == nullptr)
        return false;
    // A null name is looked up as an empty one.
    const AssetBundle::AssetRange range = bundle->FindAssets(assetName != nullptr ? assetName : "");
    for (auto entry = range.first; entry != range.second; ++entry)
        bundle->AppendPreloadRange(entry->second.preloadIndex, entry->second.preloadSize, instanceIDs);
    // True tells that the name was found, even when its entries have empty preload ranges and
    // nothing was appended.
    return range.first != range.second;
}
