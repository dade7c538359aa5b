#pragma once
// LevelObjectSpawner: a new level object from a prefab while the game plays: the prefab's clone at the
// scene root (pool-aware), named exactly like the prefab and carrying a LevelObjectKey with the prefab's
// name, so the level object capture records it. Outside play InvalidOperationException. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectSpawner final : public System::Object
{
    SCRIPT_CLASS(LevelObjectSpawner, System::Object)

public:
    static Ref<QuarnEngine::GameObject> Spawn(Ref<QuarnEngine::GameObject> prefab);
};
} // namespace Brenvik
