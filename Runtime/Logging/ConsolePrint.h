#pragma once
// Console output of the log sink and of plain prints. Texts go first to the console print hook,
// when one is installed, then (unless the hook declines) to the process's standard output.
// Callable from any thread; prints of different threads may interleave line by line.
#include "Runtime/Logging/LogType.h"

#include <cstdarg>

// Receives every console text before it is printed. Returns true to let the text also reach
// standard output, false to swallow it. The platform layer installs one that copies the texts to
// the system log; tests install one to capture them.
using ConsolePrintHook = bool (*)(LogType type, const char* format, va_list args);

// Null removes the hook.
void SetConsolePrintHook(ConsolePrintHook hook);
ConsolePrintHook GetConsolePrintHook();

void PrintToConsole(LogType type, const char* format, va_list args);

// A console print of the given log type, printf-style.
void PrintConsoleTyped(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A plain console print (log type Debug), printf-style.
void PrintConsoleMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a long text as console lines: cut at every line break and after width bytes (1023 when
// width is -1 or otherwise not positive); runs of line breaks print no empty lines.
void PrintConsoleLines(const char* text, int width);
