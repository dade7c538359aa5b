#include "Runtime/Export/DiagnosticsUtilsBindings.h"

#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdlib>

namespace DiagnosticsUtilsBindings
{
void ForceCrash(int32_t category, ScriptingExceptionPtr* exception)
{
    switch (category)
    {
    case 0:
        // The message names the classic way; an abort ends the process just as abnormally without
        // relying on undefined behaviour the compiler may remove.
        PrintConsoleMessage("Forcing a crash -- Intentionally Dereferencing NULL pointer\n");
        abort();
    case 1:
        // A fatal error entry (0x8000 has no effect in the sink): the sink stops the process once the
        // entry is delivered.
        LogWithMode(kModeFatalError | 0x8000, "Intentionally caused fatal error", __FILE__, __LINE__);
        abort(); // a sink that returned from a fatal entry still must not let the caller go on
    case 2:
    case 3:
        abort();
    default:
        if (exception != nullptr)
            *exception = ScriptingCreateArgumentException("Invalid crash type: %d", static_cast<int>(category));
        return;
    }
}
} // namespace DiagnosticsUtilsBindings
