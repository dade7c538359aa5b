/*
 * Connects the asset-bundle module to the runtime: registration sets up the bundle manager's
 * static and hands the module registry two callbacks. Those install and remove one shared
 * interface object, guarded by a flag.
 */
#include "Modules/AssetBundle/AssetBundleModule.h"

#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace AssetBundleModuleDetail
{
AssetBundleInterfaceImpl s_Interface;
bool s_Loaded = false;

void Initialize()
{
    if (s_Loaded)
        return;
    s_Loaded = true;
    SetIAssetBundle(&s_Interface);
}

void Cleanup()
{
    if (!s_Loaded)
        return;
    s_Loaded = false;
    // An implementation that someone else has installed meanwhile is left in place.
    if (GetIAssetBundle() == &s_Interface)
        SetIAssetBundle(nullptr);
}
} // namespace AssetBundleModuleDetail

void RegisterModule_AssetBundle()
{
    RegisterAssetBundleManagerStatic();
    ModuleDescription module;
    module.name = "AssetBundle";
    module.initialize = &AssetBundleModuleDetail::Initialize;
    module.cleanup = &AssetBundleModuleDetail::Cleanup;
    RegisterModule(module);
}
