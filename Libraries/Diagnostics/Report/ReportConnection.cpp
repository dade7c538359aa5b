#include "Libraries/Diagnostics/Report/ReportConnection.h"

#include "StandIns/ScriptRuntime/Stream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OstrevanDiagnostics
{
namespace
{
constexpr size_t kReceiveChunk = 1024;

[[noreturn]] void RaiseSocketError(const char* what, int error)
{
    ScriptRuntime::RaiseNew<System::IO::IOException>(std::string(what) + ": " + std::strerror(error));
}
} // namespace

ReportConnection::~ReportConnection()
{
    Close();
}

void ReportConnection::BeginConnect(const std::string& host, int32_t port)
{
    Close();
    if (port < 0 || port > 65535)
        ScriptRuntime::ThrowArgumentOutOfRange("port");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        ScriptRuntime::RaiseNew<System::IO::IOException>("No such host is known: " + host);
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(static_cast<uint16_t>(port));
    m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_Socket < 0)
        RaiseSocketError("socket", errno);
    const bool made = ::connect(m_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    m_Connected = made;
    m_AttemptOver = made || errno != EINPROGRESS; // refused at once ends the attempt too
}

bool ReportConnection::WaitForAttempt(int32_t milliseconds)
{
    if (m_Socket < 0 || m_AttemptOver)
        return true;
    pollfd entry{m_Socket, POLLOUT, 0};
    int ready = 0;
    do
        ready = ::poll(&entry, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return false;
    m_AttemptOver = true;
    int error = 0;
    socklen_t length = sizeof(error);
    if (ready > 0 && ::getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
        m_Connected = true;
    return true;
}

void ReportConnection::RequireConnected() const
{
    if (!m_Connected)
        ScriptRuntime::ThrowInvalidOperation("The operation is not allowed on non-connected sockets.");
}

void ReportConnection::SetTimeouts(int32_t receiveMilliseconds, int32_t sendMilliseconds)
{
    RequireConnected();
    // Blocking from here on, so the time-outs govern every read and write.
    ::fcntl(m_Socket, F_SETFL, ::fcntl(m_Socket, F_GETFL) & ~O_NONBLOCK);
    const timeval receive{receiveMilliseconds / 1000, (receiveMilliseconds % 1000) * 1000};
    const timeval send{sendMilliseconds / 1000, (sendMilliseconds % 1000) * 1000};
    ::setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof(receive));
    ::setsockopt(m_Socket, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof(send));
}

void ReportConnection::Write(std::string_view bytes)
{
    RequireConnected();
    while (!bytes.empty())
    {
        const ssize_t sent = ::send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            RaiseSocketError("Unable to write data to the transport connection", errno);
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

bool ReportConnection::DataAvailable()
{
    RequireConnected();
    int waiting = 0;
    return m_PendingAt < m_Pending.size() || (::ioctl(m_Socket, FIONREAD, &waiting) == 0 && waiting > 0);
}

int ReportConnection::ReadByte()
{
    if (m_PendingAt == m_Pending.size())
    {
        char chunk[kReceiveChunk];
        ssize_t received = 0;
        do
            received = ::recv(m_Socket, chunk, sizeof(chunk), 0);
        while (received < 0 && errno == EINTR);
        if (received < 0)
            RaiseSocketError("Unable to read data from the transport connection", errno);
        if (received == 0)
            return -1;
        m_Pending.assign(chunk, static_cast<size_t>(received));
        m_PendingAt = 0;
    }
    return static_cast<unsigned char>(m_Pending[m_PendingAt++]);
}

bool ReportConnection::ReadLine(std::string& line)
{
    RequireConnected();
    line.clear();
    bool any = false;
    for (int byte = ReadByte(); byte >= 0; byte = ReadByte())
    {
        any = true;
        if (byte == '\n')
            return true;
        if (byte == '\r')
        {
            // A line feed right behind belongs to this line end; it is taken only when already here.
            if (m_PendingAt < m_Pending.size() && m_Pending[m_PendingAt] == '\n')
                ++m_PendingAt;
            return true;
        }
        line.push_back(static_cast<char>(byte));
    }
    return any;
}

void ReportConnection::Close()
{
    if (m_Socket >= 0)
        ::close(m_Socket);
    m_Socket = -1;
    m_Connected = false;
    m_AttemptOver = false;
    m_Pending.clear();
    m_PendingAt = 0;
}
} // namespace OstrevanDiagnostics
