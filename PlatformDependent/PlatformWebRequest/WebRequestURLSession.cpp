#include "PlatformDependent/PlatformWebRequest/WebRequestURLSession.h"

#include "PlatformDependent/PlatformWebRequest/QuarnURLRequest.h"
#include "PlatformDependent/PlatformWebRequest/QuarnWebRequestDelegate.h"
#include "StandIns/CFNetwork/BoundStreamPair.h"
#include "StandIns/CFNetwork/OperationQueue.h"
#include "StandIns/CFNetwork/URLSession.h"

#include <cstring>
#include <mutex>

namespace WebRequestURLSessionCpp
{
struct SharedSession
{
    OperationQueue* queue = nullptr;
    URLSession* session = nullptr;
};

SharedSession& GetSharedSession()
{
    static std::once_flag s_Once;
    static SharedSession s_Shared;
    std::call_once(s_Once, [] {
        s_Shared.queue = new OperationQueue("com.quarn.engine.WebOperationQueue");
        s_Shared.session = URLSession::Create(new QuarnWebRequestDelegate(), s_Shared.queue);
    });
    return s_Shared;
}

bool IsTaskWriting(const URLSessionDataTask& task)
{
    const URLSessionTaskState state = task.GetState();
    return state == URLSessionTaskState::Running || state == URLSessionTaskState::Suspended;
}

// Feeds the body to the stream in chunks of at most the buffer's size; blocks in Write while the
// session has not taken the last chunk.
void WriteBody(const std::shared_ptr<BoundStreamPair>& stream, const std::shared_ptr<URLSessionDataTask>& task,
               QuarnURLRequest* request)
{
    uint8_t chunk[kURLRequestBodyBufferSize];
    do
    {
        size_t length = sizeof(chunk);
        {
            QuarnURLRequest::CallbackScope scope(*request);
            if (!scope)
                break;
            const uint8_t* bytes = request->GetUdata()->NextBodyChunk(length);
            if (length == 0 || bytes == nullptr)
                break;
            length = std::min(length, sizeof(chunk));
            // Copied: the transport's bytes may go with it once the scope ends.
            std::memcpy(chunk, bytes, length);
        }
        const ptrdiff_t written = stream->Write(chunk, length);
        if (written > 0)
        {
            QuarnURLRequest::CallbackScope scope(*request);
            if (!scope)
                break;
            request->GetUdata()->BodyChunkSent(static_cast<size_t>(written));
        }
    } while (IsTaskWriting(*task));
    stream->CloseOutput();
    request->Release();
}
} // namespace WebRequestURLSessionCpp

HTTPHeaderFields NewHeaderDictionary(size_t capacity)
{
    HTTPHeaderFields dictionary;
    dictionary.Reserve(capacity);
    return dictionary;
}

void SetHeaderDictionaryEntry(HTTPHeaderFields& dictionary, const char* name, const char* value)
{
    dictionary.Set(name, value);
}

QuarnURLRequest* CreateURLRequest(URLSessionTransportCallbacks* udata, const char* method,
                                  const HTTPHeaderFields& headers, const char* url)
{
    WebRequestURLSessionCpp::GetSharedSession();
    auto* request = new QuarnURLRequest(udata);
    URLRequest& urlRequest = request->GetURLRequest();
    urlRequest.url = url;
    urlRequest.httpMethod = method;
    for (const auto& [name, value] : headers.GetFields())
        urlRequest.headerFields.Set(name, value);
    urlRequest.cachePolicy = URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    return request;
}

void StartURLRequest(QuarnURLRequest* request, uint64_t uploadLength, uint64_t timeoutSeconds,
                     bool wantCertificateCallback)
{
    using namespace WebRequestURLSessionCpp;
    SharedSession& shared = GetSharedSession();
    request->SetWantCertificateCallback(wantCertificateCallback);
    URLRequest& urlRequest = request->GetURLRequest();
    // As a floating-point interval, all ones is beyond any time-out.
    urlRequest.timeoutInterval = static_cast<double>(timeoutSeconds);
    std::shared_ptr<BoundStreamPair> stream;
    if (uploadLength != 0)
    {
        stream = std::make_shared<BoundStreamPair>(kURLRequestBodyBufferSize);
        urlRequest.httpBodyStream = stream;
    }
    std::shared_ptr<URLSessionDataTask> task = shared.session->DataTaskWithRequest(urlRequest);
    QuarnURLRequest::StoreRequest(request, task->GetTaskIdentifier());
    task->Resume();
    if (stream != nullptr)
    {
        request->Retain(); // the writer's
        shared.queue->AddOperation([stream, task, request] { WriteBody(stream, task, request); });
    }
}

void AbortURLRequest(QuarnURLRequest* request)
{
    const uint64_t identifier = request->GetTaskIdentifier();
    WebRequestURLSessionCpp::GetSharedSession().session->GetAllTasks(
        [identifier](const std::vector<std::shared_ptr<URLSessionDataTask>>& tasks) {
            for (const auto& task : tasks)
                if (task->GetTaskIdentifier() == identifier)
                    task->Cancel();
        });
}

void DestroyURLRequest(QuarnURLRequest* request)
{
    QuarnURLRequest::RemoveRequest(request);
    request->Release();
}
