#pragma once
// LevelObjectLoader: rebuilds a level's objects from the level data, as a component the scene start
// sequencer activates. A level of the game's own list is first checked against hashTable (refused: one
// error, back to the menu scene, nothing built). Then, in one initialisation batch, every record is made
// from the level's prefab bundle, placed in its path's folders with its transform, key and saved member
// state, and its listeners told; once none is pending, ObjectsLoaded runs once and is cleared, and after
// the batch the level root's Built is raised. A record
// or saved member that cannot be read is dropped with one error, so the load still ends. Main thread;
// ObjectsLoaded may be subscribed from any thread.
#include "Game/LevelData/LevelHashTable.h"
#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelLoading/AssetBundleManager.h"
#include "Game/LevelLoading/ILevelObjectLoadListener.h"
#include "Game/LevelLoading/IPrefabSource.h"
#include "Game/LevelLoading/SequencedBehaviour.h"
#include "Game/LevelState/LevelSource.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectLoader final : public SequencedBehaviour
{
    SCRIPT_CLASS(LevelObjectLoader, SequencedBehaviour)

public:
    using Nodes = System::Collections::Generic::List<KolvaneProtocolBuffersModel::SceneNodeMessage>;
    SCRIPT_HIDDEN static constexpr const char* kRootName = "Level Objects";
    static constexpr float kRootZ = 3.0f;
    // Put in front of the layout's bundle name to name the level's prefab bundle.
    SCRIPT_HIDDEN static constexpr const char* kBundlePrefix = "levelobjects-";
    // Where a refused level goes.
    SCRIPT_HIDDEN static constexpr const char* kMenuScene = "Main";
    // The public string field that tells two saved components of one class on one object apart.
    SCRIPT_HIDDEN static constexpr const char* kDiscriminatorField = LevelObjectCapture::kDiscriminatorField;

    static Ref<LevelObjectLoader> get_Instance() { return instance; }
    static void set_Instance(Ref<LevelObjectLoader> value) { instance = value; }
    SCRIPT_STATIC_EVENT_ON(ObjectsLoaded, ObjectsLoaded, System::Action<>)

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    // Recreates the root and requests every top-level record.
    void LoadAll(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> data);
    // An object of the root's name is destroyed at once; a new empty root takes its place.
    void RecreateRoot();
    // Each record pending, then its prefab requested; a null list raises NullReferenceException. A
    // prefab that comes at once is spawned and its record's children requested before the next record:
    // the tree is walked depth first with a stack of the loader's own, however deep it is.
    void RequestAll(Ref<Nodes> records, Ref<QuarnEngine::Transform> parent);
    void RequestPrefab(Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> record, Ref<PrefabCallback> callback);
    // Spawns when the prefab exists; the record leaves pendingRecords in every case (a spawned one once
    // its children were requested and its listeners told).
    void OnPrefabLoaded(Ref<QuarnEngine::GameObject> prefab, Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> record,
                        Ref<QuarnEngine::Transform> parent);
    // The instance with its saved state; then its record's children are requested, and after them its
    // listeners are told (OnLevelObjectSpawned, and OnLevelObjectsLoaded through ObjectsLoaded).
    void Spawn(Ref<QuarnEngine::GameObject> prefab, Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> record,
               Ref<QuarnEngine::Transform> parent);
    // A clone of the prefab in the record's folders below the parent, placed and named by the record, with
    // its LevelObjectKey.
    Ref<QuarnEngine::GameObject> Instantiate(Ref<QuarnEngine::GameObject> prefab,
                                             Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> record,
                                             Ref<QuarnEngine::Transform> parent);

    // The record's saved member values into the saveable components of the instance and below it.
    static void ApplyState(Ref<QuarnEngine::GameObject> instance, Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> record);
    // PathBelow, the class's full name, and the discriminator field's value (an InvalidCastException when
    // it holds no string).
    static Ref<System::String> ComponentKey(Ref<QuarnEngine::GameObject> owner, Ref<QuarnEngine::Component> component)
    {
        return LevelObjectCapture::ComponentKey(owner, component);
    }
    // "/" for the owner, else the parent's path, the object's name and "/"; an object not below the owner
    // runs off the top of the hierarchy (NullReferenceException).
    static Ref<System::String> PathBelow(Ref<QuarnEngine::GameObject> gameObject, Ref<QuarnEngine::GameObject> owner)
    {
        return LevelObjectCapture::PathBelow(gameObject, owner);
    }
    // The part of the path after its last "/" (the whole path without one; empty for none).
    static Ref<System::String> PrefabKey(Ref<System::String> path);

    static inline Ref<LevelObjectLoader> instance;
    static inline Ref<System::Action<>> ObjectsLoaded;

    Ref<QuarnEngine::GameObject> root;
    Ref<AssetBundleManager> bundleManager;
    Ref<LevelSource> levelProvider;
    Ref<LevelHashTable> hashTable;
    Ref<IPrefabSource> prefabSource;
    Ref<Nodes> pendingRecords;

private:
    // One list of records being requested: its count when pushed, the next index, the parent, and for
    // the children of a spawned record, that record and its listeners, told when the list is done.
    struct WalkLevel
    {
        Ref<Nodes> records;
        int32_t count = 0;
        int32_t next = 0;
        Ref<QuarnEngine::Transform> parent;
        Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> owner;
        Ref<System::Collections::Generic::List<ILevelObjectLoadListener>> listeners;
    };
    // Pushes the list; the outermost push walks until the stack is empty again.
    SCRIPT_HIDDEN void PushLevel(Ref<Nodes> records, Ref<QuarnEngine::Transform> parent,
                                 Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> owner,
                                 Ref<System::Collections::Generic::List<ILevelObjectLoadListener>> listeners);
    SCRIPT_HIDDEN void Walk();
    // A spawned record's list is done: its listeners are told, then it leaves pendingRecords.
    SCRIPT_HIDDEN void FinishLevel(WalkLevel& level);
    // The record's last entry: with prefabs that come at once, records leave in the reverse order of
    // their requests, so each is found at the end however many are pending.
    SCRIPT_HIDDEN void RemovePending(const Ref<KolvaneProtocolBuffersModel::SceneNodeMessage>& record);
    SCRIPT_HIDDEN void LogNotSpawnedWhole(const Ref<KolvaneProtocolBuffersModel::SceneNodeMessage>& record,
                                          const ScriptRuntime::ManagedException& raised);

    SCRIPT_HIDDEN std::vector<WalkLevel> m_Walk;
    bool m_Walking = false;

    Ref<System::Collections::IEnumerator> InitializeSteps();
    Ref<System::Collections::IEnumerator> BuildRoutine();
    Ref<System::Collections::IEnumerator> ObjectLoadRoutine();
    Ref<System::Collections::IEnumerator> BundleRoutine();
    // ApplyState over the instance's behaviours as Spawn has already listed them.
    static void ApplyStateTo(Ref<QuarnEngine::GameObject> instance, Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> record,
                             Ref<System::Array<QuarnEngine::MonoBehaviour>> components);
};
} // namespace Brenvik
