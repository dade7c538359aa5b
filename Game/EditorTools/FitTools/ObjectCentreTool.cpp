/*
 * Moves one object, found by its name in the scene, to the middle of the level's extent.
 */
#include "Game/EditorTools/FitTools/ObjectCentreTool.h"

#include "Game/EditorTools/FitTools/LevelFitToolsDetail.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::GameObject;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;

void ObjectCentreTool::CentreObject()
{
    Ref<GameObject> root = FindRoot();
    if (!root)
        return;
    Ref<GameObject> centred = GameObject::Find(System::String::FromUtf8(kCentredName));
    if (!centred)
    {
        // The name is checked before the extent, so a missing object is logged even for a level
        // without an extent.
        LevelFitToolsDetail::Log(kNoObject, true);
        return;
    }
    LevelFitToolsDetail::LevelRectangle level;
    if (!LevelFitToolsDetail::TryGetRectangle(root, level))
        return;
    Ref<Transform> transform = centred->get_transform();
    // An extent of x 0 to 100 and y -10 to 30 puts the object at (50, 10).
    transform->set_position(Vector3{level.CentreX(), level.CentreY(), transform->get_position().z});
}
} // namespace Brenvik
