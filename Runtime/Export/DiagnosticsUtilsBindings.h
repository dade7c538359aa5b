#pragma once
// Ending the process on purpose, for engine code that meets an unrecoverable state and for diagnostics
// that check crash reporting (the categories are at ForceCrash below). Script code has no binding to it
// in this player. Any thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

namespace DiagnosticsUtilsBindings
{
// 0 prints "Forcing a crash -- Intentionally Dereferencing NULL pointer" and ends abnormally; 1 reports
// the fatal error "Intentionally caused fatal error" (the log sink stops the process); 2 ends at once
// (abort); 3 ends abnormally. Any other category ends nothing: it stores an ArgumentException "Invalid
// crash type: N" into exception (for the caller to raise) and returns.
void ForceCrash(int32_t category, ScriptingExceptionPtr* exception);
} // namespace DiagnosticsUtilsBindings
