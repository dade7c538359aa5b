/*
 * Runs a small HTTP/1.1 server on the loopback address, plain or over TLS, that answers from a
 * fixed table of routes and records the requests it reads. An accept thread gives each connection
 * its own thread, which parses one request, writes one answer and closes. The request list, live
 * count, release count and stop flag are shared under m_Mutex; the routes are settled before the
 * accept thread starts and only read after that. Shutdown sets the flag, wakes the waits and joins
 * the threads before closing the listener and pipe.
 */
#include "Tests/Support/LoopbackServer.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

// TLS state shared by all connections: their contexts point at config, which points at chain, key
// and this object, so it must stay in place until the last connection thread is joined.
struct LoopbackServer::Tls
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_x509_crt chain;
    mbedtls_pk_context key;
    mbedtls_ssl_config config;
    std::mutex randomMutex; // the generator serves every connection's handshake

    explicit Tls(const TestServerIdentity& identity)
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        mbedtls_x509_crt_init(&chain);
        mbedtls_pk_init(&key);
        mbedtls_ssl_config_init(&config);
        bool ok = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0) == 0;
        // Each call appends to the same list, so the server's own certificate has to come first in
        // identity.chain, with its issuers after it.
        for (const auto& der : identity.chain)
            ok = ok && mbedtls_x509_crt_parse_der(&chain, der.data(), der.size()) == 0;
        // For PEM, Mbed TLS wants the length to include the terminating NUL, hence the + 1.
        ok = ok && mbedtls_pk_parse_key(&key, reinterpret_cast<const unsigned char*>(identity.privateKeyPem.c_str()),
                                        identity.privateKeyPem.size() + 1, nullptr, 0) == 0;
        ok = ok && mbedtls_ssl_config_defaults(&config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                               MBEDTLS_SSL_PRESET_DEFAULT) == 0;
        mbedtls_ssl_conf_rng(&config, &Tls::Random, this);
        ok = ok && mbedtls_ssl_conf_own_cert(&config, &chain, &key) == 0;
        if (!ok)
            throw std::runtime_error("loopback server: TLS set-up failed");
    }
    ~Tls()
    {
        mbedtls_ssl_config_free(&config);
        mbedtls_pk_free(&key);
        mbedtls_x509_crt_free(&chain);
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
    // Random callback for Mbed TLS; self is the Tls given to mbedtls_ssl_conf_rng. Handshakes run
    // on several threads and a draw changes the generator's state, hence the lock.
    static int Random(void* self, unsigned char* out, size_t length)
    {
        auto& tls = *static_cast<Tls*>(self);
        std::lock_guard<std::mutex> lock(tls.randomMutex);
        return mbedtls_ctr_drbg_random(&tls.drbg, out, length);
    }
};

namespace LoopbackServerCpp
{
// Mbed TLS's own send raises SIGPIPE when the client has gone; this one answers an error instead.
int SendWithoutSignal(void* context, const unsigned char* bytes, size_t length)
{
    const int socket = static_cast<mbedtls_net_context*>(context)->fd;
    const ssize_t sent = send(socket, bytes, length, MSG_NOSIGNAL);
    if (sent >= 0)
        return static_cast<int>(sent);
    return errno == EAGAIN || errno == EINTR ? MBEDTLS_ERR_SSL_WANT_WRITE : MBEDTLS_ERR_NET_SEND_FAILED;
}

// One connection's byte stream, plain or through TLS.
class Connection
{
public:
    // Runs the TLS handshake to its end, so a connection that IsOk can carry data straight away.
    // Mbed TLS keeps the address of m_Net, so the object must not be moved or copied once built.
    Connection(int socket, LoopbackServer::Tls* tls) : m_Socket(socket)
    {
        m_Net.fd = socket;
        if (tls == nullptr)
            return;
        mbedtls_ssl_init(&m_Ssl);
        m_UsesTls = true;
        m_Ok = mbedtls_ssl_setup(&m_Ssl, &tls->config) == 0;
        mbedtls_ssl_set_bio(&m_Ssl, &m_Net, SendWithoutSignal, mbedtls_net_recv, nullptr);
        int result = 0;
        while (m_Ok && (result = mbedtls_ssl_handshake(&m_Ssl)) != 0)
            m_Ok = result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE;
    }
    ~Connection()
    {
        if (m_UsesTls)
        {
            if (m_Ok)
                mbedtls_ssl_close_notify(&m_Ssl);
            mbedtls_ssl_free(&m_Ssl);
        }
        close(m_Socket);
    }
    bool IsOk() const { return m_Ok; }

