#pragma once
// Log types and the mode bits of a log entry. The mode is what callers set; the log type is what
// listeners, the stack-trace settings and the console see. Both mappings are pure functions.
#include <cstdint>

// The order is fixed: the command-line options and the stack-trace tables index by it.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
    Debug = 5, // plain console prints only; never derived from a mode
};

constexpr int kLogTypeCount = 6;

enum LogMode : int32_t
{
    kLogError = 0x1,
    kLogAssert = 0x2,
    kLogMessage = 0x4,
    kLogFatal = 0x10,             // the process stops once the entry is printed and delivered
    kLogScriptingError = 0x100,   // the console line always shows file and line
    kLogScriptingWarning = 0x200, // the console line always shows file and line
    kLogScriptingLog = 0x400,
    kLogFromScriptBinding = 0x4000, // set by the script binding; no further effect in the sink
    kLogScriptingException = 0x20000,
    kLogNoStackTrace = 0x40000, // no trace attached; file and line shown only for 0x300
    kLogScriptingAssertion = 0x200000,
    kLogStackTraceGiven = 0x400000, // the caller filled both stack-trace texts

    // Bits that decide the log type (other error and warning bits have no name of their own).
    kLogTypeErrorBits = 0x951,     // 0x1, 0x10, 0x40, 0x100, 0x800
    kLogTypeAssertBits = 0x200002, // 0x2, 0x200000
    kLogTypeWarningBits = 0x1280,  // 0x80, 0x200, 0x1000
    kConsoleLogBits = 0x404,
    kConsoleWarningBits = 0x280,
    kShowSourcePlaceBits = 0x300, // kLogScriptingError | kLogScriptingWarning

    kModeError = 1,
    kModeFatalError = 17,
    kModeWarning = 512,
    kModeWarningNoStackTrace = 0x40200,
};

// The log type of an entry; exceptions win over errors, errors over asserts, asserts over warnings.
LogType LogTypeFromMode(int32_t mode);

// The log type the console print is made with (the console print hook receives it).
LogType ConsoleLogTypeFromMode(int32_t mode);

// Mode of an entry logged from script code. scriptLogType is the script side's log-type number;
// values outside the known types log as assertions.
int32_t ScriptLogTypeToMode(int32_t scriptLogType, bool noStackTrace);
