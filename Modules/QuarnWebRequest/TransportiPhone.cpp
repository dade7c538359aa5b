/*
 * Turns one request hop into a platform URL request and the platform's callbacks back into handler
 * calls, a response record and a result code. Send stores the hop's pointers, builds the headers,
 * then creates and starts the platform request. Status and headers come in first, OnResponse
 * decides between redirect and body, OnData passes blocks on, and OnError records a failure that
 * OnComplete then ends. Most callbacks first ask MayAct, which refuses after an abort and enforces
 * the time-out. FinishHop is the one way a started hop's end reaches the request.
 */
#include "Modules/QuarnWebRequest/TransportiPhone.h"

#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Modules/QuarnWebRequest/WebRequestHandlers.h"
#include "Modules/TLS/Mbedtls.h"
#include "PlatformDependent/PlatformWebRequest/QuarnURLRequest.h"
#include "PlatformDependent/PlatformWebRequest/WebRequestURLSession.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <cinttypes>
#include <cstdio>

namespace TransportiPhoneCpp
{
// Both ends are included and first is the smaller number, so negative ranges start with the code
// further from zero: {-1206, -1201} covers -1203, while the reverse order would match nothing.
struct PlatformErrorRange
{
    int64_t first;
    int64_t last;
    QuarnWebRequestError result;
};
// Everything else is QuarnWebRequestError::Unknown.
const PlatformErrorRange kPlatformErrors[] = {
    {-999, -999, QuarnWebRequestError::Aborted},
    {-1001, -1001, QuarnWebRequestError::Timeout},
    {-1002, -1002, QuarnWebRequestError::MalformattedUrl},
    {-1003, -1003, QuarnWebRequestError::CannotResolveHost},
    {-1005, -1004, QuarnWebRequestError::CannotConnectToHost},
    {-1007, -1007, QuarnWebRequestError::TooManyRedirects},
    {-1009, -1009, QuarnWebRequestError::NoInternetConnection},
    {-1010, -1010, QuarnWebRequestError::InvalidRedirect},
    {-1016, -1015, QuarnWebRequestError::UnrecognizedContentEncoding},
    {-1102, -1102, QuarnWebRequestError::ReadError},
    {-1200, -1200, QuarnWebRequestError::SSLCannotConnect},
    {-1206, -1201, QuarnWebRequestError::SSLCertificateError},
    {-3003, -3003, QuarnWebRequestError::WriteError},
    {-72007, -72007, QuarnWebRequestError::Timeout},
    {122, 122, QuarnWebRequestError::LoginFailed},
    {300, 300, QuarnWebRequestError::SSLNotSupported},
    {303, 303, QuarnWebRequestError::HeaderNameContainsInvalidCharacters},
    {305, 305, QuarnWebRequestError::MalformattedUrl},
    {306, 306, QuarnWebRequestError::CannotResolveProxy},
};

// For a custom method the pointer leads into the request's own string, so it is valid only as long
// as the request is. The final return is reached only by a number outside the enumeration.
const char* MethodText(const TransportRequest& request)
{
    switch (static_cast<WebRequestMethod>(request.method))
    {
        case WebRequestMethod::Get: return "GET";
        case WebRequestMethod::Post: return "POST";
        case WebRequestMethod::Put: return "PUT";
        case WebRequestMethod::Head: return "HEAD";
        case WebRequestMethod::Custom: return request.customMethod.c_str();
    }
    return "unknown";
}
} // namespace TransportiPhoneCpp

// Scans the table and takes the first range that holds the code. -1004 lies within -1005 to -1004
// and gives CannotConnectToHost; -1008 lies in no range and gives Unknown.
QuarnWebRequestError MapPlatformError(int64_t platformCode)
{
    for (const auto& range : TransportiPhoneCpp::kPlatformErrors)
        if (platformCode >= range.first && platformCode <= range.last)
            return range.result;
    return QuarnWebRequestError::Unknown;
}

// Destroying the platform request waits for its callbacks, so it is done in the destructor's body,
// while the members those callbacks use still exist.
TransportiPhone::~TransportiPhone()
{
    if (QuarnURLRequest* native = TakeNative())
        DestroyURLRequest(native);
}

