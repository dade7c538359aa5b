/*
 * Undoes an attachment by looking the object up by id and having its present holder let go of it.
 * The holder is not stored in the record; the object's own attachment decides.
 */
#include "Game/LevelEditor/UndoRecords/EditorAttachmentRecord.h"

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
void EditorAttachmentRecord::Revert()
{
    Ref<LevelEditorObject> object = EditorUndoRecordsDetail::Find(registry, objectId);
    if (!object)
        return;
    // The cast gives null when the object is attached to nothing or to something other than a
    // holder, and the undo then changes nothing.
    if (Ref<ElementHolder> holder = ScriptRuntime::As<ElementHolder>(object->attachedTo))
        holder->Detach(object);
}
} // namespace Brenvik
