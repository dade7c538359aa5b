/*
 * Couples a toggle and the joint mover in both directions: switching on sets the mode, and a
 * refresh after a mover change can switch the toggle on. The listening flag pairs each added
 * listener with one removal across enabling, disabling and refreshes.
 */
#include "Game/BuildButtons/ModeControls/ModeToggle.h"

#include "Game/BuildButtons/ModeControls/ModeControlsDetail.h"
#include "Game/Input/JointMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

Ref<System::Object> ModeToggle::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ModeToggle::InitializeSteps()
{
    co_yield ModeControlsDetail::WithModeReferences(this, Ostrevan::ExtendedBehaviour::OnInitialize());
    // Reached only when the routine is resumed after the yielded references, so the toggle can
    // still be null when OnEnable runs.
    toggle = GetComponent<QuarnEngine::UI::Toggle>();
}

void ModeToggle::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    StartListening();
}

void ModeToggle::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    StopListening();
}

void ModeToggle::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // An early return leaves the listener as it was, so no stop goes without its start.
    if (!modeSource->get_HasValue() || !HasChanged(Ref<System::Object>(jointMover)))
        return;
    // The toggle's own event must not set the mode that is already current.
    StopListening();
    if (jointMover->get_Mode() == modeSource->get_Value() && !toggle->get_isOn())
        toggle->set_isOn(true);
    StartListening();
}

void ModeToggle::StartListening()
{
    // Before the initialisation found the toggle there is nothing to listen to; the first refresh starts.
    if (listening || !toggle)
        return;
    listening = true;
    toggle->onValueChanged->AddListener(System::Action<bool>::Bind<&ModeToggle::OnToggleChanged>(this));
}

void ModeToggle::StopListening()
{
    if (!listening)
        return;
    listening = false;
    // Binds the same method and object as StartListening did, so that the removal can match the
    // added listener.
    toggle->onValueChanged->RemoveListener(System::Action<bool>::Bind<&ModeToggle::OnToggleChanged>(this));
}

void ModeToggle::OnToggleChanged(bool isOn)
{
    // Switching off is ignored: it sets no other mode.
    if (isOn)
        jointMover->SetMode(modeSource->get_Value());
}
} // namespace Brenvik
