/*
 * Rebuilds a deleted object through the factory, then gives it back its id, spawned mark, portal
 * number and place.
 */
#include "Game/LevelEditor/UndoRecords/EditorDeletionRecord.h"

#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalVisual.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void EditorDeletionRecord::Revert()
{
    if (!factory || !levelEditor)
        return;
    Ref<EditorObjectKind> kind = levelEditor->FindObjectKind(objectKind);
    // A kind that is unknown or has no variants ends the undo before anything is made, which also
    // keeps the index 0 below in range.
    if (!kind || !kind->variants || kind->variants->Count() == 0)
        return;
    Ref<LevelEditorObject> object = factory->Create((*kind->variants)[0]->prefabKey);
    if (!object)
        return;
    // Other undo records name the object by this id.
    object->objectId = objectId;
    if (spawned)
        LevelEditorObject::MarkSpawned(object);
    if (Ref<Portal> portal = object->GetComponent<Portal>())
    {
        // The registry updates its pairs along with the number; without one only the number is
        // set.
        if (Ref<PortalPairRegistry> pairs = QuarnEngine::Object::FindObjectOfType<PortalPairRegistry>())
            pairs->SetPairId(portal, pairIndex);
        else
            portal->pairNumber = pairIndex;
        // Comes after the number, because the look is chosen by it.
        if (Ref<PortalVisual> visual = object->GetComponentInChildren<PortalVisual>())
            visual->RefreshLook();
    }
    object->get_transform()->set_localPosition(localPosition);
    object->get_transform()->set_localRotation(localRotation);
    // Last, so that the physics follows the restored place.
    object->RefreshPhysics();
}
} // namespace Brenvik
