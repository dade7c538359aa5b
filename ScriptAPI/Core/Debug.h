#pragma once
// Script-side logging: the static class Debug hands every call to one process-wide Logger, which
// filters by log type and passes what survives to its handler. The default handler, DebugLogHandler,
// formats the text (composite formatting under the invariant culture) and calls the logging natives,
// which make the engine's log entry. Game code may install another handler; the engine then hands
// script exceptions to it through Debug.CallOverridenDebugHandler. Any thread; nothing here locks.
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

enum class LogOption : int32_t
{
    None = 0,
    NoStacktrace = 1,
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::LogType)
SCRIPT_ENUM(QuarnEngine::LogOption)

namespace QuarnEngine
{
using ObjectArray = System::Array<System::Object>;

class ILogHandler
{
    SCRIPT_INTERFACE(ILogHandler)

public:
    virtual void LogFormat(LogType logType, ScriptRuntime::Ref<QuarnEngine::Object> context, ScriptRuntime::Ref<System::String> format,
                           ScriptRuntime::Ref<ObjectArray> args) = 0;
    virtual void LogException(ScriptRuntime::Ref<System::Exception> exception, ScriptRuntime::Ref<QuarnEngine::Object> context) = 0;
};

class ILogger
{
    SCRIPT_INTERFACE(ILogger)

public:
    virtual ScriptRuntime::Ref<ILogHandler> get_logHandler() = 0;
    virtual void set_logHandler(ScriptRuntime::Ref<ILogHandler> value) = 0;
    virtual bool get_logEnabled() = 0;
    virtual void set_logEnabled(bool value) = 0;
    virtual LogType get_filterLogType() = 0;
    virtual void set_filterLogType(LogType value) = 0;
    virtual bool IsLogTypeAllowed(LogType logType) = 0;
    virtual void Log(LogType logType, ScriptRuntime::Ref<System::Object> message) = 0;
    virtual void Log(LogType logType, ScriptRuntime::Ref<System::Object> message, ScriptRuntime::Ref<QuarnEngine::Object> context) = 0;
    virtual void LogFormat(LogType logType, ScriptRuntime::Ref<System::String> format,
                           ScriptRuntime::Ref<ObjectArray> args) = 0;
};

class Logger final : public System::Object, public ILogger, public ILogHandler
{
    SCRIPT_CLASS(Logger, System::Object)

public:
    // Starts enabled, filtering at LogType.Log (everything passes).
    void Ctor(ScriptRuntime::Ref<ILogHandler> logHandler);

    ScriptRuntime::Ref<ILogHandler> get_logHandler() override { return m_LogHandler; }
    void set_logHandler(ScriptRuntime::Ref<ILogHandler> value) override { m_LogHandler = value; }
    bool get_logEnabled() override { return m_LogEnabled; }
    void set_logEnabled(bool value) override { m_LogEnabled = value; }
    LogType get_filterLogType() override { return m_FilterLogType; }
    void set_filterLogType(LogType value) override { m_FilterLogType = value; }

    // Exceptions always pass an enabled logger; other types pass up to the filter, unless the filter
    // is Exception (exceptions only).
    bool IsLogTypeAllowed(LogType logType) override;
    void Log(LogType logType, ScriptRuntime::Ref<System::Object> message) override;
    void Log(LogType logType, ScriptRuntime::Ref<System::Object> message, ScriptRuntime::Ref<QuarnEngine::Object> context) override;
    void LogFormat(LogType logType, ScriptRuntime::Ref<System::String> format,
                   ScriptRuntime::Ref<ObjectArray> args) override;
    void LogFormat(LogType logType, ScriptRuntime::Ref<QuarnEngine::Object> context, ScriptRuntime::Ref<System::String> format,
                   ScriptRuntime::Ref<ObjectArray> args) override;
    // Not filtered by type: only a disabled logger drops an exception.
    void LogException(ScriptRuntime::Ref<System::Exception> exception, ScriptRuntime::Ref<QuarnEngine::Object> context) override;

private:
    static ScriptRuntime::Ref<System::String> GetString(ScriptRuntime::Ref<System::Object> message);

