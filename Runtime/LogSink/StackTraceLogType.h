#pragma once
// Which stack trace each log type carries. One kind per log type, changed by the player settings,
// and a forced kind per log type, set from the command line, that the player settings cannot
// override. Read by the log sink on any thread; written at start-up on the main thread.
#include "Runtime/Logging/LogType.h"

#include <cstdint>

enum class StackTraceLogType : int32_t
{
    None = 0,
    ScriptOnly = 1, // the script stack, from the stack-trace provider when one is installed
    Full = 2,
};

// Passed to ForceStackTraceLogType to lift a forced kind; the current kind stays as it is.
constexpr StackTraceLogType kStackTraceLogTypeNotForced = static_cast<StackTraceLogType>(-1);

// Text both traces carry under the Full kind: native stack walking is not offered on this platform.
constexpr const char* kFullStackTraceUnsupportedText = "Stacktrace is not supported on this platform.";

StackTraceLogType GetStackTraceLogType(LogType type);

// From the player settings: ignored for a type whose kind is forced.
void SetStackTraceLogType(LogType type, StackTraceLogType kind);

// From the command line: the kind is kept even when the player settings later set another.
void ForceStackTraceLogType(LogType type, StackTraceLogType kind);
void ForceStackTraceLogTypeAll(StackTraceLogType kind);
StackTraceLogType GetForcedStackTraceLogType(LogType type); // kStackTraceLogTypeNotForced when not forced
