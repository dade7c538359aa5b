#pragma once
// A timed spawner that sends its projectile along the spawn point's right vector as a new flight, then waits while
// the projectile exists. Main thread.
#include "Game/Hazards/Projectile.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Simulation/SimulationRoutine.h"
#include "Game/Spawners/TimedSpawner.h"
#include "Game/Switches/ISwitchState.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>

namespace Brenvik
{
class ProjectileLauncher final : public TimedSpawner
{
    SCRIPT_CLASS(ProjectileLauncher, TimedSpawner)

public:
    SCRIPT_HIDDEN static constexpr const char* kLaunchSound = "projectile_launch";

    void Ctor();

    bool CanSpawn() override { return !launched; }
    // Sends the projectile along the spawn point's right vector as a new flight, then waits while it exists.
    Ref<System::Collections::IEnumerator> WatchSpawned(Ref<QuarnEngine::GameObject> instance) override;
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnProjectileFinished() { launched = true; }

    bool launched = true;

private:
    Ref<System::Action<>> m_OnFinished;
};
} // namespace Brenvik
