#pragma once
// Where ReportLogEntry sends its entries. The front end sits below the memory manager, which
// reports through it; the engine's sink (stack traces, callbacks, console; Runtime/Logging/
// EngineLogSink.h) needs strings and so sits above it, and is installed by the start-up table's
// first step. Without a sink an entry is printed with its source place and a fatal one still stops
// the process.
#include "Runtime/Logging/LogEntry.h"

using LogSinkFunction = void (*)(const LogEntry& entry);

// Null removes the sink. Any thread.
void SetLogSink(LogSinkFunction sink);
LogSinkFunction GetLogSink();