    // Bytes read, 0 at the end or on failure.
    size_t Read(char* buffer, size_t capacity)
    {
        if (!m_Ok)
            return 0;
        if (!m_UsesTls)
        {
            const ssize_t got = recv(m_Socket, buffer, capacity, 0);
            return got > 0 ? static_cast<size_t>(got) : 0;
        }
        int got = 0;
        // The WANT codes carry no data and are retried; errors and the peer's close notice both
        // come out as 0, so callers see one kind of end.
        do
            got = mbedtls_ssl_read(&m_Ssl, reinterpret_cast<unsigned char*>(buffer), capacity);
        while (got == MBEDTLS_ERR_SSL_WANT_READ || got == MBEDTLS_ERR_SSL_WANT_WRITE);
        return got > 0 ? static_cast<size_t>(got) : 0;
    }

    // Sends all of bytes or fails. A send may take just a part, so done moves on by what was
    // accepted. A failure clears m_Ok for good, after which Write sends nothing and Read returns
    // 0.
    bool Write(const std::string& bytes)
    {
        size_t done = 0;
        while (m_Ok && done < bytes.size())
        {
            if (!m_UsesTls)
            {
                const ssize_t sent = send(m_Socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                m_Ok = sent > 0;
                done += m_Ok ? static_cast<size_t>(sent) : 0;
                continue;
            }
            const int sent = mbedtls_ssl_write(&m_Ssl, reinterpret_cast<const unsigned char*>(bytes.data() + done),
                                               bytes.size() - done);
            if (sent == MBEDTLS_ERR_SSL_WANT_READ || sent == MBEDTLS_ERR_SSL_WANT_WRITE)
                continue;
            m_Ok = sent > 0;
            done += m_Ok ? static_cast<size_t>(sent) : 0;
        }
        return m_Ok;
    }

private:
    int m_Socket;
    mbedtls_net_context m_Net{};
    mbedtls_ssl_context m_Ssl;
    bool m_UsesTls = false;
    bool m_Ok = true;
};

// Reads what the connection sends, a line or a count of bytes at a time.
class Reader
{
public:
    static constexpr size_t kMaxBytes = 64u << 20;
    explicit Reader(Connection& connection) : m_Connection(connection) {}

