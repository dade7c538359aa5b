#pragma once
// One report to the log sink. A plain record filled by the caller, usually on its stack; every
// text is borrowed and must stay valid for the duration of the ReportLogEntry call.
#include <cstdint>

struct LogEntry
{
    const char* message = "";
    const char* condition = "";          // passed through unchanged
    const char* strippedStackTrace = ""; // short trace; filled by the sink unless the mode has kLogStackTraceGiven
    const char* stackTrace = "";         // full trace appended to the console text; null means "none at all"
    const char* file = "";               // source of the report, or empty
    int32_t line = 0;                    // 0 when none
    int32_t column = -1;                 // -1 when none
    int32_t mode = 0;                    // LogMode bits
    int32_t instanceID = 0;              // object the entry is about, 0 when none
    bool sendToCallbacks = true;         // deliver to the log-entry callbacks of the global callbacks record
};
