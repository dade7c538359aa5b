#include "ScriptAPI/UI/Selectable.h"

#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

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
    if (IsInteractable() && m_Navigation.m_Mode != NavigationMode::None)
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

void Selectable::OnPointerEnter(ScriptRuntime::Ref<PointerEventData>)
{
    m_PointerInside = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(ScriptRuntime::Ref<PointerEventData>)
{
    m_PointerInside = false;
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
    m_State = SelectionState::Normal;
    ClearStateInstantly();
}

void Selectable::ClearStateInstantly()
{
    m_PointerDown = false;
    m_PointerInside = false;
    m_HasSelection = false;
    // Opaque white, not the normal colour: the graphic shows its own colour again.
    if (m_Transition == Transition::ColorTint && m_TargetGraphic)
        m_TargetGraphic->set_color(Color{1.0f, 1.0f, 1.0f, 1.0f});
}

namespace
{
// The point of the rectangle's edge in the direction (the corner for a diagonal), in its own space;
// the origin without a rectangle.
Vector3 PointOnRectEdge(const ScriptRuntime::Ref<RectTransform>& rect, Vector2 dir)
{
    if (!rect)
        return Vector3{};
    const float larger = std::max(std::fabs(dir.x), std::fabs(dir.y));
    if (dir.x != 0.0f || dir.y != 0.0f)
        dir = Vector2{dir.x / larger, dir.y / larger};
    const Rect area = rect->get_rect();
    const Vector2 centre = area.get_center();
    const Vector2 size = area.get_size();
    return Vector3{centre.x + size.x * dir.x * 0.5f, centre.y + size.y * dir.y * 0.5f, 0.0f};
}

// Selects the target through the event when it is there and active.
void NavigateTo(const ScriptRuntime::Ref<AxisEventData>& eventData, const ScriptRuntime::Ref<Selectable>& target)
{
    if (target && target->IsActive())
        eventData->set_selectedObject(target->get_gameObject());
}
} // namespace

Ref<Selectable> Selectable::FindSelectable(Vector3 dir)
{
    dir = dir.get_normalized();
    Ref<Transform> transform = get_transform();
    const Vector3 local = Quaternion::Inverse(transform->get_rotation()) * dir;
    const Vector3 origin =
        transform->TransformPoint(PointOnRectEdge(ScriptRuntime::As<RectTransform>(transform), Vector2{local.x, local.y}));
    Ref<Selectable> best;
    float bestScore = -std::numeric_limits<float>::infinity();
    for (Selectable* candidate : EnabledSelectables())
    {
        if (candidate == this || !candidate->IsInteractable() || candidate->get_navigationMode() == NavigationMode::None)
            continue;
        Ref<Transform> at = candidate->get_transform();
        Ref<RectTransform> rect = ScriptRuntime::As<RectTransform>(at);
        const Vector2 centre = rect ? rect->get_rect().get_center() : Vector2{};
        const Vector3 toCandidate = at->TransformPoint(Vector3{centre.x, centre.y, 0.0f}) - origin;
        const float ahead = Vector3::Dot(dir, toCandidate);
        if (ahead <= 0.0f)
            continue;
        const float score = ahead / toCandidate.get_sqrMagnitude();
        if (score > bestScore)
        {
            best = Ref<Selectable>(candidate);
            bestScore = score;
        }
    }
    return best;
}

Ref<Selectable> Selectable::FindAlong(NavigationMode axis, const Ref<Selectable>& explicitNeighbour, Vector3 localDirection)
{
    const NavigationMode mode = m_Navigation.m_Mode;
    if (mode == NavigationMode::Explicit)
        return explicitNeighbour;
    if ((static_cast<int32_t>(mode) & static_cast<int32_t>(axis)) == 0)
        return nullptr;
    return FindSelectable(get_transform()->get_rotation() * localDirection);
}

Ref<Selectable> Selectable::FindSelectableOnLeft()
{
    return FindAlong(NavigationMode::Horizontal, m_Navigation.m_SelectOnLeft, Vector3{-1.0f, 0.0f, 0.0f});
}

Ref<Selectable> Selectable::FindSelectableOnRight()
{
    return FindAlong(NavigationMode::Horizontal, m_Navigation.m_SelectOnRight, Vector3{1.0f, 0.0f, 0.0f});
}

Ref<Selectable> Selectable::FindSelectableOnUp()
{
    return FindAlong(NavigationMode::Vertical, m_Navigation.m_SelectOnUp, Vector3{0.0f, 1.0f, 0.0f});
}

Ref<Selectable> Selectable::FindSelectableOnDown()
{
    return FindAlong(NavigationMode::Vertical, m_Navigation.m_SelectOnDown, Vector3{0.0f, -1.0f, 0.0f});
}

void Selectable::OnMove(Ref<AxisEventData> eventData)
{
    switch (eventData->get_moveDir())
    {
    case MoveDirection::Left: NavigateTo(eventData, FindSelectableOnLeft()); break;
    case MoveDirection::Right: NavigateTo(eventData, FindSelectableOnRight()); break;
    case MoveDirection::Up: NavigateTo(eventData, FindSelectableOnUp()); break;
    case MoveDirection::Down: NavigateTo(eventData, FindSelectableOnDown()); break;
    case MoveDirection::None: break;
    }
}

void Selectable::EvaluateAndTransition()
{
    SelectionState state = !IsInteractable() ? SelectionState::Disabled
                           : m_PointerDown   ? SelectionState::Pressed
                           : m_HasSelection  ? SelectionState::Selected
                           : m_PointerInside ? SelectionState::Highlighted
                                             : SelectionState::Normal;
    if (state == m_State)
        return;
    m_State = state;
    ShowState();
}

void Selectable::ShowState()
{
    DoStateTransition(m_State, true);
}

void Selectable::DoStateTransition(SelectionState state, bool)
{
    if (m_Transition != Transition::ColorTint || !m_TargetGraphic || !get_gameObject()->get_activeInHierarchy())
        return;
    Color tint;
    switch (state)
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
