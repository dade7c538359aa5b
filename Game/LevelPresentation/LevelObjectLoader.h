#pragma once
// LevelObjectLoader: rebuilds a level's objects in the scene from the level's scene nodes. A load recreates
// the root of the level objects (at (0, 0, 3)), then turns every node into an instance of the prefab its
// path names, placed below its parent (the root for the top-level nodes) with the node's local position,
// rotation (Euler degrees) and scale and named by the node; a node's children are spawned below its
// instance. When the load is over, ObjectsLoaded runs once and is cleared.
//
// The least of the loader so far: prefabs come from the resources (Resources.Load of the node's path,
// whose text after its last "/" is the prefab's key); there is no bundle manager, no saved member state,
// no folder objects, no hash check and no start sequencer, so the caller starts the load. A node naming a
// prefab the resources lack fails the load: it is logged with the source and the path, its children are
// left out and the other nodes are still spawned. The last loader initialised is Instance. Main thread.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/Transform.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectLoader final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelObjectLoader, Ostrevan::ExtendedBehaviour)

public:
    using Nodes = System::Collections::Generic::List<KolvaneProtocolBuffersModel::SceneNodeMessage>;
    SCRIPT_HIDDEN static constexpr const char* kRootName = "Level Objects";
    static constexpr float kRootZ = 3.0f;

    static Ref<LevelObjectLoader> get_Instance() { return instance; }
    static void set_Instance(Ref<LevelObjectLoader> value) { instance = value; }
    SCRIPT_STATIC_EVENT_ON(ObjectsLoaded, ObjectsLoaded, System::Action<>)

    Ref<System::Object> OnInitialize() override;

    // Recreates the root and spawns every node; source names the level in messages (its file). True when
    // every node's prefab was found; ObjectsLoaded runs either way.
    bool LoadAll(Ref<Nodes> nodes, Ref<System::String> source);
    // An object of the root's name is destroyed at once; a new empty root takes its place.
    void RecreateRoot();
    // Spawns the nodes in order below the parent; false when a prefab was missing.
    bool RequestAll(Ref<Nodes> nodes, Ref<QuarnEngine::Transform> parent);
    // The node's instance with its children, or null (logged) when the resources have no such prefab.
    Ref<QuarnEngine::GameObject> Spawn(Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> node,
                                       Ref<QuarnEngine::Transform> parent);
    // A clone of the prefab below the parent, placed and named by the node.
    Ref<QuarnEngine::GameObject> Instantiate(Ref<QuarnEngine::GameObject> prefab,
                                             Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> node,
                                             Ref<QuarnEngine::Transform> parent);
    // The part of the path after its last "/" (the whole path without one; empty for none).
    static Ref<System::String> PrefabKey(Ref<System::String> path);

    static inline Ref<LevelObjectLoader> instance;
    static inline Ref<System::Action<>> ObjectsLoaded;

    Ref<QuarnEngine::GameObject> root;
    Ref<System::String> source;
    int32_t spawnedCount = 0;
    int32_t missingCount = 0;
};
} // namespace Brenvik
