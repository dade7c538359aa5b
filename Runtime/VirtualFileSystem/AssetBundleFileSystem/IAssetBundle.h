#pragma once
// The asset-bundle module's interface as the layers below it see it. The module registers its
// implementation at start and unregisters it at shutdown; while none is registered the accessor
// returns null and nothing that needs it (the asset-bundle file system, scenes inside bundles, a
// scene's preload entries from the bundles it depends on) is used. Registration happens on the main
// thread during start-up and shutdown; the accessor may be read from any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IAssetBundle
{
public:
    virtual ~IAssetBundle();
    // The path prefix of files inside loaded bundles ("archive:/").
    virtual const char* GetAssetBundlePathPrefix() const = 0;
    // A scene of that name inside a loaded bundle: its path, its level file and its shared-assets
    // file. False (outputs untouched) when no loaded bundle holds it. Main thread or loading thread.
    virtual bool GetSceneFilePaths(const char* sceneName, core::string& scenePath, core::string& levelFile,
                                   core::string& sharedAssetsFile)
    {
        return false;
    }
    // Appends the preload entries of the loaded bundles named in dependencyNames (a scene's preload
    // data lists them) to instanceIDs. Nothing for an empty list. Main thread or loading thread.
    virtual void CollectPreloadDependencies(const dynamic_array<core::string>& dependencyNames,
                                            dynamic_array<int32_t>& instanceIDs)
    {
    }
};

IAssetBundle* GetIAssetBundle();
// Null unregisters.
void SetIAssetBundle(IAssetBundle* assetBundle);
