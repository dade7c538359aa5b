#pragma once
// The asset-bundle module's interface as the layers below it see it. The module registers its
// implementation at start and unregisters it at shutdown; while none is registered the accessor
// returns null and nothing that needs it (the asset-bundle file system) is created. Registration
// happens on the main thread during start-up and shutdown; the accessor may be read from any thread.
class IAssetBundle
{
public:
    virtual ~IAssetBundle();
    // The path prefix of files inside loaded bundles ("archive:/").
    virtual const char* GetAssetBundlePathPrefix() const = 0;
};

IAssetBundle* GetIAssetBundle();
// Null unregisters.
void SetIAssetBundle(IAssetBundle* assetBundle);
