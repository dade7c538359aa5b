#pragma once
// LevelObjectPool: level objects taken from and returned to the pooled instantiation, grouped under the
// container registry's named containers. A returned object leaves at the stepper's next flush, after the
// step it was returned in. Main thread only.
#include "Game/Simulation/ContainerRegistry.h"

namespace Brenvik
{
class LevelObjectPool final : public System::Object
{
    SCRIPT_CLASS(LevelObjectPool, System::Object)

public:
    // An active instance of prefab at that pose, under the container poolName.
    static Ref<QuarnEngine::GameObject> Take(Ref<QuarnEngine::GameObject> prefab, Ref<System::String> poolName,
                                             QuarnEngine::Vector3 position, QuarnEngine::Quaternion rotation);
    static void Return(Ref<QuarnEngine::GameObject> instance);
};
} // namespace Brenvik
