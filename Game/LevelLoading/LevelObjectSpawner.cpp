/*
 * Clones the prefab through NamedCloneFactory, then keys the clone by its own name, which Clone
 * has already set to the prefab's.
 */
#include "Game/LevelLoading/LevelObjectSpawner.h"

#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelLoading/NamedCloneFactory.h"

namespace Brenvik
{
Ref<QuarnEngine::GameObject> LevelObjectSpawner::Spawn(Ref<QuarnEngine::GameObject> prefab)
{
    Ref<QuarnEngine::GameObject> clone = NamedCloneFactory::Clone(prefab);
    LevelObjectKey::Attach(clone, clone->get_name());
    return clone;
}
} // namespace Brenvik
