#pragma once
// The engine's web request: one HTTP(S) request or one read of a local file, with its URL, method,
// headers and handlers, a result (only the first failure is kept) and a state. Once sent it runs as a
// stack of steps on the background job workers, follows redirects itself, and completes its async
// operation on the main thread ("ExecuteMainThreadJobs").
//
// Threads: configure and send on one thread (the main thread for script code); the pipeline runs on
// background workers one step at a time under the recursive step mutex; Abort and the observers may
// be called from the main thread at any time. Reference counts and the result are atomic.
#include "Modules/QuarnWebRequest/HeaderHelper.h"
#include "Modules/QuarnWebRequest/QuarnWebRequestError.h"
#include "Modules/QuarnWebRequest/WebRequestTransport.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/NonCopyable.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class DownloadHandler;
class UploadHandler;
class CertificateHandler;

// The operation a script waits on, as the request sees it: the native async operation (above this
// library) implements it. The request holds one reference from SetAsyncOperation until its finish
// step hands that reference to a main-thread job, which calls Complete and then Release.
class WebRequestCompletion
{
public:
    virtual void Retain() = 0;
    virtual void Release() = 0;
    // Main thread: the base completion (resumes a waiting coroutine), then the request is let go.
    virtual void Complete() = 0;

protected:
    ~WebRequestCompletion() = default;
};

enum class WebRequestState : uint32_t
{
    UnderConstruction = 0,
    Created = 1,   // modifiable
    Executing = 2, // the pipeline runs
    Done = 3,
    DoneWithNetworkError = 4,
    DoneWithHttpError = 5,
};

// Resolves a redirect's "Location" against the current URL; the script side installs one that calls
// its redirect method (logging what it throws and answering an empty text, which fails the next
// hop). Runs on a background worker. Without one, ResolveUrlReference (Runtime/Utilities/UrlReference.h) answers.
using WebRequestRedirectResolver = core::string (*)(const core::string& currentUrl, const core::string& location);
void SetWebRequestRedirectResolver(WebRequestRedirectResolver resolver);

class QuarnWebRequestProto : public NonCopyable
{
public:
    static constexpr uint32_t kDefaultRedirectLimit = 32;
    static constexpr uint32_t kUnlimitedRedirects = 0xFFFFFFFFu;
    static constexpr int32_t kMaximumRedirectLimit = 128;

    void AddReference() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // The release that reaches 0 aborts and destroys the request.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // --- configuration: 31 outside the created state, nothing changed then ---
    QuarnWebRequestError SetUrl(const core::string& url);
    QuarnWebRequestError SetMethod(uint32_t method);
    QuarnWebRequestError SetCustomMethod(const core::string& method);
    QuarnWebRequestError SetChunked(bool chunked);
    QuarnWebRequestError SetUploadHandler(UploadHandler* handler);
    QuarnWebRequestError SetDownloadHandler(DownloadHandler* handler);
    QuarnWebRequestError SetCertificateHandler(CertificateHandler* handler);
    // 29 above 128 (signed) or below the redirects already followed; a negative limit is unlimited.
    QuarnWebRequestError SetRedirectLimit(int32_t limit);
    QuarnWebRequestError SetRequestHeader(const core::string& name, const core::string& value);

    // --- sending and stopping ---
    // 35 outside the created state; a failure stored before (an abort) finishes the request at once.
    virtual QuarnWebRequestError SendRequest();
    virtual void Abort();
    // Takes the async operation the request completes (one reference); BeginWebRequest's native half.
    void SetAsyncOperation(WebRequestCompletion* operation);
    // The async operation's progress: 1 when done; else the mean of the handlers set, 0 with none.
    float GetOperationProgress();

    // --- observation (no state check) ---
    const core::string& GetUrl() const { return m_Url; }
    QuarnWebRequestError GetError() const { return m_Result.load(std::memory_order_acquire); }
    WebRequestState GetState() const { return m_State.load(std::memory_order_acquire); }
    uint32_t GetMethod() const { return m_Method; }
    const core::string& GetCustomMethod() const { return m_CustomMethod; }
    uint64_t GetResponseCode() const;
    bool IsExecuting() const { return GetState() == WebRequestState::Executing; }
    bool IsModifiable() const { return GetState() == WebRequestState::Created; }
    bool IsDone() const;
    bool IsNetworkError() const { return GetState() == WebRequestState::DoneWithNetworkError; }
    bool IsHttpError() const { return GetState() == WebRequestState::DoneWithHttpError; }
    virtual float GetDownloadProgress();
    virtual uint64_t GetDownloadedBytes();
    virtual float GetUploadProgress();
    virtual uint64_t GetUploadedBytes();
    const HeaderHelper& GetRequestHeaders() const { return m_RequestHeaders; }
    DownloadHandler* GetDownloadHandler() const { return m_DownloadHandler; }
    UploadHandler* GetUploadHandler() const { return m_UploadHandler; }
    uint32_t GetRedirectCount() const { return m_RedirectCount; }
    // The response of each hop, in order; the response headers of the last one.
    size_t GetResponseCount() const { return m_Responses.size(); }
    const StatusHelper& GetResponse(size_t index) const { return m_Responses[index]; }