QuarnURLRequest* TransportiPhone::RetainNative()
{
    // The reference is taken under the lock: between reading the pointer and retaining it, another
    // thread could otherwise take the request out and destroy it.
    std::lock_guard<std::mutex> lock(m_NativeMutex);
    if (m_NativeRequest != nullptr)
        m_NativeRequest->Retain();
    return m_NativeRequest;
}

// Reading and clearing under one lock gives the pointer to a single caller, so it is destroyed
// once. Callers destroy it after the lock is gone: a callback that aborts needs this mutex, and
// destruction waits for that callback, so holding the lock would deadlock.
QuarnURLRequest* TransportiPhone::TakeNative()
{
    std::lock_guard<std::mutex> lock(m_NativeMutex);
    QuarnURLRequest* native = m_NativeRequest;
    m_NativeRequest = nullptr;
    return native;
}

void TransportiPhone::ReleaseNative()
{
    if (QuarnURLRequest* native = TakeNative())
        DestroyURLRequest(native);
}

// Only stops the transfer and leaves the pointer in place; destroying it is left to ReleaseNative,
// the next Send or the destructor.
void TransportiPhone::CancelNative()
{
    if (QuarnURLRequest* native = RetainNative())
    {
        AbortURLRequest(native);
        native->Release();
    }
}

QuarnWebRequestError TransportiPhone::GetFinalError()
{
    // An HTTP error status outranks the transport's result: a 404 whose connection is then lost
    // still reports GenericHttpError.
    if (m_Response != nullptr && m_Response->GetStatusCode() >= 400)
        return QuarnWebRequestError::GenericHttpError;
    return GetTransportResult();
}

uint64_t TransportiPhone::GetResponseCode()
{
    return m_Response != nullptr ? m_Response->GetStatusCode() : 0;
}

void TransportiPhone::TransportAbort(QuarnWebRequestError code)
{
    // The order matters from here on. The flag goes first so that callbacks stop acting, and the
    // code is stored before FinishHop, which reads it to report the end. A second abort returns
    // here and can't replace the first one's code.
    if (m_Aborted.exchange(1, std::memory_order_acq_rel) != 0)
        return;
    m_Result.store(code, std::memory_order_release);
    CancelNative();
    FinishHop();
}

void TransportiPhone::FinishHop()
{
    // Whoever swaps out the 1 reports the end; everyone later finds 0. The flag is cleared before
    // the call, so a next hop started from within it keeps the 1 its own Send stores.
    if (m_InFlight.exchange(0, std::memory_order_acq_rel) == 1)
        m_Request->TransportFinished(GetTransportResult());
}

