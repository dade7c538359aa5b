#pragma once
// The script module "QuarnEngine.AssetBundleModule.dll", the asset-bundle part of the engine's script API.

namespace QuarnEngine
{
// Registers the module's script classes (ScriptAPI/AssetBundle/Generated/QuarnEngineAssetBundleModule.cpp,
// written by Tools/ScriptRegistrationGenerator). Main thread, once, after the core module.
void RegisterAssetBundleModuleScripts();
} // namespace QuarnEngine
