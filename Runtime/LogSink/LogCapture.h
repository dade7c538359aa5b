#pragma once
// Records what the log sink prints and delivers while it lives, and keeps those prints from
// standard output. For tests and tools that check log lines. Construct and destroy on the main
// thread; entries logged on other threads are recorded too (under a lock). Captures nest: the
// newest one records, and destroying it reinstates the previous console print hook.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct LogEntry;

// One entry as the log-entry callbacks received it.
struct CapturedLogEntry
{
    core::string message;
    core::string condition;
    core::string strippedStackTrace;
    core::string stackTrace;
    core::string file;
    int32_t line = 0;
    int32_t column = -1;
    int32_t mode = 0;
    int32_t instanceID = 0;
    LogType type = LogType::Log;
    bool isMainThread = false;
};

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every console text printed since construction (or Clear), in order.
    core::string GetConsoleText() const;
    // The log type of each console print, in order.
    dynamic_array<LogType> GetConsoleTypes() const;
    dynamic_array<CapturedLogEntry> GetEntries() const;
    // Whether a delivered entry's message contains the given text.
    bool HasEntryContaining(const char* text) const;
    void Clear();

private:
    static bool ConsoleHook(LogType type, const char* format, va_list args);
    static void OnLogEntry(void* userData, const LogEntry& entry, LogType type, bool isMainThread);

    ConsolePrintHook m_PreviousHook = nullptr;
    LogCapture* m_PreviousCapture = nullptr;
    mutable Mutex m_Mutex;
    core::string m_ConsoleText;                // guarded by m_Mutex
    dynamic_array<LogType> m_ConsoleTypes;     // guarded by m_Mutex
    dynamic_array<CapturedLogEntry> m_Entries; // guarded by m_Mutex
};
