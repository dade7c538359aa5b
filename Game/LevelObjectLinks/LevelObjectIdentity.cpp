/*
 * Looks the id up anew on each call, so an editor object added later takes precedence at once.
 */
#include "Game/LevelObjectLinks/LevelObjectIdentity.h"

#include "Game/LevelEditor/LevelEditorObject.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
int32_t LevelObjectIdentity::get_Id()
{
    if (Ref<LevelEditorObject> editorObject = get_gameObject()->GetComponent<LevelEditorObject>())
        return editorObject->objectId;
    return id;
}
} // namespace Brenvik
