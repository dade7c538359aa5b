#include "ScriptAPI/UI/Selectable.h"

#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include <algorithm>
#include <vector>

namespace QuarnEngine::UI
{
namespace
{
// Enabled controls in the order they were enabled. Main thread.
std::vector<Selectable*>& EnabledSelectables()
{
    static std::vector<Selectable*> s_Selectables;
    return s_Selectables;
}
} // namespace

Selectable::Selectable() : m_Colors(ColorBlock::get_defaultColorBlock())
{
}

void Selectable::set_colors(ColorBlock value)
{
    if (m_Colors.Equals(value))
        return;
    m_Colors = value;
    ShowState();
}

void Selectable::set_transition(Transition value)
{
    if (m_Transition == value)
        return;
    m_Transition = value;
    ShowState();
}

void Selectable::set_targetGraphic(ScriptRuntime::Ref<Graphic> value)
{
    if (m_TargetGraphic.GetObject() == value.GetObject())
        return;
    m_TargetGraphic = value;
    ShowState();
}

void Selectable::set_interactable(bool value)
{
    if (m_Interactable == value)
        return;
    m_Interactable = value;
    if (!value)
        if (ScriptRuntime::Ref<EventSystem> system = EventSystem::get_current())
            if (system->get_currentSelectedGameObject() == get_gameObject())
                system->SetSelectedGameObject(ScriptRuntime::Ref<GameObject>());
    EvaluateAndTransition();
}

bool Selectable::IsInteractable()
{
    return m_Interactable && CanvasGroup::AllowsInteraction(ScriptRuntime::Ref<Component>(this));
}

void Selectable::Select()
{
    ScriptRuntime::Ref<EventSystem> system = EventSystem::get_current();
    if (!system || system->get_alreadySelecting())
        return;
    system->SetSelectedGameObject(get_gameObject());
}

void Selectable::OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    if (IsInteractable() && m_NavigationMode != NavigationMode::None)
        if (ScriptRuntime::Ref<EventSystem> system = EventSystem::get_current())
            system->SetSelectedGameObject(get_gameObject(), eventData);
    m_PointerDown = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(ScriptRuntime::Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    m_PointerDown = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect(ScriptRuntime::Ref<BaseEventData>)
{
    m_HasSelection = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect(ScriptRuntime::Ref<BaseEventData>)
{
    m_HasSelection = false;
    EvaluateAndTransition();
}

ScriptRuntime::Ref<System::Collections::Generic::List<Selectable>> Selectable::get_allSelectables()
{
    auto list = ScriptRuntime::New<System::Collections::Generic::List<Selectable>>();
    for (Selectable* selectable : EnabledSelectables())
        list->Add(ScriptRuntime::Ref<Selectable>(selectable));
    return list;
}

void Selectable::OnEnable()
{
    std::vector<Selectable*>& enabled = EnabledSelectables();
    if (std::find(enabled.begin(), enabled.end(), this) == enabled.end())
        enabled.push_back(this);
    if (ScriptRuntime::Ref<EventSystem> system = EventSystem::get_current())
        m_HasSelection = system->get_currentSelectedGameObject() == get_gameObject();
    EvaluateAndTransition();
}

void Selectable::OnDisable()
{
    std::vector<Selectable*>& enabled = EnabledSelectables();
    enabled.erase(std::remove(enabled.begin(), enabled.end(), this), enabled.end());
    m_PointerDown = false;
    m_HasSelection = false;
    m_State = SelectionState::Normal;
    ShowState();
}

void Selectable::EvaluateAndTransition()
{
    SelectionState state = !IsInteractable() ? SelectionState::Disabled
                           : m_PointerDown   ? SelectionState::Pressed
                           : m_HasSelection  ? SelectionState::Selected
                                             : SelectionState::Normal;
    if (state == m_State)
        return;
    m_State = state;
    ShowState();
}

void Selectable::ShowState()
{
    if (m_Transition != Transition::ColorTint || !m_TargetGraphic)
        return;
    Color tint;
    switch (m_State)
    {
    case SelectionState::Normal: tint = m_Colors.m_NormalColor; break;
    case SelectionState::Highlighted: tint = m_Colors.m_HighlightedColor; break;
    case SelectionState::Pressed: tint = m_Colors.m_PressedColor; break;
    case SelectionState::Selected: tint = m_Colors.m_SelectedColor; break;
    default: tint = m_Colors.m_DisabledColor; break;
    }
    m_TargetGraphic->set_color(Color{tint.r * m_Colors.m_ColorMultiplier, tint.g * m_Colors.m_ColorMultiplier,
                                     tint.b * m_Colors.m_ColorMultiplier, tint.a * m_Colors.m_ColorMultiplier});
}
} // namespace QuarnEngine::UI
