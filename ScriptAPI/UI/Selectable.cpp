/*
 * Reduces pointer, selection and interactability flags to one state and shows it as a tint, a
 * sprite or an animation trigger. Event handlers record a flag and call EvaluateAndTransition,
 * most property setters call ApplyCurrentState, and both end in DoStateTransition. Whether the
 * canvas groups above allow interaction is cached, and walked again on enabling, on a group change
 * and on a new parent. For navigation, OnMove asks four overridable finders, which by default
 * search the list of enabled controls. That list holds raw pointers, so a control must pass
 * through OnDisable before it is destroyed.
 */
#include "ScriptAPI/UI/Selectable.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/UI/Image.h"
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
    // A function-local static is built on the first call, so the list exists however early the
    // first control is enabled.
    static std::vector<Selectable*> s_Selectables;
    return s_Selectables;
}
} // namespace

bool SpriteState::Equals(SpriteState other) const
{
    return Object::op_Equality(m_HighlightedSprite, other.m_HighlightedSprite) &&
           Object::op_Equality(m_PressedSprite, other.m_PressedSprite) &&
           Object::op_Equality(m_SelectedSprite, other.m_SelectedSprite) &&
           Object::op_Equality(m_DisabledSprite, other.m_DisabledSprite);
}

void AnimationTriggers::Ctor()
{
    m_NormalTrigger = System::String::FromUtf8(kDefaultNormalTrigger);
    m_HighlightedTrigger = System::String::FromUtf8(kDefaultHighlightedTrigger);
    m_PressedTrigger = System::String::FromUtf8(kDefaultPressedTrigger);
    m_SelectedTrigger = System::String::FromUtf8(kDefaultSelectedTrigger);
    m_DisabledTrigger = System::String::FromUtf8(kDefaultDisabledTrigger);
}

Selectable::Selectable() : m_Colors(ColorBlock::get_defaultColorBlock())
{
}

// Made on first use rather than by a constructor: derived controls' constructors do not call this one.
Ref<AnimationTriggers> Selectable::get_animationTriggers()
{
    // Callers dereference the result unchecked and rely on it never being null. After
    // set_animationTriggers with null, the next call here creates a set with the default names.
    if (!m_AnimationTriggers)
        m_AnimationTriggers = ScriptRuntime::New<AnimationTriggers>();
    return m_AnimationTriggers;
}

void Selectable::set_colors(ColorBlock value)
{
    // An equal value returns before the transition, so assigning the same colours again does not
    // start another fade.
    if (m_Colors.Equals(value))
        return;
    m_Colors = value;
    ApplyCurrentState();
}

void Selectable::set_transition(Transition value)
{
    if (m_Transition == value)
        return;
    m_Transition = value;
    ApplyCurrentState();
}

void Selectable::set_spriteState(SpriteState value)
{
    if (m_SpriteState.Equals(value))
        return;
    m_SpriteState = value;
    ApplyCurrentState();
}

void Selectable::set_animationTriggers(Ref<AnimationTriggers> value)
{
    if (m_AnimationTriggers.GetObject() == value.GetObject())
        return;
    m_AnimationTriggers = value;
    ApplyCurrentState();
}

void Selectable::set_targetGraphic(ScriptRuntime::Ref<Graphic> value)
{
    if (m_TargetGraphic.GetObject() == value.GetObject())
        return;
    m_TargetGraphic = value;
    ApplyCurrentState();
}

Ref<Image> Selectable::get_image()
{
    // Null when the target graphic is some other kind of Graphic; DoSpriteSwap then does nothing.
    return ScriptRuntime::As<Image>(m_TargetGraphic);
}

void Selectable::set_image(Ref<Image> value)
{
    m_TargetGraphic = value;
}

Ref<Animator> Selectable::get_animator()
{
    return GetComponent<Animator>();
}

void Selectable::set_interactable(bool value)
{
    if (m_Interactable == value)
        return;
    m_Interactable = value;
    // A control that stops being interactable gives up the selection if it holds it.
    // m_Interactable is already false here, so whatever the deselection calls sees the control as
    // disabled.
    if (!value)
        if (ScriptRuntime::Ref<EventSystem> system = EventSystem::get_current())
            if (system->get_currentSelectedGameObject() == get_gameObject())
                system->SetSelectedGameObject(ScriptRuntime::Ref<GameObject>());
    // EvaluateAndTransition would not do here: it returns for a control that is not interactable,
    // and the Disabled look would never appear.
    ApplyCurrentState();
}

