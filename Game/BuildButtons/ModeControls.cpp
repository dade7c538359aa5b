/*
 * Ties the building mode controls to the joint mover through the number a ModeValue holds. Buttons
 * and toggles write that number with SetMode, while the panel and the toggle compare it with
 * get_Mode when they refresh, so the mover's mode is the state they share. AdjacentModeButton sets
 * no mode itself but invokes another item's button.
 */
#include "Game/BuildButtons/ModeControls.h"

#include "Game/Input/JointMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

namespace
{
// The base routine, then the mode value and the mover in one step.
template <class Control>
Ref<System::Object> WithModeReferences(Control* control, Ref<System::Object> base)
{
    return RoutineSet::Of3(base, Ostrevan::ExtendedBehaviour::ResolveComponent<ModeValue>(control, control->modeSource),
                           Ostrevan::ExtendedBehaviour::ResolveComponent<JointMover>(control, control->jointMover));
}
} // namespace

Ref<System::Object> ModeValue::OnInitialize()
{
    // Both values are filled before the base routine runs, so current and previous agree from the
    // start.
    currentValue = modeNumber;
    previousValue = modeNumber;
    return Ostrevan::ValueNode<int32_t>::OnInitialize();
}

void ModeValue::OnDeactivate()
{
    // Not the value node's return to the default value: the number stays.
    Ostrevan::ExtendedBehaviour::OnDeactivate();
}

Ref<System::Object> SelectedModePanel::OnInitialize()
{
    return WithModeReferences(this, UiVisibilityController::OnInitialize());
}

void SelectedModePanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    if (!HasChanged(Ref<System::Object>(jointMover), Ref<System::Object>(modeSource)))
        return;
    // Reached only after a change; other refreshes leave the visibility as it was.
    SetVisible(jointMover->get_Mode() == modeSource->get_Value());
}

Ref<System::Object> ModeButton::OnInitialize()
{
    return WithModeReferences(this, ButtonClickHandler::OnInitialize());
}

void ModeButton::OnClick()
{
    // Without a value in the node the click leaves the mover's mode alone.
    if (modeSource->get_HasValue())
        jointMover->SetMode(modeSource->get_Value());
}

Ref<System::Object> ModeToggle::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ModeToggle::InitializeSteps()
{
    co_yield WithModeReferences(this, Ostrevan::ExtendedBehaviour::OnInitialize());
    // Until this line runs the toggle is null, even if OnEnable has already been called;
    // StartListening allows for that.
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
    // The flag prevents a second AddListener, after which one switch would run OnToggleChanged
    // twice.
    listening = true;
    toggle->onValueChanged->AddListener(System::Action<bool>::Bind<&ModeToggle::OnToggleChanged>(this));
}

void ModeToggle::StopListening()
{
    if (!listening)
        return;
    listening = false;
    toggle->onValueChanged->RemoveListener(System::Action<bool>::Bind<&ModeToggle::OnToggleChanged>(this));
}

void ModeToggle::OnToggleChanged(bool isOn)
{
    // Switching off sets nothing, since the mover's mode changes only by choosing another one.
    if (isOn)
        jointMover->SetMode(modeSource->get_Value());
}

void AdjacentModeButton::Ctor()
{
    // With the list created here, a button given no items counts 0 and its click runs neither
    // loop.
    items = ScriptRuntime::New<System::Collections::Generic::List<ModeValue>>();
    ButtonClickHandler::Ctor();
}

Ref<System::Object> AdjacentModeButton::OnInitialize()
{
    return RoutineSet::Of(ButtonClickHandler::OnInitialize(), ResolveComponent<JointMover>(this, jointMover));
}

void AdjacentModeButton::OnClick()
{
    const int32_t count = items->Count();
    int32_t current = -1;
    for (int32_t i = 0; i < count && current < 0; ++i)
    {
        Ref<ModeValue> item = (*items)[i];
        if (item.IsNull())
            ScriptRuntime::ThrowNullReference();
        if (item->get_Value() == jointMover->get_Mode())
            current = i;
    }
    for (int32_t step = 1; step < count; ++step)
    {
        // Adding count keeps the sum from going negative before the remainder. With 4 items and
        // current 0, one step backwards gives (0 + 4 - 1) % 4 = 3; from current 3, one step
        // forwards gives 8 % 4 = 0. As step ends at count - 1, a current item that was found is
        // not tried itself.
        int32_t index = (current + count + (backwards ? -step : step)) % count;
        Ref<ModeValue> item = (*items)[index];
        if (item.IsNull())
            ScriptRuntime::ThrowNullReference();
        if (!item->get_gameObject()->get_activeInHierarchy())
            continue;
        Ref<QuarnEngine::UI::Button> target = item->GetComponentInChildren<QuarnEngine::UI::Button>();
        if (target && target->get_interactable())
        {
            // Runs the target's own click event, so its other listeners act as well, and ends the
            // search. If no item qualifies, the click does nothing.
            target->get_onClick()->Invoke();
            return;
        }
    }
}
} // namespace Brenvik
