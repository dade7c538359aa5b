#pragma once
// The asset-bundle module's interface as the layers below it see it. The module registers its
// implementation at start and unregisters it at shutdown; while none is registered the accessor
// returns null and nothing that needs it (the asset-bundle file system, scenes inside bundles, a
// scene's preload entries from the bundles it depends on) is used. Registration happens on the main
// thread during start-up and shutdown; the accessor may be read from any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
struct TypeRecord;

class IAssetBundle
{
public:
    virtual ~IAssetBundle();
    // The path prefix of files inside loaded bundles ("archive:/").
    virtual const char* GetArchivePrefix() const = 0;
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
    // Appends what the pending asset loads of bundles will load: the unused-asset collection keeps it.
    // Main thread or loading thread.
    virtual void CollectPendingAssetLoads(dynamic_array<int32_t>& instanceIDs) {}
    // True exactly for the bundle object's class (objects of it are unloaded as bundles, never destroyed).
    virtual bool IsAssetBundleType(const TypeRecord* type) const { return false; }
    // Appends the preload ranges of the entries the name matches in the bundle; false for an object that
    // is no bundle or a name that matches nothing. Main thread.
    virtual bool GetPreloadForAsset(Object* object, const char* assetName, dynamic_array<int32_t>& instanceIDs)
    {
        return false;
    }
};

IAssetBundle* GetIAssetBundle();
// Null unregisters.
void SetIAssetBundle(IAssetBundle* assetBundle);
