#include "ScriptAPI/QuarnWebRequest/DownloadHandlerAssetBundle.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Utilities/Hash128.h"

namespace QuarnEngine::Networking
{
namespace DownloadHandlerAssetBundleCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_DownloadHandlerAssetBundle__CreateCached_Injected>
    s_CreateCached("QuarnEngine.Networking.DownloadHandlerAssetBundle::CreateCached_Injected("
                   "QuarnEngine.Networking.DownloadHandlerAssetBundle,System.String,System.String,QuarnEngine.Hash128&,"
                   "System.UInt32)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_DownloadHandlerAssetBundle__get_assetBundle>
    s_GetAssetBundle("QuarnEngine.Networking.DownloadHandlerAssetBundle::get_assetBundle()");

static_assert(sizeof(QuarnEngine::Hash128) == sizeof(::Hash128), "the script hash is the engine's");
} // namespace DownloadHandlerAssetBundleCpp

void DownloadHandlerAssetBundle::Ctor(ScriptRuntime::Ref<System::String> url, CachedAssetBundle cachedBundle,
                                      uint32_t crc)
{
    System::Object::Ctor();
    const auto* hash = reinterpret_cast<const ::Hash128*>(&cachedBundle.m_Hash);
    nativeHandle = DownloadHandlerAssetBundleCpp::s_CreateCached(this, url.Get(), cachedBundle.m_Name.Get(), hash, crc);
}

ScriptRuntime::Ref<AssetBundle> DownloadHandlerAssetBundle::get_assetBundle()
{
    return ScriptRuntime::Ref<AssetBundle>::FromObject(
        reinterpret_cast<System::Object*>(DownloadHandlerAssetBundleCpp::s_GetAssetBundle(this)));
}

ScriptRuntime::Ref<System::Array<uint8_t>> DownloadHandlerAssetBundle::GetData()
{
    ScriptRuntime::ThrowNotSupported("Raw data access is not supported for asset bundles");
}

ScriptRuntime::Ref<System::String> DownloadHandlerAssetBundle::GetText()
{
    ScriptRuntime::ThrowNotSupported("String access is not supported for asset bundles");
}

ScriptRuntime::Ref<QuarnWebRequest> QuarnWebRequestAssetBundle::GetAssetBundle(ScriptRuntime::Ref<System::String> uri,
                                                                               CachedAssetBundle cachedAssetBundle,
                                                                               uint32_t crc)
{
    return ScriptRuntime::New<QuarnWebRequest>(uri, SCRIPT_STR("GET"),
                                               ScriptRuntime::New<DownloadHandlerAssetBundle>(uri, cachedAssetBundle, crc),
                                               ScriptRuntime::Ref<UploadHandler>());
}
} // namespace QuarnEngine::Networking
