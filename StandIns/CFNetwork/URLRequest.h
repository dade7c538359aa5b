#pragma once
// Stands in for the platform's URL loading records: a mutable URL request (URL, method, header
// fields, time-out interval, cache policy, body stream), the HTTP response a session task reports,
// and the platform's URL error codes. Left out: caching, cookies, proxies, authentication other
// than server trust, request bodies given as data rather than as a stream.
//
// Threads: plain values; a request belongs to one thread until a task is made from it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BoundStreamPair;

// Header fields in the order they were set or received. Setting a field replaces one of the same
// name in any case; a response keeps every received line, so a repeated name appears twice.
class HTTPHeaderFields
{
public:
    void Reserve(size_t capacity) { m_Fields.reserve(capacity); }
    void Set(const std::string& name, const std::string& value);
    void Append(std::string name, std::string value) { m_Fields.emplace_back(std::move(name), std::move(value)); }
    // The first field of the name in any case; null without one.
    const std::string* Find(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& GetFields() const { return m_Fields; }
    size_t GetCount() const { return m_Fields.size(); }

private:
    std::vector<std::pair<std::string, std::string>> m_Fields;
};

enum class URLRequestCachePolicy : uint32_t
{
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
};

struct URLRequest
{
    // The session's time-out interval when a request gives none, in seconds.
    static constexpr double kDefaultTimeoutInterval = 60.0;

    std::string url;
    std::string httpMethod = "GET";
    HTTPHeaderFields headerFields;
    // Seconds without a byte moving before the task fails; 0 takes kDefaultTimeoutInterval, and an
    // interval beyond kNoTimeoutInterval never expires.
    double timeoutInterval = kDefaultTimeoutInterval;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    // The body read while the task runs; null: no body.
    std::shared_ptr<BoundStreamPair> httpBodyStream;

    static constexpr double kNoTimeoutInterval = 1.0e9;
};

// A response head: for http and https URLs an HTTP response with a status and header fields.
struct URLResponse
{
    std::string url;
    bool isHTTP = false;
    int64_t statusCode = 0;
    HTTPHeaderFields allHeaderFields;
    // The length the body will have as delivered; -1 when unknown (no "Content-Length", or an
    // encoded body, which is delivered decoded).
    int64_t expectedContentLength = -1;
};

// The platform's URL error codes that this session reports.
enum class URLErrorCode : int64_t
{
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    CannotDecodeContentData = -1015,
    SecureConnectionFailed = -1200,
    ServerCertificateUntrusted = -1202,
};

struct URLError
{
    URLErrorCode code = URLErrorCode::Unknown;
    std::string description; // the underlying library's text
};
