#pragma once
// Observers of native binding registration: each is told every binding name and native function
// as the binding is handed to the runtime. Main thread, during binding registration at start-up.
using ScriptingBindingObserver = void (*)(const char* bindingName, const void* nativeFunction);

void AddScriptingBindingObserver(ScriptingBindingObserver observer);
// Calls every observer in the order added (the binding registration does, before registering).
void NotifyScriptingBindingObservers(const char* bindingName, const void* nativeFunction);

// Registers one native binding: tells every observer (re-reading the list at each step, so an
// observer may add another), then adds the name to the script runtime's internal-call table. The
// name is a string literal: observers and the runtime keep the pointer. No duplicate check, no
// result, no failure. An observer added later never hears of this binding. Main thread, start-up.
void ScriptingRegisterBinding(const char* bindingName, const void* nativeFunction);
