/*
 * Sends console texts to syslog at notice level, whatever their log type, through a hook that is
 * installed only while no debugger is attached.
 */
#include "PlatformDependent/iPhonePlayer/SystemLogConsoleHook.h"

#include "PlatformDependent/iPhonePlayer/DebuggerDetection.h"
#include "Runtime/Logging/ConsolePrint.h"

#include <syslog.h>

bool SystemLogConsolePrintHook(LogType type, const char* format, va_list args)
{
    vsyslog(LOG_USER | LOG_NOTICE, format, args);
    return true;
}

bool InstallSystemLogConsoleHook()
{
    if (IsDebuggerAttached())
        return false;
    SetConsolePrintHook(&SystemLogConsolePrintHook);
    return true;
}
