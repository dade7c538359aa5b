#pragma once
// What a web request sends each hop through, and the records of a hop: the request handed to the
// transport and the response it fills. A synchronous transport completes the hop inside Send; an
// asynchronous one calls QuarnWebRequestProto::TransportFinished when the hop ends.
#include "Modules/QuarnWebRequest/HeaderHelper.h"
#include "Modules/QuarnWebRequest/QuarnWebRequestError.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>

class DownloadHandler;
class UploadHandler;
class CertificateHandler;
class QuarnWebRequestProto;

// The record of one response.
class StatusHelper
{
public:
    uint64_t GetStatusCode() const { return m_StatusCode; }
    void SetStatusCode(uint64_t status) { m_StatusCode = status; }
    bool IsError() const { return m_StatusCode >= 400; }
    // False for the redirect statuses and for 100 and 101: another hop or response follows.
    bool IsFinal() const;
    // 300 to 308 except 304 and 306.
    bool IsRedirect() const;
    // As IsRedirect, but a 300 without "Location" is a final answer.
    bool IsFollowableRedirect() const;

    HeaderHelper& GetHeaders() { return m_Headers; }
    const HeaderHelper& GetHeaders() const { return m_Headers; }

private:
    uint64_t m_StatusCode = 0;
    HeaderHelper m_Headers;
};

enum class WebRequestMethod : uint32_t
{
    Get = 0,
    Post = 1,
    Put = 2,
    Head = 3,
    Custom = 4,
};

// One hop, as built by the send step.
struct TransportRequest
{
    core::string url;
    uint64_t timeoutMsec = 0;
    uint32_t method = 0;
    core::string customMethod;
    bool chunked = false;
    const HeaderHelper* requestHeaders = nullptr;
    UploadHandler* uploadHandler = nullptr; // null when this hop carries no body
    DownloadHandler* downloadHandler = nullptr;
    StatusHelper* response = nullptr;
    CertificateHandler* certificateHandler = nullptr;
    QuarnWebRequestProto* request = nullptr;
};

class QuarnWebRequestTransport
{
public:
    virtual ~QuarnWebRequestTransport() = default;
    // Any thread: stop the current hop as soon as possible.
    virtual void Abort() = 0;
    virtual void ReleaseNative() = 0;
    virtual void CancelNative() = 0;
    virtual QuarnWebRequestError GetTransportResult() = 0;
    virtual QuarnWebRequestError Send(const TransportRequest& request) = 0;
    virtual QuarnWebRequestError GetFinalError() = 0;
    virtual uint64_t GetResponseCode() = 0;
    virtual bool IsSynchronous() = 0;
};

// True for "file://" URLs of this machine: an empty host ("file:///p", but not "file:////p"), or the
// local host name or the IPv4 loopback address in any case, followed by the path's "/". A longer host
// that merely starts with one of them ("file://localhost.evil/p") is another machine's, so its path
// can never turn into one relative to the working folder.
bool IsLocalFileUrl(const core::string& url);
// The path of a local file URL: the text after "file://" without a local host name; other texts as
// given. No percent-decoding: the path is read as written.
core::string LocalFilePath(const core::string& url);

// Serves local file URLs through the engine's file accessor, "GET" only, in blocks of kBlockSize.
class TransportVFS : public QuarnWebRequestTransport
{
public:
    static constexpr size_t kBlockSize = 32768;

    void Abort() override { m_Aborted.store(true, std::memory_order_release); }
    void ReleaseNative() override {}
    void CancelNative() override {}
    QuarnWebRequestError GetTransportResult() override;
    QuarnWebRequestError Send(const TransportRequest& request) override;
    QuarnWebRequestError GetFinalError() override { return QuarnWebRequestError::OK; }
    uint64_t GetResponseCode() override { return m_StatusCode; }
    bool IsSynchronous() override { return true; }

private:
    std::atomic<bool> m_Aborted{false};
    uint64_t m_StatusCode = 0;
};

// The text of an HTTP status; "Unknown HTTP status" for codes without one.
const char* GetHTTPStatusString(uint64_t status);
