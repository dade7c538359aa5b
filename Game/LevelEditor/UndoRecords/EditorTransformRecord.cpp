/*
 * Of takes a snapshot of an object's local position and rotation, and Revert writes it back. The
 * object is kept by id and looked up on revert, so nothing happens if it is no longer registered.
 */
#include "Game/LevelEditor/UndoRecords/EditorTransformRecord.h"

#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRecord.h"
#include "Game/LevelEditor/UndoRecords/EditorUndoRecordsDetail.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalVisualMapping.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
// Must be called before the object is moved, since it reads the transform as it is now. The object
// must not be null.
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
    if (Ref<LevelEditorObject> object = EditorUndoRecordsDetail::Find(registry, objectId))
    {
        object->get_transform()->set_localPosition(localPosition);
        object->get_transform()->set_localRotation(localRotation);
        // Follows both setters, so the physics is refreshed from the complete old pose and not
        // from half of it.
        object->RefreshPhysics();
    }
}
} // namespace Brenvik
