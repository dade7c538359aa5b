#pragma once
// Logging of script exceptions with a context object: one exception entry whose stack trace is the
// script stack trace of the exception. Main thread, or an attached engine thread.
//
// The script side's own log handler (Debug.CallOverridenDebugHandler, which may take the exception
// before the engine logs it) is not consulted: that needs the engine objects' script wrappers looked
// up by instance ID, an operation the wrapper layer does not offer.
#include "Runtime/ScriptingBackend/ScriptingTypes.h"

#include <cstdint>

// prefix (may be null) goes before the message; sendToListeners decides whether the log-entry
// callbacks receive the entry.
void ScriptingLogException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix,
                           bool sendToListeners);
// The engine's own logging of the exception: message, exception class, stack traces, context.
void LogScriptExceptionNatively(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix,
                                bool sendToListeners);
