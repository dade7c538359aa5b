#pragma once
// EditorObjectRegistry: every level editor object of the level, in the order they registered (once
// each), with the number registered per kind. Registering and unregistering are announced (ObjectAdded,
// ObjectRemoved, then the change listeners); a kind's limit comes from the level editor's catalogue (0:
// no limit), a portal's from the scene's setting (the first found, when first asked) in a level that
// asks for it. A snapshot turns the objects the editor spawned into saved-object records, and
// DestroyAllSpawned removes them before a saved set is restored. One per level scene; the building
// cursor snaps to its objects of kind 4 in the pad mode. Main thread.
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/Menus/PlacedObjects/IPlacedObjectSet.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
class ObjectStateListMessage;
class ObjectStateMessage;
} // namespace KolvaneProtocolBuffersModel

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorObjectFactory;
class ILevelProvider;
class SingleIntSetting;

using EditorObjectEvent = System::Action<Ref<LevelEditorObject>>;

class EditorObjectRegistry final : public Ostrevan::Singleton<EditorObjectRegistry>, public IPlacedObjectSet
{
    SCRIPT_CLASS(EditorObjectRegistry, Ostrevan::Singleton<EditorObjectRegistry>)

public:
    // The largest kind and pair index a saved-object record holds (one byte each).
    static constexpr int32_t kLargestStoredValue = 255;

    void Ctor();
    // Counts the object's kind (again for an object listed already), lists it once, announces it.
    void Register(Ref<LevelEditorObject> object);
    // A kind never counted raises InvalidOperationException and changes nothing.
    void Unregister(Ref<LevelEditorObject> object);
    int32_t Count(EditorObjectKindId kind);
    // The catalogue kind's limit; 0 for a kind the catalogue does not name. A portal's is the scene's
    // setting in a level with the portal-limit flag (0 while the scene has none).
    int32_t Limit(EditorObjectKindId kind);
    bool CanPlace(EditorObjectKindId kind);
    // Raises SnapshotStarting, then records every spawned object in order. An object whose kind or pair
    // index does not fit its byte is left out with an error (a truncated kind would restore another
    // object).
    Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> CreateSnapshot();
    // Destroys every spawned object through the factory, last first (each unregisters as it goes).
    void DestroyAllSpawned();
    int32_t get_Count() { return objects->Count(); }
    // The listed object with that objectId; null when none.
    Ref<LevelEditorObject> FindById(int32_t objectId);
    Ref<LevelEditorObject> Get(int32_t index) { return (*objects)[index]; }
    // IPlacedObjectSet: the snapshot, and the listed objects with their kinds and spawned marks.
    Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> ExportPlaced() override { return CreateSnapshot(); }
    int32_t get_PlacedObjectCount() override { return objects->Count(); }
    Ref<QuarnEngine::Component> GetPlacedObject(int32_t index) override;
    int32_t GetPlacedObjectKind(int32_t index) override { return EditorObjectKinds::ToNumber((*objects)[index]->kind); }
    bool IsPlacedByPlayer(int32_t index) override { return (*objects)[index]->isSpawned; }

    SCRIPT_EVENT(ObjectAdded, EditorObjectEvent)
    SCRIPT_EVENT(ObjectRemoved, EditorObjectEvent)
    SCRIPT_EVENT(SnapshotStarting, System::Action<>)
    Ref<System::Collections::Generic::List<LevelEditorObject>> objects;
    // By kind number: the catalogue's kinds are open.
    Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> kindCounts;
    Ref<EditorObjectFactory> factory;
    Ref<ILevelProvider> levelProvider;
    Ref<SingleIntSetting> portalLimitSource;

private:
    // The factory and the level source, when the scene has them and they are not set.
    SCRIPT_HIDDEN void FindReferences();
    SCRIPT_HIDDEN static Ref<KolvaneProtocolBuffersModel::ObjectStateMessage> RecordOf(const Ref<LevelEditorObject>& object);
};
} // namespace Brenvik
