/*
 * Undoes a detachment by finding the object by id and attaching it to the holder kept in the
 * record.
 */
#include "Game/LevelEditor/UndoRecords/EditorHolderRecord.h"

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
void EditorHolderRecord::Revert()
{
    // Both must still be there: if the object is not found or the holder is gone, the step does
    // nothing.
    if (Ref<LevelEditorObject> object = EditorUndoRecordsDetail::Find(registry, objectId); object && holder)
        holder->Attach(object);
}
} // namespace Brenvik
