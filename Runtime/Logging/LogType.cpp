/*
 * Turns mode bits into the log types seen by listeners and by the console, and script log types
 * into modes. In both mappings from a mode the first matching test wins, so the order of the tests
 * is the precedence.
 */
#include "Runtime/Logging/LogType.h"

LogType LogTypeFromMode(int32_t mode)
{
    if (mode & kLogScriptingException)
        return LogType::Exception;
    if (mode & kLogTypeErrorBits)
        return LogType::Error;
    if (mode & kLogTypeAssertBits)
        return LogType::Assert;
    if (mode & kLogTypeWarningBits)
        return LogType::Warning;
    return LogType::Log;
}

// Log and warning bits are tested first, and a mode matching nothing is an error: 0x5 gives Log
// here but Error in LogTypeFromMode.
LogType ConsoleLogTypeFromMode(int32_t mode)
{
    if (mode & kConsoleLogBits)
        return LogType::Log;
    if (mode & kConsoleWarningBits)
        return LogType::Warning;
    if (mode & kLogTypeAssertBits)
        return LogType::Assert;
    return LogType::Error;
}

int32_t ScriptLogTypeToMode(int32_t scriptLogType, bool noStackTrace)
{
    int32_t mode;
    switch (static_cast<LogType>(scriptLogType))
    {
    case LogType::Error:
        mode = kLogScriptingError;
        break;
    case LogType::Assert:
        mode = kLogScriptingAssertion;
        break;
    case LogType::Warning:
        mode = kLogScriptingWarning;
        break;
    case LogType::Log:
        mode = kLogScriptingLog;
        break;
    case LogType::Exception:
        mode = kLogScriptingException;
        break;
    // Debug (5) ends up here too.
    default:
        mode = kLogScriptingAssertion;
        break;
    }
    if (noStackTrace)
        mode |= kLogNoStackTrace;
    return mode;
}
