#pragma once
// QuarnEngine.AssetBundleRequest: the operation of an asset load from a bundle; its asset (read before the
// operation is done, it waits for the queued loads), null when the bundle has no asset of that name
// whose class is the type or derives from it. Made by the engine without a script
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
