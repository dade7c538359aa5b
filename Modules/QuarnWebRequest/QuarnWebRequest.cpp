/*
 * Runs a web request as a stack of step functions, popped from the back on background workers.
 * SendRequest pushes prepare, send and complete; a send either handles its answer at once or
 * suspends the stack with a null entry until TransportFinished schedules the runner again. A
 * redirect pushes a further redirect and send above the complete step, so completion runs once,
 * after the last hop. The stored result carries the first failure along, and no hop is sent once
 * it is there. The pipeline's own reference keeps the request alive until the stack is empty.
 */
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"

#include "Modules/QuarnWebRequest/WebRequestHandlers.h"
#include "Modules/QuarnWebRequest/TransportiPhone.h"
#include "Modules/QuarnWebRequest/WebRequestMemory.h"
#include "Runtime/Utilities/UrlReference.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/BuildVersion.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace QuarnWebRequestCpp
{
// Stored by whoever installs a resolver and loaded on a worker; the release and acquire pair lets
// the worker see what was set up before the install. Null selects ResolveUrlReference.
std::atomic<WebRequestRedirectResolver> s_RedirectResolver{nullptr};

bool IsFailure(QuarnWebRequestError code)
{
    return !IsWebRequestSuccess(code);
}

// Swaps the handler a field holds: one reference on the new one, the old one's given back.
template <class T> void ReplaceHandler(T*& field, T* handler)
{
    // Setting the same handler again must stop here: if the field held the last reference, the
    // Release below would destroy the handler before AddReference could keep it.
    if (field == handler)
        return;
    if (field != nullptr)
        field->Release();
    field = handler;
    if (handler != nullptr)
        handler->AddReference();
}

template <class T> void DropHandler(T*& field)
{
    if (field != nullptr)
        field->Release();
    field = nullptr;
}

void CompleteOperationJob(void* operation)
{
    // The operation arrives with the reference the finish step gave up, so Release comes last: it
    // may destroy the object Complete has just run on.
    auto* op = static_cast<WebRequestCompletion*>(operation);
    op->Complete();
    op->Release();
}

// Whether a redirect turns the request into a GET without body, as curl decides by default: 301 and
// 302 turn a POST into a GET and keep any other method; 303 turns everything but a GET or a HEAD into
// a GET; 307 and 308 repeat the request. A request that keeps its method keeps its whole body.
bool RedirectTurnsIntoGet(uint64_t status, WebRequestMethod method)
{
    // A PUT answered with 302 stays a PUT and keeps its body; answered with 303 it becomes a GET.
    // A custom method is neither Get nor Head, so a 303 turns it into a GET as well.
    switch (status)
    {
        case 301:
        case 302: return method == WebRequestMethod::Post;
        case 303: return method != WebRequestMethod::Get && method != WebRequestMethod::Head;
        default: return false;
    }
}

} // namespace QuarnWebRequestCpp

void SetWebRequestRedirectResolver(WebRequestRedirectResolver resolver)
{
    QuarnWebRequestCpp::s_RedirectResolver.store(resolver, std::memory_order_release);
}

QuarnWebRequestProto::QuarnWebRequestProto()
    : m_Responses(kMemWebRequest), m_Url(kMemWebRequest), m_CustomMethod(kMemWebRequest), m_Steps(kMemWebRequest)
{
    SetRedirectLimit(kDefaultRedirectLimit);
    // Stored last: until then the state is UnderConstruction, in which IsModifiable is false and
    // the setters that test it refuse. SetRedirectLimit has no such test and can run before it.
    m_State.store(WebRequestState::Created, std::memory_order_release);
}

