/*
 * Mirrors a bool state into visibility by two routes, the state's own change event and the general
 * refresh. The event is subscribed once the lookup has finished and released on destruction.
 */
#include "Game/EditorControls/PanelStates/BoolStateVisibility.h"

#include "Game/Switches/BoolState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> BoolStateVisibility::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> BoolStateVisibility::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<BoolState>(this, stateSource));
    if (!stateSource)
        co_return;
    // The delegate is kept in a field so that OnDestroy can remove the same one it added.
    m_OnState = System::Action<bool>::Bind<&BoolStateVisibility::OnStateChanged>(this);
    stateSource->add_StateChanged(m_OnState);
    // The event tells only of later changes, so the current state is applied once here.
    SetVisible(stateSource->get_State());
}

void BoolStateVisibility::OnDestroy()
{
    if (stateSource && m_OnState)
        stateSource->remove_StateChanged(m_OnState);
    UiVisibilityController::OnDestroy();
}

void BoolStateVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    if (stateSource)
        SetVisible(stateSource->get_State());
}
} // namespace Brenvik
