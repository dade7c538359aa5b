#pragma once
// The group of toggles of which at most one is on: its toggles register while enabled, and the one
// switched on last switches the others off. Without allowSwitchOff a group whose toggles are all off
// at its start, or when one of them is destroyed, switches its first toggle on. Main thread.
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/Toggle.h"
#include "StandIns/ScriptRuntime/Enumerator.h"

namespace QuarnEngine::UI
{
class ToggleGroup : public UIBehaviour
{
    SCRIPT_CLASS(ToggleGroup, UIBehaviour)

public:
    void Ctor();

    bool get_allowSwitchOff() { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }

    // Adds the toggle unless the group holds it already; UnregisterToggle removes it.
    void RegisterToggle(ScriptRuntime::Ref<Toggle> toggle);
    void UnregisterToggle(ScriptRuntime::Ref<Toggle> toggle);
    // The toggle was switched on: every other registered toggle is switched off. A toggle that is not
    // a member raises ArgumentException naming it and the group.
    void NotifyToggleOn(ScriptRuntime::Ref<Toggle> toggle, bool sendCallback = true);
    // Without switch-off, a non-empty group with no toggle on switches its first toggle on.
    void EnsureValidState();
    bool AnyTogglesOn();
    // The toggles that are on, read from the live list as the sequence is walked.
    ScriptRuntime::Ref<System::Collections::IEnumerable> ActiveToggles();
    // Every toggle off, even without switch-off (which is kept as it was).
    void SetAllTogglesOff(bool sendCallback = true);
    int32_t get_Count() { return m_Toggles->Count(); }

protected:
    void Start() override;

private:
    SCRIPT_ATTR(SerializeField) bool m_AllowSwitchOff = false;
    ScriptRuntime::Ref<System::Collections::Generic::List<Toggle>> m_Toggles;
};
} // namespace QuarnEngine::UI
