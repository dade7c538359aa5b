/*
 * Runs the shared life of a handle drag: the component lookups are gathered as steps and awaited,
 * and then the pointer input's events are followed. The interaction state's mode serves as the
 * drag flag: StartDragMode and FinishDragMode write it, while IsDragging and the two cancel
 * handlers read it. A derived tool passes GateOpen before StartDragMode and supplies
 * CancelInteraction.
 */
#include "Game/EditorTools/EditorDragBehaviour.h"

#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/EditorPointerInput.h"
#include "Game/LevelEditor/EditorScreenMapper.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Ref<System::Object> EditorDragBehaviour::OnInitialize()
{
    return InitializeDrag();
}

Ref<System::Collections::IEnumerator> EditorDragBehaviour::InitializeDrag()
{
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(EditorInputBehaviour::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorScreenMapper>(this, screenToWorld));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorPointerInput>(this, inputController));
    if (UsesMoveTool())
        Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ObjectMoveTool>(this, moveTool));
    // Subscribing has to wait for the lookups, because Subscribe attaches nothing while
    // inputController is null.
    co_yield Ostrevan::RoutineSet::Complete(steps);
    Subscribe(true);
}

void EditorDragBehaviour::Subscribe(bool subscribe)
{
    // The delegates are bound once and kept, so that a later remove is given the same ones that
    // were added.
    if (!m_OnGesture)
    {
        m_OnGesture = EditorGestureHandler::Bind<&EditorDragBehaviour::OnGesture>(this);
        m_OnTap = System::Action<int32_t>::Bind<&EditorDragBehaviour::OnTap>(this);
    }
    if (!inputController)
        return;
    // Removing first keeps a repeated Subscribe(true) from attaching a handler twice.
    inputController->remove_GestureEvent(m_OnGesture);
    inputController->remove_TapEvent(m_OnTap);
    if (!subscribe)
        return;
    inputController->add_GestureEvent(m_OnGesture);
    inputController->add_TapEvent(m_OnTap);
}

void EditorDragBehaviour::OnDestroy()
{
    Subscribe(false);
    EditorInputBehaviour::OnDestroy();
}

// Tests the mode and not the gate, so a drag can still be cancelled after the editor has left its
// object mode.
void EditorDragBehaviour::OnGesture(Ref<System::Object>, int32_t code, bool flag)
{
    if (code == EditorPointerInput::kCancelGesture && !flag && editorState &&
        editorState->get_Mode() == EditorMode::Moving)
        CancelInteraction();
}

void EditorDragBehaviour::OnTap(int32_t button)
{
    if (button == EditorPointerInput::kCancelTapButton && editorState &&
        editorState->get_Mode() == EditorMode::Moving)
        CancelInteraction();
}

// Also proves editorState non-null, so callers use it unchecked after a true result.
bool EditorDragBehaviour::GateOpen()
{
    Ref<StateBroadcaster> states = broadcaster;
    return states && states->get_State() == LevelState::kStopped && levelEditor &&
           levelEditor->get_Mode() == EditorToolMode::Objects && editorState;
}

bool EditorDragBehaviour::IsDragging()
{
    return GateOpen() && editorState->get_Mode() == EditorMode::Moving;
}

Vector3 EditorDragBehaviour::WorldPoint(Vector2 screenPoint)
{
    // Without a mapper the screen coordinates pass through: (120, 80) gives (120, 80, 0).
    const Vector3 world =
        screenToWorld ? screenToWorld->ScreenToWorld(screenPoint) : Vector3{screenPoint.x, screenPoint.y, 0.0f};
    return Vector3{world.x, world.y, 0.0f};
}

void EditorDragBehaviour::StartDragMode()
{
    editorState->SetIdle(false);
    editorState->SetMode(EditorMode::Moving);
}

void EditorDragBehaviour::FinishDragMode()
{
    editorState->SetIdle(true);
    editorState->SetMode(EditorMode::Idle);
}
} // namespace Brenvik
