#pragma once
// The base of the canvas UI's selectable controls: interactable by default, automatic navigation, the
// default colours and colour-tint transition. IsInteractable also asks the canvas groups above, as their
// last walk found them (again on enabling and when a group above or the parent changes). Its state
// (normal, highlighted, pressed, selected, disabled) is computed each time it is shown: a colour tint
// cross-fades the target graphic's renderer to that state's colour times the multiplier, a sprite swap
// sets the image's override sprite, an animation sets that state's trigger after resetting the others.
// The enabled controls are listed in the order they were enabled; a move selects the neighbour among
// them in its direction. Main thread.
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/FeatureValueTypes/UIValueTypes.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

namespace QuarnEngine
{
class CanvasGroup;
} // namespace QuarnEngine

namespace QuarnEngine::UI
{
class Image;
class Selectable;

// The sprites a sprite-swap control shows per state; none shows the image's own sprite.
struct SCRIPT_ATTR(Serializable) SpriteState
{
    SCRIPT_STRUCT(SpriteState)

    ScriptRuntime::Ref<Sprite> m_HighlightedSprite;
    ScriptRuntime::Ref<Sprite> m_PressedSprite;
    SCRIPT_ATTR(FormerlySerializedAs("m_HighlightedSprite")) ScriptRuntime::Ref<Sprite> m_SelectedSprite;
    ScriptRuntime::Ref<Sprite> m_DisabledSprite;

    ScriptRuntime::Ref<Sprite> get_highlightedSprite() const { return m_HighlightedSprite; }
    void set_highlightedSprite(ScriptRuntime::Ref<Sprite> value) { m_HighlightedSprite = value; }
    ScriptRuntime::Ref<Sprite> get_pressedSprite() const { return m_PressedSprite; }
    void set_pressedSprite(ScriptRuntime::Ref<Sprite> value) { m_PressedSprite = value; }
    ScriptRuntime::Ref<Sprite> get_selectedSprite() const { return m_SelectedSprite; }
    void set_selectedSprite(ScriptRuntime::Ref<Sprite> value) { m_SelectedSprite = value; }
    ScriptRuntime::Ref<Sprite> get_disabledSprite() const { return m_DisabledSprite; }
    void set_disabledSprite(ScriptRuntime::Ref<Sprite> value) { m_DisabledSprite = value; }
    // All four as engine objects (a destroyed sprite equals none).
    bool Equals(SpriteState other) const;
};

// The animator trigger an animated control sets per state.
class SCRIPT_ATTR(Serializable) AnimationTriggers : public System::Object
{
    SCRIPT_CLASS(AnimationTriggers, System::Object)

public:
    SCRIPT_HIDDEN static constexpr const char* kDefaultNormalTrigger = "Normal";
    SCRIPT_HIDDEN static constexpr const char* kDefaultHighlightedTrigger = "Highlighted";
    SCRIPT_HIDDEN static constexpr const char* kDefaultPressedTrigger = "Pressed";
    SCRIPT_HIDDEN static constexpr const char* kDefaultSelectedTrigger = "Selected";
    SCRIPT_HIDDEN static constexpr const char* kDefaultDisabledTrigger = "Disabled";

    void Ctor();

    ScriptRuntime::Ref<System::String> get_normalTrigger() { return m_NormalTrigger; }
    void set_normalTrigger(ScriptRuntime::Ref<System::String> value) { m_NormalTrigger = value; }
    ScriptRuntime::Ref<System::String> get_highlightedTrigger() { return m_HighlightedTrigger; }
    void set_highlightedTrigger(ScriptRuntime::Ref<System::String> value) { m_HighlightedTrigger = value; }
    ScriptRuntime::Ref<System::String> get_pressedTrigger() { return m_PressedTrigger; }
    void set_pressedTrigger(ScriptRuntime::Ref<System::String> value) { m_PressedTrigger = value; }
    ScriptRuntime::Ref<System::String> get_selectedTrigger() { return m_SelectedTrigger; }
    void set_selectedTrigger(ScriptRuntime::Ref<System::String> value) { m_SelectedTrigger = value; }
    ScriptRuntime::Ref<System::String> get_disabledTrigger() { return m_DisabledTrigger; }
    void set_disabledTrigger(ScriptRuntime::Ref<System::String> value) { m_DisabledTrigger = value; }