QuarnWebRequestProto::~QuarnWebRequestProto()
{
    QuarnWebRequestCpp::DropHandler(m_UploadHandler);
    QuarnWebRequestCpp::DropHandler(m_DownloadHandler);
    QuarnWebRequestCpp::DropHandler(m_CertificateHandler);
    if (QuarnWebRequestTransport* transport = m_Transport.exchange(nullptr))
        DeleteWebRequestObject(transport);
    // Still set only when the request never reached its finish step, which passes this reference
    // on and clears the field.
    if (m_AsyncOperation != nullptr)
        m_AsyncOperation->Release();
}

void QuarnWebRequestProto::Release()
{
    // While the pipeline runs it holds a reference, and it gives that up only after the finish
    // step has set a done state. So the count reaches 0 only for a request that was never sent or
    // has ended, and the Abort below finds no running transport to stop.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    Abort();
    DeleteWebRequestObject(this);
}

QuarnWebRequestError QuarnWebRequestProto::SetUrl(const core::string& url)
{
    if (!IsModifiable())
        return QuarnWebRequestError::CannotModifyRequest;
    m_Url.assign(url.data(), url.size());
    return QuarnWebRequestError::OK;
}

QuarnWebRequestError QuarnWebRequestProto::SetMethod(uint32_t method)
{
    if (!IsModifiable())
        return QuarnWebRequestError::CannotModifyRequest;
    // SendOnTransport passes both the method number and the custom text, so text from an earlier
    // SetCustomMethod must not stay behind.
    m_CustomMethod.clear();
    m_Method = method;
    return QuarnWebRequestError::OK;
}

QuarnWebRequestError QuarnWebRequestProto::SetCustomMethod(const core::string& method)
{
    if (!IsModifiable())
        return QuarnWebRequestError::CannotModifyRequest;
    m_CustomMethod.assign(method.data(), method.size());
    m_Method = static_cast<uint32_t>(WebRequestMethod::Custom);
    return QuarnWebRequestError::OK;
}

QuarnWebRequestError QuarnWebRequestProto::SetChunked(bool chunked)
{
    if (!IsModifiable())
        return QuarnWebRequestError::CannotModifyRequest;
    m_Chunked = chunked;
    return QuarnWebRequestError::OK;
}

QuarnWebRequestError QuarnWebRequestProto::SetUploadHandler(UploadHandler* handler)
{
    if (!IsModifiable())
        return QuarnWebRequestError::CannotModifyRequest;
    QuarnWebRequestCpp::ReplaceHandler(m_UploadHandler, handler);
    return QuarnWebRequestError::OK;
}

QuarnWebRequestError QuarnWebRequestProto::SetDownloadHandler(DownloadHandler* handler)
{
    if (!IsModifiable())
        return QuarnWebRequestError::CannotModifyRequest;
    QuarnWebRequestCpp::ReplaceHandler(m_DownloadHandler, handler);
    return QuarnWebRequestError::OK;
}

QuarnWebRequestError QuarnWebRequestProto::SetCertificateHandler(CertificateHandler* handler)
{
    if (!IsModifiable())
        return QuarnWebRequestError::CannotModifyRequest;
    QuarnWebRequestCpp::ReplaceHandler(m_CertificateHandler, handler);
    return QuarnWebRequestError::OK;
}

QuarnWebRequestError QuarnWebRequestProto::SetRedirectLimit(int32_t limit)
{
    // The cast makes a negative limit a huge number, so it passes the second test: -1 becomes
    // 0xFFFFFFFF. With 3 redirects followed, 2 is refused and 3 is accepted. There is no state
    // test, so the limit can also be changed after sending.
    if (limit > kMaximumRedirectLimit || m_RedirectCount > static_cast<uint32_t>(limit))
        return QuarnWebRequestError::RedirectLimitInvalid;
    m_RedirectLimit = limit < 0 ? kUnlimitedRedirects : static_cast<uint32_t>(limit);
    return QuarnWebRequestError::OK;
}

QuarnWebRequestError QuarnWebRequestProto::SetRequestHeader(const core::string& name, const core::string& value)
{
    if (!IsModifiable())
        return QuarnWebRequestError::CannotModifyRequest;
    return m_RequestHeaders.SetRequestHeader(name, value, true);
}

