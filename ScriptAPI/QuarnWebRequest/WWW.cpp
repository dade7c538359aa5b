/*
 * Wraps one web request that is built and sent inside the constructor, so the object is already
 * downloading when a script gets hold of it. The LoadFromCacheOrDownload overloads funnel into the
 * hash form, which runs the bundle constructor. The readers of text, bytes and bundle first go
 * through WaitUntilDoneIfPossible and then check for a network error before they touch the
 * download handler. They share the request field, which a constructor sets and Dispose clears.
 */
#include "ScriptAPI/QuarnWebRequest/WWW.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/AssetBundle/CachedAssetBundle.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/QuarnWebRequest/DownloadHandlerAssetBundle.h"

#include <string>
#include <thread>

namespace QuarnEngine
{
namespace WWWCpp
{
// Constant-initialised, so it is ready before any dynamic initialiser runs.
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Networking_QuarnWebRequest__GetHTTPStatusString>
    s_GetHTTPStatusString("QuarnEngine.Networking.QuarnWebRequest::GetHTTPStatusString(System.Int64)");

using Networking::QuarnWebRequest;
} // namespace WWWCpp

void WWW::Ctor(ScriptRuntime::Ref<System::String> url)
{
    PollingYieldInstruction::Ctor();
    request = WWWCpp::QuarnWebRequest::Get(url);
    request->SendWebRequest();
}

void WWW::Ctor(ScriptRuntime::Ref<System::String> url, ScriptRuntime::Ref<System::Array<uint8_t>> postData)
{
    PollingYieldInstruction::Ctor();
    // The body, its content type and the buffer for the reply are in place before SendWebRequest
    // starts the transfer.
    request = ScriptRuntime::New<WWWCpp::QuarnWebRequest>(url, SCRIPT_STR("POST"));
    request->set_chunkedTransfer(false);
    ScriptRuntime::Ref<Networking::UploadHandler> upload = ScriptRuntime::New<Networking::UploadHandlerRaw>(postData);
    upload->set_contentType(SCRIPT_STR(kFormContentType));
    request->set_uploadHandler(upload);
    request->set_downloadHandler(ScriptRuntime::New<Networking::DownloadHandlerBuffer>());
    request->SendWebRequest();
}

void WWW::Ctor(ScriptRuntime::Ref<System::String> url, ScriptRuntime::Ref<System::String> name, Hash128 hash, uint32_t crc)
{
    PollingYieldInstruction::Ctor();
    CachedAssetBundle cached{};
    cached.m_Name = name;
    cached.m_Hash = hash;
    request = Networking::QuarnWebRequestAssetBundle::GetAssetBundle(url, cached, crc);
    request->SendWebRequest();
}

ScriptRuntime::Ref<WWW> WWW::LoadFromCacheOrDownload(ScriptRuntime::Ref<System::String> url, int32_t version)
{
    return LoadFromCacheOrDownload(url, version, 0);
}

ScriptRuntime::Ref<WWW> WWW::LoadFromCacheOrDownload(ScriptRuntime::Ref<System::String> url, int32_t version, uint32_t crc)
{
    // The hash of the four words (0, 0, 0, version), the last word the high half of the second 64 bits.
    Hash128 hash{};
    // The widening to 64 bits comes before the shift, since shifting a 32-bit value by 32 is
    // undefined; version 5 gives 0x0000000500000000.
    hash.u64_1 = static_cast<uint64_t>(static_cast<uint32_t>(version)) << 32;
    return LoadFromCacheOrDownload(url, hash, crc);
}

ScriptRuntime::Ref<WWW> WWW::LoadFromCacheOrDownload(ScriptRuntime::Ref<System::String> url, Hash128 hash, uint32_t crc)
{
    return ScriptRuntime::New<WWW>(url, System::String::Empty(), hash, crc);
}

bool WWW::get_isDone()
{
    return request->get_isDone();
}

// A disposed object has no request and reports false, so a coroutine waiting on it goes on.
bool WWW::get_keepWaiting()
{
    return !request.IsNull() && !request->get_isDone();
}

float WWW::get_progress()
{
    const float progress = request->get_downloadProgress();
    // A negative reading from the request is raised to 0.
    return progress < 0.0f ? 0.0f : progress;
}

ScriptRuntime::Ref<System::String> WWW::get_url()
{
    return request->get_url();
}

// Tests in order for a running request, a transport failure and an HTTP status. A status below 400
// gives null; 404 gives "404 " followed by the engine's status text, or by nothing when it has
// none.
ScriptRuntime::Ref<System::String> WWW::get_error()
{
    if (!request->get_isDone())
        return nullptr;
    if (request->get_isNetworkError())
        return request->get_error();
    const int64_t code = request->get_responseCode();
    if (code < 400)
        return nullptr;
    ScriptRuntime::Ref<System::String> status = WWWCpp::s_GetHTTPStatusString(code);
    return System::String::FromUtf8(std::to_string(code) + " " + (status.IsNull() ? std::string() : status->ToUtf8()));
}

ScriptRuntime::Ref<System::String> WWW::get_text()
{
    // The || stops at a request still running, so the network error is read only from a finished
    // one. An HTTP error status is not tested, so the body sent with a 404 can still be read.
    if (!WaitUntilDoneIfPossible() || request->get_isNetworkError())
        return System::String::Empty();
    ScriptRuntime::Ref<Networking::DownloadHandler> handler = request->get_downloadHandler();
    return handler.IsNull() ? System::String::Empty() : handler->get_text();
}

ScriptRuntime::Ref<System::Array<uint8_t>> WWW::get_bytes()
{
    if (!WaitUntilDoneIfPossible() || request->get_isNetworkError())
        return System::Array<uint8_t>::New(0);
    ScriptRuntime::Ref<Networking::DownloadHandler> handler = request->get_downloadHandler();
    return handler.IsNull() ? System::Array<uint8_t>::New(0) : handler->get_data();
}

ScriptRuntime::Ref<AssetBundle> WWW::get_assetBundle()
{
    // Only a bundle that was really made is kept: after a null result the next call tries again.
    if (bundle)
        return bundle;
    if (!WaitUntilDoneIfPossible() || request->get_isNetworkError())
        return nullptr;
    ScriptRuntime::Ref<Networking::DownloadHandler> handler = request->get_downloadHandler();
    // The class is compared exactly, so a handler of a derived class takes the path through the
    // bytes below.
    if (!handler.IsNull() && handler.Get()->GetClass() == ScriptRuntime::ClassOf<Networking::DownloadHandlerAssetBundle>())
    {
        bundle = static_cast<Networking::DownloadHandlerAssetBundle*>(handler.Get())->get_assetBundle();
        return bundle;
    }
    // get_bytes repeats the wait, which returns at once because the request is done by now.
    ScriptRuntime::Ref<System::Array<uint8_t>> data = get_bytes();
    if (data.IsNull())
        return nullptr;
    bundle = AssetBundle::LoadFromMemory(data);
    return bundle;
}

void WWW::Dispose()
{
    // A second call finds no request and does nothing.
    if (request.IsNull())
        return;
    request->Dispose();
    request = nullptr;
}

bool WWW::WaitUntilDoneIfPossible()
{
    if (request->get_isDone())
        return true;
    if (request->get_url()->StartsWith(SCRIPT_STR("file://").Get(), System::StringComparison::OrdinalIgnoreCase))
    {
        // The workers finish a file read without the main thread.
        while (!request->get_isDone())
            std::this_thread::yield();
        return true;
    }
    QuarnEngine::Debug::LogError(System::String::FromUtf8(
        "The download of " + request->get_url()->ToUtf8() +
        " has not finished: yield the WWW in a coroutine or wait until its isDone is true before reading it."));
    return false;
}
} // namespace QuarnEngine
