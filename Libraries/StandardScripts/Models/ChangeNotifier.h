#pragma once
// The base of model objects (plain objects, not components) that tell listeners about their changes: a
// table of listeners, each with an enabled flag, kept in the order they were first added. Removing a
// listener only disables it and adding it again enables it, so a listener never runs twice for one change.
// NotifyListeners calls every enabled listener with the object. Also one int value that subclasses may
// use. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class ChangeNotifier;
using NotifierCallback = System::Action<ChangeNotifier*>;

class ChangeNotifier : public System::Object
{
    SCRIPT_CLASS(ChangeNotifier, System::Object)

public:
    void Ctor();

    // Adds the listener enabled, or enables it again when the table has it.
    void AddListener(Ref<NotifierCallback> listener);
    // Disables a listener the table has; it keeps its place.
    void RemoveListener(Ref<NotifierCallback> listener);
    // Calls the enabled listeners in table order, listeners added meanwhile included.
    void NotifyListeners();

    int32_t get_Value() { return value; }
    void set_Value(int32_t newValue) { value = newValue; }

    Ref<System::Collections::Generic::List<NotifierCallback>> listeners;
    Ref<System::Collections::Generic::List<bool>> listenerEnabled;
    int32_t value = 0;
};
} // namespace Ostrevan
