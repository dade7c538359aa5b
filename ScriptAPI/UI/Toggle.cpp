/*
 * A click, a submit, a script's set and an animated value all end in Set, which stores the state,
 * lets the group overrule it, starts the graphic's alpha change and then raises the event.
 * SetToggleGroup handles joining and leaving, and registers only an active toggle. The group
 * switches its other toggles off through these same setters, so Set can run on several toggles
 * within one call.
 */
#include "ScriptAPI/UI/Toggle.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/UI/ToggleGroup.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"

namespace QuarnEngine::UI
{
namespace
{
constexpr float kFadeSeconds = 0.1f;
} // namespace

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
    // Stored before the group is asked, because AnyTogglesOn reads it. When A goes on while B is
    // on, B's own Set finds A on and lets B stay off.
    m_IsOn = value;
    if (m_Group && IsActive())
    {
        // The last toggle on in a group without switch-off stays on.
        if (m_IsOn || (!m_Group->AnyTogglesOn() && !m_Group->get_allowSwitchOff()))
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(ScriptRuntime::Ref<Toggle>(this), notify);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (!notify)
        return;
    UISystemProfilerApi::AddMarker(System::String::FromUtf8("Toggle.value"), ScriptRuntime::Ref<QuarnEngine::Object>(this));
    if (onValueChanged)
        onValueChanged->Invoke(m_IsOn);
}

void Toggle::PlayEffect(bool instant)
{
    if (!graphic)
        return;
    graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kFadeSeconds, true);
}

void Toggle::SetToggleGroup(ScriptRuntime::Ref<ToggleGroup> newGroup, bool setMemberValue)
{
    if (m_Group)
        m_Group->UnregisterToggle(ScriptRuntime::Ref<Toggle>(this));
    if (setMemberValue)
        m_Group = newGroup;
    // Registering comes before NotifyToggleOn, which raises for a toggle the group does not hold.
    if (newGroup && IsActive())
        newGroup->RegisterToggle(ScriptRuntime::Ref<Toggle>(this));
    if (newGroup && m_IsOn && IsActive())
        newGroup->NotifyToggleOn(ScriptRuntime::Ref<Toggle>(this), true);
}

void Toggle::set_group(ScriptRuntime::Ref<ToggleGroup> value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

void Toggle::InternalToggle()
{
    if (!IsActive() || !IsInteractable())
        return;
    set_isOn(!m_IsOn);
}

void Toggle::OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmit(ScriptRuntime::Ref<BaseEventData>)
{
    InternalToggle();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    // m_Group itself is kept, so the next OnEnable rejoins the same group.
    SetToggleGroup(ScriptRuntime::Ref<ToggleGroup>(), false);
    Selectable::OnDisable();
}

void Toggle::OnDestroy()
{
    if (m_Group)
        m_Group->EnsureValidState();
    Selectable::OnDestroy();
}

void Toggle::Start()
{
    PlayEffect(true);
}

void Toggle::OnDidApplyAnimationProperties()
{
    if (graphic)
    {
        const bool shown = !Mathf::Approximately(graphic->get_canvasRenderer()->GetColor().a, 0.0f);
        if (m_IsOn != shown)
        {
            // Set ignores an unchanged value, so the field first takes the shown state. With true
            // written and alpha 0, shown is false, the field becomes false and Set(true) runs in
            // full.
            m_IsOn = shown;
            Set(!shown, true);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}
} // namespace QuarnEngine::UI
