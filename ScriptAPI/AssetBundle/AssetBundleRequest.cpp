/*
 * Asks the engine for the loaded asset with one native call and returns it as a plain Object, so
 * the caller casts it to the class it wanted.
 */
#include "ScriptAPI/AssetBundle/AssetBundleRequest.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace AssetBundleRequestCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_AssetBundleRequest__get_asset>
    s_GetAsset("QuarnEngine.AssetBundleRequest::get_asset()");
} // namespace AssetBundleRequestCpp

ScriptRuntime::Ref<QuarnEngine::Object> AssetBundleRequest::get_asset()
{
    return ScriptRuntime::Cast<QuarnEngine::Object>(AssetBundleRequestCpp::s_GetAsset(this));
}
} // namespace QuarnEngine
