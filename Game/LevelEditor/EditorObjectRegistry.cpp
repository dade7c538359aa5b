/*
 * Tracks the level's editor objects in a list, with a count per kind number beside it, and
 * converts the list to saved records. Register and Unregister update both before raising their
 * events, so a listener that asks for counts or objects sees the new state. CanPlace weighs those
 * counts against the limits. CreateSnapshot walks the list through RecordOf, while
 * DestroyAllSpawned depends on destroyed objects unregistering themselves.
 */
#include "Game/LevelEditor/EditorObjectRegistry.h"

#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/SingleIntSetting.h"
#include "Game/LevelState/ILevelProvider.h"
#include "Game/Portals/Portal.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Transform.h"

#include <string>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;
using Objects = System::Collections::Generic::List<LevelEditorObject>;
using Counts = System::Collections::Generic::Dictionary<int32_t, int32_t>;

void EditorObjectRegistry::Ctor()
{
    Ostrevan::Singleton<EditorObjectRegistry>::Ctor();
    objects = ScriptRuntime::New<Objects>();
    kindCounts = ScriptRuntime::New<Counts>();
}

void EditorObjectRegistry::FindReferences()
{
    // Looked up when first needed, not awaited: the objects register during the same activation, and
    // a scene without a factory or a level source still counts its objects.
    if (!factory)
        factory = Find<EditorObjectFactory>(this, Ref<System::String>());
    if (!levelProvider)
        levelProvider = Find<ILevelProvider>(this, Ref<System::String>());
}

void EditorObjectRegistry::Register(Ref<LevelEditorObject> object)
{
    if (!object)
        return;
    const int32_t kind = EditorObjectKinds::ToNumber(object->kind);
    // A kind seen for the first time has no entry, so the count starts from 0 and 1 is stored.
    int32_t count = 0;
    kindCounts->TryGetValue(kind, ScriptRuntime::Out(count));
    kindCounts->set_Item(kind, count + 1);
    if (!objects->Contains(object))
        objects->Add(object);
    if (Ref<EditorObjectEvent> added = ObjectAdded)
        added->Invoke(object);
    NotifyChanged();
}

void EditorObjectRegistry::Unregister(Ref<LevelEditorObject> object)
{
    if (!object)
        return;
    // The kind is read now, so it must still be the one Register counted; a kind changed in
    // between would lower another kind's number.
    const int32_t kind = EditorObjectKinds::ToNumber(object->kind);
    int32_t count = 0;
    if (!kindCounts->TryGetValue(kind, ScriptRuntime::Out(count)))
        ScriptRuntime::ThrowInvalidOperation("EditorObjectRegistry: an object of a kind never registered was unregistered.");
    // A kind that falls to 0 keeps its entry, which is how the check above tells it from a kind
    // never registered.
    kindCounts->set_Item(kind, count - 1);
    objects->Remove(object);
    if (Ref<EditorObjectEvent> removed = ObjectRemoved)
        removed->Invoke(object);
    NotifyChanged();
}

int32_t EditorObjectRegistry::Count(EditorObjectKindId kind)
{
    int32_t count = 0;
    kindCounts->TryGetValue(EditorObjectKinds::ToNumber(kind), ScriptRuntime::Out(count));
    return count;
}

int32_t EditorObjectRegistry::Limit(EditorObjectKindId kind)
{
    // With no level editor there is no catalogue, and the 0 returned means unlimited.
    if (!LevelEditor::DoesInstanceExist())
        return 0;
    Ref<EditorObjectKind> found = LevelEditor::get_Instance()->FindObjectKind(kind);
    if (!found)
        return 0;
    FindReferences();
    // Reached only for a kind the catalogue names, so even a portal needs its entry there before
    // the scene's setting applies.
    if (kind == EditorObjectKindId::Portal && levelProvider && levelProvider->get_UsesScenePortalLimit())
    {
        if (!portalLimitSource)
            portalLimitSource = QuarnEngine::Object::FindObjectOfType<SingleIntSetting>();
        return portalLimitSource ? portalLimitSource->value : 0;
    }
    return found->limit;
}

bool EditorObjectRegistry::CanPlace(EditorObjectKindId kind)
{
    const int32_t limit = Limit(kind);
    // With a limit of 3, a count of 2 allows one more object and a count of 3 refuses it. A limit
    // of 0 allows any count.
    return limit == 0 || Count(kind) < limit;
}