QuarnWebRequestError QuarnWebRequestProto::MergeResult(QuarnWebRequestError code)
{
    QuarnWebRequestError current = m_Result.load(std::memory_order_acquire);
    // A plain success never overwrites what is stored: merging a handler's final 0 must not turn a
    // cached answer (1) back into 0.
    if (code == QuarnWebRequestError::OK)
        return current;
    // A failed exchange reloads current, so the loop tests what another thread has just stored.
    // When two threads merge failures at once, one exchange succeeds and the other thread leaves
    // the loop with the winner's code.
    while (IsWebRequestSuccess(current))
    {
        if (m_Result.compare_exchange_weak(current, code, std::memory_order_acq_rel))
            return code;
    }
    return current;
}

void QuarnWebRequestProto::SetAsyncOperation(WebRequestCompletion* operation)
{
    // Retained before the old one is released, so passing the operation already held cannot drop
    // its count to 0 in between.
    if (operation != nullptr)
        operation->Retain();
    if (m_AsyncOperation != nullptr)
        m_AsyncOperation->Release();
    m_AsyncOperation = operation;
}

QuarnWebRequestError QuarnWebRequestProto::SendRequest()
{
    if (!IsModifiable())
        return QuarnWebRequestError::AlreadySent;
    const QuarnWebRequestError stored = GetError();
    // Nothing was scheduled, so the request ends right here: the operation is released without
    // Complete being called, and the caller learns of the failure from the return value and the
    // state.
    if (QuarnWebRequestCpp::IsFailure(stored))
    {
        if (m_AsyncOperation != nullptr)
            m_AsyncOperation->Release();
        m_AsyncOperation = nullptr;
        m_State.store(stored == QuarnWebRequestError::GenericHttpError ? WebRequestState::DoneWithHttpError
                                                                       : WebRequestState::DoneWithNetworkError,
                      std::memory_order_release);
        return stored;
    }
    // Leaves before the state changes, so the request stays in the created state and can be sent
    // later.
    QUARN_FAIL_RETURN_IF(GetBackgroundJobQueue() == nullptr, QuarnWebRequestError::SDKError,
                         "Cannot send a web request before the background job queue exists");
    {
        // Pushed in reverse, since the runner takes steps from the back: prepare runs first, then
        // send, then complete.
        std::lock_guard<std::recursive_mutex> lock(m_StepMutex);
        m_Steps.push_back(&QuarnWebRequestProto::CompleteStep);
        m_Steps.push_back(&QuarnWebRequestProto::SendStep);
        m_Steps.push_back(&QuarnWebRequestProto::PrepareStep);
    }
    // The state and the extra reference must be in place before the job is scheduled: a worker may
    // start at once, finish the request and give that reference back before this call returns.
    m_State.store(WebRequestState::Executing, std::memory_order_release);
    AddReference(); // the pipeline's
    ScheduleRunSteps();
    return QuarnWebRequestError::OK;
}

void QuarnWebRequestProto::Abort()
{
    const WebRequestState state = GetState();
    // The exchange below overwrites before when it fails, so the value first seen is kept in read.
    // It decides at the end whether the download handler is told: a request already aborted does
    // not notify it a second time.
    QuarnWebRequestError before = m_Result.load(std::memory_order_acquire);
    const QuarnWebRequestError read = before;
    if (IsWebRequestSuccess(before))
        m_Result.compare_exchange_strong(before, QuarnWebRequestError::Aborted, std::memory_order_acq_rel);
    if (state == WebRequestState::Executing)
    {
        // There is no transport until the prepare step has created one; an abort that comes
        // earlier is seen through the stored result.
        if (QuarnWebRequestTransport* transport = LoadTransport())
            transport->Abort();
    }
    else if (state != WebRequestState::Created)
        return;
    if (read != QuarnWebRequestError::Aborted && m_DownloadHandler != nullptr)
        m_DownloadHandler->NotifyAborted();
}