bool Selectable::IsInteractable()
{
    return m_CanvasGroupsAllowInteraction && m_Interactable;
}

void Selectable::OnCanvasGroupChanged()
{
    // Redraws only when the combined answer changed, not for each group notification.
    if (WalkCanvasGroups())
        ApplyCurrentState();
}

// Climbs from this object to the root, combining the enabled groups met on the way, and returns
// whether the result differs from the cached one. A group that ignores its parents ends the climb:
// if it is interactable and its parent group is not, the control stays usable.
bool Selectable::WalkCanvasGroups()
{
    if (!m_CanvasGroupBuffer)
        m_CanvasGroupBuffer = ScriptRuntime::New<System::Collections::Generic::List<CanvasGroup>>();
    bool allow = true;
    for (Ref<Transform> t = get_transform(); t; )
    {
        t->get_gameObject()->GetComponents<CanvasGroup>(m_CanvasGroupBuffer);
        bool stop = false;
        for (int32_t i = 0; i < m_CanvasGroupBuffer->Count(); ++i)
        {
            const Ref<CanvasGroup>& group = (*m_CanvasGroupBuffer)[i];
            // A disabled group takes no part.
            if (!group->get_enabled())
                continue;
            allow = allow && group->get_interactable();
            // A refusing group also ends the climb, since nothing higher can turn allow back to
            // true. The remaining groups on the same object are still read, because stop is
            // checked only after this inner loop.
            if (!group->get_interactable() || group->get_ignoreParentGroups())
                stop = true;
        }
        if (stop)
            break;
        t = t->get_parent();
    }
    // The buffer is kept for the next walk but emptied, so it holds no references to groups in
    // between.
    m_CanvasGroupBuffer->Clear();
    if (allow == m_CanvasGroupsAllowInteraction)
        return false;
    m_CanvasGroupsAllowInteraction = allow;
    return true;
}

void Selectable::Awake()
{
    // A graphic that was assigned beforehand is kept; otherwise the one on the same object is
    // used.
    if (!m_TargetGraphic)
        m_TargetGraphic = GetComponent<Graphic>();
}

void Selectable::OnTransformParentChanged()
{
    UIBehaviour::OnTransformParentChanged();
    // The new ancestors may carry other canvas groups, so the cached permission has to be worked
    // out again.
    OnCanvasGroupChanged();
}

