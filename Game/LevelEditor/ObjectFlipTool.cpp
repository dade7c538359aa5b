/*
 * Decides whether a portal may be turned round, and turns it by half a revolution. Flip does not
 * ask CanFlip itself, so the mode, kind and uprightness tests apply only where a caller makes
 * them.
 */
#include "Game/LevelEditor/ObjectFlipTool.h"

#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Vector3;

Ref<System::Object> ObjectFlipTool::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     ResolveComponent<LevelEditor>(this, levelEditor),
                                     ResolveComponent<StateBroadcaster>(this, stateBroadcaster));
}

bool ObjectFlipTool::CanFlip(Ref<LevelEditorObject> object)
{
    if (!object || !levelEditor || levelEditor->get_Mode() != EditorToolMode::Objects ||
        object->kind != EditorObjectKindId::Portal)
        return false;
    const Vector3 right = object->get_transform()->get_right();
    // Abs lets the right axis point up or down: a dot of 1 or -1 passes, while 0, a horizontal
    // right axis, fails.
    return QuarnEngine::Mathf::Abs(Vector3::Dot(right, Vector3{0.0f, 1.0f, 0.0f})) > kUprightDot;
}

void ObjectFlipTool::Flip(Ref<LevelEditorObject> object)
{
    if (!object)
        return;
    Ref<QuarnEngine::Transform> turned = object->get_transform();
    Vector3 angles = turned->get_localEulerAngles();
    angles.y += 180.0f;
    turned->set_localEulerAngles(angles);
    // The snap comes first so that the physics bodies take the final pose.
    object->SnapToGrid();
    object->RefreshPhysics();
}
} // namespace Brenvik
