/*
 * Turns a script exception into log text by calling a script-side extractor that writes two
 * strings back through out-arguments, then converting them and cleaning up the trace. A
 * thread-local flag is set for the length of that call, so an extraction started from inside it
 * gets no extractor and makes no script call.
 */
#include "Runtime/Scripting/ScriptingExceptionInfo.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/String.h"

namespace ScriptingExceptionInfoCpp
{
thread_local bool t_Extracting = false;

// Sets the flag for its block and clears it on the early return too. Clearing instead of restoring
// is enough: FindExtractor gives null while the flag is set, so scopes never nest on a thread.
class ExtractionScope
{
public:
    ExtractionScope() { t_Extracting = true; }
    ~ExtractionScope() { t_Extracting = false; }
    ExtractionScope(const ExtractionScope&) = delete;
    ExtractionScope& operator=(const ExtractionScope&) = delete;
};

ScriptingMethodPtr FindExtractor()
{
    if (t_Extracting)
        return nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->IsBeingDestroyed())
        return nullptr;
    return GetCoreScriptingClasses()->stackTraceUtilityExtractStringFromExceptionInternal;
}

void ReportExtractorFailure(ScriptingExceptionPtr secondException)
{
    core::string message("Couldn't extract exception string from exception (another exception of class '",
                         kMemTempAlloc);
    message += ScriptingClassGetName(ScriptingObjectGetClass(secondException));
    message += "' was thrown while processing the stack trace)";
    ErrorString(message.c_str());
}
} // namespace ScriptingExceptionInfoCpp

void ExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    using namespace ScriptingExceptionInfoCpp;
    ScriptingObjectPtr message = nullptr;
    ScriptingObjectPtr stackTrace = nullptr;
    if (ScriptingMethodPtr extractor = FindExtractor())
    {
        // Must stand before Invoke: the invocation's logging stays on, so an exception out of the
        // extractor goes to ScriptingLogException while the flag is still set.
        ExtractionScope scope;
        ScriptingInvocation invocation(extractor);
        invocation.AddObject(exception);
        // The callee writes through these addresses; both locals are declared outside the block
        // because they are read after it.
        invocation.AddOutArgument(&message);
        invocation.AddOutArgument(&stackTrace);
        ScriptingExceptionPtr secondException = nullptr;
        invocation.Invoke(&secondException);
        if (secondException != nullptr)
        {
            ReportExtractorFailure(secondException);
            return;
        }
    }

    if (message != nullptr)
        info.message = ScriptingStringToCoreString(static_cast<ScriptingStringPtr>(message));
    if (stackTrace != nullptr)
        info.stackTrace = ScriptingStringToCoreString(static_cast<ScriptingStringPtr>(stackTrace));
    else
        info.stackTrace.clear();
    PostprocessStackTrace(info.stackTrace.c_str(), info.strippedStackTrace);
    info.file = kScriptingExceptionFileNotAvailable;
    info.line = -1;
}