    SCRIPT_ATTR(FormerlySerializedAs("normalTrigger")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_NormalTrigger;
    SCRIPT_ATTR(FormerlySerializedAs("highlightedTrigger")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_HighlightedTrigger;
    SCRIPT_ATTR(FormerlySerializedAs("pressedTrigger")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_PressedTrigger;
    SCRIPT_ATTR(FormerlySerializedAs("m_HighlightedTrigger")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_SelectedTrigger;
    SCRIPT_ATTR(FormerlySerializedAs("disabledTrigger")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_DisabledTrigger;
};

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
    struct SCRIPT_ATTR(Serializable) Navigation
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
    SpriteState get_spriteState() { return m_SpriteState; }
    void set_spriteState(SpriteState value);
    ScriptRuntime::Ref<AnimationTriggers> get_animationTriggers();
    void set_animationTriggers(ScriptRuntime::Ref<AnimationTriggers> value);
    // The target graphic when it is an image; the setter stores any graphic without showing the state.
    ScriptRuntime::Ref<Image> get_image();
    void set_image(ScriptRuntime::Ref<Image> value);
    // The first animator on the object.
    ScriptRuntime::Ref<Animator> get_animator();
    Navigation get_navigation() { return m_Navigation; }
    void set_navigation(Navigation value) { m_Navigation = value; }
    // The navigation's mode alone.
    NavigationMode get_navigationMode() { return m_Navigation.m_Mode; }
    void set_navigationMode(NavigationMode value) { m_Navigation.m_Mode = value; }
    // Disabled, pressed, selected, highlighted or normal, the first that holds.
    SelectionState get_currentSelectionState();

    // The own flag, and every canvas group above allowing interaction at the last walk.
    bool IsInteractable();
    // Walks the canvas groups above again; a changed answer shows the state.
    void OnCanvasGroupChanged() override;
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
    void Awake() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override { ApplyCurrentState(); }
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
    // Shows the current state with its fade while the control is active and interactable.
    SCRIPT_HIDDEN void EvaluateAndTransition();
    // Shows the current state with its fade, whatever the control's activity.
    SCRIPT_HIDDEN void ApplyCurrentState();
    // The AND of the interactable flags of the canvas groups up to one that is not interactable or
    // ignores its parents, stored; true when it changed.
    SCRIPT_HIDDEN bool WalkCanvasGroups();
    SCRIPT_HIDDEN void StartColorTween(Color targetColor, bool instant);
    SCRIPT_HIDDEN void DoSpriteSwap(ScriptRuntime::Ref<Sprite> newSprite);
    SCRIPT_HIDDEN void TriggerAnimation(ScriptRuntime::Ref<System::String> triggername);

    SCRIPT_ATTR(FormerlySerializedAs("navigation")) SCRIPT_ATTR(SerializeField) Navigation m_Navigation;
    SCRIPT_ATTR(FormerlySerializedAs("transition")) SCRIPT_ATTR(SerializeField) Transition m_Transition = Transition::ColorTint;
    SCRIPT_ATTR(FormerlySerializedAs("colors")) ColorBlock m_Colors;
    SCRIPT_ATTR(FormerlySerializedAs("spriteState")) SCRIPT_ATTR(SerializeField) SpriteState m_SpriteState;
    SCRIPT_ATTR(FormerlySerializedAs("animationTriggers")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<AnimationTriggers> m_AnimationTriggers;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("Can the Selectable be interacted with?")) bool m_Interactable = true;
    SCRIPT_ATTR(FormerlySerializedAs("highlightGraphic")) SCRIPT_ATTR(FormerlySerializedAs("m_HighlightGraphic")) ScriptRuntime::Ref<Graphic> m_TargetGraphic;
    bool m_CanvasGroupsAllowInteraction = true;

protected:
    // A derived control may set these; setting them shows nothing.
    bool isPointerInside = false;
    bool isPointerDown = false;
    bool hasSelection = false;

private:
    ScriptRuntime::Ref<System::Collections::Generic::List<CanvasGroup>> m_CanvasGroupBuffer;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::Selectable::Transition)
SCRIPT_ENUM(QuarnEngine::UI::Selectable::SelectionState)
SCRIPT_ENUM(QuarnEngine::UI::Selectable::NavigationMode)
