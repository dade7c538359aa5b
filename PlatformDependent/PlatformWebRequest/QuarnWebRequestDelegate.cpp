#include "PlatformDependent/PlatformWebRequest/QuarnWebRequestDelegate.h"

#include "PlatformDependent/PlatformWebRequest/QuarnURLRequest.h"
#include "StandIns/Security/SecTrust.h"

namespace QuarnWebRequestDelegateCpp
{
// The stored request of a task, released at the end of the scope.
class FoundRequest
{
public:
    explicit FoundRequest(const URLSessionDataTask& task)
        : m_Request(QuarnURLRequest::RequestForTask(task.GetTaskIdentifier()))
    {
    }
    ~FoundRequest()
    {
        if (m_Request != nullptr)
            m_Request->Release();
    }
    FoundRequest(const FoundRequest&) = delete;
    FoundRequest& operator=(const FoundRequest&) = delete;
    QuarnURLRequest* operator->() const { return m_Request; }
    QuarnURLRequest& operator*() const { return *m_Request; }
    explicit operator bool() const { return m_Request != nullptr; }

private:
    QuarnURLRequest* m_Request;
};
} // namespace QuarnWebRequestDelegateCpp

URLSessionResponseDisposition QuarnWebRequestDelegate::DidReceiveResponse(URLSession&, URLSessionDataTask& task,
                                                                          const URLResponse& response)
{
    HandleResponse(response, task);
    return URLSessionResponseDisposition::Allow;
}

void QuarnWebRequestDelegate::HandleResponse(const URLResponse& response, URLSessionDataTask& task)
{
    QuarnWebRequestDelegateCpp::FoundRequest request(task);
    if (!request)
        return;
    if (response.isHTTP)
        HandleHTTPResponse(response, *request);
    else
        HandleResponse(response, *request);
}

void QuarnWebRequestDelegate::HandleHTTPResponse(const URLResponse& response, QuarnURLRequest& request)
{
    {
        QuarnURLRequest::CallbackScope scope(request);
        if (!scope)
            return;
        request.GetUdata()->OnResponseStatus(static_cast<uint64_t>(response.statusCode));
        for (const auto& [name, value] : response.allHeaderFields.GetFields())
            request.GetUdata()->OnResponseHeader(name.c_str(), value.c_str());
    }
    HandleResponse(response, request);
}

void QuarnWebRequestDelegate::HandleResponse(const URLResponse& response, QuarnURLRequest& request)
{
    request.UpdateEstimatedContentLength(response.expectedContentLength);
    QuarnURLRequest::CallbackScope scope(request);
    if (scope)
        request.GetUdata()->OnResponse(request.GetEstimatedContentLength());
}

void QuarnWebRequestDelegate::DidReceiveData(URLSession&, URLSessionDataTask& task, const uint8_t* bytes, size_t length)
{
    QuarnWebRequestDelegateCpp::FoundRequest request(task);
    if (!request)
        return;
    request->UpdateEstimatedContentLength(task.GetCountOfBytesExpectedToReceive());
    QuarnURLRequest::CallbackScope scope(*request);
    // The session hands over one contiguous range per block.
    if (scope)
        request->GetUdata()->OnData(bytes, length, request->GetEstimatedContentLength());
}

void QuarnWebRequestDelegate::WillPerformHTTPRedirection(URLSession&, URLSessionDataTask& task,
                                                         const URLResponse& response, const URLRequest&)
{
    QuarnWebRequestDelegateCpp::FoundRequest request(task);
    if (!request)
        return;
    request->SetRedirecting();
    HandleHTTPResponse(response, *request);
    task.Cancel();
}

URLChallengeAnswer QuarnWebRequestDelegate::DidReceiveChallenge(URLSession&, URLSessionDataTask& task,
                                                                const URLAuthenticationChallenge& challenge)
{
    const URLChallengeAnswer byDefault{URLSessionAuthChallengeDisposition::PerformDefaultHandling, nullptr};
    const URLChallengeAnswer cancel{URLSessionAuthChallengeDisposition::CancelAuthenticationChallenge, nullptr};
    if (challenge.authenticationMethod != URLAuthenticationMethod::ServerTrust)
        return byDefault;
    QuarnWebRequestDelegateCpp::FoundRequest request(task);
    if (!request || !request->GetWantCertificateCallback())
        return byDefault;
    SecTrust* trust = challenge.serverTrust;
    SecTrustResult result = SecTrustResult::Invalid;
    if (trust == nullptr || !trust->Evaluate(result))
        return byDefault;
    if (result != SecTrustResult::Proceed && result != SecTrustResult::Unspecified &&
        result != SecTrustResult::RecoverableTrustFailure)
        return byDefault;
    const SecCertificateData* leaf = trust->GetCertificateAtIndex(0);
    if (leaf == nullptr)
        return cancel;
    QuarnURLRequest::CallbackScope scope(*request);
    if (!scope || request->GetUdata()->OnServerCertificate(leaf->data(), leaf->size()) == 0)
        return cancel;
    return URLChallengeAnswer{URLSessionAuthChallengeDisposition::UseCredential, trust};
}

void QuarnWebRequestDelegate::DidCompleteWithError(URLSession&, URLSessionDataTask& task, const URLError* error)
{
    QuarnWebRequestDelegateCpp::FoundRequest request(task);
    if (!request)
        return;
    request->SetDone();
    if (request->IsRedirecting())
        return;
    QuarnURLRequest::CallbackScope scope(*request);
    if (!scope)
        return;
    if (error != nullptr)
        request->GetUdata()->OnError(static_cast<int64_t>(error->code));
    request->GetUdata()->OnComplete();
}
