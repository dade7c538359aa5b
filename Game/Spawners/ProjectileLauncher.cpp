/*
 * Launches a projectile for the timed spawner and watches it until it is gone. The launched flag
 * gates CanSpawn: a state event opens it, and the projectile's finished signal closes it until the
 * next state event.
 */
#include "Game/Spawners/ProjectileLauncher.h"

#include "Game/LevelState/LevelState.h"
#include "Game/Simulation/Waits/WaitForSimulationTime.h"
#include "Game/Spawners/LevelObjectPool.h"
#include "Game/Spawners/TimedSpawner.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void ProjectileLauncher::Ctor()
{
    // CanSpawn returns the opposite of this flag, so a new launcher spawns nothing before its
    // first OnStateEvent1.
    launched = true;
    TimedSpawner::Ctor();
}

void ProjectileLauncher::OnStateEvent1(LevelState previous, LevelState state)
{
    TimedSpawner::OnStateEvent1(previous, state);
    launched = false;
}

Ref<System::Collections::IEnumerator> ProjectileLauncher::WatchSpawned(Ref<QuarnEngine::GameObject> instance)
{
    OstrevanAudio::AudioController::PlayAt(System::String::FromUtf8(kLaunchSound), get_transform());
    Ref<Projectile> projectile = instance->GetComponent<Projectile>();
    if (projectile)
    {
        // A pooled projectile comes back with the time and direction of its last flight.
        projectile->ResetFlight();
        // Only x and y go on to the projectile; the z of the right vector is dropped.
        const QuarnEngine::Vector3 right = SpawnPoint()->get_right();
        projectile->SetDirection(right.x, right.y);
        if (!m_OnFinished)
            m_OnFinished = System::Action<>::Bind<&ProjectileLauncher::OnProjectileFinished>(this);
        // Once, also on a projectile that comes back from the pool.
        projectile->RemoveFinishedHandler(m_OnFinished);
        projectile->AddFinishedHandler(m_OnFinished);
        OstrevanAudio::AudioController::PlayAt(System::String::FromUtf8(Projectile::kFlightSound),
                                               instance->get_transform());
    }
    // Without a Projectile component the loop never starts, and the routine ends after the launch
    // sound.
    while (projectile)
        co_yield Ref<System::Object>();
}
} // namespace Brenvik