// The order of the tests is the priority. A selected control with the pointer over it reports
// Selected, not Highlighted, and reports Pressed while the button is held.
Selectable::SelectionState Selectable::get_currentSelectionState()
{
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (isPointerDown)
        return SelectionState::Pressed;
    if (hasSelection)
        return SelectionState::Selected;
    if (isPointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select()
{
    ScriptRuntime::Ref<EventSystem> system = EventSystem::get_current();
    // Does nothing while the event system is already in the middle of a selection, so a selection
    // handler that calls this starts no nested one.
    if (!system || system->get_alreadySelecting())
        return;
    system->SetSelectedGameObject(get_gameObject());
}

void Selectable::OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    // With navigation mode None a press shows the Pressed look but does not select the control.
    if (IsInteractable() && m_Navigation.m_Mode != NavigationMode::None)
        if (ScriptRuntime::Ref<EventSystem> system = EventSystem::get_current())
            system->SetSelectedGameObject(get_gameObject(), eventData);
    // Recorded even when the control is not interactable. EvaluateAndTransition shows nothing
    // then, but a control enabled for interaction while still held appears pressed.
    isPointerDown = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(ScriptRuntime::Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    isPointerDown = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerEnter(ScriptRuntime::Ref<PointerEventData>)
{
    isPointerInside = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(ScriptRuntime::Ref<PointerEventData>)
{
    isPointerInside = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect(ScriptRuntime::Ref<BaseEventData>)
{
    hasSelection = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect(ScriptRuntime::Ref<BaseEventData>)
{
    hasSelection = false;
    EvaluateAndTransition();
}

ScriptRuntime::Ref<System::Collections::Generic::List<Selectable>> Selectable::get_allSelectables()
{
    // A new list on each call, so callers can change it without touching the registry.
    auto list = ScriptRuntime::New<System::Collections::Generic::List<Selectable>>();
    for (Selectable* selectable : EnabledSelectables())
        list->Add(ScriptRuntime::Ref<Selectable>(selectable));
    return list;
}

void Selectable::OnEnable()
{
    UIBehaviour::OnEnable();
    std::vector<Selectable*>& enabled = EnabledSelectables();
    // The search keeps a control from being listed twice if it is enabled again without having
    // been removed.
    if (std::find(enabled.begin(), enabled.end(), this) == enabled.end())
        enabled.push_back(this);
    isPointerDown = false;
    // The groups above are asked again: they may have changed while the control was off, or it may be
    // new below a group that said nothing since.
    WalkCanvasGroups();
    // Runs after the walk because the state depends on the cached permission. The walk's own
    // result can be ignored, as the look is applied here in any case, without a fade.
    DoStateTransition(get_currentSelectionState(), true);
}

void Selectable::OnDisable()
{
    std::vector<Selectable*>& enabled = EnabledSelectables();
    // Taken out first, so navigation can no longer find the control while the rest of the shutdown
    // runs.
    enabled.erase(std::remove(enabled.begin(), enabled.end(), this), enabled.end());
    ClearStateInstantly();
    UIBehaviour::OnDisable();
}

// Forgets pointer and selection and returns the look to neutral. It calls the three look methods
// directly, without going through DoStateTransition and its check for an active object.
void Selectable::ClearStateInstantly()
{
    Ref<System::String> normalTrigger = get_animationTriggers()->get_normalTrigger();
    isPointerInside = false;
    isPointerDown = false;
    hasSelection = false;
    switch (m_Transition)
    {
    // Opaque white, not the normal colour: the graphic shows its own colour again.
    case Transition::ColorTint: StartColorTween(Color{1.0f, 1.0f, 1.0f, 1.0f}, true); break;
    case Transition::SpriteSwap: DoSpriteSwap(nullptr); break;
    case Transition::Animation: TriggerAnimation(normalTrigger); break;
    case Transition::None: break;
    }
}

namespace
{
// The point of the rectangle's edge in the direction (the corner for a diagonal), in its own space;
// the origin without a rectangle.
Vector3 PointOnRectEdge(const ScriptRuntime::Ref<RectTransform>& rect, Vector2 dir)
{
    if (!rect)
        return Vector3{};
    // Scaling by the larger component pushes the direction out to the edge of a unit square. For
    // (0.6, 0.8) that gives (0.75, 1), so a 100 by 40 rectangle centred on the origin yields
    // (37.5, 20). The test below keeps a zero direction from being divided by zero; it yields the
    // centre.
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

// Takes a world-space direction and returns the best enabled control ahead of this one's edge, or
// null. Nothing called inside the loop may enable or disable a control, since that would change
// the vector being iterated.
Ref<Selectable> Selectable::FindSelectable(Vector3 dir)
{
    dir = dir.get_normalized();
    Ref<Transform> transform = get_transform();
    // The rectangle lies in local space, so the world direction is turned back by the control's
    // rotation before the edge point is looked up.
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
        // Drops controls behind or exactly beside the starting point. It also drops one whose
        // centre coincides with it, where the score would divide zero by zero.
        if (ahead <= 0.0f)
            continue;
        // Equals the cosine of the angle off the direction divided by the distance, so near and
        // well-aligned controls win. One 4 ahead and 3 aside scores 4 / 25 = 0.16 and beats one 10
        // straight ahead, which scores 0.1. On a tie the control enabled earlier stays.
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
    // An explicit neighbour is returned as it is, even when null; no search replaces it.
    if (mode == NavigationMode::Explicit)
        return explicitNeighbour;
    // The mode is tested as a set of bits: one that contains both axes searches both ways, and one
    // without the asked axis finds nothing.
    if ((static_cast<int32_t>(mode) & static_cast<int32_t>(axis)) == 0)
        return nullptr;
    // The direction is given in the control's own space and turned into world space, so a control
    // rotated a quarter turn anticlockwise looks for its right neighbour upwards.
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
    // The finders are virtual, so a derived control can block a direction by returning null, which
    // NavigateTo ignores.
    switch (eventData->get_moveDir())
    {
    case MoveDirection::Left: NavigateTo(eventData, FindSelectableOnLeft()); break;
    case MoveDirection::Right: NavigateTo(eventData, FindSelectableOnRight()); break;
    case MoveDirection::Up: NavigateTo(eventData, FindSelectableOnUp()); break;
    case MoveDirection::Down: NavigateTo(eventData, FindSelectableOnDown()); break;
    case MoveDirection::None: break;
    }
}

// Used by the pointer and selection handlers. A control that is inactive or not interactable
// records the flag but keeps its present look.
void Selectable::EvaluateAndTransition()
{
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(get_currentSelectionState(), false);
}

void Selectable::ApplyCurrentState()
{
    DoStateTransition(get_currentSelectionState(), false);
}

void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    // An object inactive in the hierarchy is left alone; OnEnable applies the state when the
    // control comes back.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    Color tint{0.0f, 0.0f, 0.0f, 1.0f};
    Ref<Sprite> sprite;
    Ref<System::String> trigger;
    Ref<AnimationTriggers> triggers = get_animationTriggers();
    switch (state)
    {
    // Normal sets no sprite, so a sprite swap passes null and clears the override left by an
    // earlier state.
    case SelectionState::Normal:
        tint = m_Colors.m_NormalColor;
        trigger = triggers->m_NormalTrigger;
        break;
    case SelectionState::Highlighted:
        tint = m_Colors.m_HighlightedColor;
        sprite = m_SpriteState.m_HighlightedSprite;
        trigger = triggers->m_HighlightedTrigger;
        break;
    case SelectionState::Pressed:
        tint = m_Colors.m_PressedColor;
        sprite = m_SpriteState.m_PressedSprite;
        trigger = triggers->m_PressedTrigger;
        break;
    case SelectionState::Selected:
        tint = m_Colors.m_SelectedColor;
        sprite = m_SpriteState.m_SelectedSprite;
        trigger = triggers->m_SelectedTrigger;
        break;
    case SelectionState::Disabled:
        tint = m_Colors.m_DisabledColor;
        sprite = m_SpriteState.m_DisabledSprite;
        trigger = triggers->m_DisabledTrigger;
        break;
    }
    switch (m_Transition)
    {
    case Transition::ColorTint:
    {
        const float multiplier = m_Colors.m_ColorMultiplier;
        // The multiplier scales alpha as well as the colour channels, and nothing is clamped here:
        // 0.8 times 1.5 is passed on as 1.2.
        StartColorTween(Color{tint.r * multiplier, tint.g * multiplier, tint.b * multiplier, tint.a * multiplier}, instant);
        break;
    }
    case Transition::SpriteSwap: DoSpriteSwap(sprite); break;
    case Transition::Animation: TriggerAnimation(trigger); break;
    case Transition::None: break;
    }
}

void Selectable::StartColorTween(Color targetColor, bool instant)
{
    if (!m_TargetGraphic)
        return;
    m_TargetGraphic->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

void Selectable::DoSpriteSwap(Ref<Sprite> newSprite)
{
    if (Ref<Image> target = get_image())
        target->set_overrideSprite(newSprite);
}

void Selectable::TriggerAnimation(Ref<System::String> triggername)
{
    Ref<Animator> animator = get_animator();
    if (m_Transition != Transition::Animation || !animator || !animator->get_isActiveAndEnabled() ||
        !animator->get_hasBoundPlayables() || System::String::IsNullOrEmpty(triggername.Get()))
        return;
    Ref<AnimationTriggers> triggers = get_animationTriggers();
    // An animator trigger stays set until a transition consumes it, so one left over from an
    // earlier state could fire later. All five are cleared before the wanted one is set; in the
    // reverse order the new trigger would be cleared too.
    animator->ResetTrigger(triggers->m_NormalTrigger);
    animator->ResetTrigger(triggers->m_HighlightedTrigger);
    animator->ResetTrigger(triggers->m_PressedTrigger);
    animator->ResetTrigger(triggers->m_SelectedTrigger);
    animator->ResetTrigger(triggers->m_DisabledTrigger);
    animator->SetTrigger(triggername);
}
} // namespace QuarnEngine::UI
