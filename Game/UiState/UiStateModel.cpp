/*
 * Looks up entries by key in a linear scan and reads, compares or replaces their values. SetValue,
 * GetValue and HasValue go through Require, which logs a warning for an unknown key, while
 * ContainsKey uses Find and stays silent.
 */
#include "Game/UiState/UiStateModel.h"

#include "Game/UiState/UiStateEntry.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
namespace UiStateModelCpp
{
Ref<System::String> OrEmpty(Ref<System::String> text)
{
    return text ? text : System::String::FromUtf8("");
}

// Null and empty count as the same value, so setting null over an empty entry is no change and
// raises nothing.
bool SameValue(const Ref<System::String>& a, const Ref<System::String>& b)
{
    if (System::String::IsNullOrEmpty(a.Get()) || System::String::IsNullOrEmpty(b.Get()))
        return System::String::IsNullOrEmpty(a.Get()) && System::String::IsNullOrEmpty(b.Get());
    return System::String::Equals(a.Get(), b.Get());
}
} // namespace UiStateModelCpp

Ref<UiStateEntry> UiStateModel::Find(Ref<System::String> key)
{
    if (!entries || key.IsNull())
        return Ref<UiStateEntry>();
    // With duplicate keys the first entry wins; null entries are skipped.
    for (Ref<UiStateEntry>& entry : *entries)
        if (entry && System::String::Equals(entry->key.Get(), key.Get()))
            return entry;
    return Ref<UiStateEntry>();
}

Ref<UiStateEntry> UiStateModel::Require(Ref<System::String> key)
{
    Ref<UiStateEntry> entry = Find(key);
    if (entry.IsNull())
    {
        Ref<System::String> message =
            System::String::Concat(System::String::Concat(SCRIPT_STR("UI states: no state \"").Get(), key.Get()).Get(),
                                   SCRIPT_STR("\"; nothing changed").Get());
        QuarnEngine::Debug::LogWarning(Ref<System::Object>(message), Ref<QuarnEngine::Object>(this));
    }
    return entry;
}

void UiStateModel::SetValue(Ref<System::String> key, Ref<System::String> value, bool notify)
{
    Ref<UiStateEntry> entry = Require(key);
    if (entry.IsNull() || UiStateModelCpp::SameValue(entry->value, value))
        return;
    // The old value is taken before it is overwritten, and the new one is stored before anyone is
    // told, so a handler that calls GetValue reads the new value.
    Ref<System::String> previous = UiStateModelCpp::OrEmpty(entry->value);
    entry->value = UiStateModelCpp::OrEmpty(value);
    if (!notify)
        return;
    if (Ref<UiStateChangedHandler> handlers = ValueChanged.LoadAtomic())
        handlers->Invoke(key, previous, entry->value);
    NotifyChanged();
}

Ref<System::String> UiStateModel::GetValue(Ref<System::String> key)
{
    Ref<UiStateEntry> entry = Require(key);
    // An unknown key reads as the empty string, after Require's warning.
    return UiStateModelCpp::OrEmpty(entry ? entry->value : Ref<System::String>());
}

bool UiStateModel::HasValue(Ref<System::String> key, Ref<System::String> value)
{
    Ref<UiStateEntry> entry = Require(key);
    return entry && UiStateModelCpp::SameValue(entry->value, value);
}
} // namespace Brenvik
