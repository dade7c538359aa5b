#include "Runtime/Scripting/Backend/ScriptingBindingObservers.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

namespace ScriptingBindingObserversCpp
{
// A fixed table, never allocated: observers are installed once and never removed, and a table
// taken from the engine's allocators would outlive the memory manager's shutdown.
constexpr int kMaxObservers = 16;
ScriptingBindingObserver s_Observers[kMaxObservers] = {};
int s_ObserverCount = 0;
} // namespace ScriptingBindingObserversCpp

void AddScriptingBindingObserver(ScriptingBindingObserver observer)
{
    using namespace ScriptingBindingObserversCpp;
    QUARN_FAIL_RETURN_VOID_IF(s_ObserverCount == kMaxObservers,
                              "AddScriptingBindingObserver: the observer table is full; the observer is not added");
    s_Observers[s_ObserverCount++] = observer;
}

void NotifyScriptingBindingObservers(const char* bindingName, const void* nativeFunction)
{
    using namespace ScriptingBindingObserversCpp;
    // The count is a global re-read at every step: an observer may add observers, which are told too.
    for (int i = 0; i < s_ObserverCount; ++i)
        s_Observers[i](bindingName, nativeFunction);
}

void ScriptingRegisterBinding(const char* bindingName, const void* nativeFunction)
{
    NotifyScriptingBindingObservers(bindingName, nativeFunction);
    ScriptRuntime::RuntimeAddInternalCall(bindingName, nativeFunction);
}
