#pragma once
// ContainerRegistry: groups instantiated level objects under named container objects (children of the
// registry's own object) and defers destruction of objects to the next simulation step, when the stepper
// flushes them. Its two collections are static, so they outlive a replaced registry. Instances come from
// the pooled instantiation. Main thread only.
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/Nullable.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class ContainerRegistry final : public Ostrevan::SingletonMonoBehaviour<ContainerRegistry>
{
    SCRIPT_CLASS(ContainerRegistry, Ostrevan::SingletonMonoBehaviour<ContainerRegistry>)

public:
    using GameObject = QuarnEngine::GameObject;
    using OptionalPosition = System::Nullable<QuarnEngine::Vector3>;
    using OptionalRotation = System::Nullable<QuarnEngine::Quaternion>;
    using OptionalScale = System::Nullable<QuarnEngine::Vector3>;

    // Activation modes of a new instance.
    static constexpr int32_t kActiveAsPrefab = 0;
    static constexpr int32_t kActive = 1;
    static constexpr int32_t kInactive = 2;

    // Makes a registry on a new object when no live one exists.
    static void EnsureInstance();
    // The instance under the container of that name (made, or made again when its object is gone); a
    // null prefab raises NullReferenceException before anything is made.
    SCRIPT_HIDDEN static Ref<GameObject> Instantiate(Ref<GameObject> prefab, Ref<System::String> containerName,
                                                     OptionalPosition position, OptionalRotation rotation,
                                                     OptionalScale scale, Ref<System::String> objectName,
                                                     int32_t activation);
    SCRIPT_HIDDEN static Ref<GameObject> InstantiateUnder(Ref<GameObject> prefab, Ref<QuarnEngine::Transform> parent,
                                                          OptionalPosition position, OptionalRotation rotation,
                                                          OptionalScale scale, Ref<System::String> objectName,
                                                          int32_t activation);
    // An empty or null name destroys every container; a name not held does nothing.
    static void DestroyContainer(Ref<System::String> containerName);
    // Each object at most once, in the order scheduled.
    static void ScheduleDestroy(Ref<GameObject> target);
    static void FlushScheduledDestroys();
    static int32_t get_PendingDestroyCount();

    // The fixed name of the registry's own object.
    SCRIPT_HIDDEN static constexpr const char* kObjectName = "Level Containers";

    static inline Ref<System::Collections::Generic::Dictionary<System::String, GameObject>> containers;
    static inline Ref<System::Collections::Generic::List<GameObject>> pendingDestroys;

private:
    // The collections, made once on first use and never replaced.
    SCRIPT_HIDDEN static void EnsureCollections();
};
} // namespace Brenvik
