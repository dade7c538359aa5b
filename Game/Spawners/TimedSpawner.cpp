/*
 * Runs a loop that waits for CanSpawn and the switch, lets the delay pass, takes an instance from
 * the pool and waits for its watch to end before going round again. Initialisation resolves the
 * switch; enabling and disabling attach and detach the handler that refreshes switchIsOn. Entering
 * a running state replaces the loop, while OnStateEvent1 hands the last instance back to the pool.
 */
#include "Game/Spawners/TimedSpawner.h"

#include "Game/LevelState/LevelState.h"
#include "Game/Simulation/Waits/WaitForSimulationTime.h"
#include "Game/Spawners/LevelObjectPool.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void TimedSpawner::Ctor()
{
    poolName = System::String::FromUtf8(kDefaultPoolName);
    StateListenerBehaviour::Ctor();
}

Ref<QuarnEngine::Transform> TimedSpawner::SpawnPoint()
{
    return spawnPoint ? spawnPoint : get_transform();
}

Ref<System::Object> TimedSpawner::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> TimedSpawner::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(Ref<System::Object>(WaitForStateBroadcaster()),
                                      ResolveComponent<ISwitchState>(this, switchState));
    // The first enable came before the switch was known.
    if (get_isActiveAndEnabled())
        ListenToSwitch(true);
}

void TimedSpawner::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    ListenToSwitch(true);
}

void TimedSpawner::OnDisable()
{
    StateListenerBehaviour::OnDisable();
    ListenToSwitch(false);
}

// Does nothing until the switch is known. The delegate is bound once and kept, so that adding and
// removing pass the same one.
void TimedSpawner::ListenToSwitch(bool listen)
{
    if (!switchState)
        return;
    if (!m_UpdateSwitch)
        m_UpdateSwitch = System::Action<>::Bind<&TimedSpawner::UpdateSwitch>(this);
    // Never twice: the initialisation and the first enable both ask.
    switchState->RemoveChangedHandler(m_UpdateSwitch);
    if (listen)
        switchState->AddChangedHandler(m_UpdateSwitch);
}

void TimedSpawner::UpdateSwitch()
{
    // Without a switch this gives false, and the loop then only idles.
    switchIsOn = switchState && switchState->get_IsOn();
}

void TimedSpawner::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    if (spawned)
        LevelObjectPool::Return(spawned);
}

void TimedSpawner::OnStateEvent2(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent2(previous, state);
    if (!LevelStates::IsRunning(state))
        return;
    // The old loop has to stop first, or two loops would take instances and overwrite spawned.
    if (spawnRoutine)
        spawnRoutine->Stop();
    spawnRoutine = nullptr;
    // Read afresh here, so that the loop's first test does not depend on a change having been
    // reported.
    UpdateSwitch();
    spawnRoutine = ScriptRuntime::New<SimulationRoutine>(Ref<QuarnEngine::Component>(this), SpawnLoop());
    spawnRoutine->Start();
}

Ref<System::Collections::IEnumerator> TimedSpawner::WatchSpawned(Ref<QuarnEngine::GameObject> instance)
{
    co_return;
}

Ref<System::Collections::IEnumerator> TimedSpawner::SpawnLoop()
{
    for (;;)
    {
        // Both conditions are tested before the delay and not again after it, so a switch turned
        // off during the wait does not cancel that spawn.
        if (!CanSpawn() || !switchIsOn)
        {
            co_yield Ref<System::Object>();
            continue;
        }
        co_yield Ref<System::Object>(ScriptRuntime::New<WaitForSimulationTime>(spawnDelay));
        if (animator && !System::String::IsNullOrEmpty(spawnTrigger.Get()))
            animator->SetTrigger(spawnTrigger);
        Ref<QuarnEngine::Transform> point = SpawnPoint();
        spawned = LevelObjectPool::Take(prefab, poolName, point->get_position(), point->get_rotation());
        Ref<SimulationRoutine> watch =
            ScriptRuntime::New<SimulationRoutine>(Ref<QuarnEngine::Component>(this), WatchSpawned(spawned));
        watch->Start();
        // The next round begins when the watch ends; the base watch ends at once, which leaves
        // spawnDelay alone to space the spawns.
        co_yield Ref<System::Object>(watch);
    }
}
} // namespace Brenvik
