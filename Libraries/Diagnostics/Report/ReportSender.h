#pragma once
// ReportSender: uploads a tester's report over one plain TCP connection: the opening line (behind the
// UTF-8 byte-order mark), then per existing file five lines (user text, tag, label, file name, Base64 of
// the device header and the file's bytes, or of the bytes alone), the previous run's log, the current
// run's and the attachments in order, then the end line; the server's one reply line becomes the status.
// The connection is waited for at most 5 s, every read and write at most 5000 ms. Send never throws:
// failures end in the error status. Synchronous, main thread.
#include "Libraries/Diagnostics/Report/LogFiles.h"
#include "Libraries/Diagnostics/Report/ReportAttachment.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/Out.h"

#include <cstdint>

namespace OstrevanDiagnostics
{
class ReportConnection;

class ReportSender final : public System::Object
{
    SCRIPT_CLASS(ReportSender, System::Object)

public:
    void Ctor();

    void Send(ScriptRuntime::Ref<System::String> host, ScriptRuntime::Ref<System::String> portText,
              ScriptRuntime::Ref<System::String> userText_, ScriptRuntime::Ref<System::String> tag);
    ScriptRuntime::Ref<System::String> get_Status();
    // The device header; a failed host-name lookup raises after the header is stored.
    void BuildHeader(ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> header);
    // One file's five lines; a missing file writes nothing and logs an error. An empty header: none.
    SCRIPT_HIDDEN void SendFile(ReportConnection& writer, ScriptRuntime::Ref<System::String> path,
                                ScriptRuntime::Ref<System::String> header, ScriptRuntime::Ref<System::String> label);
    // A port text read as the class library reads an integer: white space around it and a sign allowed;
    // anything else raises FormatException, a value outside 32 bits OverflowException.
    SCRIPT_HIDDEN static int32_t ParsePort(ScriptRuntime::Ref<System::String> portText);

    SCRIPT_HIDDEN static constexpr int32_t kConnectWaitMilliseconds = 5000;
    SCRIPT_HIDDEN static constexpr int32_t kTimeoutMilliseconds = 5000;
    // The exchange's fixed texts, the header's labels and separator, the statuses and the log lines.
    SCRIPT_HIDDEN static constexpr const char* kOpeningLine = "QUARN-REPORT 1";
    SCRIPT_HIDDEN static constexpr const char* kEndLine = "END-OF-REPORT";
    SCRIPT_HIDDEN static constexpr const char* kSeparator = "\n";
    SCRIPT_HIDDEN static constexpr const char* kLabels[8] = {"User: ",  "Tag: ",     "Counter: ", "Model: ",
                                                             "Device: ", "System: ", "Machine: ", "Language: "};
    SCRIPT_HIDDEN static constexpr const char* kNotConnectedStatus = "Not connected";
    SCRIPT_HIDDEN static constexpr const char* kErrorStatus = "Send failed";
    SCRIPT_HIDDEN static constexpr const char* kConnectedText = "Report server connected: ";
    SCRIPT_HIDDEN static constexpr const char* kDataAvailableText = "Report sent, reply waiting: ";
    SCRIPT_HIDDEN static constexpr const char* kReadingText = "Reading the report server's reply";
    SCRIPT_HIDDEN static constexpr const char* kClosingText = "Report server replied";
    SCRIPT_HIDDEN static constexpr const char* kMissingFileText = "Report file missing: ";

    ScriptRuntime::Ref<System::String> userText;
    ScriptRuntime::Ref<System::String> reportTag;
    ScriptRuntime::Ref<System::String> status;
    int32_t counter = 0;
    ScriptRuntime::Ref<System::String> machineName;
    // None when made before the log files' first Init (the overlay's sender).
    ScriptRuntime::Ref<LogFiles> files;
    // The report overlay's attachments (its list, given by the overlay); none: only the two logs.
    ScriptRuntime::Ref<System::Collections::Generic::List<ReportAttachment>> attachments;
    static inline ScriptRuntime::Ref<System::String> openingLine;

private:
    SCRIPT_HIDDEN void Exchange(ReportConnection& connection, ScriptRuntime::Ref<System::String> host,
                                ScriptRuntime::Ref<System::String> portText);
};
} // namespace OstrevanDiagnostics
