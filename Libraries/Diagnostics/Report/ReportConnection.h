#pragma once
// ReportConnection: the report sender's one plain TCP connection over IPv4 (the class library has no
// TCP client): a connection attempt that is waited for with a limit, send and receive time-outs, whole
// writes and one line read back. Failures raise the class library's exceptions: IOException for a host
// that does not resolve, a socket error or a time-out, InvalidOperationException for using a connection
// that was never made. Main thread; one owner.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OstrevanDiagnostics
{
class ReportConnection
{
public:
    ReportConnection() = default;
    ~ReportConnection();
    ReportConnection(const ReportConnection&) = delete;
    ReportConnection& operator=(const ReportConnection&) = delete;

    // Resolves the host (IPv4) and starts connecting; raises for a host that does not resolve.
    void BeginConnect(const std::string& host, int32_t port);
    // Waits for the attempt to end, at most the given time; false when it was still running then. A
    // refused attempt ends the wait at once, true, and leaves the connection unconnected.
    bool WaitForAttempt(int32_t milliseconds);
    bool IsConnected() const { return m_Connected; }
    // Both time-outs of the connected socket; raises when it is not connected.
    void SetTimeouts(int32_t receiveMilliseconds, int32_t sendMilliseconds);
    // Every byte, or raises (a time-out too).
    void Write(std::string_view bytes);
    // Whether received bytes wait to be read.
    bool DataAvailable();
    // One line, up to CR, LF or CR LF, without its end; false when the peer closed before sending any
    // byte of it. Raises on a receive time-out or a socket error.
    bool ReadLine(std::string& line);
    void Close();

private:
    void RequireConnected() const;
    int ReadByte();

    int m_Socket = -1;
    bool m_Connected = false;
    bool m_AttemptOver = false;
    std::string m_Pending;
    size_t m_PendingAt = 0;
};
} // namespace OstrevanDiagnostics