uint64_t QuarnWebRequestProto::GetResponseCode() const
{
    // 0 until the first hop has been started, then the status recorded for the latest hop.
    return m_Responses.empty() ? 0 : m_Responses.back().GetStatusCode();
}

bool QuarnWebRequestProto::IsDone() const
{
    const WebRequestState state = GetState();
    return state == WebRequestState::Done || state == WebRequestState::DoneWithNetworkError ||
           state == WebRequestState::DoneWithHttpError;
}

float QuarnWebRequestProto::GetDownloadProgress()
{
    // A request that failed counts as done too and reports 1, whatever the handler has received.
    if (IsDone())
        return 1.0f;
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetProgress() : 0.0f;
}

uint64_t QuarnWebRequestProto::GetDownloadedBytes()
{
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetBytesReceived() : 0;
}

float QuarnWebRequestProto::GetUploadProgress()
{
    if (IsDone())
        return 1.0f;
    return m_UploadHandler != nullptr ? m_UploadHandler->GetProgress() : 0.0f;
}

uint64_t QuarnWebRequestProto::GetUploadedBytes()
{
    return m_UploadHandler != nullptr ? m_UploadHandler->GetBytesSent() : 0;
}

// --- the pipeline ---

void QuarnWebRequestProto::RunStepsJob(void* request)
{
    static_cast<QuarnWebRequestProto*>(request)->RunSteps();
}

void QuarnWebRequestProto::ScheduleRunSteps()
{
    GetBackgroundJobQueue()->ScheduleJob(&QuarnWebRequestProto::RunStepsJob, this);
}

void QuarnWebRequestProto::RunSteps()
{
    // Held while each step runs, so a job or transport callback on another thread waits until the
    // stack is settled. It is recursive because a transport may report its end from inside Send,
    // on this same thread.
    std::unique_lock<std::recursive_mutex> lock(m_StepMutex);
    while (!m_Steps.empty())
    {
        // Taken off before the call, because a step may push further steps that must run next.
        const Step step = m_Steps.back();
        m_Steps.pop_back();
        if (step == nullptr)
            return; // suspended: whoever resumes schedules the runner again
        step(*this);
    }
    // Unlocked first: the Release may destroy the request and this mutex with it.
    lock.unlock();
    Release(); // the pipeline's reference
}

void QuarnWebRequestProto::PrepareStep(QuarnWebRequestProto& request)
{
    request.MergeResult(request.Prepare());
}

QuarnWebRequestError QuarnWebRequestProto::Prepare()
{
    // The result is read again after each stage because Abort can store its failure from another
    // thread at any moment.
    if (QuarnWebRequestCpp::IsFailure(GetError()))
        return GetError();
    if (m_UploadHandler != nullptr)
    {
        m_UploadHandler->Rewind();
        // The lookup ignores letter case, so a "content-type" the caller has set is kept.
        if (m_RequestHeaders.FindHeader("Content-Type") == nullptr)
        {
            const core::string& type = m_UploadHandler->GetContentType();
            m_RequestHeaders.SetHeader("Content-Type", type.empty() ? core::string("application/octet-stream") : type,
                                       true);
        }
    }
    m_RequestHeaders.SetHeader("X-Quarn-Version", GetEngineVersion(), true);
    if (QuarnWebRequestCpp::IsFailure(GetError()))
        return GetError();
    if (m_DownloadHandler != nullptr)
    {
        const QuarnWebRequestError began = m_DownloadHandler->BeginReceiving();
        if (QuarnWebRequestCpp::IsFailure(GetError()))
            return GetError();
        if (began != QuarnWebRequestError::OK)
            return MergeResult(began);
    }
    if (LoadTransport() == nullptr)
    {
        m_Transport.store(CreateTransport(), std::memory_order_release);
        // An Abort that came before the transport was stored had nothing to stop, so it is passed
        // on to the new transport here.
        if (QuarnWebRequestCpp::IsFailure(GetError()))
            LoadTransport()->Abort();
    }
    // PrepareStep merges this, so a transport that reports a failure already keeps the send step
    // from sending.
    return LoadTransport()->GetTransportResult();
}

