#pragma once
// Stands in for the platform's URL session: data tasks whose delegate events come on one serial
// delegate thread running libcurl's multi interface (HTTP/1.1, http and https). A 301, 302, 303, 307
// or 308 with "Location" is offered as a proposed redirect and never followed. Server trust is the
// delegate's to answer; the default proceeds only for a chain the system store (StandIns/Security)
// verifies for the host, on every connection. Bodies come decoded (gzip, deflate); time-outs are idle
// intervals. Left out: caching, cookies, proxies, authentication other than server trust, HTTP/2.
//
// Threads: tasks are made, resumed and cancelled anywhere; delegate calls run on the delegate thread.
#include "StandIns/CFNetwork/URLRequest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class SecTrust;
class OperationQueue;
class URLSession;
struct URLSessionEngine;

enum class URLSessionTaskState : uint32_t
{
    Running = 0,
    Suspended = 1,
    Canceling = 2,
    Completed = 3,
};

class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask>
{
public:
    uint64_t GetTaskIdentifier() const { return m_Identifier; }
    URLSessionTaskState GetState() const { return m_State.load(std::memory_order_acquire); }
    const URLRequest& GetOriginalRequest() const { return m_Request; }
    // -1 until a response announces a length.
    int64_t GetCountOfBytesExpectedToReceive() const { return m_Expected.load(std::memory_order_acquire); }
    int64_t GetCountOfBytesReceived() const { return m_Received.load(std::memory_order_acquire); }

    // Starts a suspended task; nothing otherwise.
    void Resume();
    // Ends the task with URLErrorCode::Cancelled; no other delegate call for it follows the cancel.
    void Cancel();

private:
    friend class URLSession;
    friend struct URLSessionEngine;
    URLSessionDataTask(URLSession& session, uint64_t identifier, URLRequest request);

    URLSession& m_Session;
    const uint64_t m_Identifier;
    const URLRequest m_Request;
    std::atomic<URLSessionTaskState> m_State{URLSessionTaskState::Suspended};
    std::atomic<int64_t> m_Expected{-1};
    std::atomic<int64_t> m_Received{0};
    std::atomic<bool> m_Resumed{false};
};

enum class URLSessionResponseDisposition : uint32_t
{
    Cancel = 0,
    Allow = 1,
};

enum class URLSessionAuthChallengeDisposition : uint32_t
{
    UseCredential = 0,
    PerformDefaultHandling = 1,
    CancelAuthenticationChallenge = 2,
    RejectProtectionSpace = 3,
};

enum class URLAuthenticationMethod : uint32_t
{
    ServerTrust = 0,
};

// A server-trust challenge: the protection space (host, port, method) and the trust over the chain
// the server sent.
struct URLAuthenticationChallenge
{
    std::string host;
    int port = 0;
    URLAuthenticationMethod authenticationMethod = URLAuthenticationMethod::ServerTrust;
    SecTrust* serverTrust = nullptr;
};

// The answer to a challenge; UseCredential takes a credential made for the challenge's trust.
struct URLChallengeAnswer
{
    URLSessionAuthChallengeDisposition disposition = URLSessionAuthChallengeDisposition::PerformDefaultHandling;
    const SecTrust* credentialForTrust = nullptr;
};

class URLSessionDelegate
{
public:
    virtual ~URLSessionDelegate() = default;
    virtual URLSessionResponseDisposition DidReceiveResponse(URLSession& session, URLSessionDataTask& task,
                                                             const URLResponse& response) = 0;
    // One contiguous block of the (decoded) body, valid during the call only.
    virtual void DidReceiveData(URLSession& session, URLSessionDataTask& task, const uint8_t* bytes, size_t length) = 0;
    // The session refuses every redirect; the delegate sees the redirect response and the request it
    // would have sent.
    virtual void WillPerformHTTPRedirection(URLSession& session, URLSessionDataTask& task, const URLResponse& response,
                                            const URLRequest& newRequest) = 0;
    virtual URLChallengeAnswer DidReceiveChallenge(URLSession& session, URLSessionDataTask& task,
                                                   const URLAuthenticationChallenge& challenge) = 0;
    // error is null on success.
    virtual void DidCompleteWithError(URLSession& session, URLSessionDataTask& task, const URLError* error) = 0;
};

class URLSession
{
public:
    // The session calls the delegate from its delegate thread; the operation queue is the session's
    // delegate queue as the platform names it, where callers add work of their own (a body writer).
    // The delegate must outlive the session. The session lives for the process; at its exit the
    // delegate thread ends and is waited for, and the tasks still running end with no delegate call.
    static URLSession* Create(URLSessionDelegate* delegate, OperationQueue* operationQueue);

    std::shared_ptr<URLSessionDataTask> DataTaskWithRequest(const URLRequest& request);
    // The handler runs on the delegate thread with every task that is running, suspended or cancelling.
    void GetAllTasks(std::function<void(const std::vector<std::shared_ptr<URLSessionDataTask>>&)> handler);
    OperationQueue* GetDelegateQueue() const { return m_OperationQueue; }

private:
    friend class URLSessionDataTask;
    friend struct URLSessionEngine;
    URLSession(URLSessionDelegate* delegate, OperationQueue* operationQueue);
    ~URLSession() = delete;

    URLSessionDelegate* m_Delegate;
    OperationQueue* m_OperationQueue;
    URLSessionEngine* m_Engine;
    std::atomic<uint64_t> m_NextIdentifier{1};
};

// The platform code of a libcurl result (CURLcode); a trust refusal of the session's own is
// URLErrorCode::ServerCertificateUntrusted whatever code libcurl gives it.
URLErrorCode MapCurlResult(int curlCode);
