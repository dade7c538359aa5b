#pragma once
// EntitySpawner: the level's record of the entities it spawned, as pooled references in spawn order (a
// reference reads null once its instance went back to the pool). Main thread.
#include "Libraries/StandardScripts/Pooling/PoolableReference.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class EntitySpawner final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EntitySpawner, QuarnEngine::MonoBehaviour)

public:
    void Ctor()
    {
        spawnedEntities =
            ScriptRuntime::New<System::Collections::Generic::List<Ostrevan::PoolableReference<QuarnEngine::Component>>>();
        QuarnEngine::MonoBehaviour::Ctor();
    }

    Ref<System::Collections::Generic::List<Ostrevan::PoolableReference<QuarnEngine::Component>>> spawnedEntities;
};
} // namespace Brenvik
