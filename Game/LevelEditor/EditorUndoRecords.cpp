/*
 * Undoes single editor steps from values captured beforehand. A record keeps an id, and Find turns
 * it into the live object when the record is replayed. The deletion record hands the recreated
 * object its old id, so that records older than the deletion can find it again.
 */
#include "Game/LevelEditor/EditorUndoRecords.h"

#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/PortalPairRegistry.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalVisual.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
namespace
{
Ref<LevelEditorObject> Find(const Ref<EditorObjectRegistry>& registry, int32_t objectId)
{
    return registry ? registry->FindById(objectId) : nullptr;
}
} // namespace

// The object is read without a check and must not be null. The registry may be null, in which case
// Revert later does nothing.
Ref<EditorTransformRecord> EditorTransformRecord::Of(Ref<EditorObjectRegistry> registry, Ref<LevelEditorObject> object)
{
    Ref<EditorTransformRecord> record = ScriptRuntime::New<EditorTransformRecord>();
    record->registry = registry;
    record->objectId = object->objectId;
    record->localPosition = object->get_transform()->get_localPosition();
    record->localRotation = object->get_transform()->get_localRotation();
    return record;
}

void EditorTransformRecord::Revert()
{
    if (Ref<LevelEditorObject> object = Find(registry, objectId))
    {
        object->get_transform()->set_localPosition(localPosition);
        object->get_transform()->set_localRotation(localRotation);
        object->RefreshPhysics();
    }
}

void EditorHolderRecord::Revert()
{
    // Attach applies CanAccept itself, so if the holder has been filled meanwhile the object stays
    // where it is.
    if (Ref<LevelEditorObject> object = Find(registry, objectId); object && holder)
        holder->Attach(object);
}

void EditorDeletionRecord::Revert()
{
    if (!factory || !levelEditor)
        return;
    Ref<EditorObjectKind> kind = levelEditor->FindObjectKind(objectKind);
    if (!kind || !kind->variants || kind->variants->Count() == 0)
        return;
    // The record names only a kind, so the prefab is that of its variant 0; the count check above
    // makes the index valid.
    Ref<LevelEditorObject> object = factory->Create((*kind->variants)[0]->prefabKey);
    if (!object)
        return;
    // Replaces the fresh number that the constructor drew from its counter.
    object->objectId = objectId;
    if (spawned)
        LevelEditorObject::MarkSpawned(object);
    if (Ref<Portal> portal = object->GetComponent<Portal>())
    {
        if (Ref<PortalPairRegistry> pairs = QuarnEngine::Object::FindObjectOfType<PortalPairRegistry>())
            pairs->SetPairId(portal, pairIndex);
        else
            portal->pairNumber = pairIndex;
        // Comes after both ways of setting the pair, so the look is refreshed with the pair
        // already restored.
        if (Ref<PortalVisual> visual = object->GetComponentInChildren<PortalVisual>())
            visual->RefreshLook();
    }
    object->get_transform()->set_localPosition(localPosition);
    object->get_transform()->set_localRotation(localRotation);
    object->RefreshPhysics();
}

void EditorCreationRecord::Revert()
{
    if (Ref<LevelEditorObject> object = Find(registry, objectId); object && factory)
        factory->Destroy(object);
}

void EditorAttachmentRecord::Revert()
{
    Ref<LevelEditorObject> object = Find(registry, objectId);
    if (!object)
        return;
    // attachedTo is an untyped object; when it is null or not an ElementHolder, the cast gives
    // null and nothing is detached.
    if (Ref<ElementHolder> holder = ScriptRuntime::As<ElementHolder>(object->attachedTo))
        holder->Detach(object);
}
} // namespace Brenvik
