#pragma once
// TimedSpawner: the base of spawners that take an instance of their prefab from the level pool once a run
// is on, their switch is on and they may spawn, after spawnDelay seconds of simulation time; then they
// watch the instance until the subclass's watch ends, and start over. Every start of a run restarts the
// loop, every main state entry returns the last instance to the pool. Everything runs in the stepper's
// steps, so a rerun spawns at the same steps. ProjectileLauncher fires one projectile a run. Main thread.
#include "Game/Hazards/Projectile.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Simulation/SimulationRoutine.h"
#include "Game/Switches/ISwitchState.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>

namespace Brenvik
{
class TimedSpawner : public StateListenerBehaviour
{
    SCRIPT_CLASS(TimedSpawner, StateListenerBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kDefaultPoolName = "Spawned";

    void Ctor();

    Ref<QuarnEngine::Transform> SpawnPoint();
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void UpdateSwitch();
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnStateEvent2(LevelState previous, LevelState state) override;
    virtual bool CanSpawn() { return false; }
    // A routine of simulation steps that lasts while the spawned object is of use.
    virtual Ref<System::Collections::IEnumerator> WatchSpawned(Ref<QuarnEngine::GameObject> instance);

    Ref<ISwitchState> switchState;
    Ref<QuarnEngine::GameObject> prefab;
    float spawnDelay = 0.0f;
    Ref<QuarnEngine::Animator> animator;
    Ref<System::String> spawnTrigger;
    Ref<System::String> poolName;
    Ref<QuarnEngine::Transform> spawnPoint;
    bool switchIsOn = false;
    Ref<SimulationRoutine> spawnRoutine;
    Ref<QuarnEngine::GameObject> spawned;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> SpawnLoop();
    void ListenToSwitch(bool listen);

    Ref<System::Action<>> m_UpdateSwitch;
};
} // namespace Brenvik
