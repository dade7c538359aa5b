/*
 * Links a pointer notification to one write into the UI state model. Initialisation waits for the
 * model and the pointer input before subscribing, each notification then runs Apply, and
 * destruction takes the handler off again.
 */
#include "Game/Menus/UiStateOnPointerSignal.h"

#include "Game/Input/PointerInputController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void UiStateOnPointerSignal::Ctor()
{
    entry = ScriptRuntime::New<UiStateEntry>();
    entry->key = SCRIPT_STR(kDefaultKey);
    entry->value = SCRIPT_STR(kDefaultValue);
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> UiStateOnPointerSignal::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> UiStateOnPointerSignal::InitializeSteps()
{
    // The subscription below dereferences pointerInput, so it has to stay after this wait.
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<UiStateModel>(this, uiStates),
                                       ResolveComponent<PointerInputController>(this, pointerInput));
    pointerInput->add_HandlerNotified(System::Action<>::Bind<&UiStateOnPointerSignal::Apply>(this));
}

void UiStateOnPointerSignal::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    // The reference is still null when destruction comes before the pointer input was resolved;
    // nothing was subscribed then.
    if (pointerInput)
        pointerInput->remove_HandlerNotified(System::Action<>::Bind<&UiStateOnPointerSignal::Apply>(this));
}

void UiStateOnPointerSignal::Apply()
{
    uiStates->SetValue(entry->key, entry->value, true);
}
} // namespace Brenvik
