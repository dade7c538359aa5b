#pragma once
// The asset-bundle module's implementation of IAssetBundle, the interface through which the file
// system learns the bundle path prefix. Registered while the module is initialised; stateless.
// No bundle is ever loaded yet (the bundle manager does not exist), so scene lookups in bundles and
// a scene's preload dependencies keep the interface's answers: nothing found, nothing added.
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"

class AssetBundleInterfaceImpl : public IAssetBundle
{
public:
    static constexpr const char* kPathPrefix = "archive:/";

    const char* GetAssetBundlePathPrefix() const override { return kPathPrefix; }
};
