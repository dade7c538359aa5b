#pragma once
// A report server for tests on 127.0.0.1: one connection on a port of its own, answered with a line,
// closed without a reply or never answered; and a port nothing listens on.
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace ReportServerSupport
{
// Every wait of the server is bounded, so a broken client fails the test instead of hanging it.
constexpr int kServerWaitMilliseconds = 15000;

enum class Reply
{
    Line,          // the reply line once the end line arrived
    CloseSilently, // closes once the end line arrived
    Never,         // reads until the client gives up
};

// One connection's report server on a port of its own.
class ReportServer
{
public:
    ReportServer(Reply reply, std::string line) : m_Reply(reply), m_Line(std::move(line))
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_Listener, 1) != 0 || ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~ReportServer()
    {
        if (m_Thread.joinable())
            m_Thread.join();
        ::close(m_Listener);
    }
    uint16_t Port() const { return m_Port; }
    // What the client sent; call after the send.
    const std::string& Received()
    {
        if (m_Thread.joinable())
            m_Thread.join();
        return m_Received;
    }

private:
    static bool Wait(int socket)
    {
        pollfd entry{socket, POLLIN, 0};
        return ::poll(&entry, 1, kServerWaitMilliseconds) > 0;
    }
    void Serve()
    {
        if (!Wait(m_Listener))
            return;
        const int client = ::accept(m_Listener, nullptr, nullptr);
        char chunk[4096];
        while (Wait(client))
        {
            const ssize_t got = ::recv(client, chunk, sizeof(chunk), 0);
            if (got <= 0)
                break;
            m_Received.append(chunk, static_cast<size_t>(got));
            if (m_Reply != Reply::Never && m_Received.find("END-OF-REPORT\n") != std::string::npos)
                break;
        }
        if (m_Reply == Reply::Line)
            ::send(client, m_Line.data(), m_Line.size(), MSG_NOSIGNAL);
        ::close(client);
    }

    Reply m_Reply;
    std::string m_Line;
    int m_Listener = -1;
    uint16_t m_Port = 0;
    std::thread m_Thread;
    std::string m_Received;
};

inline uint16_t ClosedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

} // namespace ReportServerSupport
