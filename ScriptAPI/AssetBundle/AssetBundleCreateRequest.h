#pragma once
// QuarnEngine.AssetBundleCreateRequest: the operation of a bundle open; its bundle, the getter waiting
// for the open when it is not done; null when the file did not open. Made by the engine without a script constructor. Main thread,
// except the finaliser.
#include "ScriptAPI/Core/AsyncOperation.h"

namespace QuarnEngine
{
class AssetBundle;

class AssetBundleCreateRequest final : public AsyncOperation
{
    SCRIPT_CLASS(AssetBundleCreateRequest, AsyncOperation)

public:
    ScriptRuntime::Ref<AssetBundle> get_assetBundle();
};
} // namespace QuarnEngine
