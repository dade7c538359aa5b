#pragma once
// The base of every menu button. It runs OnClick, which each button supplies, when the canvas button on its object is
// clicked (the click event runs it directly), and, with respondsToInputCommand, when its input source raises
// inputCommand as a press: that command click happens only while the button's own interactable flag is set and, when
// the initialisation found a canvas group above (it looks for one only after resolving the source itself), while that
// group is interactable. The hooks exist while the component is active (after its initialisation): activation adds the
// click listener and the command subscription, deactivation removes them. Subclasses that need references of their own
// return RoutineSet.Of(this base routine, their own steps) from OnInitialize and call the base first in OnActivate and
// OnDeactivate. Main thread.
#include "Game/Input/InputTypes.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class InputReceiver;

class ButtonClickHandler : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ButtonClickHandler, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    // The click action.
    virtual void OnClick() = 0;

    // Step 1 takes the object's button and yields the base routine; step 2 ends unless the command path
    // is wanted and the source is not set, else resolves the source (an error when none is found); step 3
    // takes the nearest canvas group from the object up.
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The source's handler: a press of inputCommand clicks, when the command path is wanted; the device
    // index makes no difference.
    void OnInputCommand(int32_t index, InputAction command, InputPhase phase);
    // OnClick, unless the button's own flag or the canvas group found says it is not interactable.
    void ClickIfInteractable();

    Ref<QuarnEngine::UI::Button> button;
    Ref<InputReceiver> inputSource;
    bool respondsToInputCommand = false;
    InputAction inputCommand = InputAction::Left;
    Ref<QuarnEngine::CanvasGroup> canvasGroup;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