    // Returns the next line without its CRLF and leaves what follows in m_Buffer for the next
    // call. On failure line keeps its old content, which ReadRequest relies on to tell a cut
    // header block from a finished one.
    bool ReadLine(std::string& line)
    {
        for (;;)
        {
            // A request starts with its method's capitals; anything else (a TLS hello on a plain
            // port) is refused at once rather than waited on for a line end.
            if (!m_Buffer.empty() && m_First && (m_Buffer[0] < 'A' || m_Buffer[0] > 'Z'))
                return false;
            const size_t end = m_Buffer.find("\r\n");
            if (end != std::string::npos)
            {
                line = m_Buffer.substr(0, end);
                m_Buffer.erase(0, end + 2);
                m_First = false;
                return true;
            }
            if (!Fill())
                return false;
        }
    }
    // Appends to out rather than replacing it, so successive chunks build up one body. Nothing
    // leaves the buffer until all count bytes have arrived.
    bool ReadBytes(size_t count, std::string& out)
    {
        while (m_Buffer.size() < count)
            if (!Fill())
                return false;
        out.append(m_Buffer, 0, count);
        m_Buffer.erase(0, count);
        return true;
    }

private:
    bool Fill()
    {
        char block[16384];
        const size_t got = m_Connection.Read(block, sizeof(block));
        // The cap is on bytes held but not yet taken, so a body fetched by a single ReadBytes call
        // has to fit under it.
        if (got == 0 || m_Buffer.size() + got > kMaxBytes)
            return false;
        m_Buffer.append(block, got);
        return true;
    }
    Connection& m_Connection;
    std::string m_Buffer;
    bool m_First = true; // before the request line
};

std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    const size_t end = text.find_last_not_of(" \t");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

bool ReadRequest(Reader& reader, LoopbackRequest& request)
{
    std::string line;
    if (!reader.ReadLine(line))
        return false;
    const size_t first = line.find(' ');
    const size_t second = line.find(' ', first + 1);
    // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so the path is the 4 characters from 4.
    // With no space, first + 1 wraps to 0 and the second search finds nothing either.
    if (first == std::string::npos || second == std::string::npos)
        return false;
    request.method = line.substr(0, first);
    request.path = line.substr(first + 1, second - first - 1);
    while (reader.ReadLine(line) && !line.empty())
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return false;
        request.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    // A finished block ends with an empty line; a failed read leaves the last non-empty one in
    // place.
    if (!line.empty())
        return false;
    const std::string* encoding = request.FindHeader("Transfer-Encoding");
    if (encoding != nullptr && strcasecmp(encoding->c_str(), "chunked") == 0)
    {
        request.chunked = true;
        for (;;)
        {
            if (!reader.ReadLine(line))
                return false;
            // The size is hexadecimal and parsing stops at the first other character, so "1a;x"
            // gives 26 and the extension is dropped.
            const size_t size = std::strtoul(line.c_str(), nullptr, 16);
            if (size == 0)
                break;
            std::string crlf;
            if (!reader.ReadBytes(size, request.body) || !reader.ReadBytes(2, crlf))
                return false;
        }
        while (reader.ReadLine(line) && !line.empty())
        {
        }
        return true;
    }
    if (const std::string* length = request.FindHeader("Content-Length"))
        return reader.ReadBytes(std::strtoul(length->c_str(), nullptr, 10), request.body);
    return true;
}

std::string Gzip(const std::string& text)
{
    z_stream stream{};
    // 16 over the window bits asks zlib for the gzip wrapper.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so a single Z_FINISH call can write the whole stream;
    // resize then cuts the buffer to the bytes produced.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

const char* ReasonOf(int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 404: return "Not Found";
        default: return "Status";
    }
}
} // namespace LoopbackServerCpp

// Ignores case and returns the first match, or null. The pointer goes into headers, so it lasts
// only until they change.
const std::string* LoopbackRequest::FindHeader(const std::string& name) const
{
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
            return &header.second;
    return nullptr;
}

// Bodies are compressed once here, so Serve sends them as stored. The accept thread starts last
// because it uses the listener, the pipe and m_Tls.
LoopbackServer::LoopbackServer(std::vector<LoopbackRoute> routes, const TestServerIdentity* identity, uint16_t port)
    : m_Routes(std::move(routes))
{
    for (LoopbackRoute& route : m_Routes)
        if (route.gzip)
        {
            route.body = LoopbackServerCpp::Gzip(route.body);
            route.headers.emplace_back("Content-Encoding", "gzip");
        }
    if (identity != nullptr)
        m_Tls = std::make_unique<Tls>(*identity);
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const int reuse = 1;
    // A fixed port may still have connections of an earlier server in TIME_WAIT, which would make
    // bind fail; with port 0 the system picks a free one.
    if (port != 0 && m_Listener >= 0)
        setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    socklen_t size = sizeof(address);
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Listener, 128) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(m_StopPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("loopback server: cannot listen");
    m_Port = ntohs(address.sin_port);
    m_AcceptThread = std::thread(&LoopbackServer::Accept, this);
}

LoopbackServer::~LoopbackServer()
{
    {
        // Set under the mutex so a thread that has just tested its wait condition can't miss the
        // notify that follows.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Stopped.notify_all();
    m_Released.notify_all();
    // The accept thread sleeps in poll, which no condition variable can wake; a byte in the pipe
    // does.
    const char stop = 1;
    (void)!write(m_StopPipe[1], &stop, 1);
    m_AcceptThread.join();
    // With the accept thread gone, no connection can be added any more. The threads are joined
    // outside the lock since each Serve takes m_Mutex before it ends.
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        connections.swap(m_Connections);
    }
    for (std::thread& connection : connections)
        connection.join();
    close(m_Listener);
    close(m_StopPipe[0]);
    close(m_StopPipe[1]);
}

std::string LoopbackServer::Url(const std::string& path, const std::string& host) const
{
    return std::string(m_Tls != nullptr ? "https" : "http") + "://" + host + ":" + std::to_string(m_Port) + path;
}

std::vector<LoopbackRequest> LoopbackServer::GetRequests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

uint16_t LoopbackServer::FindClosedPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

void LoopbackServer::Accept()
{
    for (;;)
    {
        pollfd waits[2] = {{m_Listener, POLLIN, 0}, {m_StopPipe[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0)
            continue;
        if (waits[1].revents != 0)
            return;
        const int connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Without a limit a silent client would hold its thread in recv, and the destructor would
        // wait on it for as long.
        timeval limit{kConnectionSeconds, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Live >= kMaxConnections)
        {
            close(connection);
            continue;
        }
        // Counted and started under one lock: Serve's closing decrement needs the same mutex, so
        // it cannot run before the thread is stored.
        ++m_Live;
        m_Connections.emplace_back(&LoopbackServer::Serve, this, connection);
    }
}

const LoopbackRoute* LoopbackServer::FindRoute(const std::string& path) const
{
    // The query is cut off, so "/a?x=1" matches the route "/a"; without one, find gives npos and
    // the whole path stays.
    const std::string bare = path.substr(0, path.find('?'));
    for (const LoopbackRoute& route : m_Routes)
        if (route.path == bare)
            return &route;
    return nullptr;
}

bool LoopbackServer::Pause(std::chrono::milliseconds pause)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // wait_for returns the predicate's value, so the result is true after a full pause and false
    // when the server is stopping.
    return !m_Stopped.wait_for(lock, pause, [&] { return m_Stopping; });
}

// Releases are counted, so one given before a connection reaches its wait is not lost.
void LoopbackServer::ReleaseBlock()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Releases;
    }
    m_Released.notify_all();
}

