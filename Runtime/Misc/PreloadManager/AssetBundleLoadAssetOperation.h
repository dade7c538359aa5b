#pragma once
// AssetBundleLoadAssetOperation: loads assets out of a loaded bundle by name and type, with all they
// need. The constructor picks the entries and their preload ranges, and the operation waits in the
// bundle manager's pending set (the unused-asset collection keeps what it will load); the loading thread
// completes the list across the bundles depended on and loads what is missing; the main thread
// integrates the objects as every load operation does, which makes the request done.
// Threads: construction, GetAsset and the integration on the main thread; Perform on the loading thread;
// CopyPreloadList from any thread (under the operation's own mutex).
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Misc/PreloadManager/LoadOperation.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

class Object;

class AssetBundleLoadAssetOperation final : public LoadOperation, public PendingAssetBundleLoad
{
public:
    // Queued in the preload manager and returned with the caller's reference. An empty name takes every
    // entry; a filter that takes any takes every stored type. Without allAssets the scan stops at the
    // first entry whose stored type matches (script-backed entries before it are taken too: their class
    // is known only once loaded). A bundle gone already gives an operation that completes with no
    // results, and a warning.
    static AssetBundleLoadAssetOperation* Create(int32_t bundleInstanceID, const char* assetName,
                                                 const AssetTypeFilter& filter, bool allAssets);

    void Perform() override;
    void CopyPreloadList(dynamic_array<int32_t>& instanceIDs) const override;
    // The first result that matches the filter once loaded (a game object's component for a component
    // type); before the operation is done, first waits for every queued preload operation. Null when
    // none qualifies.
    Object* GetAsset();
    const dynamic_array<int32_t>& GetResults() const { return m_Results; }

private:
    AssetBundleLoadAssetOperation(int32_t bundleInstanceID, const char* assetName, const AssetTypeFilter& filter,
                                  bool allAssets);
    ~AssetBundleLoadAssetOperation() override;

    int32_t m_BundleInstanceID;
    ConstantString m_BundleName;
    core::string m_AssetName;
    AssetTypeFilter m_Filter;
    dynamic_array<int32_t> m_Results;
    dynamic_array<int32_t> m_PreloadList;
    mutable Mutex m_Mutex; // guards m_PreloadList
};
