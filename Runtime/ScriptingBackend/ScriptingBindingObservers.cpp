/*
 * Keeps one process-wide list of callbacks and passes each reported binding to them synchronously,
 * in insertion order; nothing here removes an observer or filters duplicates, so one added twice
 * is called twice.
 */
#include "Runtime/ScriptingBackend/ScriptingBindingObservers.h"

#include "Runtime/Utilities/dynamic_array.h"

namespace ScriptingBindingObserversCpp
{
// Created empty at program load, released at exit.
dynamic_array<ScriptingBindingObserver> s_Observers(kMemDynamicArray);
} // namespace ScriptingBindingObserversCpp

void AddScriptingBindingObserver(ScriptingBindingObserver observer)
{
    ScriptingBindingObserversCpp::s_Observers.push_back(observer);
}

void NotifyScriptingBindingObservers(const char* bindingName, const void* nativeFunction)
{
    for (ScriptingBindingObserver observer : ScriptingBindingObserversCpp::s_Observers)
        observer(bindingName, nativeFunction);
}