// Each success uses up one release, whichever connection gets it. False means the server is
// stopping or none came within kConnectionSeconds.
bool LoopbackServer::WaitForRelease()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (!m_Released.wait_for(lock, std::chrono::seconds(kConnectionSeconds), [&] { return m_Stopping || m_Releases > 0; }) ||
        m_Stopping)
        return false;
    --m_Releases;
    return true;
}

// Handles one request on its own thread. The inner block ends the Connection, and so closes its
// socket, before m_Live drops, so the limit covers sockets still open.
void LoopbackServer::Serve(int socket)
{
    using namespace LoopbackServerCpp;
    {
        Connection connection(socket, m_Tls.get());
        Reader reader(connection);
        LoopbackRequest request;
        if (connection.IsOk() && ReadRequest(reader, request))
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // Recorded before any of the answer goes out, so a client that has its response
                // can count on finding the request in GetRequests.
                m_Requests.push_back(request);
            }
            LoopbackRoute fallback;
            fallback.status = 404;
            fallback.body = "no such route";
            const LoopbackRoute& route = FindRoute(request.path) != nullptr ? *FindRoute(request.path) : fallback;
            const std::string& body = route.echo ? request.body : route.body;
            std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + ReasonOf(route.status) + "\r\n";
            for (const auto& [name, value] : route.headers)
            {
                std::string text = value;
                if (const size_t origin = text.find("{origin}"); origin != std::string::npos)
                    text.replace(origin, 8, Url(""));
                head += name + ": " + text + "\r\n";
            }
            if (route.echo)
                head += "X-Echo-Method: " + request.method + "\r\n";
            // missingBytes announces more than will be sent, so the client sees the body cut off
            // at the close: a 10-byte body with 5 missing says 15.
            head += route.chunked ? "Transfer-Encoding: chunked\r\n"
                                  : "Content-Length: " + std::to_string(body.size() + route.missingBytes) + "\r\n";
            head += "Connection: close\r\n\r\n";
            bool ok = connection.Write(head);
            const bool withBody = request.method != "HEAD";
            const size_t blocks = std::max<size_t>(route.blocks, 1);
            // Rounded up so the pieces cover the body: 10 bytes in 4 blocks give (10 + 3) / 4 = 3,
            // sent as 3, 3, 3 and 1. A short body can take fewer blocks than asked: 5 bytes in 4
            // go as 2, 2 and 1.
            const size_t blockSize = (body.size() + blocks - 1) / blocks;
            for (size_t start = 0; ok && withBody && start < body.size(); start += blockSize)
            {
                if (start > 0 && route.pause.count() > 0 && !Pause(route.pause))
                    ok = false;
                if (ok && start > 0 && route.gated && !WaitForRelease())
                    ok = false;
                const std::string piece = body.substr(start, blockSize);
                if (ok && route.chunked)
                {
                    char size[32];
                    // Chunk sizes are in hex, so 26 bytes are headed by 1a. The loop condition
                    // keeps piece non-empty, which matters because a size of 0 would end the body.
                    std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
                    ok = connection.Write(size + piece + "\r\n");
                }
                else if (ok)
                    ok = connection.Write(piece);
            }
            // Sent just after a complete body; when a wait or write failed, its absence tells the
            // client that the body was cut.
            if (ok && withBody && route.chunked)
                connection.Write("0\r\n\r\n");
        }
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    --m_Live;
}
