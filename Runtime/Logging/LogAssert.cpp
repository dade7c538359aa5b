#include "Runtime/Logging/LogAssert.h"

#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogSink.h"

#include <atomic>
#include <csignal>

namespace LogAssertCpp
{
std::atomic<LogSinkFunction> s_Sink{nullptr};

// Before the engine's sink is installed (and after it is removed) an entry still reaches the
// console with its source place, and a fatal one still stops the process.
void ReportWithoutSink(const LogEntry& entry)
{
    const char* message = entry.message != nullptr ? entry.message : "";
    const char* file = entry.file != nullptr ? entry.file : "";
    PrintConsoleTyped(ConsoleLogTypeFromMode(entry.mode), "%s (Filename: %s Line: %i)\n", message, file, static_cast<int>(entry.line));
    if (entry.mode & kLogFatal)
        raise(SIGTRAP);
}
} // namespace LogAssertCpp

void SetLogSink(LogSinkFunction sink)
{
    LogAssertCpp::s_Sink.store(sink, std::memory_order_release);
}

LogSinkFunction GetLogSink()
{
    return LogAssertCpp::s_Sink.load(std::memory_order_acquire);
}

void ReportLogEntry(const LogEntry& entry)
{
    if (LogSinkFunction sink = GetLogSink())
        sink(entry);
    else
        LogAssertCpp::ReportWithoutSink(entry);
}

void LogWithMode(int32_t mode, const char* message, const char* file, int line, int32_t instanceID,
                 const char* condition, int32_t column)
{
    LogEntry entry;
    entry.message = message;
    entry.condition = condition;
    entry.file = file;
    entry.line = line;
    entry.column = column;
    entry.mode = mode;
    entry.instanceID = instanceID;
    ReportLogEntry(entry);
}
