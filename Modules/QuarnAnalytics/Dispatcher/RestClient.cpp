/*
 * Carries one HTTP exchange at a time and routes the response body to a downloader. A send drops
 * the previous request, builds a new one with handlers for the upload and the download, copies the
 * kept headers onto it and starts it. Response bytes and the end of the transfer pass through the
 * download handler to its target, which stores or discards them and sets its done and failed
 * flags. The handler's mutex joins the two sides: after Release has detached it, callbacks no
 * longer reach the target.
 */
#include "Modules/QuarnAnalytics/Dispatcher/RestClient.h"

#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Modules/QuarnWebRequest/WebRequestMemory.h"
#include "Runtime/FileUtilities/FileUtilities.h"

#include <algorithm>
#include <cstring>

namespace QuarnEngine::Analytics
{
namespace RestClientCpp
{
constexpr int kStarted = 0;
constexpr int kNotStarted = 1;

// Gives "a/b" for "a/b/c.json", and an empty text for "c.json" or "/c.json", which Open takes as
// no folder to create.
core::string ParentFolder(const core::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == core::string::npos ? core::string() : path.substr(0, slash);
}
} // namespace RestClientCpp

// --- downloaders ---

void RestDownloader::Finish(bool failed)
{
    // The failed flag is stored before the done flag, so a thread that sees IsDone() true also
    // reads the matching IsFailed(). The listener comes last, when both are set. If the call came
    // through WebRequestDownloadHandler, that handler's mutex is still held, so the listener must
    // not release or resend through the same client: Detach would lock the mutex again.
    m_Failed.store(failed, std::memory_order_release);
    m_Done.store(true, std::memory_order_release);
    if (m_Listener != nullptr)
        m_Listener->OnRestDownloaderDone(*this);
}

void RestDownloader::OnComplete()
{
    Finish(false);
}

void RestDownloader::OnError()
{
    Finish(true);
}

// Clears the two flags only; the listener stays, and a file downloader's own state is renewed by
// Open.
void RestDownloader::Reset()
{
    m_Done.store(false, std::memory_order_release);
    m_Failed.store(false, std::memory_order_release);
}

RestFileDownloader::~RestFileDownloader()
{
    CloseFile();
}

void RestFileDownloader::CloseFile()
{
    // m_Writing is true only while m_File is open, so completion, error and destructor can all
    // come here and the file is closed once.
    if (m_Writing)
        m_File.Close();
    m_Writing = false;
}

bool RestFileDownloader::Open(const core::string& path)
{
    if (m_Prepared)
        CloseFile();
    m_Prepared = false;
    m_OpenFailed = false;
    m_BytesWritten = 0;
    m_Path = path;
    const core::string parent = RestClientCpp::ParentFolder(path);
    // The folders must exist before the file can be created, so the order of the two tests
    // matters. On failure m_Prepared stays false and OnReceiveData takes no bytes.
    if ((!parent.empty() && !CreateDirectoryIfMissing(parent, true)) || !EnsureFileExists(path))
    {
        m_OpenFailed = true;
        return false;
    }
    m_Prepared = true;
    return true;
}

size_t RestFileDownloader::OnReceiveData(const void* data, size_t size)
{
    if (m_OpenFailed || !m_Prepared)
        return 0;
    if (!m_Writing)
    {
        // A failed open is remembered, so later chunks return 0 without another try until the next
        // Open.
        if (!m_File.Open(m_Path, FileOpenMode::Write))
        {
            m_OpenFailed = true;
            return 0;
        }
        m_Writing = true;
    }
    uint64_t written = 0;
    m_File.Write(size, data, written);
    m_BytesWritten += written;
    return static_cast<size_t>(written);
}

void RestFileDownloader::OnComplete()
{
    // Closed before the base class reports the end, so whoever sees IsDone() or gets the listener
    // call finds the file already closed.
    CloseFile();
    RestDownloader::OnComplete();
}

void RestFileDownloader::OnError()
{
    // Closed first, as in OnComplete. Bytes already written stay in the file, so IsFailed() must
    // be checked before its content is used.
    CloseFile();
    RestDownloader::OnError();
}

bool WebFileDownloader::Open(const core::string& path)
{
    m_FileName = path;
    return RestFileDownloader::Open(path);
}

int WebFileDownloader::Send()
{
    if (m_Body.empty())
    {
        // Drops a body left from an earlier send; Prepare would otherwise attach it to the GET.
        m_Client.SetPostData(nullptr, 0);
        return m_Client.SendGet();
    }
    // The client gets a pointer into m_Body, and SendPost copies the bytes while preparing the
    // request, so m_Body may change once Send has returned.
    m_Client.SetPostData(m_Body.data(), m_Body.size());
    return m_Client.SendPost();
}

// --- web request handlers ---

size_t WebRequestDownloadHandler::ReceiveData(const void* bytes, size_t length)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Claiming the full length lets a detached request run on without touching m_Target.
    if (m_Detached)
        return length;
    m_BytesReceived += length;
    m_Target->OnReceiveData(bytes, length);
    // Every byte counts as consumed, so a file that cannot be written never fails the request.
    return length;
}

