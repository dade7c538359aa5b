/*
 * Turns the start sequencer's progress into writes to the UI state model. Initialization resolves
 * both; each refresh then checks whether the sequencer changed, picks one of two lists and applies
 * it.
 */
#include "Game/LevelList/SceneStartUiStates.h"

#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

void SceneStartUiStates::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> SceneStartUiStates::OnInitialize()
{
    return RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                           Ref<System::Object>(ResolveComponent<UiStateModel>(this, uiStates)),
                           Ref<System::Object>(ResolveComponent<SceneStartSequencer>(this, sequencer)));
}

void SceneStartUiStates::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Without this test, an unrelated refresh would write the list again over values set in the
    // meantime.
    if (!HasChanged(Ref<System::Object>(sequencer)))
        return;
    Ref<System::Collections::Generic::List<UiStateAssignment>> chosen =
        sequencer->get_State() == SequencerState::Done ? whenDone : whileStarting;
    // A list left null is skipped. Assignments run from index 0 up, so the last one for a repeated
    // key is written last.
    for (int32_t i = 0; chosen && i < chosen->Count(); ++i)
    {
        Ref<UiStateAssignment> assignment = (*chosen)[i];
        uiStates->SetValue(assignment->key, assignment->value, true);
    }
}
} // namespace Brenvik
