/*
 * Holds the level state and announces its changes: building, pausing, resuming and the end of a
 * run all go through ChangeState. Initialize must first have resolved the source, selection and
 * finish detector, because the building state and the run's end are worked out from them. Pause
 * leaves in resumeState what Resume goes by.
 */
#include "Game/LevelState/StateBroadcaster.h"

#include "Game/LevelCatalog/LevelKinds.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/RunFinishDetector.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
namespace
{
constexpr int32_t kEventCapacity = 100;
constexpr int32_t kRunFinishedAudioState = 2;
} // namespace

void StateBroadcaster::Ctor()
{
    Event1 = ScriptRuntime::New<StateChangeEvent>(kEventCapacity);
    Event2 = ScriptRuntime::New<StateChangeEvent>(kEventCapacity);
    Event3 = ScriptRuntime::New<StateChangeEvent>(kEventCapacity);
    stateSet = ScriptRuntime::New<StateSetEvent>(0);
    Ostrevan::Singleton<StateBroadcaster>::Ctor();
}

void StateBroadcaster::ChangeState(LevelState newState, bool force)
{
    // Kept because the events carry both states; handlers that read the field already see the new
    // one. A pause from kSimulation raises Event1 with (1, 4), stateSet with 4, then Event2 with
    // (1, 4).
    const LevelState previous = state;
    state = newState;
    if (previous != newState && !force)
    {
        Event3->Raise(previous, newState);
    }
    else
    {
        Event1->Raise(previous, newState);
        stateSet->Raise(newState);
        Event2->Raise(previous, newState);
    }
    NotifyChanged();
}

LevelState StateBroadcaster::LevelBuildingState()
{
    return levelSource->get_HasLevel() && levelSource->get_CurrentLevel()->kind == LevelKinds::kAlternate
               ? LevelState::kAltBuilding
               : LevelState::kBuilding;
}

void StateBroadcaster::EnterBuilding(bool force)
{
    ChangeState(LevelBuildingState(), force);
}

void StateBroadcaster::Pause()
{
    // After a pause from a state outside these, such as kFinished, Resume leads to building.
    if (state == LevelState::kSimulation || LevelStates::IsBuilding(state))
        resumeState = state;
    else
        resumeState = LevelBuildingState();
    ChangeState(LevelState::kPaused, true);
}

void StateBroadcaster::Resume(bool force)
{
    // Building is worked out anew, so the level's kind at this moment picks between kBuilding and
    // kAltBuilding.
    if (resumeState == LevelState::kSimulation)
        ChangeState(LevelState::kSimulation, force);
    else
        EnterBuilding(force);
}

void StateBroadcaster::OnApplicationPause(bool paused)
{
    // Coming back to the application resumes nothing.
    if (paused && state == LevelState::kSimulation)
        Pause();
}

void StateBroadcaster::HandleRunFinished()
{
    OstrevanAudio::AudioController::SetAudioState(kRunFinishedAudioState);
    // Tested first, so a level of this kind ends without its selected layout being read.
    if (levelSource->get_HasLevel() && levelSource->get_CurrentLevel()->kind == LevelKinds::kAlternate)
    {
        ChangeState(LevelState::kFinished, true);
        return;
    }
    ChangeState(SelectedLayoutStops() ? LevelState::kStopped : LevelState::kFinished, true);
}

bool StateBroadcaster::SelectedLayoutStops()
{
    // Needs a selected level that has a layout.
    return levelSelection->get_SelectedLevel()->layout->Flag;
}

Ref<System::Object> StateBroadcaster::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> StateBroadcaster::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of4(Ostrevan::Singleton<StateBroadcaster>::OnInitialize(),
                                       ResolveComponent<RunFinishDetector>(this, finishDetector),
                                       ResolveComponent<LevelSource>(this, levelSource),
                                       ResolveComponent<LevelSelection>(this, levelSelection));
    // Has to follow the wait, since it reads levelSource.
    resumeState = LevelBuildingState();
    m_HandleRunFinished = System::Action<>::Bind<&StateBroadcaster::HandleRunFinished>(this);
    finishDetector->add_RunFinished(m_HandleRunFinished);
}

void StateBroadcaster::OnDestroy()
{
    // The handler is still null when the object goes before Initialize has finished waiting.
    if (finishDetector && m_HandleRunFinished)
        finishDetector->remove_RunFinished(m_HandleRunFinished);
    Ostrevan::Singleton<StateBroadcaster>::OnDestroy();
}
} // namespace Brenvik
