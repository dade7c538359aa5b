#include "ScriptAPI/QuarnWebRequest/QuarnWebRequest.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/QuarnWebRequest/NativeHandles.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequestAsyncOperation.h"
#include "ScriptAPI/QuarnWebRequest/WebRequestUtils.h"

#include <string>

namespace QuarnEngine::Networking
{
namespace QuarnWebRequestCpp
{
namespace Types = ScriptBindingTypes;
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__Create>
    s_Create("QuarnEngine.Networking.QuarnWebRequest::Create()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__Release>
    s_Release("QuarnEngine.Networking.QuarnWebRequest::Release()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__BeginWebRequest>
    s_BeginWebRequest("QuarnEngine.Networking.QuarnWebRequest::BeginWebRequest()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__Abort>
    s_Abort("QuarnEngine.Networking.QuarnWebRequest::Abort()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetMethod> s_SetMethod(
    "QuarnEngine.Networking.QuarnWebRequest::SetMethod(QuarnEngine.Networking.QuarnWebRequest/QuarnWebRequestMethod)");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetCustomMethod>
    s_SetCustomMethod("QuarnEngine.Networking.QuarnWebRequest::SetCustomMethod(System.String)");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__GetError>
    s_GetError("QuarnEngine.Networking.QuarnWebRequest::GetError()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__GetUrl>
    s_GetUrl("QuarnEngine.Networking.QuarnWebRequest::GetUrl()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetUrl>
    s_SetUrl("QuarnEngine.Networking.QuarnWebRequest::SetUrl(System.String)");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__get_responseCode>
    s_GetResponseCode("QuarnEngine.Networking.QuarnWebRequest::get_responseCode()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__IsExecuting>
    s_IsExecuting("QuarnEngine.Networking.QuarnWebRequest::IsExecuting()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__get_isModifiable>
    s_IsModifiable("QuarnEngine.Networking.QuarnWebRequest::get_isModifiable()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__get_isDone>
    s_IsDone("QuarnEngine.Networking.QuarnWebRequest::get_isDone()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__get_isNetworkError>
    s_IsNetworkError("QuarnEngine.Networking.QuarnWebRequest::get_isNetworkError()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__get_isHttpError>
    s_IsHttpError("QuarnEngine.Networking.QuarnWebRequest::get_isHttpError()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__GetDownloadProgress>
    s_GetDownloadProgress("QuarnEngine.Networking.QuarnWebRequest::GetDownloadProgress()");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetChunked>
    s_SetChunked("QuarnEngine.Networking.QuarnWebRequest::SetChunked(System.Boolean)");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetUploadHandler>
    s_SetUploadHandler(
        "QuarnEngine.Networking.QuarnWebRequest::SetUploadHandler(QuarnEngine.Networking.UploadHandler)");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetDownloadHandler>
    s_SetDownloadHandler(
        "QuarnEngine.Networking.QuarnWebRequest::SetDownloadHandler(QuarnEngine.Networking.DownloadHandler)");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__GetWebErrorString>
    s_GetWebErrorString("QuarnEngine.Networking.QuarnWebRequest::GetWebErrorString(QuarnEngine.Networking."
                        "QuarnWebRequest/QuarnWebRequestError)");
constinit ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__GetHTTPStatusString>
    s_GetHTTPStatusString("QuarnEngine.Networking.QuarnWebRequest::GetHTTPStatusString(System.Int64)");

struct NamedMethod
{
    const char* name;
    int32_t number;
};
constexpr NamedMethod kNamedMethods[] = {
    {"GET", QuarnWebRequest::kMethodGet},
    {"POST", QuarnWebRequest::kMethodPost},
    {"PUT", QuarnWebRequest::kMethodPut},
    {"HEAD", QuarnWebRequest::kMethodHead},
};
} // namespace QuarnWebRequestCpp

void QuarnWebRequest::Ctor(ScriptRuntime::Ref<System::String> url, ScriptRuntime::Ref<System::String> method)
{
    System::Object::Ctor();
    nativeHandle = QuarnWebRequestCpp::s_Create();
    disposeCertificateHandlerOnDispose = true;
    disposeDownloadHandlerOnDispose = true;
    disposeUploadHandlerOnDispose = true;
    set_url(url);
    set_method(method);
}

void QuarnWebRequest::Ctor(ScriptRuntime::Ref<System::String> url, ScriptRuntime::Ref<System::String> method,
                           ScriptRuntime::Ref<DownloadHandler> download, ScriptRuntime::Ref<UploadHandler> upload)
{
    Ctor(url, method);
    set_downloadHandler(download);
    set_uploadHandler(upload);
}

QuarnWebRequest::~QuarnWebRequest()
{
    NativeHandles::ReleaseFromFinaliser("A web request",
                                        [this]
                                        {
                                            DisposeHandlers();
                                            ReleaseNative();
                                        });
}

ScriptRuntime::Ref<QuarnWebRequest> QuarnWebRequest::Get(ScriptRuntime::Ref<System::String> uri)
{
    return ScriptRuntime::New<QuarnWebRequest>(uri, SCRIPT_STR("GET"), ScriptRuntime::New<DownloadHandlerBuffer>(),
                                               ScriptRuntime::Ref<UploadHandler>());
}

ScriptRuntime::Ref<System::String> QuarnWebRequest::get_url()
{
    return QuarnWebRequestCpp::s_GetUrl(this);
}

void QuarnWebRequest::set_url(ScriptRuntime::Ref<System::String> value)
{
    ScriptRuntime::Ref<System::String> url =
        QuarnEngineInternal::WebRequestUtils::MakeInitialUrl(value, SCRIPT_STR(QuarnEngineInternal::WebRequestUtils::kLocalBase));
    CheckModifiable();
    CheckResult(QuarnWebRequestCpp::s_SetUrl(this, url.Get()));
}

void QuarnWebRequest::set_method(ScriptRuntime::Ref<System::String> value)
{
    CheckModifiable();
    if (System::String::IsNullOrEmpty(value.Get()))
        ScriptRuntime::ThrowArgument("Cannot set a null or empty method for a web request", "value");
    ScriptRuntime::Ref<System::String> upper = value->ToUpperInvariant();
    const std::string name = upper->ToUtf8();
    for (const QuarnWebRequestCpp::NamedMethod& named : QuarnWebRequestCpp::kNamedMethods)
    {
        if (name == named.name)
        {
            CheckResult(QuarnWebRequestCpp::s_SetMethod(this, named.number));
            return;
        }
    }
    CheckResult(QuarnWebRequestCpp::s_SetCustomMethod(this, upper.Get()));
}

void QuarnWebRequest::set_downloadHandler(ScriptRuntime::Ref<DownloadHandler> value)
{
    CheckModifiable();
    CheckResult(QuarnWebRequestCpp::s_SetDownloadHandler(this, value.Get()));
    downloadHandler = value;
}

void QuarnWebRequest::set_uploadHandler(ScriptRuntime::Ref<UploadHandler> value)
{
    CheckModifiable();
    CheckResult(QuarnWebRequestCpp::s_SetUploadHandler(this, value.Get()));
    uploadHandler = value;
}

void QuarnWebRequest::set_chunkedTransfer(bool value)
{
    CheckModifiable();
    CheckResult(QuarnWebRequestCpp::s_SetChunked(this, value));
}

ScriptRuntime::Ref<QuarnWebRequestAsyncOperation> QuarnWebRequest::SendWebRequest()
{
    ScriptRuntime::Ref<QuarnWebRequestAsyncOperation> operation =
        ScriptRuntime::Cast<QuarnWebRequestAsyncOperation>(QuarnWebRequestCpp::s_BeginWebRequest(this));
    if (!operation.IsNull())
        operation->webRequest = ScriptRuntime::Ref<QuarnWebRequest>(this);
    return operation;
}

void QuarnWebRequest::Abort()
{
    QuarnWebRequestCpp::s_Abort(this);
}

bool QuarnWebRequest::get_isModifiable()
{
    return QuarnWebRequestCpp::s_IsModifiable(this);
}

bool QuarnWebRequest::get_isDone()
{
    return QuarnWebRequestCpp::s_IsDone(this);
}

bool QuarnWebRequest::get_isNetworkError()
{
    return QuarnWebRequestCpp::s_IsNetworkError(this);
}

bool QuarnWebRequest::get_isHttpError()
{
    return QuarnWebRequestCpp::s_IsHttpError(this);
}

int64_t QuarnWebRequest::get_responseCode()
{
    return QuarnWebRequestCpp::s_GetResponseCode(this);
}

float QuarnWebRequest::get_downloadProgress()
{
    if (!QuarnWebRequestCpp::s_IsExecuting(this) && !get_isDone())
        return -1.0f;
    return QuarnWebRequestCpp::s_GetDownloadProgress(this);
}

ScriptRuntime::Ref<System::String> QuarnWebRequest::get_error()
{
    if (get_isHttpError())
    {
        const int64_t code = get_responseCode();
        ScriptRuntime::Ref<System::String> status = QuarnWebRequestCpp::s_GetHTTPStatusString(code);
        return System::String::FromUtf8("HTTP/1.1 " + std::to_string(code) + " " + status->ToUtf8());
    }
    if (get_isNetworkError())
        return QuarnWebRequestCpp::s_GetWebErrorString(QuarnWebRequestCpp::s_GetError(this));
    return nullptr;
}

// The runtime has no finaliser suppression: a disposed request's finaliser finds nothing left to release.
void QuarnWebRequest::Dispose()
{
    DisposeHandlers();
    ReleaseNative();
}

void QuarnWebRequest::CheckModifiable()
{
    if (!get_isModifiable())
        ScriptRuntime::ThrowInvalidOperation("The web request has already been sent; its properties cannot be changed");
}

void QuarnWebRequest::CheckResult(int32_t code)
{
    if (code == 0)
        return;
    ScriptRuntime::Ref<System::String> text = QuarnWebRequestCpp::s_GetWebErrorString(code);
    ScriptRuntime::ThrowInvalidOperation(text.IsNull() ? std::string("Unknown web request error") : text->ToUtf8());
}

void QuarnWebRequest::DisposeHandlers()
{
    if (disposeDownloadHandlerOnDispose && !downloadHandler.IsNull())
        downloadHandler->Dispose();
    if (disposeUploadHandlerOnDispose && !uploadHandler.IsNull())
        uploadHandler->Dispose();
    if (disposeCertificateHandlerOnDispose && !certificateHandler.IsNull())
        certificateHandler->Dispose();
}

void QuarnWebRequest::ReleaseNative()
{
    if (nativeHandle == nullptr)
        return;
    QuarnWebRequestCpp::s_Abort(this);
    QuarnWebRequestCpp::s_Release(this);
    nativeHandle = nullptr;
}
} // namespace QuarnEngine::Networking