QuarnWebRequestError TransportiPhone::Send(const TransportRequest& request)
{
    // These are plain pointers without references of their own, so the caller must keep the
    // objects alive until the hop has ended.
    m_Request = request.request;
    m_UploadHandler = request.uploadHandler;
    m_DownloadHandler.store(request.downloadHandler, std::memory_order_release);
    m_Response = request.response;
    m_CertificateHandler = request.certificateHandler;
    // No platform request exists yet and m_InFlight isn't set, so this abort is reported by the
    // return value and not through TransportFinished.
    if (m_Aborted.load(std::memory_order_acquire) != 0)
        return QuarnWebRequestError::Aborted;
    const char* method = TransportiPhoneCpp::MethodText(request);
    m_StartTime = GetTimeSinceStartup();
    // 2500 ms becomes 2.5 s, counted from this Send; 0 turns off the check in MayAct.
    m_TimeoutSeconds = static_cast<double>(request.timeoutMsec) / 1000.0;

    HeaderHelper headers;
    if (request.requestHeaders != nullptr)
        for (size_t i = 0; i < request.requestHeaders->size(); ++i)
            headers.SetHeader((*request.requestHeaders)[i].name, (*request.requestHeaders)[i].value, true);
    // Without an upload handler the size is 0, and a hop that isn't chunked then announces a
    // Content-Length of 0.
    const uint64_t uploadSize = m_UploadHandler != nullptr ? m_UploadHandler->GetRemainingBytes() : 0;
    if (request.chunked)
        headers.SetHeader("Transfer-Encoding", "chunked", true);
    else
    {
        // The largest 64-bit value has 20 digits, so it fits with its terminator.
        char length[32];
        std::snprintf(length, sizeof(length), "%llu", static_cast<unsigned long long>(uploadSize));
        headers.SetHeader("Content-Length", length, true);
    }
    HTTPHeaderFields dictionary = NewHeaderDictionary(headers.size());
    for (size_t i = 0; i < headers.size(); ++i)
        SetHeaderDictionaryEntry(dictionary, headers[i].name.c_str(), headers[i].value.c_str());
    // All bits set means no time-out and has to be caught before the division, which would turn it
    // into an ordinary, very large number.
    const uint64_t platformTimeout = request.timeoutMsec == ~0ull ? kURLRequestNoTimeout : request.timeoutMsec / 1000;

    // The previous hop's platform request must be gone before m_InFlight is set below: a late
    // OnComplete from it would end the new hop.
    if (QuarnURLRequest* previous = TakeNative())
        DestroyURLRequest(previous);
    m_Url.assign(request.url.data(), request.url.size());
    m_BodyStarted.store(false, std::memory_order_release);
    m_BodyBytes.store(0, std::memory_order_release);
    m_BodyExpected.store(0, std::memory_order_release);
    // Set before the start, because callbacks may run before StartURLRequest returns; an end that
    // found 0 here would never be reported.
    m_InFlight.store(1, std::memory_order_release);
    QuarnURLRequest* native = CreateURLRequest(this, method, dictionary, request.url.c_str());
    {
        // Published before the start, so an abort made from the very first callback finds a
        // request to cancel.
        std::lock_guard<std::mutex> lock(m_NativeMutex);
        m_NativeRequest = native;
    }
    StartURLRequest(native, uploadSize, platformTimeout, m_CertificateHandler != nullptr);
    // An abort that came after the check above found no platform request to cancel.
    if (m_Aborted.load(std::memory_order_acquire) != 0)
        CancelNative();
    // OK says only that the hop was handed over. How it went arrives later through
    // TransportFinished.
    return QuarnWebRequestError::OK;
}

bool TransportiPhone::MayAct(bool timed)
{
    if (m_Aborted.load(std::memory_order_acquire) != 0)
        return false;
    // Time is looked at only when a callback comes in, so this doesn't notice a silent connection;
    // that is left to the time-out given to the platform. With 1500 ms, a timed callback at 1.5 s
    // or later aborts the hop with Timeout.
    if (timed && m_TimeoutSeconds > 0.0 && GetTimeSinceStartup() - m_StartTime >= m_TimeoutSeconds)
    {
        TransportAbort(QuarnWebRequestError::Timeout);
        return false;
    }
    return true;
}

void TransportiPhone::OnResponseStatus(uint64_t status)
{
    if (!MayAct(false))
        return;
    m_Response->SetStatusCode(status);
    // The code is recorded, but the transfer goes on: OnData doesn't look at m_Result, so the body
    // of an error answer still reaches the handler.
    if (status >= 400)
        m_Result.store(QuarnWebRequestError::GenericHttpError, std::memory_order_release);
}

void TransportiPhone::OnResponseHeader(const char* name, const char* value)
{
    if (!MayAct(true))
        return;
    m_Response->GetHeaders().SetHeader(name, value, false);
}

// Status and headers must be in m_Response by now, as both the handler and the redirect test read
// them. The handler is shown a redirect's headers too.
void TransportiPhone::OnResponse(int64_t expectedLength)
{
    if (!MayAct(true))
        return;
    DownloadHandler* handler = m_DownloadHandler.load(std::memory_order_acquire);
    if (handler != nullptr)
        handler->ReceiveResponseHeaders(m_Response->GetHeaders());
    if (m_Response->IsFollowableRedirect())
    {
        // The hop ends at the redirect's head: its body never reaches the handler.
        FinishHop();
        return;
    }
    // Stored before m_BodyStarted, so OnError, which reads that flag first, sees the matching
    // length.
    m_BodyExpected.store(expectedLength, std::memory_order_release);
    m_BodyStarted.store(true, std::memory_order_release);
    if (expectedLength != 0 && handler != nullptr)
        handler->ReceiveContentLengthHeader(static_cast<uint32_t>(expectedLength));
}