void WebRequestDownloadHandler::ReceiveContentLengthHeader(uint64_t length)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Detached)
        return;
    m_ContentLength = length;
    m_Target->OnReceiveContentLength(length);
}

void WebRequestDownloadHandler::CompleteContent()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ContentComplete = true;
    // The end is told once, however often the request reports it.
    if (!m_Finished.exchange(true, std::memory_order_acq_rel) && !m_Detached)
        m_Target->OnComplete();
}

// Shares m_Finished with CompleteContent, so the downloader hears of one end only, whichever comes
// first; an abort after completion does not turn it into a failure.
void WebRequestDownloadHandler::NotifyAborted()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Finished.exchange(true, std::memory_order_acq_rel) && !m_Detached)
        m_Target->OnError();
}

float WebRequestDownloadHandler::GetProgress()
{
    // With 256 of 1024 bytes received the result is 0.25. Without a known length it stays at 0.5
    // until the content is complete.
    if (m_ContentComplete)
        return 1.0f;
    if (m_ContentLength != 0)
        return static_cast<float>(static_cast<double>(m_BytesReceived) / static_cast<double>(m_ContentLength));
    return 0.5f;
}

void WebRequestDownloadHandler::Detach()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Detached = true;
}

WebRequestUploadHandler::WebRequestUploadHandler(const void* data, uint64_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes != nullptr && size != 0)
        m_Data.assign(bytes, bytes + size);
}

uint32_t WebRequestUploadHandler::Read(void* destination, size_t size, size_t count)
{
    if (m_Data.empty())
        return kReadNoData;
    const uint64_t remaining = GetRemainingBytes();
    // The request is for size times count bytes, cut to what is left, and the result counts bytes,
    // not items. With 10 bytes, position 8, size 4 and count 4, min(16, 2) copies 2. The next call
    // returns 0, which marks the end, while kReadNoData means there was no body at all.
    const uint64_t wanted = std::min<uint64_t>(static_cast<uint64_t>(size) * count, remaining);
    if (wanted == 0)
        return 0;
    memcpy(destination, m_Data.data() + m_Position, static_cast<size_t>(wanted));
    m_Position += wanted;
    return static_cast<uint32_t>(wanted);
}

const uint8_t* WebRequestUploadHandler::GetDataPointer(size_t& length)
{
    const uint64_t remaining = GetRemainingBytes();
    if (remaining == 0)
    {
        length = 0;
        return nullptr;
    }
    // length comes in as the most the caller wants and goes out as what is there: 8 wanted at
    // position 6 of 10 gives 4. The position moves only through Advance.
    length = static_cast<size_t>(std::min<uint64_t>(length, remaining));
    return m_Data.data() + m_Position;
}

float WebRequestUploadHandler::GetProgress()
{
    if (m_Data.empty())
        return 1.0f;
    // Advance adds without a limit, so the position is capped here to keep the result at 1 or
    // below.
    return static_cast<float>(static_cast<double>(std::min<uint64_t>(m_Position, m_Data.size())) /
                              static_cast<double>(m_Data.size()));
}

// --- client ---

WebRequestRestClient::~WebRequestRestClient()
{
    Abort();
}

void WebRequestRestClient::SetPostData(const void* data, uint64_t size)
{
    m_PostData = data;
    m_PostDataSize = size;
}

void WebRequestRestClient::SetRequestHeader(const core::string& name, const core::string& value)
{
    // Kept a second time because Prepare hands it to the upload handler; it must be set before the
    // send.
    if (name == "Content-Type")
        m_ContentType = value;
    m_RequestHeaders.SetHeader(name, value, true);
}

std::optional<core::string> WebRequestRestClient::GetRequestHeader(const core::string& name) const
{
    if (const core::string* value = m_RequestHeaders.FindHeader(name))
        return *value;
    return std::nullopt;
}

