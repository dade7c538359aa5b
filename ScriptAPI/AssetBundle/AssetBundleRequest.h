#pragma once
// QuarnEngine.AssetBundleRequest: the operation of an asset load from a bundle; its asset once it is done,
// null before and when the bundle has no asset of that name and type. Made by the engine without a script
// constructor. Main thread, except the finaliser.
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
class AssetBundleRequest final : public AsyncOperation
{
    SCRIPT_CLASS(AssetBundleRequest, AsyncOperation)

public:
    ScriptRuntime::Ref<QuarnEngine::Object> get_asset();
};
} // namespace QuarnEngine
