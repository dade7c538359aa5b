#include "ScriptAPI/UI/Toggle.h"

#include "ScriptAPI/UI/ToggleGroup.h"

namespace QuarnEngine::UI
{
void Toggle::Ctor()
{
    onValueChanged = ScriptRuntime::New<Events::QuarnEventOf<bool>>();
}

void Toggle::set_isOn(bool value)
{
    Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value)
{
    Set(value, false);
}

void Toggle::Set(bool value, bool notify)
{
    if (m_IsOn == value)
        return;
    m_IsOn = value;
    if (m_IsOn && m_Group && IsActive())
        m_Group->NotifyToggleOn(ScriptRuntime::Ref<Toggle>(this));
    if (notify && onValueChanged)
        onValueChanged->Invoke(m_IsOn);
}

void Toggle::set_group(ScriptRuntime::Ref<ToggleGroup> value)
{
    if (m_Group.GetObject() == value.GetObject())
        return;
    if (m_Group)
        m_Group->UnregisterToggle(ScriptRuntime::Ref<Toggle>(this));
    m_Group = value;
    if (!m_Group || !IsActive())
        return;
    m_Group->RegisterToggle(ScriptRuntime::Ref<Toggle>(this));
    if (m_IsOn)
        m_Group->NotifyToggleOn(ScriptRuntime::Ref<Toggle>(this));
}

void Toggle::OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left || !IsActive() || !IsInteractable())
        return;
    set_isOn(true);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    if (!m_Group)
        return;
    m_Group->RegisterToggle(ScriptRuntime::Ref<Toggle>(this));
    if (m_IsOn)
        m_Group->NotifyToggleOn(ScriptRuntime::Ref<Toggle>(this));
}

void Toggle::OnDisable()
{
    if (m_Group)
        m_Group->UnregisterToggle(ScriptRuntime::Ref<Toggle>(this));
    Selectable::OnDisable();
}
} // namespace QuarnEngine::UI
