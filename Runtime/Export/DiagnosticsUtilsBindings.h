#pragma once
// Ending the process on purpose: engine code that meets an unrecoverable state (category 2) and
// diagnostics that check crash reporting call it. Script code has no binding to it in this player.
//   0  prints "Forcing a crash -- Intentionally Dereferencing NULL pointer" and ends abnormally;
//   1  reports the fatal error "Intentionally caused fatal error" (the log sink stops the process);
//   2  ends at once (abort);
//   3  ends abnormally.
// Any other category ends nothing: it stores an ArgumentException "Invalid crash type: N" into
// exception (for the caller to raise) and returns.
//
// Threads: any thread.
#include "Runtime/ScriptingBackend/Types/ScriptingTypes.h"

#include <cstdint>

namespace DiagnosticsUtilsBindings
{
void ForceCrash(int32_t category, ScriptingExceptionPtr* exception);
} // namespace DiagnosticsUtilsBindings
