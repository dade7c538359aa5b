#pragma once
// The handlers a web request moves its body through: a download handler receives the response body
// and the request's lifecycle notifications, an upload handler supplies the request body, a
// certificate handler may judge the server's certificate. Each is reference counted and shared by the
// request and its script wrapper, which a handler holds only weakly. The pipeline calls a request's
// handlers from one thread at a time (a background worker); script code reads them on the main
// thread once the request is done, and polls its progress while it runs: reference counts and the
// progress figures are atomic.
#include "Modules/QuarnWebRequest/HeaderHelper.h"
#include "Modules/QuarnWebRequest/QuarnWebRequestError.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Utilities/NonCopyable.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "Modules/QuarnWebRequest/WebRequestMemory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class DownloadHandler : public NonCopyable
{
public:
    DownloadHandler();

    void AddReference() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // The release that reaches 0 destroys the handler.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    virtual void ScriptObjectDetaching(ScriptingObjectPtr object) {}
    virtual void ScriptObjectAttached(ScriptingObjectPtr object) {}
    // Bytes consumed; fewer than length stops the transfer.
    virtual size_t ReceiveData(const void* bytes, size_t length) = 0;
    virtual void ReceiveContentLengthHeader(uint64_t length) = 0;
    virtual void PrepareCompletion() {}
    virtual void CompleteContent() = 0;
    virtual bool CompletesOnMainThread() { return false; }
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetReservedSize() = 0;
    virtual uint64_t GetDataLength() = 0;
    virtual float GetProgress() = 0;
    // Records the start time; a code other than 0 answers the request without a transfer.
    virtual QuarnWebRequestError BeginReceiving();
    virtual void NotifyAborted() {}
    // Keeps the value of "Content-Type" when the headers have one.
    virtual void ReceiveResponseHeaders(const HeaderHelper& headers);
    virtual bool IsContentComplete() { return m_ContentComplete; }
    virtual QuarnWebRequestError GetFinalResult() { return QuarnWebRequestError::OK; }
    virtual bool IsBusy() { return false; }
    virtual double EstimateSecondsRemaining();

    const core::string& GetContentType() const { return m_ContentType; }
    uint64_t GetBytesReceived() const { return m_BytesReceived; }

    // Drops the current wrapper (telling the handler first) and binds the given one weakly (null: none).
    void BindScriptObject(ScriptingObjectPtr object);

protected:
    template <class T> friend void DeleteWebRequestObject(T*);
    virtual ~DownloadHandler();

    ScriptingGCHandle m_ScriptObject;
    std::atomic<bool> m_ContentComplete{false};
    std::atomic<int32_t> m_RefCount{1};
    std::atomic<uint64_t> m_BytesReceived{0};
    double m_StartTime = 0.0;
    core::string m_ContentType;
};

// The body kept in memory.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    DownloadHandlerBuffer();

    size_t ReceiveData(const void* bytes, size_t length) override;
    // Reserves exactly the announced length, so the progress is exact.
    void ReceiveContentLengthHeader(uint64_t length) override;
    void CompleteContent() override { m_ContentComplete = true; }
    const uint8_t* GetData() override { return m_Data.data(); }
    uint64_t GetReservedSize() override { return m_Data.capacity(); }
    uint64_t GetDataLength() override { return m_Data.size(); }
    // 1 once complete, else received over reserved (0 before any reservation), at most 1.
    float GetProgress() override;

protected:
    ~DownloadHandlerBuffer() override = default;

private:
    dynamic_array<uint8_t> m_Data;
    // The array's capacity as the worker last left it, for the main thread's progress.
    std::atomic<uint64_t> m_Reserved{0};
};

class UploadHandler : public NonCopyable
{
public:
    UploadHandler();

    void AddReference() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    virtual void ScriptObjectDetaching(ScriptingObjectPtr object) {}
    virtual void ScriptObjectAttached(ScriptingObjectPtr object) {}
    virtual void Rewind() = 0;
    // Bytes copied into destination (at most size x count); 0 at the end; kReadNoData without a body.
    virtual uint32_t Read(void* destination, size_t size, size_t count) = 0;
    // The first unread byte, with length lowered to the bytes that follow it; null and 0 at the end.
    virtual const uint8_t* GetDataPointer(size_t& length) = 0;
    virtual void Advance(uint64_t bytes) = 0;
    virtual uint64_t GetRemainingBytes() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetBytesSent() = 0;
    virtual float GetProgress() = 0;

    static constexpr uint32_t kReadNoData = 0xFFFFFFFFu;

    const core::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const core::string& type) { m_ContentType.assign(type.data(), type.size()); }

    void BindScriptObject(ScriptingObjectPtr object);

protected:
    template <class T> friend void DeleteWebRequestObject(T*);
    virtual ~UploadHandler();

    std::atomic<int32_t> m_RefCount{1};
    ScriptingGCHandle m_ScriptObject;
    core::string m_ContentType;
};

// An owned copy of a byte array as the body.
class UploadHandlerRaw : public UploadHandler
{
public:
    UploadHandlerRaw(const void* bytes, size_t length);

    void Rewind() override { m_ReadPosition = 0; }
    uint32_t Read(void* destination, size_t size, size_t count) override;
    const uint8_t* GetDataPointer(size_t& length) override;
    void Advance(uint64_t bytes) override { m_ReadPosition += bytes; }
    uint64_t GetRemainingBytes() override;
    const uint8_t* GetData() override { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint64_t GetBytesSent() override { return m_ReadPosition; }
    float GetProgress() override;

protected:
    ~UploadHandlerRaw() override = default;

private:
    dynamic_array<uint8_t> m_Data;
    uint64_t m_ReadPosition = 0;
};

// Judges a server's certificate chain; a request without one takes the platform's
// default trust.
class CertificateHandler : public NonCopyable
{
public:
    CertificateHandler() = default;

    void AddReference() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Non-zero accepts the chain.
    virtual int ValidateCertificate(const dynamic_array<dynamic_array<uint8_t>>& certificates) { return 0; }

protected:
    template <class T> friend void DeleteWebRequestObject(T*);
    virtual ~CertificateHandler() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
};
