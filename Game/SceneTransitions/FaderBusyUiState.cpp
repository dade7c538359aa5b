/*
 * Waits for the library's readiness step, looks up the fader and the UI state model, and from then
 * on writes one of two strings to the model on each refresh.
 */
#include "Game/SceneTransitions/FaderBusyUiState.h"

#include "Game/SceneTransitions/ScreenFader.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Behaviours/ReadinessStep.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> FaderBusyUiState::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

// A coroutine, so the lookups in the second step start only once the first wait has been resumed.
Ref<System::Collections::IEnumerator> FaderBusyUiState::InitializeSteps()
{
    co_yield Ostrevan::ReadinessStep<FaderBusyUiState>::Wait(false);
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<ScreenFader>(this, fader),
                                       ResolveComponent<UiStateModel>(this, uiStates));
}

void FaderBusyUiState::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // A refresh that arrives before the fader is ready ends here, before either reference is used.
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, fader))
        return;
    uiStates->SetValue(SCRIPT_STR(kKey), fader->get_IsBusy() ? SCRIPT_STR(kActiveValue) : SCRIPT_STR(""), true);
}
} // namespace Brenvik