const WebRequestRestHeaderMap& WebRequestRestClient::GetResponseHeaders()
{
    // The handler's finish counts as well as the request's own IsDone(). Before either, the map is
    // returned empty and nothing is stored, so a later call can still fill it.
    const bool final = m_Request != nullptr && (m_Request->IsDone() || (m_DownloadHandler != nullptr && m_DownloadHandler->HasFinished()));
    if (final && m_ResponseHeaders.size() == 0 && m_Request->GetResponseCount() != 0)
    {
        const HeaderHelper& first = m_Request->GetResponse(0).GetHeaders();
        for (size_t i = 0; i < first.size(); ++i)
            m_ResponseHeaders.SetHeader(first[i].name, first[i].value, true);
    }
    return m_ResponseHeaders;
}

std::optional<core::string> WebRequestRestClient::GetResponseHeader(const core::string& name)
{
    const WebRequestRestHeaderMap& headers = GetResponseHeaders();
    if (const core::string* value = headers.FindHeader(name))
        return *value;
    // "ETag" is tried as given, then as "ETAG". Only a to z are changed, so the result does not
    // depend on the locale.
    core::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    if (const core::string* value = headers.FindHeader(upper))
        return *value;
    return std::nullopt;
}

void WebRequestRestClient::Release()
{
    if (m_DownloadHandler != nullptr)
    {
        // Detached before the reference is dropped, because a request still running may hold the
        // handler longer and go on calling it.
        m_DownloadHandler->Detach();
        m_DownloadHandler->Release();
        m_DownloadHandler = nullptr;
    }
    if (m_UploadHandler != nullptr)
    {
        m_UploadHandler->Release();
        m_UploadHandler = nullptr;
    }
    if (m_Request != nullptr)
    {
        m_Request->Release();
        m_Request = nullptr;
    }
    // GetResponseHeaders copies only into an empty map, so old entries would hide the next
    // request's headers. The response code is not cleared here; Prepare does that.
    m_ResponseHeaders.clear();
}

bool WebRequestRestClient::Prepare()
{
    Release();
    m_ResponseCode = 0;
    m_Request = QuarnWebRequest::Create();
    if (m_Request == nullptr)
        return false;
    if (m_Request->IsModifiable())
        m_Request->SetUrl(m_Url);
    if (m_PostData != nullptr && m_PostDataSize != 0)
    {
        m_UploadHandler = NewWebRequestObject<WebRequestUploadHandler>(m_PostData, m_PostDataSize);
        m_UploadHandler->SetContentType(m_ContentType);
    }
    if (m_DownloadTarget != nullptr)
        m_DownloadHandler = NewWebRequestObject<WebRequestDownloadHandler>(m_DownloadTarget);
    if (m_Request->IsModifiable())
    {
        if (m_UploadHandler != nullptr)
            m_Request->SetUploadHandler(m_UploadHandler);
        if (m_DownloadHandler != nullptr)
            m_Request->SetDownloadHandler(m_DownloadHandler);
    }
    return true;
}

bool WebRequestRestClient::Begin()
{
    // A header the request's validation refuses is left out.
    for (size_t i = 0; i < m_RequestHeaders.size(); ++i)
        m_Request->SetRequestHeader(m_RequestHeaders[i].name, m_RequestHeaders[i].value);
    return m_Request->SendRequest() != QuarnWebRequestError::OK;
}

int WebRequestRestClient::Send(uint32_t method)
{
    // After this return there is no request and IsDone() stays false, so a caller must check the
    // result rather than wait.
    if (!Prepare())
        return RestClientCpp::kNotStarted;
    // Setting the method also clears a custom one.
    if (m_Request->IsModifiable())
        m_Request->SetMethod(method);
    return Begin() ? RestClientCpp::kNotStarted : RestClientCpp::kStarted;
}

int WebRequestRestClient::SendGet()
{
    return Send(static_cast<uint32_t>(WebRequestMethod::Get));
}

int WebRequestRestClient::SendPost()
{
    return Send(static_cast<uint32_t>(WebRequestMethod::Post));
}

bool WebRequestRestClient::IsDone() const
{
    return m_Request != nullptr && m_Request->IsDone();
}

void WebRequestRestClient::AbortRequest()
{
    // The handlers stay attached, so the downloader can still be told of the end through
    // NotifyAborted.
    if (m_Request != nullptr && m_Request->IsExecuting())
        m_Request->Abort();
}

void WebRequestRestClient::Abort()
{
    if (m_Request == nullptr)
        return;
    AbortRequest();
    Release();
}

uint32_t WebRequestRestClient::GetResponseCode()
{
    // 0 stands for not known yet, so the request is asked again until it gives another value. That
    // value then outlives Release, until the next Prepare.
    if (m_ResponseCode == 0 && m_Request != nullptr)
        m_ResponseCode = static_cast<uint32_t>(m_Request->GetResponseCode());
    return m_ResponseCode;
}
} // namespace QuarnEngine::Analytics
