// Linked into every benchmark: the engine's console texts (log entries, plain prints) go to the standard
// error, so the standard output carries Google Benchmark's report alone and --benchmark_format=json
// stays parseable, whatever the engine logs while a benchmark sets up or runs.
#include "Runtime/Logging/ConsolePrint.h"

#include <cstdarg>
#include <cstdio>

namespace ConsoleToStandardError
{
bool PrintToStandardError(LogType, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return false; // not to the standard output as well
}

// Installed before main: a benchmark may log while its statics are built.
const bool s_Installed = []
{
    SetConsolePrintHook(&PrintToStandardError);
    return true;
}();
} // namespace ConsoleToStandardError
