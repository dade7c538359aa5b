#pragma once
// QuarnEngine.WWW: one web request made and sent at construction (a "GET" into a buffer, a form "POST"
// of bytes, or an asset bundle through the bundle cache), awaitable by a coroutine until it is done.
// text, bytes and assetBundle never raise for a download that failed or has not finished: they give
// "", an empty array or null, logging an error when a download that is not a local file was read
// before it finished (a file URL is waited for instead). error is null while the request runs or
// succeeded. The bundle, once made, is kept for the object's life. Dispose releases the request. Main
// thread.
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/Core/Hash128.h"
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequest.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class WWW final : public PollingYieldInstruction
{
    SCRIPT_CLASS(WWW, PollingYieldInstruction)

public:
    void Ctor(ScriptRuntime::Ref<System::String> url);
    // A form post of the bytes ("application/x-www-form-urlencoded").
    void Ctor(ScriptRuntime::Ref<System::String> url, ScriptRuntime::Ref<System::Array<uint8_t>> postData);
    // The bundle at the URL, kept in the bundle cache under the name and hash.
    void Ctor(ScriptRuntime::Ref<System::String> url, ScriptRuntime::Ref<System::String> name, Hash128 hash, uint32_t crc);

    static ScriptRuntime::Ref<WWW> LoadFromCacheOrDownload(ScriptRuntime::Ref<System::String> url, int32_t version);
    static ScriptRuntime::Ref<WWW> LoadFromCacheOrDownload(ScriptRuntime::Ref<System::String> url, int32_t version,
                                                           uint32_t crc);
    static ScriptRuntime::Ref<WWW> LoadFromCacheOrDownload(ScriptRuntime::Ref<System::String> url, Hash128 hash,
                                                           uint32_t crc);

    bool get_isDone();
    bool get_keepWaiting();
    bool get_shouldWait() override { return get_keepWaiting(); }
    // The download's progress 0..1; 0 before it started.
    float get_progress();
    ScriptRuntime::Ref<System::String> get_url();
    // The transport's error text, or "<code> <status text>" for an error status; null otherwise.
    ScriptRuntime::Ref<System::String> get_error();
    ScriptRuntime::Ref<System::String> get_text();
    ScriptRuntime::Ref<System::Array<uint8_t>> get_bytes();
    // The downloaded bundle: the bundle handler's, else one loaded from the bytes in memory.
    ScriptRuntime::Ref<AssetBundle> get_assetBundle();
    void Dispose();

    // The media type of a form post's body.
    SCRIPT_HIDDEN static constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

    ScriptRuntime::Ref<Networking::QuarnWebRequest> request;
    ScriptRuntime::Ref<AssetBundle> bundle;

private:
    // True once the request is done (a file URL waited for); false, logged, while any other runs.
    bool WaitUntilDoneIfPossible();
};
} // namespace QuarnEngine