bool QuarnWebRequestProto::NeedsAnotherRequest() const
{
    // Compared with OK, not with success in general: a cached answer (1) also needs no request.
    if (GetError() != QuarnWebRequestError::OK)
        return false;
    return m_Responses.empty() || !m_Responses.back().IsFinal();
}

void QuarnWebRequestProto::SendStep(QuarnWebRequestProto& request)
{
    if (!request.NeedsAnotherRequest())
        return;
    // Not null here: Prepare leaves without a transport only when a failure or a cached answer is
    // stored, and then the test above has returned.
    QuarnWebRequestTransport* transport = request.LoadTransport();
    const QuarnWebRequestError sent = request.SendOnTransport();
    const bool synchronous = transport->IsSynchronous();
    QuarnWebRequestError stored = request.GetError();
    if (IsWebRequestSuccess(stored))
        stored = request.MergeResult(sent);
    // An asynchronous transport that accepted the hop will still call TransportFinished, even if
    // an abort was stored meanwhile. So only its own refusal ends the step here; otherwise the
    // pipeline must suspend and wait for that call. A synchronous transport makes no later call,
    // so the stored result decides.
    if (QuarnWebRequestCpp::IsFailure(synchronous ? stored : sent))
    {
        request.SetLastResponseStatus();
        return;
    }
    if (synchronous)
        request.MergeResult(request.HandleResponse());
    else
        request.m_Steps.push_back(nullptr);
}

QuarnWebRequestError QuarnWebRequestProto::SendOnTransport()
{
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Rewind();
    // One entry per hop. The transport gets a pointer to it below, so nothing may be added to the
    // list until this hop has ended.
    m_Responses.push_back(StatusHelper());
    TransportRequest hop;
    hop.url.assign(m_Url.data(), m_Url.size());
    hop.timeoutMsec = m_TimeoutMsec;
    hop.method = m_Method;
    hop.customMethod.assign(m_CustomMethod.data(), m_CustomMethod.size());
    hop.chunked = m_Chunked;
    hop.requestHeaders = &m_RequestHeaders;
    // After a redirect to GET the handler stays with the request, so its progress can still be
    // read, but the hop gets no body.
    hop.uploadHandler = m_BodyDroppedByRedirect ? nullptr : m_UploadHandler;
    hop.downloadHandler = m_DownloadHandler;
    hop.response = &m_Responses.back();
    hop.certificateHandler = m_CertificateHandler;
    hop.request = this;
    return LoadTransport()->Send(hop);
}

void QuarnWebRequestProto::SetLastResponseStatus()
{
    if (!m_Responses.empty())
        m_Responses.back().SetStatusCode(LoadTransport()->GetResponseCode());
}

void QuarnWebRequestProto::TransportFinished(QuarnWebRequestError code)
{
    // If the transport reports from another thread while the send step is still running, this
    // waits until that step has pushed its null entry and the runner has let go.
    std::lock_guard<std::recursive_mutex> lock(m_StepMutex);
    if (IsWebRequestSuccess(GetError()))
        MergeResult(code);
    if (QuarnWebRequestCpp::IsFailure(GetError()))
        SetLastResponseStatus();
    else
        MergeResult(HandleResponse());
    // Scheduled on success and failure alike, since the complete step has to run either way. This
    // run uses up one null entry: after a redirect that is the second of the two pushed, or the
    // first, with the resolver's run taking the other.
    ScheduleRunSteps();
}

