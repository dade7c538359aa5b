/*
 * Holds the state, message and item lists that a scene's menus can read, and notifies listeners
 * when the state changes. Ctor fills the lists and the message, so the getters have objects to
 * return before initialisation runs.
 */
#include "Libraries/Diagnostics/Components/ContentServiceComponent.h"

#include "Libraries/Diagnostics/Services/OfflineContentBackend.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace OstrevanDiagnostics
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;

void ContentServiceComponent::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    items = New<ContentItemList>();
    ownItems = New<ContentItemList>();
    message = System::String::Empty();
}

Ref<System::Object> ContentServiceComponent::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerable> ContentServiceComponent::Initialize()
{
    // Yields a single set that pairs an already completed routine with the resolved component.
    co_yield Ostrevan::RoutineSet::Of(Ref<System::Object>(Ostrevan::Routine::get_Completed()),
                                      Ref<System::Object>(ResolveComponent<Ostrevan::ExtendedBehaviour>(this, dependency)));
}

void ContentServiceComponent::set_State(int32_t value)
{
    if (value == state)
        return;
    state = value;
    // The message is cleared before the notification, so a listener reacting to state 0 reads the
    // empty text. Entering another state keeps the old message.
    if (state == 0)
        message = System::String::Empty();
    NotifyChanged();
}

int32_t ContentServiceComponent::get_Progress()
{
    if (state == kNotAvailableState)
        return kNotAvailableProgress;
    return state == kDoneState ? kDoneProgress : 0;
}

Ref<System::String> ContentServiceComponent::get_ServiceText()
{
    return System::String::FromUtf8(OfflineContentBackend::kOfflineText);
}
} // namespace OstrevanDiagnostics
