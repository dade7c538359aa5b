#pragma once
// QuarnEngine.Networking.QuarnWebRequest: one web request (an HTTP request or a read of a local file)
// with its URL, method and handlers. It is modifiable until SendWebRequest: a setter after that raises
// InvalidOperationException, as does a setter the native request refuses (its message the result
// code's text). Once sent it runs natively until done; responseCode, error and the handlers' data
// tell how it ended. Dispose (or the finaliser) aborts and releases it, and disposes the handlers whose
// dispose flags are set. The native request lives in nativeHandle (0 once disposed). Main thread,
// except the finaliser.
#include "ScriptAPI/QuarnWebRequest/CertificateHandler.h"
#include "ScriptAPI/QuarnWebRequest/DownloadHandler.h"
#include "ScriptAPI/QuarnWebRequest/UploadHandler.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/Uri.h"

#include <cstdint>

namespace QuarnEngine::Networking
{
class QuarnWebRequestAsyncOperation;

class QuarnWebRequest final : public System::Object
{
    SCRIPT_CLASS(QuarnWebRequest, System::Object)

public:
    // The numbered methods; any other is sent by its name.
    SCRIPT_HIDDEN static constexpr int32_t kMethodGet = 0;
    SCRIPT_HIDDEN static constexpr int32_t kMethodPost = 1;
    SCRIPT_HIDDEN static constexpr int32_t kMethodPut = 2;
    SCRIPT_HIDDEN static constexpr int32_t kMethodHead = 3;

    void Ctor(ScriptRuntime::Ref<System::String> url, ScriptRuntime::Ref<System::String> method);
    void Ctor(ScriptRuntime::Ref<System::String> url, ScriptRuntime::Ref<System::String> method,
              ScriptRuntime::Ref<DownloadHandler> download, ScriptRuntime::Ref<UploadHandler> upload);
    ~QuarnWebRequest() override;

    // A "GET" of the URL into a new buffer handler.
    static ScriptRuntime::Ref<QuarnWebRequest> Get(ScriptRuntime::Ref<System::String> uri);

    ScriptRuntime::Ref<System::String> get_url();
    void set_url(ScriptRuntime::Ref<System::String> value);
    // Upper-cased; "GET", "POST", "PUT" and "HEAD" select their numbers. Null or empty raises
    // ArgumentException.
    void set_method(ScriptRuntime::Ref<System::String> value);
    ScriptRuntime::Ref<DownloadHandler> get_downloadHandler() { return downloadHandler; }
    void set_downloadHandler(ScriptRuntime::Ref<DownloadHandler> value);
    ScriptRuntime::Ref<UploadHandler> get_uploadHandler() { return uploadHandler; }
    void set_uploadHandler(ScriptRuntime::Ref<UploadHandler> value);
    ScriptRuntime::Ref<CertificateHandler> get_certificateHandler() { return certificateHandler; }
    void set_chunkedTransfer(bool value);
    bool get_disposeCertificateHandlerOnDispose() { return disposeCertificateHandlerOnDispose; }
    void set_disposeCertificateHandlerOnDispose(bool value) { disposeCertificateHandlerOnDispose = value; }
    bool get_disposeDownloadHandlerOnDispose() { return disposeDownloadHandlerOnDispose; }
    void set_disposeDownloadHandlerOnDispose(bool value) { disposeDownloadHandlerOnDispose = value; }
    bool get_disposeUploadHandlerOnDispose() { return disposeUploadHandlerOnDispose; }
    void set_disposeUploadHandlerOnDispose(bool value) { disposeUploadHandlerOnDispose = value; }

    // Starts the request. Null when it was aborted before; a second send raises InvalidOperationException,
    // as does a request that cannot start (its message the result code's text).
    ScriptRuntime::Ref<QuarnWebRequestAsyncOperation> SendWebRequest();
    void Abort();

    bool get_isModifiable();
    bool get_isDone();
    bool get_isNetworkError();
    bool get_isHttpError();
    // The status of the last response, 0 before one arrived.
    int64_t get_responseCode();
    // -1 while the request neither runs nor is done, else 0..1.
    float get_downloadProgress();
    // Null while nothing failed; "HTTP/1.1 <code> <status text>" for an error status, else the result
    // code's text.
    ScriptRuntime::Ref<System::String> get_error();

    void Dispose();

    // The first field, where the natives read it: the class takes no interface, whose table would come first.
    void* nativeHandle = nullptr;
    ScriptRuntime::Ref<DownloadHandler> downloadHandler;
    ScriptRuntime::Ref<UploadHandler> uploadHandler;
    ScriptRuntime::Ref<CertificateHandler> certificateHandler;
    // A cached URI of the request's URL; nothing here sets it, the URL getter asks the native request.
    ScriptRuntime::Ref<System::Uri> m_Uri;
    bool disposeCertificateHandlerOnDispose = true;
    bool disposeDownloadHandlerOnDispose = true;
    bool disposeUploadHandlerOnDispose = true;

private:
    // Raises InvalidOperationException once the request was sent.
    void CheckModifiable();
    // Raises InvalidOperationException with the text of a refused setter's code.
    static void CheckResult(int32_t code);
    void DisposeHandlers();
    void ReleaseNative();
};
} // namespace QuarnEngine::Networking
