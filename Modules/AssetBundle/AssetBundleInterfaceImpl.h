#pragma once
// The asset-bundle module's implementation of IAssetBundle, the interface through which the file
// system learns the bundle path prefix. Registered while the module is initialised; stateless.
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"

class AssetBundleInterfaceImpl : public IAssetBundle
{
public:
    static constexpr const char* kPathPrefix = "archive:/";

    const char* GetAssetBundlePathPrefix() const override { return kPathPrefix; }
};