    // Records the first failure: replaces the stored result only while it is a success; 0 changes
    // nothing. Answers the result now stored.
    QuarnWebRequestError MergeResult(QuarnWebRequestError code);

    // An asynchronous transport's hop has ended (any thread).
    void TransportFinished(QuarnWebRequestError code);

protected:
    template <class T> friend void DeleteWebRequestObject(T*);
    QuarnWebRequestProto();
    virtual ~QuarnWebRequestProto();
    // The transport of the request's URL, created at the prepare step.
    virtual QuarnWebRequestTransport* CreateTransport() = 0;

private:
    using Step = void (*)(QuarnWebRequestProto& request);

    static void RunStepsJob(void* request);
    void ScheduleRunSteps();
    void RunSteps();
    static void PrepareStep(QuarnWebRequestProto& request);
    static void SendStep(QuarnWebRequestProto& request);
    static void RedirectStep(QuarnWebRequestProto& request);
    static void CompleteStep(QuarnWebRequestProto& request);
    static void FinishStep(QuarnWebRequestProto& request);
    QuarnWebRequestError Prepare();
    bool NeedsAnotherRequest() const;
    QuarnWebRequestError SendOnTransport();
    // Before a redirect's hop that resends the body: false (logged) when the upload handler could not
    // go back to its first byte.
    bool RewindBodyForRedirect();
    QuarnWebRequestError HandleResponse();
    void ScheduleRedirectResolution();
    static void ResolveRedirectJob(void* request);
    QuarnWebRequestError CountRedirect(uint64_t status);
    void SetLastResponseStatus();
    QuarnWebRequestTransport* LoadTransport() const { return m_Transport.load(std::memory_order_acquire); }

    std::atomic<int32_t> m_RefCount{1};
    std::atomic<QuarnWebRequestTransport*> m_Transport{nullptr};
    uint32_t m_RedirectLimit = kDefaultRedirectLimit;
    uint32_t m_RedirectCount = 0;
    HeaderHelper m_RequestHeaders;
    dynamic_array<StatusHelper> m_Responses;
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    core::string m_Url;
    uint32_t m_Method = static_cast<uint32_t>(WebRequestMethod::Get);
    core::string m_CustomMethod;
    std::atomic<QuarnWebRequestError> m_Result{QuarnWebRequestError::OK};
    std::atomic<WebRequestState> m_State{WebRequestState::UnderConstruction};
    dynamic_array<Step> m_Steps;
    std::recursive_mutex m_StepMutex;
    WebRequestCompletion* m_AsyncOperation = nullptr;
    uint64_t m_TimeoutMsec = 0;
    bool m_Chunked = false;
    // A redirect turned the request into a GET: no later hop sends the body. Pipeline steps only.
    bool m_BodyDroppedByRedirect = false;
};

// Picks the transport by URL: local files are read through the file system, every other URL goes
// through the platform's URL session (TransportiPhone).
class QuarnWebRequestDefaultBase : public QuarnWebRequestProto
{
protected:
    QuarnWebRequestTransport* CreateTransport() override;
};

// The request scripts and engine code create: registered with the manager while it lives.
class QuarnWebRequest : public QuarnWebRequestDefaultBase
{
public:
    // Reference count 1, created state, redirect limit 32, "GET", no URL, no handlers; registered.
    static QuarnWebRequest* Create();

protected:
    template <class T, class... Args> friend T* NewWebRequestObject(Args&&...);
    QuarnWebRequest();
    ~QuarnWebRequest() override;
};

// The live requests. Registration needs the module initialised; its shutdown aborts every request
// still executing.
class QuarnWebRequestManager
{
public:
    static QuarnWebRequestManager& Get();

    // Logs "Cannot create web request without initializing the system" and leaves the request
    // unregistered (still usable) before the module is initialised.
    void RegisterRequest(QuarnWebRequestProto* request);
    void UnregisterRequest(QuarnWebRequestProto* request);
    size_t GetLiveRequestCount();
    bool IsInitialised() const { return m_Initialised.load(std::memory_order_acquire); }

    // The module's hooks.
    void Initialise();
    void Shutdown();

private:
    std::mutex m_Mutex;
    dynamic_array<QuarnWebRequestProto*> m_LiveRequests{kMemWebRequest};
    std::atomic<bool> m_Initialised{false};
};
