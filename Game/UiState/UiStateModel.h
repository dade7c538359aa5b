#pragma once
// UiStateModel: the scene's shared user-interface states, string values under string keys (menus and
// animated elements bound to a key react to it). The keys, with their first values, come from scene data
// (entries); a key the model does not hold is warned about (the quoted key named) and changes nothing. A
// set that changes a value raises ValueChanged (key, old value, new value) and then notifies the change
// listeners, unless told not to notify. A missing value reads as the empty string. One per scene, found
// by lookups from anywhere. Main thread.
#include "Game/UiState/UiStateEntry.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

using UiStateChangedHandler = System::Action<Ref<System::String>, Ref<System::String>, Ref<System::String>>;

class UiStateModel final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(UiStateModel, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }

    void SetValue(Ref<System::String> key, Ref<System::String> value, bool notify);
    void SetValue(Ref<System::String> key, Ref<System::String> value) { SetValue(key, value, true); }
    Ref<System::String> GetValue(Ref<System::String> key);
    bool HasValue(Ref<System::String> key, Ref<System::String> value);
    bool ContainsKey(Ref<System::String> key) { return !Find(key).IsNull(); }

    Ref<System::Array<UiStateEntry>> entries;
    SCRIPT_EVENT(ValueChanged, UiStateChangedHandler)

private:
    Ref<UiStateEntry> Find(Ref<System::String> key);
    // Finds the key's entry, or warns that the model has no such key.
    Ref<UiStateEntry> Require(Ref<System::String> key);
};
} // namespace Brenvik
