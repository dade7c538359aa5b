#pragma once
// The canvas UI's push button: a selectable control whose click event (onClick, a script event, so scene
// data may hold its listeners) is raised by Press, the one click path of the button: a pad submit
// (OnSubmit) and game code go through it. Press raises nothing while the button is not active and
// enabled or not interactable (its own flag and the canvas groups above). Main thread.
#include "ScriptAPI/Core/Events/QuarnEvent.h"
#include "ScriptAPI/UI/Selectable.h"

namespace QuarnEngine::UI
{
class Button : public Selectable
{
    SCRIPT_CLASS(Button, Selectable)

public:
    void Ctor();

    ScriptRuntime::Ref<Events::QuarnEvent> get_onClick() { return m_OnClick; }
    void set_onClick(ScriptRuntime::Ref<Events::QuarnEvent> value) { m_OnClick = value; }

    // Raises onClick when the button is active and interactable.
    void Press();
    virtual void OnSubmit(ScriptRuntime::Ref<BaseEventData> eventData);

private:
    ScriptRuntime::Ref<Events::QuarnEvent> m_OnClick;
};
} // namespace QuarnEngine::UI
