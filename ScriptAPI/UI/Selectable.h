#pragma once
// The base of the canvas UI's selectable controls: interactable by default, automatic navigation, the
// default colour set and colour-tint transition. IsInteractable also asks the canvas groups above
// (CanvasGroup); get_interactable is the control's own flag alone. Its state (normal, pressed, selected, disabled) follows
// pointer presses, selection and enabling; with colour tint each change of state, and each new colour
// set, tints the target graphic with that state's colour times the multiplier. The enabled controls are
// listed (allSelectables) in the order they were enabled. Main thread.
#include "ScriptAPI/Core/FeatureValueTypes/UIValueTypes.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

namespace QuarnEngine::UI
{
class Selectable : public UIBehaviour
{
    SCRIPT_CLASS(Selectable, UIBehaviour)

public:
    enum class Transition : int32_t
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    };
    enum class SelectionState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Selected = 3,
        Disabled = 4,
    };
    enum class NavigationMode : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Automatic = 3,
        Explicit = 4,
    };

    Selectable();

    ColorBlock get_colors() { return m_Colors; }
    // A different set is stored and the state shown again.
    void set_colors(ColorBlock value);
    Transition get_transition() { return m_Transition; }
    void set_transition(Transition value);
    ScriptRuntime::Ref<Graphic> get_targetGraphic() { return m_TargetGraphic; }
    void set_targetGraphic(ScriptRuntime::Ref<Graphic> value);
    bool get_interactable() { return m_Interactable; }
    void set_interactable(bool value);
    NavigationMode get_navigationMode() { return m_NavigationMode; }
    void set_navigationMode(NavigationMode value) { m_NavigationMode = value; }
    SelectionState get_currentSelectionState() { return m_State; }

    // The own flag, and every canvas group above allowing interaction.
    bool IsInteractable();
    // A canvas group above changed: the state is evaluated again.
    void OnCanvasGroupChanged() override { EvaluateAndTransition(); }
    // Makes this control the event system's selection (nothing without one or while it is selecting).
    virtual void Select();
    // Every enabled selectable control, in the order they were enabled; a new list each call.
    static ScriptRuntime::Ref<System::Collections::Generic::List<Selectable>> get_allSelectables();

    // The primary button marks the control pressed; an interactable, navigable control takes the selection.
    virtual void OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData);
    virtual void OnPointerUp(ScriptRuntime::Ref<PointerEventData> eventData);
    virtual void OnSelect(ScriptRuntime::Ref<BaseEventData> eventData);
    virtual void OnDeselect(ScriptRuntime::Ref<BaseEventData> eventData);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    SCRIPT_HIDDEN void EvaluateAndTransition();
    SCRIPT_HIDDEN void ShowState();

    ColorBlock m_Colors;
    Transition m_Transition = Transition::ColorTint;
    ScriptRuntime::Ref<Graphic> m_TargetGraphic;
    bool m_Interactable = true;
    NavigationMode m_NavigationMode = NavigationMode::Automatic;
    bool m_PointerDown = false;
    bool m_HasSelection = false;
    SelectionState m_State = SelectionState::Normal;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::Selectable::Transition)
SCRIPT_ENUM(QuarnEngine::UI::Selectable::SelectionState)
SCRIPT_ENUM(QuarnEngine::UI::Selectable::NavigationMode)
