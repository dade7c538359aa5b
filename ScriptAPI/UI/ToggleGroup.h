#pragma once
// The group of toggles of which at most one is on: its toggles register while enabled, and the one
// switched on last switches the others off. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UI/Toggle.h"

namespace QuarnEngine::UI
{
class ToggleGroup : public MonoBehaviour
{
    SCRIPT_CLASS(ToggleGroup, MonoBehaviour)

public:
    void Ctor();

    // Adds the toggle unless the group holds it already; UnregisterToggle removes it.
    void RegisterToggle(ScriptRuntime::Ref<Toggle> toggle);
    void UnregisterToggle(ScriptRuntime::Ref<Toggle> toggle);
    // The toggle was switched on: every other registered toggle that is on is switched off.
    void NotifyToggleOn(ScriptRuntime::Ref<Toggle> toggle);
    bool AnyTogglesOn();
    int32_t get_Count() { return m_Toggles->Count(); }

private:
    ScriptRuntime::Ref<System::Collections::Generic::List<Toggle>> m_Toggles;
};
} // namespace QuarnEngine::UI
