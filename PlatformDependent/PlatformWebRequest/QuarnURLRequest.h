#pragma once
// The platform request object of one engine web-request hop: the URL request the session carries,
// the engine transport it reports to (not owned), its task's identifier and the delegate's bookkeeping.
// Reference counted (the engine's reference until DestroyURLRequest, the task table's while stored);
// the task table (one per process, one lock) finds a request by its task. Each call into the transport
// holds a callback scope, and removal waits for the scopes of other threads, so the engine may delete
// the transport as soon as DestroyURLRequest returns.
//
// Threads: any; the delegate's fields are touched on the session's operation queue.
#include "PlatformDependent/PlatformWebRequest/URLSessionTransportCallbacks.h"
#include "StandIns/CFNetwork/URLRequest.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class BoundStreamPair;
class URLSessionDataTask;

class QuarnURLRequest
{
public:
    explicit QuarnURLRequest(URLSessionTransportCallbacks* udata) : m_Udata(udata) {}
    QuarnURLRequest(const QuarnURLRequest&) = delete;
    QuarnURLRequest& operator=(const QuarnURLRequest&) = delete;

    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    URLSessionTransportCallbacks* GetUdata() const { return m_Udata; }
    URLRequest& GetURLRequest() { return m_Request; }

    uint64_t GetTaskIdentifier() const { return m_TaskIdentifier.load(std::memory_order_acquire); }
    int64_t GetEstimatedContentLength() const { return m_EstimatedContentLength.load(std::memory_order_acquire); }
    // Keeps the larger value: the estimate only grows, and an unknown length (-1) never replaces a known one.
    void UpdateEstimatedContentLength(int64_t length);
    bool GetWantCertificateCallback() const { return m_WantCertificateCallback.load(std::memory_order_acquire); }
    void SetWantCertificateCallback(bool want) { m_WantCertificateCallback.store(want, std::memory_order_release); }
    bool IsRedirecting() const { return m_Redirecting.load(std::memory_order_acquire); }
    void SetRedirecting() { m_Redirecting.store(true, std::memory_order_release); }
    bool IsDone() const { return m_IsDone.load(std::memory_order_acquire); }
    void SetDone() { m_IsDone.store(true, std::memory_order_release); }

    // --- the task table ---
    // Sets the task identifier, then stores the request (one reference).
    static void StoreRequest(QuarnURLRequest* request, uint64_t taskIdentifier);
    // The first stored request of the task, with a reference for the caller; null when none is stored.
    static QuarnURLRequest* RequestForTask(uint64_t taskIdentifier);
    // Takes it out of the table (dropping the table's reference) and waits for the callbacks of other
    // threads that are inside its transport; later events for its task find nothing.
    static void RemoveRequest(QuarnURLRequest* request);

    // Held around each call into the transport; false (nothing to call) once the request was removed.
    class CallbackScope
    {
    public:
        explicit CallbackScope(QuarnURLRequest& request);
        ~CallbackScope();
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;
        explicit operator bool() const { return m_Entered; }

    private:
        QuarnURLRequest& m_Request;
        bool m_Entered;
    };

private:
    ~QuarnURLRequest() = default;

    URLSessionTransportCallbacks* const m_Udata;
    URLRequest m_Request;
    std::atomic<int32_t> m_References{1};
    std::atomic<uint64_t> m_TaskIdentifier{0};
    std::atomic<int64_t> m_EstimatedContentLength{0};
    std::atomic<bool> m_WantCertificateCallback{false};
    std::atomic<bool> m_Redirecting{false};
    std::atomic<bool> m_IsDone{false};

    std::mutex m_CallbackMutex;
    std::condition_variable m_CallbacksDone;
    bool m_Removed = false;     // guarded by m_CallbackMutex
    int m_ActiveCallbacks = 0;  // guarded by m_CallbackMutex
};
