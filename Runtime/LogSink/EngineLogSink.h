#pragma once
// The engine's log sink: attaches the stack trace an entry's log type asks for, delivers the entry
// to the log-entry callbacks, prints it to the console and, for entries with kLogFatal, stops the
// process. Callable from any thread; it takes no lock.
#include "Runtime/Logging/LogEntry.h"

// Makes ReportLogEntry use this sink (the start-up table's first step).
void InstallEngineLogSink();

void ReportLogEntryToEngineSink(const LogEntry& entry);

// Delivery, console print and fatal stop of an entry whose stack traces are settled. Entries
// logged from inside a log callback are printed but not delivered again; deeper nesting on the
// same thread is dropped.
void WriteLogEntry(const LogEntry& entry);