    ScriptRuntime::Ref<ILogHandler> m_LogHandler;
    bool m_LogEnabled = false;
    LogType m_FilterLogType = LogType::Log;
};

// The default handler: the engine's log through the logging natives.
class DebugLogHandler final : public System::Object, public ILogHandler
{
    SCRIPT_CLASS(DebugLogHandler, System::Object)

public:
    // Raises FormatException when the format does not fit its arguments.
    void LogFormat(LogType logType, ScriptRuntime::Ref<QuarnEngine::Object> context, ScriptRuntime::Ref<System::String> format,
                   ScriptRuntime::Ref<ObjectArray> args) override;
    // Raises ArgumentNullException for a null exception.
    void LogException(ScriptRuntime::Ref<System::Exception> exception, ScriptRuntime::Ref<QuarnEngine::Object> context) override;
};

class Debug final : public System::Object
{
    SCRIPT_CLASS(Debug, System::Object)

public:
    // Made on first use: a Logger over a DebugLogHandler.
    static ScriptRuntime::Ref<ILogger> get_quarnLogger();

    static void Log(ScriptRuntime::Ref<System::Object> message);
    static void Log(ScriptRuntime::Ref<System::Object> message, ScriptRuntime::Ref<QuarnEngine::Object> context);
    static void LogFormat(ScriptRuntime::Ref<System::String> format, ScriptRuntime::Ref<ObjectArray> args);
    static void LogFormat(ScriptRuntime::Ref<QuarnEngine::Object> context, ScriptRuntime::Ref<System::String> format,
                          ScriptRuntime::Ref<ObjectArray> args);
    static void LogError(ScriptRuntime::Ref<System::Object> message);
    static void LogError(ScriptRuntime::Ref<System::Object> message, ScriptRuntime::Ref<QuarnEngine::Object> context);
    static void LogErrorFormat(ScriptRuntime::Ref<System::String> format, ScriptRuntime::Ref<ObjectArray> args);
    static void LogErrorFormat(ScriptRuntime::Ref<QuarnEngine::Object> context, ScriptRuntime::Ref<System::String> format,
                               ScriptRuntime::Ref<ObjectArray> args);
    static void LogWarning(ScriptRuntime::Ref<System::Object> message);
    static void LogWarning(ScriptRuntime::Ref<System::Object> message, ScriptRuntime::Ref<QuarnEngine::Object> context);
    static void LogWarningFormat(ScriptRuntime::Ref<System::String> format, ScriptRuntime::Ref<ObjectArray> args);
    static void LogWarningFormat(ScriptRuntime::Ref<QuarnEngine::Object> context, ScriptRuntime::Ref<System::String> format,
                                 ScriptRuntime::Ref<ObjectArray> args);
    static void LogAssertion(ScriptRuntime::Ref<System::Object> message);
    static void LogException(ScriptRuntime::Ref<System::Exception> exception);
    static void LogException(ScriptRuntime::Ref<System::Exception> exception, ScriptRuntime::Ref<QuarnEngine::Object> context);
    static bool get_isDebugBuild();
    // Debug lines: white, one frame, depth-tested unless told otherwise; the player draws none.
    static void DrawLine(Vector3 start, Vector3 end);
    static void DrawLine(Vector3 start, Vector3 end, Color color);
    static void DrawLine(Vector3 start, Vector3 end, Color color, float duration);
    static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest);

    // Called by the engine by name for every script exception it logs: false while the default
    // handler is installed (the engine logs it natively), else the installed handler gets it.
    static bool CallOverridenDebugHandler(ScriptRuntime::Ref<System::Exception> exception,
                                          ScriptRuntime::Ref<QuarnEngine::Object> obj);

private:
    static ScriptRuntime::Ref<Logger> GetLogger();
    static inline ScriptRuntime::Ref<Logger> s_Logger;
};
} // namespace QuarnEngine
