#pragma once
// The analytics back end's REST layer over the engine's web request: a client holding the URL,
// headers and body of one request at a time (a fresh web request for every send, the headers kept
// for all later sends), and downloaders that decide what becomes of the response body: discarded
// (uploads), or written to a file that stays untouched until the first body byte (the configuration
// document). Requests are sent from one thread at a time; downloader callbacks arrive on the web
// request's worker; a released request's late callbacks reach nobody.
#include "Modules/QuarnWebRequest/HeaderHelper.h"
#include "Modules/QuarnWebRequest/WebRequestHandlers.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class QuarnWebRequest;

namespace QuarnEngine::Analytics
{
class RestDownloader;

class IRestDownloaderListener
{
public:
    virtual void OnRestDownloaderDone(RestDownloader& downloader) = 0;

protected:
    virtual ~IRestDownloaderListener() = default;
};

class RestDownloader
{
public:
    virtual ~RestDownloader() = default;
    virtual size_t OnReceiveData(const void* data, size_t size) { return size; }
    virtual void OnReceiveContentLength(uint64_t) {}
    virtual void OnComplete();
    virtual void OnError();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    bool IsFailed() const { return m_Failed.load(std::memory_order_acquire); }
    void Reset();
    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

private:
    void Finish(bool failed);

    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Failed{false};
    IRestDownloaderListener* m_Listener = nullptr;
};

// Writes the body into a file: its folders and the file itself exist after Open, but the file is
// opened for writing (and so emptied) only when the first body byte arrives.
class RestFileDownloader : public RestDownloader
{
public:
    ~RestFileDownloader() override;
    virtual bool Open(const core::string& path);
    size_t OnReceiveData(const void* data, size_t size) override;
    void OnReceiveContentLength(uint64_t size) override { m_ExpectedLength = size; }
    void OnComplete() override;
    void OnError() override;
    uint64_t GetBytesWritten() const { return m_BytesWritten; }
    const core::string& GetPath() const { return m_Path; }

private:
    void CloseFile();

    bool m_Prepared = false;
    bool m_Writing = false;
    bool m_OpenFailed = false;
    core::string m_Path;
    FileAccessor m_File;
    uint64_t m_ExpectedLength = 0;
    uint64_t m_BytesWritten = 0;
};

// Ordered name/value pairs, one per name (letter case ignored).
using WebRequestRestHeaderMap = HeaderHelper;

class WebRequestDownloadHandler;

class WebRequestRestClient
{
public:
    WebRequestRestClient() = default;
    ~WebRequestRestClient();
    WebRequestRestClient(const WebRequestRestClient&) = delete;
    WebRequestRestClient& operator=(const WebRequestRestClient&) = delete;

    const WebRequestRestHeaderMap& GetRequestHeaders() const { return m_RequestHeaders; }
    // The first response's headers, once the request has its responses.
    const WebRequestRestHeaderMap& GetResponseHeaders();
    void SetUrl(const core::string& url) { m_Url = url; }
    const core::string& GetUrl() const { return m_Url; }
    // Not copied until a send; the bytes must live until then.
    void SetPostData(const void* data, uint64_t size);
    void SetDownloadTarget(RestDownloader* downloader) { m_DownloadTarget = downloader; }
    void SetRequestHeader(const core::string& name, const core::string& value);
    std::optional<core::string> GetRequestHeader(const core::string& name) const;
    std::optional<core::string> GetResponseHeader(const core::string& name);
    // 0 when the request was started, 1 when none could be created or sending failed.
    int SendGet();
    int SendPost();
    bool IsDone() const;
    // Aborts a running request, then lets it go.
    void Abort();
    // Aborts a running request and keeps it (any thread while the request is in flight).
    void AbortRequest();
    void Release();
    uint32_t GetResponseCode();

private:
    int Send(uint32_t method);
    bool Prepare();
    // True when sending failed.
    bool Begin();

    core::string m_Url;
    const void* m_PostData = nullptr;
    uint64_t m_PostDataSize = 0;
    RestDownloader* m_DownloadTarget = nullptr;
    QuarnWebRequest* m_Request = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    WebRequestDownloadHandler* m_DownloadHandler = nullptr;
    uint32_t m_ResponseCode = 0;
    WebRequestRestHeaderMap m_RequestHeaders;
    WebRequestRestHeaderMap m_ResponseHeaders;
    core::string m_ContentType;
};

// A file download with its own client (download target: itself) and the bookkeeping of the
// configuration document: the ETag, the file name and the request body.
class WebFileDownloader : public RestFileDownloader
{
public:
    WebFileDownloader() { m_Client.SetDownloadTarget(this); }
    bool Open(const core::string& path) override;
    // A GET without a body, else a POST of it.
    int Send();

    WebRequestRestClient m_Client;
    core::string m_ETag;
    bool m_Changed = false;
    core::string m_FileName;
    core::string m_Body;
};

// Passes everything a web request receives to a downloader until detached; Detach returns only
// once no call into the downloader is running.
class WebRequestDownloadHandler : public DownloadHandler
{
public:
    explicit WebRequestDownloadHandler(RestDownloader* target) : m_Target(target) {}

    size_t ReceiveData(const void* bytes, size_t length) override;
    void ReceiveContentLengthHeader(uint64_t length) override;
    void CompleteContent() override;
    void NotifyAborted() override;
    const uint8_t* GetData() override { return nullptr; }
    uint64_t GetReservedSize() override { return m_BytesReceived; }
    uint64_t GetDataLength() override { return m_BytesReceived; }
    float GetProgress() override;
    void Detach();
    // The pipeline has ended: the request's responses are final.
    bool HasFinished() const { return m_Finished.load(std::memory_order_acquire); }

protected:
    ~WebRequestDownloadHandler() override = default;

private:
    std::mutex m_Mutex;
    RestDownloader* m_Target;
    uint64_t m_ContentLength = 0;
    bool m_Detached = false; // guarded by m_Mutex
    std::atomic<bool> m_Finished{false};
};

// An owned copy of the request body.
class WebRequestUploadHandler : public UploadHandler
{
public:
    WebRequestUploadHandler(const void* data, uint64_t size);

    void Rewind() override { m_Position = 0; }
    uint32_t Read(void* destination, size_t size, size_t count) override;
    const uint8_t* GetDataPointer(size_t& length) override;
    void Advance(uint64_t bytes) override { m_Position += bytes; }
    uint64_t GetRemainingBytes() override { return m_Position < m_Data.size() ? m_Data.size() - m_Position : 0; }
    const uint8_t* GetData() override { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint64_t GetBytesSent() override { return m_Position; }
    float GetProgress() override;

protected:
    ~WebRequestUploadHandler() override = default;

private:
    std::vector<uint8_t> m_Data;
    uint64_t m_Position = 0;
};
} // namespace QuarnEngine::Analytics
