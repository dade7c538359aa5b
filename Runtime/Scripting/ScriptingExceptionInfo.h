#pragma once
// The text of a script exception as the engine's log shows it: its message and its script stack
// trace (raw, and cleaned up into the short form). Main thread, or an attached engine thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// What the file field of every exception's information holds: script frames carry no file here.
constexpr const char* kScriptingExceptionFileNotAvailable = "<Filename currently not available on the script runtime>";

struct ScriptingExceptionInfo
{
    core::string message;
    core::string strippedStackTrace; // PostprocessStackTrace of the raw trace
    core::string stackTrace;         // the raw trace
    core::string file;
    int32_t line = 0;
};

// Asks the script side (the core module's StackTraceUtility.ExtractStringFromExceptionInternal) for
// the message and stack trace of the exception and fills info. Skips the script call while the
// scripting manager is missing or being destroyed, while the method is not loaded, and inside
// another extraction on the same thread (an extractor that throws would otherwise be asked about
// its own exception without end); the message then stays as it was and the traces are empty. When
// the extractor itself throws, an error entry says so and info is left as it was.
void ExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);
