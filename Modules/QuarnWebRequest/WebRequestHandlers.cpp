/*
 * Implements the counting and script binding the handlers share, and the two bodies kept in
 * memory. DownloadHandlerBuffer appends each received block to one array and publishes its figures
 * as atomics for a main thread that polls. UploadHandlerRaw serves its own copy of the bytes from
 * a single read position, either copied out by Read or lent by GetDataPointer and then moved on
 * with Advance.
 */
#include "Modules/QuarnWebRequest/WebRequestHandlers.h"

#include "Modules/QuarnWebRequest/WebRequestMemory.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <algorithm>
#include <cstring>

namespace WebRequestHandlersCpp
{
// The release that reaches 0 deletes; acquire-release so the deleting thread sees every write.
template <class T> void ReleaseHandler(std::atomic<int32_t>& count, T* handler)
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last reference. A new
    // handler starts at 1 and a second owner makes it 2: the first release sees 2, the second sees
    // 1 and deletes.
    if (count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DeleteWebRequestObject(handler);
}

template <class T> void Bind(T& handler, ScriptingGCHandle& handle, ScriptingObjectPtr object)
{
    // The old object is announced as detaching while the handle can still resolve it. Binding null
    // stops after this step and leaves the handler unbound.
    if (handle.HasTarget())
    {
        handler.ScriptObjectDetaching(handle.Resolve());
        handle.Release();
    }
    if (object != nullptr)
    {
        handle.AcquireWeak(object);
        handler.ScriptObjectAttached(object);
    }
}
} // namespace WebRequestHandlersCpp

DownloadHandler::DownloadHandler() : m_ContentType(kMemWebRequest)
{
}

DownloadHandler::~DownloadHandler()
{
    // Frees the handle without calling ScriptObjectDetaching: in a base destructor the derived
    // part is already gone, so an override wouldn't be reached.
    if (m_ScriptObject.HasTarget())
        m_ScriptObject.Release();
}

void DownloadHandler::Release()
{
    WebRequestHandlersCpp::ReleaseHandler(m_RefCount, this);
}

QuarnWebRequestError DownloadHandler::BeginReceiving()
{
    m_StartTime = GetTimeSinceStartup();
    return QuarnWebRequestError::OK;
}

void DownloadHandler::ReceiveResponseHeaders(const HeaderHelper& headers)
{
    if (const core::string* type = headers.FindHeader("Content-Type"))
        m_ContentType.assign(type->data(), type->size());
}

double DownloadHandler::EstimateSecondsRemaining()
{
    const double received = static_cast<uint32_t>(m_BytesReceived);
    const double length = static_cast<uint32_t>(GetDataLength());
    // The floor keeps the rate finite right after the start: 500 bytes after 0.02 s count as 500 /
    // 0.1 = 5000 per second.
    const double elapsed = std::max(GetTimeSinceStartup() - m_StartTime, 0.1);
    if (received <= 0.0)
        return 0.0; // no byte received: no rate to estimate from
    return std::max(length - received, 0.0) / (received / elapsed);
}

void DownloadHandler::BindScriptObject(ScriptingObjectPtr object)
{
    WebRequestHandlersCpp::Bind(*this, m_ScriptObject, object);
}

DownloadHandlerBuffer::DownloadHandlerBuffer() : m_Data(kMemWebRequest)
{
}

size_t DownloadHandlerBuffer::ReceiveData(const void* bytes, size_t length)
{
    // One copy of the block: the array's range insert copies byte by byte, a fifth of a large download.
    const size_t before = m_Data.size();
    m_Data.resize_uninitialized(before + length);
    if (length > 0)
        std::memcpy(m_Data.data() + before, bytes, length);
    // Published again after each block, since the resize may have grown the array beyond what was
    // reserved.
    m_Reserved.store(m_Data.capacity(), std::memory_order_relaxed);
    m_BytesReceived += length;
    return length;
}

void DownloadHandlerBuffer::ReceiveContentLengthHeader(uint64_t length)
{
    // The transport repeats the length with every block, so a length that already fits must cost
    // nothing.
    if (m_Data.capacity() < length)
        m_Data.reserve(static_cast<size_t>(length), true);
    m_Reserved.store(m_Data.capacity(), std::memory_order_relaxed);
}

float DownloadHandlerBuffer::GetProgress()
{
    // Asked first, so an empty body, for which nothing was reserved, still ends at 1.
    if (m_ContentComplete)
        return 1.0f;
    // Read from the main thread while the worker appends: the atomics, never the array.
    const uint64_t reserved = m_Reserved.load(std::memory_order_relaxed);
    if (reserved == 0)
        return 0.0f;
    // 300 bytes received with 1200 reserved give 0.25. The two figures are read at different
    // moments, so the worker may add a block in between and push the ratio past 1; hence the
    // limit.
    return std::min(static_cast<float>(m_BytesReceived.load()) / static_cast<float>(reserved), 1.0f);
}

UploadHandler::UploadHandler() : m_ContentType(kMemWebRequest)
{
}

UploadHandler::~UploadHandler()
{
    if (m_ScriptObject.HasTarget())
        m_ScriptObject.Release();
}

void UploadHandler::Release()
{
    WebRequestHandlersCpp::ReleaseHandler(m_RefCount, this);
}

void UploadHandler::BindScriptObject(ScriptingObjectPtr object)
{
    WebRequestHandlersCpp::Bind(*this, m_ScriptObject, object);
}

UploadHandlerRaw::UploadHandlerRaw(const void* bytes, size_t length) : m_Data(kMemWebRequest)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    // An empty body may come with a null pointer, which is then never used.
    if (length > 0)
        m_Data.assign(first, first + length);
}

// Tells no body at all (kReadNoData) from a body read to its end (0). With 10 bytes, position 8
// and a request for 1 x 4, it copies 2 and the next call returns 0.
uint32_t UploadHandlerRaw::Read(void* destination, size_t size, size_t count)
{
    if (m_Data.empty())
        return kReadNoData;
    if (m_ReadPosition >= m_Data.size())
        return 0;
    const uint64_t remaining = m_Data.size() - m_ReadPosition;
    const uint64_t wanted = static_cast<uint64_t>(size) * count;
    const auto taken = static_cast<size_t>(std::min(wanted, remaining));
    std::memcpy(destination, m_Data.data() + m_ReadPosition, taken);
    m_ReadPosition += taken;
    return static_cast<uint32_t>(taken);
}

// Lends a pointer into the array without moving the position: until Advance is called, the same
// bytes are offered again.
const uint8_t* UploadHandlerRaw::GetDataPointer(size_t& length)
{
    if (m_Data.empty() || m_ReadPosition >= m_Data.size())
    {
        length = 0;
        return nullptr;
    }
    length = static_cast<size_t>(std::min<uint64_t>(length, m_Data.size() - m_ReadPosition));
    return m_Data.data() + m_ReadPosition;
}

uint64_t UploadHandlerRaw::GetRemainingBytes()
{
    // Advance doesn't stop at the end, so the position may lie beyond it; without the comparison
    // the unsigned subtraction would wrap to a huge count.
    return m_ReadPosition >= m_Data.size() ? 0 : m_Data.size() - m_ReadPosition;
}

float UploadHandlerRaw::GetProgress()
{
    // An empty body counts as fully sent, which also avoids dividing 0 by 0.
    if (m_Data.empty())
        return 1.0f;
    return static_cast<float>(m_ReadPosition) / static_cast<float>(m_Data.size());
}

void CertificateHandler::Release()
{
    WebRequestHandlersCpp::ReleaseHandler(m_RefCount, this);
}