QuarnWebRequestError QuarnWebRequestProto::CountRedirect(uint64_t status)
{
    // Of 300 to 308, only 304 and 306 are not counted.
    if (status < 300 || status > 308 || status == 304 || status == 306)
        return QuarnWebRequestError::OK;
    // Counted before the comparison: with a limit of 32 the 33rd redirect fails, and with a limit
    // of 0 the first one does.
    ++m_RedirectCount;
    if (m_RedirectLimit != kUnlimitedRedirects && m_RedirectCount > m_RedirectLimit)
        return QuarnWebRequestError::TooManyRedirects;
    return QuarnWebRequestError::OK;
}

QuarnWebRequestError QuarnWebRequestProto::HandleResponse()
{
    // Recorded before the response is asked whether it is a redirect, and also what CountRedirect
    // is given below.
    SetLastResponseStatus();
    const StatusHelper& response = m_Responses.back();
    if (!response.IsFollowableRedirect())
        return LoadTransport()->GetFinalError();
    // Tested before "Location", so a redirect past the limit reports TooManyRedirects even when it
    // names no target.
    if (CountRedirect(response.GetStatusCode()) != QuarnWebRequestError::OK)
        return QuarnWebRequestError::TooManyRedirects;
    if (response.GetHeaders().FindHeader("Location") == nullptr)
        return QuarnWebRequestError::InvalidRedirect;
    // Both callers hold the step mutex. From the back, the runner meets the null and suspends,
    // then RedirectStep, then SendStep for the next hop. The resolution job brings the run that
    // continues after the null, so RedirectStep cannot start before the new URL is in place.
    m_Steps.push_back(&QuarnWebRequestProto::SendStep);
    m_Steps.push_back(&QuarnWebRequestProto::RedirectStep);
    m_Steps.push_back(nullptr);
    ScheduleRedirectResolution();
    return QuarnWebRequestError::OK;
}

void QuarnWebRequestProto::ScheduleRedirectResolution()
{
    GetBackgroundJobQueue()->ScheduleJob(&QuarnWebRequestProto::ResolveRedirectJob, this);
}

void QuarnWebRequestProto::ResolveRedirectJob(void* self)
{
    // The pointer stays valid without a reference of its own: steps are still on the stack, so the
    // pipeline has not released its reference.
    auto& request = *static_cast<QuarnWebRequestProto*>(self);
    core::string target(kMemWebRequest);
    {
        std::lock_guard<std::recursive_mutex> lock(request.m_StepMutex);
        const core::string* location = request.m_Responses.back().GetHeaders().FindHeader("Location");
        const WebRequestRedirectResolver resolver =
            QuarnWebRequestCpp::s_RedirectResolver.load(std::memory_order_acquire);
        // Without a location the target stays empty and so does the URL. Both resolvers are given
        // the URL of the hop just answered, so a relative target follows the latest hop and not
        // the first.
        if (location != nullptr)
            target = resolver != nullptr ? resolver(request.m_Url, *location)
                                         : ResolveUrlReference(request.m_Url, *location);
        request.m_Url.assign(target.data(), target.size());
    }
    request.ScheduleRunSteps();
}

