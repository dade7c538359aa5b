#pragma once
// An HTTP/1.1 server on the loopback interface for the web request and analytics tests: routes answer
// from a table (status, headers, body in blocks with pauses between them, chunked or with a length,
// gzip-encoded, or held until the test releases each piece), one route may echo the request, and every request that arrived is recorded. With a
// server identity it speaks TLS (Mbed TLS). One accept thread; each connection is served on a thread
// of its own, at most kMaxConnections at once, each for at most kConnectionSeconds, one request per
// connection ("Connection: close"). It listens on 127.0.0.1 only, on a port the system picks.
//
// Threads: construct and destroy on one thread; GetRequests from any.
#include "Tests/Support/TestCertificates.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct LoopbackRoute
{
    std::string path; // matched without the query
    int status = 200;
    // "{origin}" in a value becomes the server's own "http(s)://localhost:<port>".
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool chunked = false; // "Transfer-Encoding: chunked" and no "Content-Length"
    bool gzip = false;    // the body goes gzip-encoded, with "Content-Encoding: gzip"
    bool echo = false;    // the body is the request's, and "X-Echo-Method" names its method
    size_t blocks = 1;    // the body is written in this many pieces
    std::chrono::milliseconds pause{0}; // between pieces
    // Each piece after the first waits for a LoopbackServer::ReleaseBlock, so a test sees the body
    // arrive piece by piece whatever the timing.
    bool gated = false;
    // Announced in "Content-Length" beyond the body: the server sends the body and closes, so the
    // client's transfer is cut in the middle of the body.
    size_t missingBytes = 0;
};

struct LoopbackRequest
{
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool chunked = false; // the body came with "Transfer-Encoding: chunked"

    // The value of the first header of the name in any case; null without one.
    const std::string* FindHeader(const std::string& name) const;
};

class LoopbackServer
{
public:
    static constexpr size_t kMaxConnections = 64;
    static constexpr int kConnectionSeconds = 30;

    // On the port given, or on one the system picks (0).
    explicit LoopbackServer(std::vector<LoopbackRoute> routes, const TestServerIdentity* identity = nullptr,
                            uint16_t port = 0);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t GetPort() const { return m_Port; }
    // "http://localhost:<port><path>", or https with an identity.
    std::string Url(const std::string& path) const { return Url(path, "localhost"); }
    // The same with another host that reaches the loopback interface ("127.0.0.1").
    std::string Url(const std::string& path, const std::string& host) const;
    std::vector<LoopbackRequest> GetRequests();
    // Lets one piece of a gated route go: the one waiting now, else the next to wait.
    void ReleaseBlock();

    // A loopback port that nothing listens on (bound and closed again).
    static uint16_t FindClosedPort();

    struct Tls;

private:
    void Accept();
    void Serve(int socket);
    const LoopbackRoute* FindRoute(const std::string& path) const;
    // Waits out a pause between blocks; false when the server stops meanwhile.
    bool Pause(std::chrono::milliseconds pause);
    // Waits for a ReleaseBlock and takes it; false when the server stops or none comes within the
    // connection's time.
    bool WaitForRelease();

    std::vector<LoopbackRoute> m_Routes;
    std::unique_ptr<Tls> m_Tls;
    int m_Listener = -1;
    int m_StopPipe[2] = {-1, -1};
    uint16_t m_Port = 0;
    std::thread m_AcceptThread;
    std::mutex m_Mutex;
    std::condition_variable m_Stopped;
    std::condition_variable m_Released;
    bool m_Stopping = false;                 // guarded by m_Mutex
    std::vector<std::thread> m_Connections;  // guarded by m_Mutex
    size_t m_Live = 0;                       // guarded by m_Mutex
    size_t m_Releases = 0;                   // guarded by m_Mutex
    std::vector<LoopbackRequest> m_Requests; // guarded by m_Mutex
};
