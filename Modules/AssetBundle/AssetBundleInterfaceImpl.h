#pragma once
// The asset-bundle module's implementation of IAssetBundle: the archive prefix, scenes inside loaded
// bundles, the preload dependencies of a scene on bundles, the pending asset loads the unused-asset
// collection keeps, and the test of the bundle type. Stateless; every answer about loaded bundles comes
// from the bundle manager, which takes its own lock (main thread or preload thread).
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"

class AssetBundleInterfaceImpl : public IAssetBundle
{
public:
    static constexpr const char* kPathPrefix = "archive:/";

    const char* GetArchivePrefix() const override { return kPathPrefix; }
    bool GetSceneFilePaths(const char* sceneName, core::string& scenePath, core::string& levelFile,
                           core::string& sharedAssetsFile) override;
    void CollectPreloadDependencies(const dynamic_array<core::string>& dependencyNames,
                                    dynamic_array<int32_t>& instanceIDs) override;
    void CollectPendingAssetLoads(dynamic_array<int32_t>& instanceIDs) override;
    bool IsAssetBundleType(const TypeRecord* type) const override;
    bool GetPreloadForAsset(Object* object, const char* assetName, dynamic_array<int32_t>& instanceIDs) override;
};
