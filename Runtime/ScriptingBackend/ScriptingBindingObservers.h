#pragma once
// Observers of native binding registration: each is told every binding name and native function
// as the binding is handed to the runtime. Main thread, during binding registration at start-up.
using ScriptingBindingObserver = void (*)(const char* bindingName, const void* nativeFunction);

void AddScriptingBindingObserver(ScriptingBindingObserver observer);
// Calls every observer in the order added (the binding registration does, before registering).
void NotifyScriptingBindingObservers(const char* bindingName, const void* nativeFunction);
