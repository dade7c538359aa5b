#include "Modules/AssetBundle/AssetBundleModule.h"

#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace AssetBundleModuleDetail
{
AssetBundleInterfaceImpl s_Interface;

void Initialize()
{
    SetIAssetBundle(&s_Interface);
}

void Cleanup()
{
    if (GetIAssetBundle() == &s_Interface)
        SetIAssetBundle(nullptr);
}
} // namespace AssetBundleModuleDetail

void RegisterAssetBundleModule()
{
    ModuleDescription module;
    module.name = "AssetBundle";
    module.initialize = &AssetBundleModuleDetail::Initialize;
    module.cleanup = &AssetBundleModuleDetail::Cleanup;
    RegisterModule(module);
}