void TransportiPhone::OnData(const uint8_t* bytes, size_t length, int64_t expectedLength)
{
    if (!MayAct(true) || m_Response->IsFollowableRedirect())
        return;
    // Counted even without a handler, as OnError's report needs the figure.
    m_BodyBytes.fetch_add(length, std::memory_order_acq_rel);
    m_BodyExpected.store(expectedLength, std::memory_order_release);
    if (DownloadHandler* handler = m_DownloadHandler.load(std::memory_order_acquire))
    {
        handler->ReceiveContentLengthHeader(static_cast<uint64_t>(expectedLength));
        handler->ReceiveData(bytes, length);
    }
}

// Records the failure without ending the hop; OnComplete has to follow for that.
void TransportiPhone::OnError(int64_t platformCode)
{
    // A connection lost after a final answer's head cut its body short: the host was reached, which the
    // platform code's own result (that of a host not reached) would deny.
    const bool cut = platformCode == static_cast<int64_t>(URLErrorCode::NetworkConnectionLost) &&
                     m_BodyStarted.load(std::memory_order_acquire);
    QuarnWebRequestError expected = QuarnWebRequestError::OK;
    // Only an OK is replaced, so the first result stays: when a time-out has cancelled the
    // platform request and -999 comes back, the code remains Timeout. Only a cut that was recorded
    // here goes on to the warning.
    if (!m_Result.compare_exchange_strong(expected,
                                          cut ? QuarnWebRequestError::FailedToReceiveData : MapPlatformError(platformCode),
                                          std::memory_order_acq_rel) ||
        !cut)
        return;
    const auto received = static_cast<unsigned long long>(m_BodyBytes.load(std::memory_order_acquire));
    const int64_t announced = m_BodyExpected.load(std::memory_order_acquire);
    // With 5000 bytes announced and 1000 received the message reads "1000 of 5000 bytes of the
    // body"; with an unknown length, "1000 bytes of the body".
    const core::string of = announced > 0 ? Format(" of %lld", static_cast<long long>(announced)) : core::string();
    WarningString(Format("The transfer of %s was cut: the connection was lost after %llu%s bytes of the body",
                         m_Url.c_str(), received, of.c_str())
                      .c_str());
}

// Ends the hop after success and failure alike. After a redirect's head or an abort, FinishHop
// finds the hop already ended and does nothing.
void TransportiPhone::OnComplete()
{
    m_DownloadHandler.store(nullptr, std::memory_order_release);
    FinishHop();
}

int TransportiPhone::OnServerCertificate(const uint8_t* der, size_t length)
{
    if (m_CertificateHandler == nullptr)
        return 0;
    // The handler sees the certificates the TLS module parsed; bytes that are no certificate refuse the server.
    TLSErrorState state = TLSErrorStateCreate();
    TLSCertificateList* list = TLSCertificateListParseDer(der, length, &state);
    if (list == nullptr)
        return 0;
    dynamic_array<dynamic_array<uint8_t>> certificates(kMemWebRequest);
    const TLSRef listRef = TLSCertificateListGetRef(list, &state);
    // No count is asked for: the loop runs until the list gives an invalid handle for the index.
    for (size_t index = 0;; ++index)
    {
        const TLSRef certificate = TLSCertificateListGetCertificate(listRef, index, &state);
        if (certificate == kTLSInvalidHandle)
            break;
        dynamic_array<uint8_t>& bytes = certificates.emplace_back(kMemWebRequest);
        // The first export has no buffer and serves to learn the size; the second fills the bytes.
        bytes.resize_uninitialized(TLSCertificateExportDer(certificate, nullptr, 0, &state));
        TLSCertificateExportDer(certificate, bytes.data(), bytes.size(), &state);
    }
    // The list can go before the handler is asked, since certificates holds copies.
    TLSCertificateListFree(list);
    return m_CertificateHandler->ValidateCertificate(certificates);
}

const uint8_t* TransportiPhone::NextBodyChunk(size_t& length)
{
    // Length comes in as the most the caller can take and goes out as what is offered. Null with 0
    // means there is nothing to send, which is also the answer once the hop is aborted or timed
    // out.
    if (!MayAct(true) || m_UploadHandler == nullptr)
    {
        length = 0;
        return nullptr;
    }
    return m_UploadHandler->GetDataPointer(length);
}

// Moves the read position by what was really sent. If 4096 bytes were offered and 1000 went out,
// the next chunk starts 1000 bytes further on.
void TransportiPhone::BodyChunkSent(size_t bytes)
{
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Advance(bytes);
}
