#pragma once
// Carries every request hop that is not a local file through the platform's URL session: Send hands
// the hop to the platform layer and returns at once; the platform layer's calls become handler calls,
// the hop's response record and a result code, and the hop's end (a redirect's head, completion or
// abort, whichever comes first) is reported to the request exactly once.
//
// Threads: Send on the pipeline worker; Abort on any thread; the callbacks on the session's operation
// queue (two at once while a body uploads). m_Aborted and m_InFlight make abort and end happen once.
#include "Modules/QuarnWebRequest/WebRequestTransport.h"
#include "PlatformDependent/PlatformWebRequest/URLSessionTransportCallbacks.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class QuarnURLRequest;

class TransportiPhone final : public QuarnWebRequestTransport, public URLSessionTransportCallbacks
{
public:
    TransportiPhone() = default;
    ~TransportiPhone() override;

    // --- the transport ---
    void Abort() override { TransportAbort(QuarnWebRequestError::Aborted); }
    void ReleaseNative() override;
    void CancelNative() override;
    QuarnWebRequestError GetTransportResult() override { return m_Result.load(std::memory_order_acquire); }
    QuarnWebRequestError Send(const TransportRequest& request) override;
    QuarnWebRequestError GetFinalError() override;
    uint64_t GetResponseCode() override;
    bool IsSynchronous() override { return false; }

    // The first abort sets the code, cancels the platform request and ends the hop.
    void TransportAbort(QuarnWebRequestError code);

    // --- the platform layer's calls ---
    void OnResponseStatus(uint64_t status) override;
    void OnResponseHeader(const char* name, const char* value) override;
    void OnResponse(int64_t expectedLength) override;
    void OnData(const uint8_t* bytes, size_t length, int64_t expectedLength) override;
    void OnError(int64_t platformCode) override;
    void OnComplete() override;
    int OnServerCertificate(const uint8_t* der, size_t length) override;
    const uint8_t* NextBodyChunk(size_t& length) override;
    void BodyChunkSent(size_t bytes) override;

private:
    // True when the callback may act: not aborted, and (timed) the time-out not reached, which aborts.
    bool MayAct(bool timed);
    void FinishHop();
    // The platform request now held, with a reference for the caller; null without one.
    QuarnURLRequest* RetainNative();
    // Takes the held platform request out; the caller destroys it.
    QuarnURLRequest* TakeNative();

    QuarnWebRequestProto* m_Request = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    std::atomic<DownloadHandler*> m_DownloadHandler{nullptr};
    StatusHelper* m_Response = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    // Swapped under m_NativeMutex and used outside it with a reference of its own: destroying one waits
    // for callbacks that may themselves abort.
    std::mutex m_NativeMutex;
    QuarnURLRequest* m_NativeRequest = nullptr; // guarded by m_NativeMutex
    std::atomic<uint64_t> m_Aborted{0};
    std::atomic<uint64_t> m_InFlight{0};
    std::atomic<QuarnWebRequestError> m_Result{QuarnWebRequestError::OK};
    double m_StartTime = 0.0;
    double m_TimeoutSeconds = 0.0;
    // The hop's URL and what its final answer's body brought, for the report of a cut transfer. Set by
    // Send before the platform request starts; the counters move on the delegate thread.
    core::string m_Url{kMemWebRequest};
    std::atomic<bool> m_BodyStarted{false}; // the head of a final answer arrived
    std::atomic<uint64_t> m_BodyBytes{0};
    std::atomic<int64_t> m_BodyExpected{0}; // 0 when unknown
};

// The result code of a platform URL error code.
QuarnWebRequestError MapPlatformError(int64_t platformCode);
