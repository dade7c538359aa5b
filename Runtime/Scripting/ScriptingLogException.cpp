#include "Runtime/Scripting/ScriptingLogException.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptionInfo.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace ScriptingLogExceptionCpp
{
// An exception entry that brings its own stack trace.
constexpr int32_t kExceptionEntryMode = kLogStackTraceGiven | kLogScriptingException | kLogScriptingError;
// Set while the script log handler runs on this thread.
thread_local bool t_InHandler = false;

// The context object's wrapper, made when needed. Off the main thread objects are neither loaded
// nor wrapped: only a live object's existing wrapper is passed.
ScriptingObjectPtr ContextWrapper(int32_t instanceID)
{
    if (CurrentThread::IsMainThread())
        return GetScriptingWrapperForInstanceID(instanceID);
    LockObjectRegistry();
    Object* object = instanceID != 0 ? FindLiveObject(instanceID) : nullptr;
    ScriptingObjectPtr wrapper = object != nullptr ? GetLiveScriptingWrapper(object->GetScriptHandle()) : nullptr;
    UnlockObjectRegistry();
    return wrapper;
}
} // namespace ScriptingLogExceptionCpp

void ScriptingLogException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix,
                           bool sendToListeners)
{
    using ScriptingLogExceptionCpp::t_InHandler;
    if (exception == nullptr)
        return;
    // A handler that throws would be handed its own exception again and again: while it runs, its
    // exceptions are logged natively.
    if (!t_InHandler && GetCoreScriptingClasses()->debugCallOverridenDebugHandler != nullptr)
    {
        t_InHandler = true;
        const bool taken = Scripting::QuarnEngine::DebugProxy::CallOverridenDebugHandler(
            exception, ScriptingLogExceptionCpp::ContextWrapper(contextInstanceID));
        t_InHandler = false;
        if (taken)
            return;
    }
    LogScriptExceptionNatively(exception, contextInstanceID, prefix, sendToListeners);
}

void LogScriptExceptionNatively(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix,
                                bool sendToListeners)
{
    if (exception == nullptr)
        return;
    ScriptingExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    core::string message(kMemTempAlloc);
    if (prefix != nullptr)
        message += prefix;
    message += info.message;

    LogEntry entry;
    entry.message = message.c_str();
    // The entry's second text names the exception's class.
    entry.condition = ScriptingClassGetName(ScriptingObjectGetClass(exception));
    entry.strippedStackTrace = info.strippedStackTrace.c_str();
    entry.stackTrace = info.stackTrace.c_str();
    entry.file = info.file.c_str();
    entry.line = info.line;
    entry.mode = ScriptingLogExceptionCpp::kExceptionEntryMode;
    entry.instanceID = contextInstanceID;
    entry.sendToCallbacks = sendToListeners;
    ReportLogEntry(entry);
}
