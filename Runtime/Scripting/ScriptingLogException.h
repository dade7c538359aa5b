#pragma once
// Logging of script exceptions with a context object: one exception entry whose stack trace is the
// script stack trace of the exception. Main thread, or an attached engine thread.
//
// The script side's own log handler comes first (the core class table's Debug.CallOverridenDebugHandler
// slot): it gets the exception and the context object's wrapper, and when it answers true the engine
// logs nothing. Without that method (the script Debug class not loaded) the engine always logs. An
// exception the handler itself throws is logged by the engine directly, never handed to it again.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// The handler, then (unless it took the exception) LogScriptExceptionNatively. prefix (may be null)
// goes before the message; sendToListeners decides whether the log-entry
// callbacks receive the entry.
void ScriptingLogException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix,
                           bool sendToListeners);
// The engine's own logging of the exception: message, exception class, stack traces, context.
void LogScriptExceptionNatively(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix,
                                bool sendToListeners);
