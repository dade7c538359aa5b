#pragma once
// The plane geometry the editing handles share: a point's x and y, a plane point at z 0, and the
// pointer's direction in a target's space.
#include "Game/EditorTools/EditorObjectDragTool.h"
#include "Game/EditorTools/ResizeTool.h"
#include "Game/Hazards/LaunchPad.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Timelines/RotationMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace EditorHandlesDetail
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

inline Vector2 XY(Vector3 v)
{
    return Vector2{v.x, v.y};
}

inline Vector3 XY0(Vector2 v)
{
    return Vector3{v.x, v.y, 0.0f};
}

// The pointer's world point in the target's space; (0, 1) when it is on the target's origin.
inline Vector2 LocalDirection(const Ref<QuarnEngine::Transform>& space, Vector2 world)
{
    const Vector2 local = XY(space->InverseTransformPoint(XY0(world)));
    return local.get_sqrMagnitude() < 1e-10f ? Vector2{0.0f, 1.0f} : local;
}
} // namespace EditorHandlesDetail
} // namespace Brenvik
