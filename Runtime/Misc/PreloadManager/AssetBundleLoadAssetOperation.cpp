/*
 * Turns a bundle, an asset name and a type filter into two id lists: the results the caller asked
 * for, and the preload list of what must be in memory for them. The constructor fills both from
 * the bundle and Perform rewrites only the preload list, so the results keep the order in which
 * they were collected. m_Mutex covers the preload list because CopyPreloadList may read it while
 * Perform is changing it. GetAsset reads the results once the operation is done.
 */
#include "Runtime/Misc/PreloadManager/AssetBundleLoadAssetOperation.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"

#include <algorithm>
#include <new>

AssetBundleLoadAssetOperation* AssetBundleLoadAssetOperation::Create(int32_t bundleInstanceID, const char* assetName,
                                                                     const AssetTypeFilter& filter, bool allAssets)
{
    void* memory = AllocateWithLabel(sizeof(AssetBundleLoadAssetOperation), kMemResource,
                                     alignof(AssetBundleLoadAssetOperation), __FILE__, __LINE__);
    auto* operation = new (memory) AssetBundleLoadAssetOperation(bundleInstanceID, assetName, filter, allAssets);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(int32_t bundleInstanceID, const char* assetName,
                                                             const AssetTypeFilter& filter, bool allAssets)
    : LoadOperation(kMemResource), m_BundleInstanceID(bundleInstanceID),
      m_AssetName(assetName != nullptr ? assetName : "", kMemResource), m_Filter(filter), m_Results(kMemResource),
      m_PreloadList(kMemResource)
{
    // Registration comes before the bundle lookup, so the destructor's removal has a match even
    // when the constructor returns early.
    GetAssetBundleManager().AddLoadAssetOperation(this);
    LockObjectRegistry();
    const AssetBundle* bundle = DynamicObjectCast<AssetBundle>(FindLiveObject(bundleInstanceID));
    UnlockObjectRegistry();
    QUARN_WARN_RETURN_VOID_IF(bundle == nullptr,
                              Format("AssetBundleRequest won't complete. Asset bundle %s was already unloaded.",
                                     m_BundleName.c_str() != nullptr ? m_BundleName.c_str() : "")
                                  .c_str());
    m_BundleName.assign(bundle->GetAssetBundleName().c_str(), kMemResource);
    m_Name.assign(m_AssetName.c_str(), m_AssetName.size());
    // An empty name selects the whole container, from begin to end, instead of one name's entries.
    const AssetBundle::AssetRange range =
        m_AssetName.empty() ? AssetBundle::AssetRange(bundle->GetContainer().begin(), bundle->GetContainer().end())
                            : bundle->FindAssets(m_AssetName);
    Mutex::AutoLock lock(m_Mutex);
    bundle->CollectAssetsOfType(range, m_Filter, !allAssets, m_PreloadList, m_Results);
}

AssetBundleLoadAssetOperation::~AssetBundleLoadAssetOperation()
{
    GetAssetBundleManager().RemoveLoadAssetOperation(this);
}

void AssetBundleLoadAssetOperation::CopyPreloadList(dynamic_array<int32_t>& instanceIDs) const
{
    Mutex::AutoLock lock(m_Mutex);
    instanceIDs.insert(instanceIDs.end(), m_PreloadList.begin(), m_PreloadList.end());
}

void AssetBundleLoadAssetOperation::Perform()
{
    {
        // The list is settled while no collection runs, so that what it keeps alive cannot change meanwhile.
        Mutex::AutoLock collection(GetUnloadUnusedAssetsMutex());
        dynamic_array<int32_t> preload(kMemTempAlloc);
        {
            Mutex::AutoLock lock(m_Mutex);
            // Sorting brings equal ids together, which unique needs to drop them: 7, 3, 7 becomes
            // 3, 7.
            std::sort(m_PreloadList.begin(), m_PreloadList.end());
            m_PreloadList.erase(std::unique(m_PreloadList.begin(), m_PreloadList.end()), m_PreloadList.end());
            preload.assign(m_PreloadList.begin(), m_PreloadList.end());
        }
        dynamic_array<int32_t> loaded(kMemTempAlloc);
        m_InstanceIDs.clear();
        LockObjectRegistry();
        // Only ids without a live object go to m_InstanceIDs. With 3 live and 7 not, loaded holds
        // 3 and m_InstanceIDs holds 7.
        for (int32_t instanceID : preload)
            (FindLiveObject(instanceID) != nullptr ? loaded : m_InstanceIDs).push_back(instanceID);
        UnlockObjectRegistry();
        AssetBundleManager& manager = GetAssetBundleManager();
        // Dependencies are gathered for both groups, as an object already live may still need
        // others. m_Mutex is free during these calls, so CopyPreloadList is not held up by them.
        manager.CollectPreloadDependenciesOfBundle(m_BundleInstanceID, m_InstanceIDs, false);
        manager.CollectPreloadDependenciesOfBundle(m_BundleInstanceID, loaded, false);
        Mutex::AutoLock lock(m_Mutex);
        m_PreloadList.assign(m_InstanceIDs.begin(), m_InstanceIDs.end());
        m_PreloadList.insert(m_PreloadList.end(), loaded.begin(), loaded.end());
    }
    // Runs after the block has released the collection mutex, so a collection is not shut out for
    // the whole load.
    LoadOperation::Perform();
}

Object* AssetBundleLoadAssetOperation::GetAsset()
{
    if (!IsDone())
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // An id whose object is null or does not pass the filter is skipped, so a later result can
    // still be returned.
    for (int32_t instanceID : m_Results)
        if (Object* asset = m_Filter.Resolve(InstanceIDToObject(instanceID)))
            return asset;
    return nullptr;
}
