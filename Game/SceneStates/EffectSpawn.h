#pragma once
// EffectSpawn: an effect an animation event spawns (scene data): at an offset in the world, or at a
// target below the spawning component (attached to it, or at its place, rotated like it when asked).
// SpawnEffects runs every record of the event (exactly equal names) in order; effects with a target
// path (found or not: a missing one is warned of and spawned at the offset) are kept in the spawned
// list for ClearSpawned, those without a path are left to themselves. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) EffectSpawn : public System::Object
{
    SCRIPT_CLASS(EffectSpawn, System::Object)

public:
    static void SpawnEffects(Ref<QuarnEngine::Transform> owner, Ref<System::Array<EffectSpawn>> effects,
                             Ref<System::String> eventName,
                             Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> spawned);
    // Destroys the spawned objects that still exist and empties the list.
    static void ClearSpawned(Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> spawned);

    Ref<System::String> eventName;
    Ref<System::String> path; // below the spawning component; empty: no target
    bool attachToTarget = false;
    bool useTargetRotation = false;
    QuarnEngine::Vector3 offset{};
    Ref<QuarnEngine::GameObject> prefab;

private:
    Ref<QuarnEngine::GameObject> Spawn(Ref<QuarnEngine::Transform> owner, bool& keep);
};
} // namespace Brenvik
