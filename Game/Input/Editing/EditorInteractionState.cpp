/*
 * Holds the editor's interaction mode and idle flag and tells listeners when either changes. A
 * mode change also stamps two frame numbers, which the settle and input checks compare with the
 * current frame to hold back new actions for a short time. Changes of the tracked dependencies
 * arrive through the refresh, which can close the context menu and pass the notification on.
 */
#include "Game/Input/Editing/EditorInteractionState.h"

#include "Game/Input/PointerInputController.h"
#include "Game/LevelState/ILevelProvider.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Time.h"

namespace Brenvik
{
namespace EditorInputGateCpp
{
// Shared by all instances and null until installed; initialization then uses a completed step in
// its place, so it does not wait for a level editor.
EditorInteractionState::LevelEditorLookup s_LevelEditorLookup = nullptr;
} // namespace EditorInputGateCpp

using namespace EditorInputGateCpp;

void EditorInteractionState::SetLevelEditorLookup(LevelEditorLookup lookup)
{
    s_LevelEditorLookup = lookup;
}

Ref<System::Object> EditorInteractionState::OnInitialize()
{
    Ref<System::Object> base = Ostrevan::Singleton<EditorInteractionState>::OnInitialize();
    Ref<System::Object> editor = s_LevelEditorLookup ? s_LevelEditorLookup(*this) : Ostrevan::Routine::get_Completed();
    Ref<System::Object> states = ResolveComponent<StateBroadcaster>(this, stateBroadcaster);
    return Ostrevan::RoutineSet::Of4(base, editor, states, ResolveComponent<ILevelProvider>(this, levelProvider));
}

void EditorInteractionState::OnRefresh()
{
    Ostrevan::Singleton<EditorInteractionState>::OnRefresh();
    const bool editorChanged = Ostrevan::DependencyReadiness::IsDependencyReady(this, levelEditor);
    const bool statesChanged = Ostrevan::DependencyReadiness::IsDependencyReady(this, stateBroadcaster);
    // Only an open menu is closed; a placement or move survives the change.
    if ((editorChanged || statesChanged) && mode == EditorMode::ContextMenu)
        CloseContextMenu();
    if (statesChanged || Ostrevan::DependencyReadiness::IsDependencyReady(this, levelProvider))
        NotifyChanged();
}

void EditorInteractionState::SetIdle(bool value)
{
    if (value == idle)
        return;
    idle = value;
    NotifyChanged();
}

// The mode and both frame stamps are stored before listeners are told, so a listener that asks
// back reads the new values. An equal value leaves the stamps alone and does not restart the wait.
void EditorInteractionState::SetMode(EditorMode value)
{
    if (value == mode)
        return;
    mode = value;
    modeChangedFrame = QuarnEngine::Time::get_frameCount();
    RecordInterruption();
    NotifyChanged();
}

bool EditorInteractionState::IsIdleSettled() const
{
    // A change to Idle in frame 100 counts as settled from frame 102. The initial stamp of -1
    // gives frame 1.
    return mode == EditorMode::Idle && QuarnEngine::Time::get_frameCount() >= modeChangedFrame + kSettleFrames;
}

bool EditorInteractionState::IsBuildState() const
{
    return stateBroadcaster && stateBroadcaster->get_State() == LevelState::kAltBuilding;
}

void EditorInteractionState::OpenContextMenu(QuarnEngine::Vector2 point)
{
    SetMode(EditorMode::ContextMenu);
    contextMenuPosition = QuarnEngine::Vector3{point.x, point.y, 0.0f};
}

void EditorInteractionState::CloseContextMenu()
{
    if (mode == EditorMode::ContextMenu)
        SetMode(EditorMode::Idle);
}

bool EditorInteractionState::get_IsInputAllowed() const
{
    // After an interruption in frame 100, frame 101 gives 1 and is refused, frame 102 gives 2 and
    // is allowed. The initial value of -2 allows input from frame 0.
    return !blocked && QuarnEngine::Time::get_frameCount() - lastInterruptionFrame >= kSettleFrames;
}

// Restarts the input wait without touching the mode or notifying listeners.
void EditorInteractionState::RecordInterruption()
{
    lastInterruptionFrame = QuarnEngine::Time::get_frameCount();
}
} // namespace Brenvik
