/*
 * Runs the pointer drag for handles that edit a value, passing screen positions to the drag tool
 * and the world points it returns to the subclass. The dragging flag is set only when the tool
 * took this handle's owner as its target, and it gates every later move, end and cancel. One
 * cancel callback is added once the tool is resolved and removed on destruction.
 */
#include "Game/EditorHandles/ValueEditHandle.h"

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
using QuarnEngine::Mathf;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Ref<Ostrevan::IAwaitable> ValueEditHandle::ResolveTool()
{
    return ResolveComponent<EditorObjectDragTool>(this, dragTool);
}

void ValueEditHandle::OnResolved()
{
    // A repeated call keeps the first callback, so one handle is never subscribed twice.
    if (!dragTool || m_OnCancelled)
        return;
    m_OnCancelled = System::Action<Vector3>::Bind<&ValueEditHandle::RestoreValues>(this);
    dragTool->add_cancelled(m_OnCancelled);
}

void ValueEditHandle::OnDestroy()
{
    // Handles are made anew at every rebuild of their panel: a callback left behind would pile up.
    if (dragTool && m_OnCancelled)
        dragTool->remove_cancelled(m_OnCancelled);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void ValueEditHandle::OnBeginDrag(Ref<PointerEventData> eventData)
{
    Ref<LevelEditorObject> owner = Owner();
    if (!IsLeft(eventData) || !owner || !dragTool || !selection)
        return;
    selection->SetSelected(owner);
    const Vector3 start = SaveAndGetStart();
    dragTool->BeginDrag(owner, eventData->get_position(), start);
    // A drag the tool refused (another state, another drag running) edits nothing.
    dragging = dragTool->get_DragTarget().Get() == owner.Get();
}

void ValueEditHandle::OnDrag(Ref<PointerEventData> eventData)
{
    // dragTool needs no check here, since dragging becomes true only after OnBeginDrag has found
    // the tool.
    if (!dragging || !IsLeft(eventData))
        return;
    ApplyDrag(dragTool->Drag(eventData->get_position()));
}

void ValueEditHandle::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (!dragging || !IsLeft(eventData))
        return;
    dragTool->EndDrag();
    dragging = false;
}

// The tool may cancel a drag that another handle began, so only the handle with dragging set
// restores. Clearing the flag afterwards makes the remaining moves and the release of the same
// gesture do nothing.
void ValueEditHandle::RestoreValues(Vector3)
{
    if (!dragging)
        return;
    Restore();
    dragging = false;
}
} // namespace Brenvik
