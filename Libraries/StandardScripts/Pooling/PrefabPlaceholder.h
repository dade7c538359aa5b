#pragma once
// A marker in a scene or prefab that stands for one instance of a prefab: the instance is made next to it
// (same parent and sibling position, the marker's local pose, scale and name, and for UI objects its
// rect-transform layout), inside an initialisation batch, and follows the marker's active state when
// made. While playing it spawns at start; game code spawns and removes explicitly. An instance saved with
// the scene stays in use (linked into the prefab's instance pool when the prefab has a Poolable); a pooled
// instance its pool took back is forgotten rather than destroyed. Main thread.
#include "Libraries/StandardScripts/Pooling/PoolableReference.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

class PrefabPlaceholder : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PrefabPlaceholder, QuarnEngine::MonoBehaviour)

public:
    bool get_HasInstance() { return static_cast<bool>(instance); }
    Ref<QuarnEngine::GameObject> get_InstanceGameObject();
    void set_InstanceGameObject(Ref<QuarnEngine::GameObject> value);

    void Spawn();
    // Spawn, then every placeholder in the instance's hierarchy (inactive ones too), depth first.
    void SpawnRecursive();
    void Despawn();

    Ref<QuarnEngine::GameObject> prefab;
    Ref<QuarnEngine::Transform> instance;
    Ref<PoolableReference<QuarnEngine::Transform>> instanceReference;

private:
    void Awake();
    void Start();
    // Whether the pooled instance went back to its pool or to another user since it was made.
    bool WasTakenBack();
    void MakeInstance();
};
} // namespace Ostrevan
