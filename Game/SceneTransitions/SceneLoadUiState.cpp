/*
 * Looks up the scene loader and the UI state model together with the base initialisation, then
 * reduces the loader's state to one string in the model on each refresh.
 */
#include "Game/SceneTransitions/SceneLoadUiState.h"

#include "Game/SceneTransitions/SceneLoader.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> SceneLoadUiState::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     ResolveComponent<SceneLoader>(this, loader),
                                     ResolveComponent<UiStateModel>(this, uiStates));
}

void SceneLoadUiState::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, loader))
        return;
    // Loading counts as not waiting, so the key is emptied as soon as the countdown ends, before
    // the new scene arrives.
    const bool waiting = loader->get_State() == SceneLoaderState::Waiting;
    uiStates->SetValue(SCRIPT_STR(kKey), waiting ? SCRIPT_STR(kActiveValue) : SCRIPT_STR(""), true);
}
} // namespace Brenvik
