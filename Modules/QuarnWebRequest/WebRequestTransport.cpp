#include "Modules/QuarnWebRequest/WebRequestTransport.h"

#include "Modules/QuarnWebRequest/WebRequestHandlers.h"
#include "Runtime/Utilities/WordCompare.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <algorithm>
#include <cstring>

namespace WebRequestTransportCpp
{
constexpr const char kFileScheme[] = "file://";
constexpr size_t kFileSchemeLength = sizeof(kFileScheme) - 1;
// Both nine characters long.
constexpr const char* kLocalHosts[] = {"localhost", "127.0.0.1"};
constexpr size_t kLocalHostLength = 9;

// The local host name at the start of text (after the scheme), followed by the path's "/".
bool StartsWithLocalHost(const char* text)
{
    for (const char* host : kLocalHosts)
        if (BeginsWithCaseInsensitive(text, host) && text[kLocalHostLength] == '/')
            return true;
    return false;
}

struct StatusText
{
    uint16_t status;
    const char* text;
};
const StatusText kStatusTexts[] = {
    {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"}, {200, "OK"}, {201, "Created"},
    {202, "Accepted"}, {203, "Non-Authoritative Information"}, {204, "No Content"}, {205, "Reset Content"},
    {206, "Partial Content"}, {207, "Multi-Status"}, {208, "Already Reported"}, {226, "IM Used"},
    {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
    {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
    {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
    {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
    {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"}, {414, "URI Too Long"},
    {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
    {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
    {424, "Failed Dependency"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
    {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
    {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"}, {508, "Loop Detected"}, {510, "Not Extended"},
    {511, "Network Authentication Required"},
};
static_assert(std::size(kStatusTexts) == 60);
} // namespace WebRequestTransportCpp

bool StatusHelper::IsFinal() const
{
    switch (m_StatusCode)
    {
        case 100: case 101: case 300: case 301: case 302: case 303: case 305: case 307: case 308:
            return false;
        default:
            return true;
    }
}

bool StatusHelper::IsRedirect() const
{
    return m_StatusCode >= 300 && m_StatusCode <= 308 && m_StatusCode != 304 && m_StatusCode != 306;
}

bool StatusHelper::IsFollowableRedirect() const
{
    if (m_StatusCode == 300 && m_Headers.FindHeader("Location") == nullptr)
        return false;
    return IsRedirect();
}

const char* GetHTTPStatusString(uint64_t status)
{
    for (const auto& entry : WebRequestTransportCpp::kStatusTexts)
        if (entry.status == status)
            return entry.text;
    return "Unknown HTTP status";
}

bool IsLocalFileUrl(const core::string& url)
{
    using namespace WebRequestTransportCpp;
    // A NUL would end the path early where the file system reads it.
    if (std::memchr(url.data(), 0, url.size()) != nullptr)
        return false;
    if (!BeginsWithCaseInsensitive(url.c_str(), kFileScheme))
        return false;
    const char* rest = url.c_str() + kFileSchemeLength;
    if (rest[0] == '/')
        return rest[1] != '/';
    return StartsWithLocalHost(rest);
}

core::string LocalFilePath(const core::string& url)
{
    using namespace WebRequestTransportCpp;
    if (!BeginsWithCaseInsensitive(url.c_str(), kFileScheme))
        return url;
    const char* rest = url.c_str() + kFileSchemeLength;
    if (StartsWithLocalHost(rest))
        rest += kLocalHostLength;
    return core::string(rest, url.size() - static_cast<size_t>(rest - url.c_str()), kMemWebRequest);
}

QuarnWebRequestError TransportVFS::GetTransportResult()
{
    return m_Aborted.load(std::memory_order_acquire) ? QuarnWebRequestError::Aborted : QuarnWebRequestError::OK;
}

QuarnWebRequestError TransportVFS::Send(const TransportRequest& request)
{
    if (m_Aborted.load(std::memory_order_acquire))
        return QuarnWebRequestError::Aborted;
    if (request.method != static_cast<uint32_t>(WebRequestMethod::Get))
        return QuarnWebRequestError::InvalidMethod;
    FileAccessor file;
    if (!file.Open(LocalFilePath(request.url), FileOpenMode::Read))
    {
        m_StatusCode = 404;
        return QuarnWebRequestError::GenericHttpError;
    }
    m_StatusCode = 200;
    uint64_t expected = file.GetSize();
    if (request.downloadHandler != nullptr)
        request.downloadHandler->ReceiveContentLengthHeader(expected);
    uint8_t block[kBlockSize];
    uint64_t read = 0;
    while (expected > 0 && file.Read(std::min<uint64_t>(kBlockSize, expected), block, read))
    {
        if (m_Aborted.load(std::memory_order_acquire))
        {
            file.Close();
            return QuarnWebRequestError::Aborted;
        }
        if (request.downloadHandler != nullptr &&
            request.downloadHandler->ReceiveData(block, static_cast<size_t>(read)) < read)
            Abort();
        expected -= std::min(read, expected);
        if (read == 0)
            break;
    }
    file.Close();
    return expected > 0 ? QuarnWebRequestError::ReadError : QuarnWebRequestError::OK;
}
