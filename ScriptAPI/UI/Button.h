#pragma once
// The canvas UI's push button: a selectable control whose click event (onClick, a script event, so
// scene data may hold its listeners) is raised by Press, the one click path of the button: a
// primary-button click (OnPointerClick), a pad submit (OnSubmit) and game code go through it. Press
// raises nothing while the button is not active and enabled or not interactable (its own flag and the
// canvas groups above). A submit also shows the pressed look for the colour set's fade duration, in
// unscaled time counted in whole frames, then the state current at that moment. Main thread.
#include "ScriptAPI/Core/Events/QuarnEvent.h"
#include "ScriptAPI/UI/Selectable.h"
#include "StandIns/ScriptRuntime/Enumerator.h"

namespace QuarnEngine::UI
{
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
    SCRIPT_CLASS(Button, Selectable)

public:
    // The click event, its own class so that scene data can hold it.
    class SCRIPT_ATTR(Serializable) ButtonClickedEvent : public Events::QuarnEvent
    {
        SCRIPT_CLASS(ButtonClickedEvent, Events::QuarnEvent)
    };

    void Ctor();

    ScriptRuntime::Ref<ButtonClickedEvent> get_onClick() { return m_OnClick; }
    void set_onClick(ScriptRuntime::Ref<ButtonClickedEvent> value) { m_OnClick = value; }

    // Raises onClick when the button is active and interactable.
    void Press();
    // A primary-button click presses the button; other buttons do nothing.
    void OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnSubmit(ScriptRuntime::Ref<BaseEventData> eventData) override;

private:
    // Waits out the fade, then shows the current state.
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator> OnFinishSubmit();

    SCRIPT_ATTR(FormerlySerializedAs("onClick")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<ButtonClickedEvent> m_OnClick;
};
} // namespace QuarnEngine::UI
