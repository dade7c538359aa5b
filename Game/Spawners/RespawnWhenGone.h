#pragma once
// A timed spawner of level objects whose next object comes only when the previous one is gone. Main thread.
#include "Game/Spawners/TimedSpawner.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// A timed spawner whose next object comes only when the previous one is gone.
class RespawnWhenGone final : public TimedSpawner
{
    SCRIPT_CLASS(RespawnWhenGone, TimedSpawner)

public:
    SCRIPT_HIDDEN static constexpr const char* kSpawnSound = "entity_respawn";
    bool CanSpawn() override { return true; }
    Ref<System::Collections::IEnumerator> WatchSpawned(Ref<QuarnEngine::GameObject> instance) override;
};
} // namespace Brenvik
