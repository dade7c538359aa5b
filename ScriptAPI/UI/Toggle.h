#pragma once
// The canvas UI's on/off control: isOn raises onValueChanged (with the new state) whenever it changes,
// and never for a set that changes nothing. A toggle in a group (ToggleGroup) is registered with it while
// enabled; one switched on there switches the group's other toggles off, each raising its own event
// first. Main thread.
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/UI/Selectable.h"

namespace QuarnEngine::UI
{
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler
{
    SCRIPT_CLASS(Toggle, Selectable)

public:
    void Ctor();

    bool get_isOn() { return m_IsOn; }
    void set_isOn(bool value);
    // Stores the state without raising onValueChanged (the group's other toggles are still switched off).
    void SetIsOnWithoutNotify(bool value);
    ScriptRuntime::Ref<ToggleGroup> get_group() { return m_Group; }
    // Leaves the previous group and joins this one (when enabled); a toggle that is on switches the
    // others off there.
    void set_group(ScriptRuntime::Ref<ToggleGroup> value);

    // A primary-button click on an active, interactable toggle switches it on.
    void OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData) override;

    ScriptRuntime::Ref<Events::QuarnEventOf<bool>> onValueChanged;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool value, bool notify);

    bool m_IsOn = false;
    ScriptRuntime::Ref<ToggleGroup> m_Group;
};
} // namespace QuarnEngine::UI
