// Delivery, console print and fatal stop of log entries (declared in EngineLogSink.h).
#include "Runtime/LogSink/EngineLogSink.h"

#include "Runtime/Logging/LogAssert.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/LogSink/StackTraceLogType.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <csignal>
#include <cstring>

namespace WriteLogEntryFile
{
// How deep the calling thread is inside WriteLogEntry. 1: an ordinary entry; 2: an entry logged
// by a log callback or by the console print (printed, not delivered again); deeper: dropped,
// so a callback or hook that always logs cannot recurse without bound.
thread_local int t_NestingDepth = 0;

constexpr int kMaxPrintedDepth = 2;

// Restores the depth on every way out, dropped entries included: a thread whose depth leaked
// would silently lose every later entry.
class NestingScope
{
public:
    NestingScope() : m_Depth(++t_NestingDepth) {}
    ~NestingScope() { --t_NestingDepth; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
    int GetDepth() const { return m_Depth; }

private:
    int m_Depth;
};

bool ShowsSourcePlace(int32_t mode, LogType type)
{
    if (mode & kLogNoStackTrace)
        return (mode & kShowSourcePlaceBits) != 0;
    return GetStackTraceLogType(type) != StackTraceLogType::None || (mode & kShowSourcePlaceBits) != 0;
}
} // namespace WriteLogEntryFile

void WriteLogEntry(const LogEntry& entry)
{
    using namespace WriteLogEntryFile;
    const LogType type = LogTypeFromMode(entry.mode);
    NestingScope nesting;
    if (nesting.GetDepth() > kMaxPrintedDepth)
        return;

    if (nesting.GetDepth() == 1 && entry.sendToCallbacks)
        GetGlobalCallbacks().logEntry.Invoke(entry, type, CurrentThread::IsMainThread());

    const LogType consoleType = ConsoleLogTypeFromMode(entry.mode);
    const char* message = entry.message != nullptr ? entry.message : "";
    if (ShowsSourcePlace(entry.mode, type))
    {
        core::string consoleText(message, strlen(message), kMemTempAlloc);
        if (entry.stackTrace != nullptr)
        {
            consoleText.append("\n", 1);
            consoleText.append(entry.stackTrace, strlen(entry.stackTrace));
        }
        const bool multiLine = entry.stackTrace != nullptr || strchr(message, '\n') != nullptr;
        PrintConsoleTyped(consoleType, "%s %s(Filename: %s Line: %i)%s", consoleText.c_str(), multiLine ? "\n" : "",
                       entry.file != nullptr ? entry.file : "", static_cast<int>(entry.line),
                       multiLine ? "\n\n" : "\n");
    }
    else
    {
        PrintConsoleTyped(consoleType, "%s\n", message);
    }

    if (entry.mode & kLogFatal)
        raise(SIGTRAP);
}