void QuarnWebRequestProto::RedirectStep(QuarnWebRequestProto& request)
{
    const uint64_t status = request.LoadTransport()->GetResponseCode();
    const auto method = static_cast<WebRequestMethod>(request.m_Method);
    // The flag is never cleared: a POST redirected by a 302 and then by a 307 repeats the GET of
    // the second hop, still without a body. The old method is kept in a local because the test
    // below needs to know whether it changed.
    if (QuarnWebRequestCpp::RedirectTurnsIntoGet(status, method))
    {
        request.m_Method = static_cast<uint32_t>(WebRequestMethod::Get);
        request.m_CustomMethod.clear();
        request.m_BodyDroppedByRedirect = true;
    }
    // Said for every GET a 302 or 303 sends on, and for a POST a 301 turned into one.
    const bool expectsGet = request.m_Method == static_cast<uint32_t>(WebRequestMethod::Get) &&
                            (status == 302 || status == 303 || method != WebRequestMethod::Get);
    if (expectsGet && request.m_DownloadHandler == nullptr)
        WarningString(
            Format("Redirect to %s expects a GET, but DownloadHandler is not set", request.m_Url.c_str()).c_str());
    // A repeated POST, after a 307 for example, must send its body from the first byte again. When
    // that fails, the stored result makes the waiting send step return at once, and the complete
    // step follows.
    if (request.m_UploadHandler != nullptr && !request.m_BodyDroppedByRedirect && !request.RewindBodyForRedirect())
    {
        request.MergeResult(QuarnWebRequestError::FailedToSendData);
        return;
    }
    request.MergeResult(request.LoadTransport()->GetFinalError());
}

bool QuarnWebRequestProto::RewindBodyForRedirect()
{
    // The previous hop's platform request goes first: its body writer may still be reading the handler.
    LoadTransport()->ReleaseNative();
    m_UploadHandler->Rewind();
    // A handler that did go back to its start reports 0 bytes sent; any other count means the next
    // hop would carry only the rest of the body.
    QUARN_FAIL_RETURN_IF(m_UploadHandler->GetBytesSent() != 0, false,
                         Format("Redirect to %s must send the request body again, but its upload handler cannot "
                                "rewind to its start; the request is not sent on without it",
                                m_Url.c_str())
                             .c_str());
    return true;
}

void QuarnWebRequestProto::CompleteStep(QuarnWebRequestProto& request)
{
    // Null when the request failed before the prepare step created a transport.
    if (QuarnWebRequestTransport* transport = request.LoadTransport())
    {
        if (IsWebRequestSuccess(request.GetError()))
            transport->CancelNative();
        transport->ReleaseNative();
    }
    if (DownloadHandler* handler = request.m_DownloadHandler)
    {
        // Polls every 10 ms, holding this worker and the step mutex until the handler has dealt
        // with what it received. Completing the content earlier would work on data still being
        // processed.
        while (handler->IsBusy())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (QuarnWebRequestCpp::IsFailure(request.GetError()))
            handler->NotifyAborted();
        else
        {
            handler->PrepareCompletion();
            if (handler->CompletesOnMainThread())
            {
                // The null suspends the runner until the main thread has completed the content;
                // the job then schedules the run that takes FinishStep. With FinishStep still on
                // the stack the pipeline keeps its reference, so the raw pointer given to the job
                // stays valid.
                request.m_Steps.push_back(&QuarnWebRequestProto::FinishStep);
                request.m_Steps.push_back(nullptr);
                GetBackgroundJobQueue()->ScheduleMainThreadJob(
                    [](void* self)
                    {
                        auto& r = *static_cast<QuarnWebRequestProto*>(self);
                        r.m_DownloadHandler->CompleteContent();
                        r.ScheduleRunSteps();
                    },
                    &request);
                return;
            }
            handler->CompleteContent();
        }
    }
    FinishStep(request);
}

void QuarnWebRequestProto::FinishStep(QuarnWebRequestProto& request)
{
    // Merged before the state is chosen, so a failure while completing the content ends the
    // request in an error state. An earlier failure stays as it is.
    if (request.m_DownloadHandler != nullptr)
        request.MergeResult(request.m_DownloadHandler->GetFinalResult());
    const QuarnWebRequestError result = request.GetError();
    // Stored before the operation's job is scheduled, so whoever Complete wakes finds the request
    // done.
    request.m_State.store(IsWebRequestSuccess(result)                        ? WebRequestState::Done
                          : result == QuarnWebRequestError::GenericHttpError ? WebRequestState::DoneWithHttpError
                                                                             : WebRequestState::DoneWithNetworkError,
                          std::memory_order_release);
    if (request.m_AsyncOperation != nullptr)
    {
        // The request's reference on the operation passes to the job.
        GetBackgroundJobQueue()->ScheduleMainThreadJob(&QuarnWebRequestCpp::CompleteOperationJob,
                                                       request.m_AsyncOperation);
        // Cleared without a Release: the job now owns that reference, and the destructor must not
        // give it back a second time.
        request.m_AsyncOperation = nullptr;
    }
}

