#pragma once
// QuarnEngine.Networking.DownloadHandlerAssetBundle: the handler that loads the response as an asset
// bundle through the bundle cache, under the cached bundle's name and version (a cached bundle needs
// no transfer); it keeps no bytes, so data and text raise NotSupportedException. assetBundle is the
// loaded bundle once the request is done, null before and after a failure.
// QuarnWebRequestAssetBundle.GetAssetBundle makes a "GET" request with one. Main thread.
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/AssetBundle/CachedAssetBundle.h"
#include "ScriptAPI/QuarnWebRequest/DownloadHandler.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequest.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Networking
{
class DownloadHandlerAssetBundle final : public DownloadHandler
{
    SCRIPT_CLASS(DownloadHandlerAssetBundle, DownloadHandler)

public:
    void Ctor(ScriptRuntime::Ref<System::String> url, CachedAssetBundle cachedBundle, uint32_t crc);

    ScriptRuntime::Ref<AssetBundle> get_assetBundle();

protected:
    ScriptRuntime::Ref<System::Array<uint8_t>> GetData() override;
    ScriptRuntime::Ref<System::String> GetText() override;
};

class QuarnWebRequestAssetBundle final : public System::Object
{
    SCRIPT_CLASS(QuarnWebRequestAssetBundle, System::Object)

public:
    static ScriptRuntime::Ref<QuarnWebRequest> GetAssetBundle(ScriptRuntime::Ref<System::String> uri,
                                                              CachedAssetBundle cachedAssetBundle, uint32_t crc);
};
} // namespace QuarnEngine::Networking
