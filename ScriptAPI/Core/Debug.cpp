/*
 * Carries script log calls to the engine's log. The static Debug methods fix a log type and pass
 * the call to one shared Logger, which drops it or forwards it to its current handler; the default
 * handler formats the text and calls the logging natives. State lives in that Logger, so a change
 * of handler, filter or enabled flag affects later calls from all scripts. Line drawing and the
 * debug-build query skip the Logger and go straight to natives.
 */
#include "ScriptAPI/Core/Debug.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"

#include <mutex>

namespace QuarnEngine
{
using ScriptRuntime::Ref;

namespace DebugCpp
{
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_DebugLogHandler__Internal_Log> s_InternalLog(
    "QuarnEngine.DebugLogHandler::Internal_Log(QuarnEngine.LogType,QuarnEngine.LogOption,System.String,"
    "QuarnEngine.Object)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_DebugLogHandler__Internal_LogException>
    s_InternalLogException("QuarnEngine.DebugLogHandler::Internal_LogException(System.Exception,QuarnEngine.Object)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Debug__get_isDebugBuild> s_IsDebugBuild(
    "QuarnEngine.Debug::get_isDebugBuild()");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Debug__DrawLine_Injected> s_DrawLine(
    "QuarnEngine.Debug::DrawLine_Injected(QuarnEngine.Vector3&,QuarnEngine.Vector3&,QuarnEngine.Color&,System.Single,"
    "System.Boolean)");
// DrawLine passes script values by reinterpreted pointer, so a size mismatch must stop the build;
// equal sizes do not prove equal field order.
static_assert(sizeof(Vector3) == sizeof(Vector3f) && sizeof(Color) == sizeof(ColorRGBAf),
              "value types pass to natives as the engine's types");

// The one format Logger.Log hands its handler: the message's text as the only argument.
const Ref<System::String>& MessageFormat()
{
    return SCRIPT_STR("{0}");
}

Ref<ObjectArray> OneArgument(Ref<System::Object> value)
{
    Ref<ObjectArray> args = ObjectArray::New(1);
    (*args)[0] = value;
    return args;
}
} // namespace DebugCpp

// ---- Logger -------------------------------------------------------------------------------------

void Logger::Ctor(Ref<ILogHandler> logHandler)
{
    System::Object::Ctor();
    m_LogHandler = logHandler;
    m_LogEnabled = true;
    m_FilterLogType = LogType::Log;
}

bool Logger::IsLogTypeAllowed(LogType logType)
{
    if (!m_LogEnabled)
        return false;
    if (logType == LogType::Exception)
        return true;
    // Exception is 4, the highest number, so the comparison below would let every type through;
    // this filter has to be handled first.
    if (m_FilterLogType == LogType::Exception)
        return false;
    // Lower numbers are more severe: with the filter at Warning (2), Error (0), Assert (1) and
    // Warning pass and Log (3) is dropped.
    return static_cast<int32_t>(logType) <= static_cast<int32_t>(m_FilterLogType);
}

Ref<System::String> Logger::GetString(Ref<System::Object> message)
{
    // A null message is logged as the word Null instead of raising.
    if (message.IsNull())
        return SCRIPT_STR("Null");
    return System::String::FromUtf8(ScriptRuntime::FormatValueToUtf8(message.Get(), {}));
}

void Logger::Log(LogType logType, Ref<System::Object> message)
{
    Log(logType, message, Ref<QuarnEngine::Object>());
}

void Logger::Log(LogType logType, Ref<System::Object> message, Ref<QuarnEngine::Object> context)
{
    // Tested before GetString, so a dropped message is never converted to text.
    if (!IsLogTypeAllowed(logType))
        return;
    // The message travels as an argument, not as the format, so braces in it stay literal: the
    // text {1} is logged as {1} and does not raise FormatException.
    Ref<System::Object> text(GetString(message).Get());
    m_LogHandler->LogFormat(logType, context, DebugCpp::MessageFormat(), DebugCpp::OneArgument(text));
}

void Logger::LogFormat(LogType logType, Ref<System::String> format, Ref<ObjectArray> args)
{
    LogFormat(logType, Ref<QuarnEngine::Object>(), format, args);
}

void Logger::LogFormat(LogType logType, Ref<QuarnEngine::Object> context, Ref<System::String> format, Ref<ObjectArray> args)
{
    // Format and arguments reach the handler unformatted; a mismatch in a filtered-out call
    // therefore goes unnoticed.
    if (IsLogTypeAllowed(logType))
        m_LogHandler->LogFormat(logType, context, format, args);
}

void Logger::LogException(Ref<System::Exception> exception, Ref<QuarnEngine::Object> context)
{
    // A null exception is passed on unchecked: the default handler raises for it, while a disabled
    // logger ignores it.
    if (m_LogEnabled)
        m_LogHandler->LogException(exception, context);
}

// ---- DebugLogHandler ----------------------------------------------------------------------------

void DebugLogHandler::LogFormat(LogType logType, Ref<QuarnEngine::Object> context, Ref<System::String> format, Ref<ObjectArray> args)
{
    Ref<System::String> text = ScriptRuntime::FormatComposite(format.Get(), args.Get());
    // The enum's number goes to the native, so renumbering LogType or LogOption changes what the
    // engine receives.
    DebugCpp::s_InternalLog(static_cast<int32_t>(logType), static_cast<int32_t>(LogOption::None), text.Get(),
                                  context.Get());
}

void DebugLogHandler::LogException(Ref<System::Exception> exception, Ref<QuarnEngine::Object> context)
{
    if (exception.IsNull())
        ScriptRuntime::ThrowArgumentNull("exception");
    DebugCpp::s_InternalLogException(exception.Get(), context.Get());
}

// ---- Debug --------------------------------------------------------------------------------------

Ref<Logger> Debug::GetLogger()
{
    static std::once_flag s_Made;
    // Runs the lambda once even when threads race here, the others waiting for it; if it throws,
    // the flag stays unset and the next call tries again.
    std::call_once(s_Made, [] {
        Ref<Logger> logger = ScriptRuntime::New<Logger>(Ref<ILogHandler>(ScriptRuntime::New<DebugLogHandler>()));
        s_Logger = logger;
    });
    return s_Logger;
}

Ref<ILogger> Debug::get_quarnLogger()
{
    return Ref<ILogger>(GetLogger());
}

void Debug::Log(Ref<System::Object> message)
{
    GetLogger()->Log(LogType::Log, message);
}

void Debug::Log(Ref<System::Object> message, Ref<QuarnEngine::Object> context)
{
    GetLogger()->Log(LogType::Log, message, context);
}

void Debug::LogFormat(Ref<System::String> format, Ref<ObjectArray> args)
{
    GetLogger()->LogFormat(LogType::Log, format, args);
}

void Debug::LogFormat(Ref<QuarnEngine::Object> context, Ref<System::String> format, Ref<ObjectArray> args)
{
    GetLogger()->LogFormat(LogType::Log, context, format, args);
}

void Debug::LogError(Ref<System::Object> message)
{
    // Error is 0, so it passes an enabled logger under every filter except Exception.
    GetLogger()->Log(LogType::Error, message);
}

void Debug::LogError(Ref<System::Object> message, Ref<QuarnEngine::Object> context)
{
    GetLogger()->Log(LogType::Error, message, context);
}

void Debug::LogErrorFormat(Ref<System::String> format, Ref<ObjectArray> args)
{
    GetLogger()->LogFormat(LogType::Error, format, args);
}

void Debug::LogErrorFormat(Ref<QuarnEngine::Object> context, Ref<System::String> format, Ref<ObjectArray> args)
{
    GetLogger()->LogFormat(LogType::Error, context, format, args);
}

void Debug::LogWarning(Ref<System::Object> message)
{
    GetLogger()->Log(LogType::Warning, message);
}

void Debug::LogWarning(Ref<System::Object> message, Ref<QuarnEngine::Object> context)
{
    GetLogger()->Log(LogType::Warning, message, context);
}

void Debug::LogWarningFormat(Ref<System::String> format, Ref<ObjectArray> args)
{
    GetLogger()->LogFormat(LogType::Warning, format, args);
}

void Debug::LogWarningFormat(Ref<QuarnEngine::Object> context, Ref<System::String> format, Ref<ObjectArray> args)
{
    GetLogger()->LogFormat(LogType::Warning, context, format, args);
}

void Debug::LogAssertion(Ref<System::Object> message)
{
    // Assert is 1, so a filter of Error drops it while Warning and Log let it through.
    GetLogger()->Log(LogType::Assert, message);
}

void Debug::LogException(Ref<System::Exception> exception)
{
    GetLogger()->LogException(exception, Ref<QuarnEngine::Object>());
}

void Debug::LogException(Ref<System::Exception> exception, Ref<QuarnEngine::Object> context)
{
    GetLogger()->LogException(exception, context);
}

bool Debug::get_isDebugBuild()
{
    return DebugCpp::s_IsDebugBuild();
}

void Debug::DrawLine(Vector3 start, Vector3 end)
{
    DrawLine(start, end, Color{1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, true);
}

void Debug::DrawLine(Vector3 start, Vector3 end, Color color)
{
    DrawLine(start, end, color, 0.0f, true);
}

void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration)
{
    DrawLine(start, end, color, duration, true);
}

void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
{
    // The pointers refer to this call's own parameter copies and are valid only until it returns.
    DebugCpp::s_DrawLine(reinterpret_cast<const Vector3f*>(&start), reinterpret_cast<const Vector3f*>(&end),
                         reinterpret_cast<const ColorRGBAf*>(&color), duration, depthTest);
}

bool Debug::CallOverridenDebugHandler(Ref<System::Exception> exception, Ref<QuarnEngine::Object> obj)
{
    Ref<ILogHandler> handler = GetLogger()->get_logHandler();
    // Tests the handler's type, not the instance, so any DebugLogHandler counts as the default; a
    // missing handler also leaves the exception to the engine.
    if (handler.IsNull() || ScriptRuntime::Is<DebugLogHandler>(handler))
        return false;
    // Calls the handler directly, past Logger::LogException, so a disabled logger does not stop
    // it.
    handler->LogException(exception, obj);
    return true;
}
} // namespace QuarnEngine
