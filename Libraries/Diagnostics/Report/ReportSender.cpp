#include "Libraries/Diagnostics/Report/ReportSender.h"

#include "Libraries/Diagnostics/Console/ConsoleStrings.h"
#include "Libraries/Diagnostics/Report/ReportConnection.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Convert.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/Path.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>

namespace OstrevanDiagnostics
{
using ConsoleStrings::Joined;
using ConsoleStrings::Text;
using QuarnEngine::Debug;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::String;

namespace
{
void WriteLine(ReportConnection& writer, const Ref<String>& text)
{
    writer.Write((text.IsNull() ? std::string() : text->ToUtf8()) + "\n");
}

Ref<String> Flag(bool value)
{
    return Text(value ? "True" : "False");
}
} // namespace

void ReportSender::Ctor()
{
    System::Object::Ctor();
    userText = String::Empty();
    reportTag = String::Empty();
    status = String::Empty();
    machineName = String::Empty();
    // Its constructor sets the shared paths again: before the first Init there is no folder to set them to.
    if (!LogFiles::folder.IsNull())
        files = New<LogFiles>(LogFiles::folder);
    if (openingLine.IsNull())
        openingLine = Text(kOpeningLine);
}

Ref<String> ReportSender::get_Status()
{
    return status;
}

int32_t ReportSender::ParsePort(Ref<String> portText)
{
    if (portText.IsNull())
        ScriptRuntime::ThrowArgumentNull("s");
    const std::string text = portText->ToUtf8();
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t at = 0;
    size_t end = text.size();
    while (at < end && space(text[at]))
        ++at;
    while (end > at && space(text[end - 1]))
        --end;
    bool negative = false;
    if (at < end && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at == end)
        ScriptRuntime::RaiseNew<System::FormatException>("Input string was not in a correct format.");
    int64_t value = 0;
    for (; at < end; ++at)
    {
        if (text[at] < '0' || text[at] > '9')
            ScriptRuntime::RaiseNew<System::FormatException>("Input string was not in a correct format.");
        value = value * 10 + (text[at] - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            ScriptRuntime::RaiseNew<System::OverflowException>("Value was either too large or too small for an Int32.");
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        ScriptRuntime::RaiseNew<System::OverflowException>("Value was either too large or too small for an Int32.");
    return static_cast<int32_t>(value);
}

void ReportSender::Send(Ref<String> host, Ref<String> portText, Ref<String> userText_, Ref<String> tag)
{
    userText = userText_;
    reportTag = tag;
    ReportConnection connection;
    try
    {
        Exchange(connection, host, portText);
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        connection.Close();
        Debug::Log(failure.Get()->ToString());
        status = Text(kErrorStatus);
    }
    connection.Close();
}

void ReportSender::Exchange(ReportConnection& connection, Ref<String> host, Ref<String> portText)
{
    if (host.IsNull())
        ScriptRuntime::ThrowArgumentNull("host");
    connection.BeginConnect(host->ToUtf8(), ParsePort(portText));
    const bool attemptOver = connection.WaitForAttempt(kConnectWaitMilliseconds);
    status = String::Empty();
    if (!attemptOver)
    {
        status = Text(kNotConnectedStatus);
        return;
    }
    connection.SetTimeouts(kTimeoutMilliseconds, kTimeoutMilliseconds);
    Debug::Log(Joined({Text(kConnectedText), Flag(connection.IsConnected())}));
    // The writer's preamble: the stream cannot seek, so the mark goes before the first line.
    connection.Write(ConsoleStrings::kUtf8ByteOrderMark);
    Ref<String> header = String::Empty();
    BuildHeader(ScriptRuntime::Out(header));
    WriteLine(connection, openingLine);
    SendFile(connection, LogFiles::get_PreviousPath(), header, nullptr);
    SendFile(connection, LogFiles::get_CurrentPath(), header, nullptr);
    for (int32_t i = 0; !attachments.IsNull() && i < attachments->Count(); ++i)
    {
        const Ref<ReportAttachment> attachment = (*attachments)[i];
        SendFile(connection, attachment->path, attachment->withHeader ? header : nullptr, attachment->label);
    }
    WriteLine(connection, Text(kEndLine));
    Debug::Log(Joined({Text(kDataAvailableText), Flag(connection.DataAvailable())}));
    Debug::Log(Text(kReadingText));
    std::string reply;
    if (connection.ReadLine(reply))
    {
        if (reply.compare(0, ConsoleStrings::kUtf8ByteOrderMark.size(), ConsoleStrings::kUtf8ByteOrderMark) == 0)
            reply.erase(0, ConsoleStrings::kUtf8ByteOrderMark.size());
        status = String::FromUtf8(reply);
    }
    Debug::Log(Text(kClosingText));
}

void ReportSender::BuildHeader(ScriptRuntime::Out<Ref<String>> header)
{
    counter = 0;
    const Ref<String> language = ScriptRuntime::Box(QuarnEngine::Application::get_systemLanguage())->ToString();
    char name[256] = {};
    const bool named = ::gethostname(name, sizeof(name) - 1) == 0;
    const int lookupError = errno;
    if (named)
        machineName = String::FromUtf8(name);
    const Ref<String> separator = Text(kSeparator);
    header = Joined({Text(kLabels[0]), userText, separator, Text(kLabels[1]), reportTag, separator, Text(kLabels[2]),
                     String::FromUtf8(std::to_string(counter)), separator, Text(kLabels[3]),
                     QuarnEngine::SystemInfo::GetDeviceModel(), separator, Text(kLabels[4]),
                     QuarnEngine::SystemInfo::GetDeviceName(), separator, Text(kLabels[5]),
                     QuarnEngine::SystemInfo::GetOperatingSystem(), separator, separator, Text(kLabels[6]), machineName,
                     separator, Text(kLabels[7]), language});
    if (!named)
        ScriptRuntime::RaiseNew<System::IO::IOException>(std::string("Host name lookup failed: ") +
                                                         std::strerror(lookupError));
}

void ReportSender::SendFile(ReportConnection& writer, Ref<String> path, Ref<String> header, Ref<String> label)
{
    if (!System::IO::File::Exists(path))
    {
        Debug::LogError(Joined({Text(kMissingFileText), path}));
        return;
    }
    WriteLine(writer, userText);
    WriteLine(writer, reportTag);
    WriteLine(writer, label.IsNull() ? String::Empty() : label);
    WriteLine(writer, System::IO::Path::GetFileName(path));
    const Ref<System::Array<uint8_t>> contents = System::IO::File::ReadAllBytes(path);
    Ref<System::Array<uint8_t>> bytes = contents;
    if (!header.IsNull() && header->GetLength() > 0)
    {
        const Ref<System::Array<uint8_t>> prefix = System::Text::Encoding::get_UTF8()->GetBytes(header);
        bytes = System::Array<uint8_t>::New(prefix->Length() + contents->Length());
        std::memcpy(bytes->Data(), prefix->Data(), static_cast<size_t>(prefix->Length()));
        if (contents->Length() > 0)
            std::memcpy(bytes->Data() + prefix->Length(), contents->Data(), static_cast<size_t>(contents->Length()));
    }
    WriteLine(writer, System::Convert::ToBase64String(bytes));
}
} // namespace OstrevanDiagnostics
