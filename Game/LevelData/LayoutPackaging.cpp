/*
 * Finds the transform holding a scene's level objects by stepping one parent up from its first
 * LevelData, so the siblings of that component's object count as level objects too.
 */
#include "Game/LevelData/LayoutPackaging.h"

#include "Game/LevelData/LevelData.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

Ref<QuarnEngine::Transform> LayoutPackaging::LevelObjectsRoot(Ref<QuarnEngine::GameObject> sceneObject)
{
    // A null scene object and one without LevelData give the same null result, so callers test
    // once.
    if (sceneObject.IsNull())
        return Ref<QuarnEngine::Transform>();
    Ref<LevelData> content = sceneObject->GetComponentInChildren<LevelData>(true);
    if (content.IsNull())
        return Ref<QuarnEngine::Transform>();
    Ref<QuarnEngine::Transform> parent = content->get_transform()->get_parent();
    return parent.IsNull() ? content->get_transform() : parent;
}
} // namespace Brenvik
