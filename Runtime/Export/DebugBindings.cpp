// The natives of script-side logging: a script log call or a script exception becomes one engine log
// entry; console text from script code becomes a plain console print. The log natives run on any
// thread (script code on worker threads logs through them); only the main thread reads the context
// object's instance ID.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Export/DebugLineHook.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

namespace DebugBindingsCpp
{
// Where a script log entry says it comes from: the binding, not a source line of script code.
constexpr const char* kScriptLogFile = "./Runtime/Export/Debug/Debug.bindings";
constexpr int32_t kScriptLogLine = 35;

// The context's instance ID: 0 off the main thread, for null and for a destroyed native object.
int32_t ContextInstanceID(ScriptingObjectPtr context)
{
    if (context == nullptr || !CurrentThread::IsMainThread())
        return 0;
    const Object* native = ScriptingObjectWithIntPtrField<Object>(context).GetPtr();
    return native != nullptr ? native->GetInstanceID() : 0;
}

DebugLineRecorder s_LineRecorder = nullptr;
} // namespace DebugBindingsCpp

void SetDebugLineRecorder(DebugLineRecorder recorder)
{
    DebugBindingsCpp::s_LineRecorder = recorder;
}

namespace DebugLogHandlerBindings
{
void Internal_Log(int32_t logType, int32_t logOption, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    using namespace DebugBindingsCpp;
    const core::string text = message != nullptr ? ScriptingStringToCoreString(message) : core::string(kMemTempAlloc);
    LogEntry entry;
    entry.message = text.c_str();
    entry.file = kScriptLogFile;
    entry.line = kScriptLogLine;
    entry.column = -1;
    entry.mode = ScriptLogTypeToMode(logType, (logOption & 1) != 0) | kLogFromScriptBinding;
    entry.instanceID = ContextInstanceID(context);
    entry.sendToCallbacks = true;
    ReportLogEntry(entry);
}

// The script side's handler already had its turn (this is where the default handler ends), so the
// exception goes straight to the engine's log rather than back to the handler.
void Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    LogScriptExceptionNatively(exception, DebugBindingsCpp::ContextInstanceID(context), nullptr, true);
}
} // namespace DebugLogHandlerBindings

namespace QuarnLogWriterBindings
{
void WriteStringToQuarnLogImpl(ScriptingStringPtr message)
{
    if (message == nullptr)
        return;
    const core::string text = ScriptingStringToCoreString(message);
    PrintConsoleMessage("%s", text.c_str());
}
} // namespace QuarnLogWriterBindings

namespace DebugBindings
{
// The player draws no debug lines; only an installed recorder hears of them.
void DrawLine_Injected(const Vector3f* start, const Vector3f* end, const ColorRGBAf* color, float duration, bool depthTest)
{
    if (DebugBindingsCpp::s_LineRecorder != nullptr && start != nullptr && end != nullptr && color != nullptr)
        DebugBindingsCpp::s_LineRecorder(*start, *end, *color, duration, depthTest);
}

bool get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsIfPresent();
    return settings != nullptr && settings->isDebugBuild;
}
} // namespace DebugBindings
