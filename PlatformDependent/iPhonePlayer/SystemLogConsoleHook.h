#pragma once
// Copies the engine's console texts to the system log when no debugger is attached (a debugger
// shows standard output itself). Called once by the player at application start, main thread.
#include "Runtime/Logging/LogType.h"

#include <cstdarg>

// Installs SystemLogConsolePrintHook unless a debugger is attached; returns whether it did.
bool InstallSystemLogConsoleHook();

// Writes the text to the system log and returns true, so standard output still gets it.
bool SystemLogConsolePrintHook(LogType type, const char* format, va_list args);
