/*
 * Forwards taking and returning level objects to the container registry, filling in the arguments
 * that callers do not choose.
 */
#include "Game/Spawners/LevelObjectPool.h"

namespace Brenvik
{
Ref<QuarnEngine::GameObject> LevelObjectPool::Take(Ref<QuarnEngine::GameObject> prefab, Ref<System::String> poolName,
                                                   QuarnEngine::Vector3 position, QuarnEngine::Quaternion rotation)
{
    // Position and rotation are passed as given values, while the scale option is left empty.
    return ContainerRegistry::Instantiate(prefab, poolName, ContainerRegistry::OptionalPosition::Of(position),
                                          ContainerRegistry::OptionalRotation::Of(rotation),
                                          ContainerRegistry::OptionalScale{}, Ref<System::String>(),
                                          ContainerRegistry::kActive);
}

void LevelObjectPool::Return(Ref<QuarnEngine::GameObject> instance)
{
    // A null instance is ignored, so callers can return a reference that was never filled.
    if (instance)
        ContainerRegistry::ScheduleDestroy(instance);
}
} // namespace Brenvik