QuarnWebRequestTransport* QuarnWebRequestDefaultBase::CreateTransport()
{
    // Asked once, in the prepare step, with the URL as it was sent; the hops after a redirect go
    // through the same transport.
    if (IsLocalFileUrl(GetUrl()))
        return NewWebRequestObject<TransportVFS>();
    return NewWebRequestObject<TransportiPhone>();
}

QuarnWebRequest* QuarnWebRequest::Create()
{
    return NewWebRequestObject<QuarnWebRequest>();
}

QuarnWebRequest::QuarnWebRequest()
{
    // Done in the most derived constructor, when the base has already set the created state.
    QuarnWebRequestManager::Get().RegisterRequest(this);
}

QuarnWebRequest::~QuarnWebRequest()
{
    // Waits for the manager's lock, so a Shutdown walking the list is finished with this request
    // before the base destructor gives up its handlers and transport.
    QuarnWebRequestManager::Get().UnregisterRequest(this);
}

float QuarnWebRequestProto::GetOperationProgress()
{
    if (IsDone())
        return 1.0f;
    // A missing handler adds 0 to the sum and is not counted: an upload at 1.0 with a download at
    // 0.5 gives 0.75, and an upload at 0.5 alone gives 0.5.
    const int handlers = (m_DownloadHandler != nullptr ? 1 : 0) + (m_UploadHandler != nullptr ? 1 : 0);
    if (handlers == 0)
        return 0.0f;
    // The request may finish after the test above; both getters then answer 1, which with a single
    // handler would give 2 without the clamp.
    return std::clamp((GetUploadProgress() + GetDownloadProgress()) / static_cast<float>(handlers), 0.0f, 1.0f);
}

// --- the manager ---

QuarnWebRequestManager& QuarnWebRequestManager::Get()
{
    // Created on first use and never deleted, so requests destroyed while the process exits can
    // still unregister.
    static QuarnWebRequestManager* s_Manager = NewWebRequestObject<QuarnWebRequestManager>();
    return *s_Manager;
}

void QuarnWebRequestManager::RegisterRequest(QuarnWebRequestProto* request)
{
    QUARN_FAIL_RETURN_VOID_IF(!IsInitialised(), "Cannot create web request without initializing the system");
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_LiveRequests.push_back(request);
}

void QuarnWebRequestManager::UnregisterRequest(QuarnWebRequestProto* request)
{
    // A request made before Initialise is not in the list, so finding nothing is normal. The last
    // entry fills the gap, which avoids shifting the rest but does not keep the order.
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = std::find(m_LiveRequests.begin(), m_LiveRequests.end(), request);
    if (found == m_LiveRequests.end())
        return;
    *found = m_LiveRequests.back();
    m_LiveRequests.pop_back();
}

size_t QuarnWebRequestManager::GetLiveRequestCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LiveRequests.size();
}

void QuarnWebRequestManager::Initialise()
{
    m_Initialised.store(true, std::memory_order_release);
}

void QuarnWebRequestManager::Shutdown()
{
    if (!IsInitialised())
        return;
    // Held over the whole walk, so no listed request can finish its destructor meanwhile. The
    // mutex is not recursive: nothing reached from Abort on this thread may create or destroy a
    // registered request.
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (QuarnWebRequestProto* request : m_LiveRequests)
        if (request->IsExecuting())
            request->Abort();
    // Cleared after the walk. Requests that outlive the shutdown can still unregister, since that
    // does not test the flag.
    m_Initialised.store(false, std::memory_order_release);
}
