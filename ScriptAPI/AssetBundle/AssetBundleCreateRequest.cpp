/*
 * Fetches the opened bundle with one native call on the operation itself and casts the result to
 * the script class; waiting for an unfinished open happens inside that call.
 */
#include "ScriptAPI/AssetBundle/AssetBundleCreateRequest.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/AssetBundle/AssetBundle.h"

namespace QuarnEngine
{
namespace AssetBundleCreateRequestCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_AssetBundleCreateRequest__get_assetBundle>
    s_GetAssetBundle("QuarnEngine.AssetBundleCreateRequest::get_assetBundle()");
} // namespace AssetBundleCreateRequestCpp

ScriptRuntime::Ref<AssetBundle> AssetBundleCreateRequest::get_assetBundle()
{
    return ScriptRuntime::Cast<AssetBundle>(AssetBundleCreateRequestCpp::s_GetAssetBundle(this));
}
} // namespace QuarnEngine
