#pragma once
// The base of the canvas UI's selectable controls: interactable by default, automatic navigation, the
// default colour set and colour-tint transition. IsInteractable also asks the canvas groups above
// (CanvasGroup); get_interactable is the control's own flag alone. Its state (normal, highlighted,
// pressed, selected, disabled) follows pointer presses, the pointer over it, selection and enabling;
// with colour tint each change of state, and each new colour set, tints the target graphic with that
// state's colour times the multiplier. The enabled controls are listed (allSelectables) in the order
// they were enabled; a move event selects the neighbour among them in its direction. Main thread.
#include "ScriptAPI/Core/FeatureValueTypes/UIValueTypes.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

namespace QuarnEngine::UI
{
class Selectable;

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler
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

    // How a control finds its neighbours: the mode, and the explicit neighbours of Explicit mode.
    struct Navigation
    {
        SCRIPT_STRUCT(Navigation)

        NavigationMode m_Mode = NavigationMode::Automatic;
        ScriptRuntime::Ref<Selectable> m_SelectOnUp;
        ScriptRuntime::Ref<Selectable> m_SelectOnDown;
        ScriptRuntime::Ref<Selectable> m_SelectOnLeft;
        ScriptRuntime::Ref<Selectable> m_SelectOnRight;

        NavigationMode get_mode() const { return m_Mode; }
        void set_mode(NavigationMode value) { m_Mode = value; }
        ScriptRuntime::Ref<Selectable> get_selectOnUp() const { return m_SelectOnUp; }
        void set_selectOnUp(ScriptRuntime::Ref<Selectable> value) { m_SelectOnUp = value; }
        ScriptRuntime::Ref<Selectable> get_selectOnDown() const { return m_SelectOnDown; }
        void set_selectOnDown(ScriptRuntime::Ref<Selectable> value) { m_SelectOnDown = value; }
        ScriptRuntime::Ref<Selectable> get_selectOnLeft() const { return m_SelectOnLeft; }
        void set_selectOnLeft(ScriptRuntime::Ref<Selectable> value) { m_SelectOnLeft = value; }
        ScriptRuntime::Ref<Selectable> get_selectOnRight() const { return m_SelectOnRight; }
        void set_selectOnRight(ScriptRuntime::Ref<Selectable> value) { m_SelectOnRight = value; }
        // Automatic, no explicit neighbours.
        static Navigation get_defaultNavigation() { return Navigation{}; }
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
    Navigation get_navigation() { return m_Navigation; }
    void set_navigation(Navigation value) { m_Navigation = value; }
    // The navigation's mode alone.
    NavigationMode get_navigationMode() { return m_Navigation.m_Mode; }
    void set_navigationMode(NavigationMode value) { m_Navigation.m_Mode = value; }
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
    void OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnPointerUp(ScriptRuntime::Ref<PointerEventData> eventData) override;
    // A pointer over the control shows it highlighted (unless pressed or selected).
    void OnPointerEnter(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnPointerExit(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnSelect(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnDeselect(ScriptRuntime::Ref<BaseEventData> eventData) override;
    // Selects the neighbour in the move's direction, when there is an active one.
    void OnMove(ScriptRuntime::Ref<AxisEventData> eventData) override;

    // The best interactable, navigable control ahead in the world direction, or none: scored by the
    // cosine off the direction over the distance from this control's edge; the earlier listed wins a tie.
    ScriptRuntime::Ref<Selectable> FindSelectable(Vector3 dir);
    // The explicit neighbour in Explicit mode (as stored, even when disabled); the search when the mode
    // navigates along that axis; none otherwise.
    virtual ScriptRuntime::Ref<Selectable> FindSelectableOnLeft();
    virtual ScriptRuntime::Ref<Selectable> FindSelectableOnRight();
    virtual ScriptRuntime::Ref<Selectable> FindSelectableOnUp();
    virtual ScriptRuntime::Ref<Selectable> FindSelectableOnDown();

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Shows the look of the state, which need not be the current one (a submit shows pressed for a
    // while); nothing on an inactive object.
    virtual void DoStateTransition(SelectionState state, bool instant);
    // Pointer and selection flags cleared, the look dropped at once (a tint becomes opaque white).
    virtual void ClearStateInstantly();

private:
    SCRIPT_HIDDEN ScriptRuntime::Ref<Selectable> FindAlong(NavigationMode axis, const ScriptRuntime::Ref<Selectable>& explicitNeighbour,
                                                         Vector3 localDirection);
    SCRIPT_HIDDEN void EvaluateAndTransition();
    SCRIPT_HIDDEN void ShowState();

    ColorBlock m_Colors;
    Transition m_Transition = Transition::ColorTint;
    ScriptRuntime::Ref<Graphic> m_TargetGraphic;
    bool m_Interactable = true;
    SCRIPT_ATTR(FormerlySerializedAs("navigation")) Navigation m_Navigation;
    bool m_PointerDown = false;
    bool m_PointerInside = false;
    bool m_HasSelection = false;
    SelectionState m_State = SelectionState::Normal;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::Selectable::Transition)
SCRIPT_ENUM(QuarnEngine::UI::Selectable::SelectionState)
SCRIPT_ENUM(QuarnEngine::UI::Selectable::NavigationMode)
