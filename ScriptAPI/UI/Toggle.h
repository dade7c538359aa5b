#pragma once
// The canvas UI's on/off control: isOn raises onValueChanged (with the new state) whenever it changes,
// and never for a set that changes nothing. Its graphic (a check mark) fades in when on and out when off
// over 0.1 s of unscaled time, or jumps with the None transition; enabling and starting show the state
// at once. A primary-button click or a submit on an active, interactable toggle flips it. A toggle in a
// group (ToggleGroup) is registered with it while enabled; one switched on there switches the group's
// other toggles off, each raising its own event first, and a group without switch-off refuses to let
// its last toggle go off (the toggle stays on and still raises its event, with true). Main thread.
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/UI/ICanvasElement.h"
#include "ScriptAPI/UI/Selectable.h"

namespace QuarnEngine::UI
{
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICanvasElement
{
    SCRIPT_CLASS(Toggle, Selectable)

public:
    enum class ToggleTransition : int32_t
    {
        None = 0,
        Fade = 1,
    };

    void Ctor();

    bool get_isOn() { return m_IsOn; }
    void set_isOn(bool value);
    // Stores the state without raising onValueChanged (the group's other toggles are still switched
    // off, silently too).
    void SetIsOnWithoutNotify(bool value);
    ScriptRuntime::Ref<ToggleGroup> get_group() { return m_Group; }
    // Leaves the previous group and joins this one (when enabled); a toggle that is on switches the
    // others off there.
    void set_group(ScriptRuntime::Ref<ToggleGroup> value);

    // Fades the graphic to the state's alpha (at once when instant).
    void PlayEffect(bool instant);

    // A primary-button click flips an active, interactable toggle; other buttons do nothing.
    void OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnSubmit(ScriptRuntime::Ref<BaseEventData> eventData) override;

    void Rebuild(CanvasUpdate) override {}
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    ScriptRuntime::Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    ScriptRuntime::Ref<Graphic> graphic;
    ScriptRuntime::Ref<Events::QuarnEventOf<bool>> onValueChanged;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    // An animation may have written the state directly: the state the graphic shows is applied again
    // through the group logic, with its effect and event.
    void OnDidApplyAnimationProperties() override;

private:
    SCRIPT_HIDDEN void Set(bool value, bool notify);
    SCRIPT_HIDDEN void SetToggleGroup(ScriptRuntime::Ref<ToggleGroup> newGroup, bool setMemberValue);
    SCRIPT_HIDDEN void InternalToggle();

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<ToggleGroup> m_Group;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("Is the toggle currently on or off?")) bool m_IsOn = false;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::Toggle::ToggleTransition)
