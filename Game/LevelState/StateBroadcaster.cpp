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

void StateBroadcaster::ChangeState(int32_t newState, bool force)
{
    const int32_t previous = state;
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

int32_t StateBroadcaster::LevelBuildingState()
{
    return levelSource->get_HasLevel() && levelSource->get_CurrentLevel()->kind == LevelKinds::kAlternate ? LevelStates::kAltBuilding : LevelStates::kBuilding;
}

void StateBroadcaster::EnterBuilding(bool force)
{
    ChangeState(LevelBuildingState(), force);
}

void StateBroadcaster::Pause()
{
    if (state == LevelStates::kSimulation || LevelStates::IsBuilding(state))
        resumeState = state;
    else
        resumeState = LevelBuildingState();
    ChangeState(LevelStates::kPaused, true);
}

void StateBroadcaster::Resume(bool force)
{
    if (resumeState == LevelStates::kSimulation)
        ChangeState(LevelStates::kSimulation, force);
    else
        EnterBuilding(force);
}

void StateBroadcaster::OnApplicationPause(bool paused)
{
    if (paused && state == LevelStates::kSimulation)
        Pause();
}

void StateBroadcaster::HandleRunFinished()
{
    OstrevanAudio::AudioController::SetAudioState(kRunFinishedAudioState);
    if (levelSource->get_HasLevel() && levelSource->get_CurrentLevel()->kind == LevelKinds::kAlternate)
    {
        ChangeState(LevelStates::kFinished, true);
        return;
    }
    ChangeState(SelectedLayoutStops() ? LevelStates::kStopped : LevelStates::kFinished, true);
}

bool StateBroadcaster::SelectedLayoutStops()
{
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
    resumeState = LevelBuildingState();
    m_HandleRunFinished = System::Action<>::Bind<&StateBroadcaster::HandleRunFinished>(this);
    finishDetector->add_RunFinished(m_HandleRunFinished);
}

void StateBroadcaster::OnDestroy()
{
    if (finishDetector && m_HandleRunFinished)
        finishDetector->remove_RunFinished(m_HandleRunFinished);
    Ostrevan::Singleton<StateBroadcaster>::OnDestroy();
}
} // namespace Brenvik