Ref<ObjectStateMessage> EditorObjectRegistry::RecordOf(const Ref<LevelEditorObject>& object)
{
    // The pair index stays 0 for other kinds and for a portal object without a Portal component.
    int32_t pair = 0;
    if (object->kind == EditorObjectKindId::Portal)
        if (Ref<Portal> portal = object->get_gameObject()->GetComponent<Portal>())
            pair = portal->get_pair();
    const int32_t kind = EditorObjectKinds::ToNumber(object->kind);
    // Both numbers are cast to one byte below, and the cast would wrap silently: kind 260 would be
    // saved as 4.
    const auto fitsByte = [](int32_t value) { return value >= 0 && value <= kLargestStoredValue; };
    if (!fitsByte(kind) || !fitsByte(pair))
    {
        QuarnEngine::Debug::LogError(
            System::String::FromUtf8("Editor objects: an object of kind " + std::to_string(kind) + " with pair index " +
                                     std::to_string(pair) + " does not fit its saved record and is left out."),
            Ref<QuarnEngine::Object>(object.Get()));
        return nullptr;
    }
    Ref<QuarnEngine::Transform> transform = object->get_transform();
    const QuarnEngine::Vector3 position = transform->get_localPosition();
    const QuarnEngine::Quaternion rotation = transform->get_localRotation();
    Ref<ObjectStateMessage> record = ScriptRuntime::New<ObjectStateMessage>();
    record->ObjectType = static_cast<uint8_t>(kind);
    // Only x and y are kept, so the local z is not in the record; the rotation keeps all four
    // components.
    record->Position = ScriptRuntime::New<Vector2Message>(position.x, position.y);
    record->Rotation = ScriptRuntime::New<Vector4Message>(rotation.x, rotation.y, rotation.z, rotation.w);
    record->State = static_cast<uint8_t>(pair);
    // Position is relative to the transform's parent, so an attached object also records its world
    // point. Under an unrotated, unscaled parent at (10, 2), local (1, 0) gives the second point
    // (11, 2). Other objects get the explicit unset value.
    if (object->attachedTo)
    {
        const QuarnEngine::Vector3 world = transform->get_position();
        record->SecondPoint = ScriptRuntime::New<Vector2Message>(world.x, world.y);
    }
    else
        record->SecondPoint = ObjectStateMessage::get_UnsetSecondPoint();
    return record;
}

Ref<ObjectStateListMessage> EditorObjectRegistry::CreateSnapshot()
{
    // Listeners run before the walk, so changes they make to the objects or the list are part of
    // the snapshot.
    if (Ref<System::Action<>> starting = SnapshotStarting)
        starting->Invoke();
    Ref<ObjectStateListMessage> snapshot = ScriptRuntime::New<ObjectStateListMessage>();
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        Ref<LevelEditorObject> object = (*objects)[i];
        if (!object || !object->isSpawned)
            continue;
        // Skipped objects leave no gap, so an index in the snapshot need not match the index in
        // objects.
        if (Ref<ObjectStateMessage> record = RecordOf(object))
            snapshot->States->Add(record);
    }
    return snapshot;
}

// The index is a position in the list and may name another object after any unregistration, so do
// not keep it across changes.
Ref<QuarnEngine::Component> EditorObjectRegistry::GetPlacedObject(int32_t index)
{
    return Ref<QuarnEngine::Component>((*objects)[index].Get());
}

Ref<LevelEditorObject> EditorObjectRegistry::FindById(int32_t objectId)
{
    // A linear search that passes over null entries; the first match in registration order wins.
    for (int32_t i = 0; i < objects->Count(); ++i)
        if (Ref<LevelEditorObject> object = (*objects)[i]; object && object->objectId == objectId)
            return object;
    return nullptr;
}

void EditorObjectRegistry::DestroyAllSpawned()
{
    FindReferences();
    // Each destroyed object unregisters itself, shortening the list under the walk.
    for (int32_t i = objects->Count() - 1; i >= 0; --i)
    {
        // One destruction may unregister several objects. If destroying index 4 of five also
        // removes index 3, three remain: i = 3 is past the end and is skipped, and the walk goes
        // on at 2.
        if (i >= objects->Count())
            continue;
        Ref<LevelEditorObject> object = (*objects)[i];
        if (!object || !object->isSpawned)
            continue;
        // A scene without a factory is still cleared, by the same immediate destruction the
        // factory uses.
        if (factory)
            factory->Destroy(object);
        else
            QuarnEngine::Object::DestroyImmediate(object->get_gameObject());
    }
}
} // namespace Brenvik
