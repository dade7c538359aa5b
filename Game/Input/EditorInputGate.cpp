/*
 * Combines the pointer lock of the editor with the interaction state it depends on and the rig's
 * event. Mode changes are stamped with the frame and notified; the gate reads the mode on its
 * refresh, together with the tool and the level state, and sets or clears the controller's pan
 * lock. The frame stamps serve the separate checks that delay new actions after an edit.
 */
#include "Game/Input/EditorInputGate.h"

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
// Stays null until the setter below installs a function; it applies to every state object that
// initializes afterwards.
EditorInteractionState::LevelEditorLookup s_LevelEditorLookup = nullptr;
} // namespace EditorInputGateCpp
using namespace EditorInputGateCpp;

Ref<System::Object> EditorInputGate::OnInitialize()
{
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    // Levels not made in the editor have no level editor: the gate then never locks.
    Ref<System::Object> editor = ResolveComponent<IEditorToolModeSource>(this, levelEditor, nullptr, false, false);
    Ref<System::Object> state = ResolveComponent<EditorInteractionState>(this, editorState);
    Ref<System::Object> input = ResolveComponent<PointerInputController>(this, controller);
    // The lookups are started above and joined here into one step with the base routine.
    return Ostrevan::RoutineSet::Of5(base, editor, state, input, ResolveComponent<StateBroadcaster>(this, stateBroadcaster));
}

void EditorInputGate::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    SetPanLocked(ShouldLock());
}

bool EditorInputGate::ShouldLock()
{
    // The refresh may run while some sources are unresolved or absent; the answer is then false
    // and the pan lock is cleared.
    if (!levelEditor || !editorState || !stateBroadcaster)
        return false;
    const EditorToolMode tool = levelEditor->get_Mode();
    const EditorMode interaction = editorState->get_Mode();
    // Connecting is not among these modes, so drawing a connection leaves panning free.
    const bool busy = tool == EditorToolMode::Objects &&
                      (interaction == EditorMode::Placing || interaction == EditorMode::Moving ||
                       interaction == EditorMode::ContextMenu);
    const LevelState state = stateBroadcaster->get_State();
    // In the stopped state the terrain and path tools lock by themselves, whatever the interaction
    // mode; with the object tool the mode decides.
    if (state == LevelState::kStopped)
        return tool == EditorToolMode::Terrain || tool == EditorToolMode::Paths || busy;
    return state == LevelState::kAltBuilding && busy;
}

void EditorInputGate::SetPanLocked(bool locked)
{
    // Without a controller the result is dropped; a later refresh computes it again.
    if (controller)
        controller->panLocked = locked;
}

void InteractionRig::RaiseRigEvent()
{
    // The handlers are held in a local reference, so a subscriber that removes itself during the
    // call does not free them. No subscribers means no call.
    if (Ref<System::Action<>> handlers = RigEvent)
        handlers->Invoke();
}

void EditorInteractionState::SetLevelEditorLookup(LevelEditorLookup lookup)
{
    s_LevelEditorLookup = lookup;
}

Ref<System::Object> EditorInteractionState::OnInitialize()
{
    Ref<System::Object> base = Ostrevan::Singleton<EditorInteractionState>::OnInitialize();
    // Without an installed lookup a completed step fills the place, so the joined routine has
    // nothing to wait for there.
    Ref<System::Object> editor = s_LevelEditorLookup ? s_LevelEditorLookup(*this) : Ostrevan::Routine::get_Completed();
    Ref<System::Object> states = ResolveComponent<StateBroadcaster>(this, stateBroadcaster);
    return Ostrevan::RoutineSet::Of4(base, editor, states, ResolveComponent<ILevelProvider>(this, levelProvider));
}

void EditorInteractionState::OnRefresh()
{
    Ostrevan::Singleton<EditorInteractionState>::OnRefresh();
    const bool editorChanged = Ostrevan::DependencyReadiness::IsDependencyReady(this, levelEditor);
    const bool statesChanged = Ostrevan::DependencyReadiness::IsDependencyReady(this, stateBroadcaster);
    // The menu closes before the notification below, so listeners told by that one already find
    // the mode Idle.
    if ((editorChanged || statesChanged) && mode == EditorMode::ContextMenu)
        CloseContextMenu();
    // A change of the level editor alone does not reach this notification; listeners then hear of
    // it only if a menu was closed.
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

void EditorInteractionState::SetMode(EditorMode value)
{
    // Setting the current mode again is no interruption: neither frame stamp moves and nobody is
    // told.
    if (value == mode)
        return;
    mode = value;
    modeChangedFrame = QuarnEngine::Time::get_frameCount();
    RecordInterruption();
    NotifyChanged();
}

bool EditorInteractionState::IsIdleSettled() const
{
    // Both conditions are needed: a mode other than Idle never settles, however old it is. With a
    // change in frame 50, frame 51 still fails and frame 52 passes.
    return mode == EditorMode::Idle && QuarnEngine::Time::get_frameCount() >= modeChangedFrame + kSettleFrames;
}

bool EditorInteractionState::IsBuildState() const
{
    // Without a broadcaster the answer is false.
    return stateBroadcaster && stateBroadcaster->get_State() == LevelState::kAltBuilding;
}

void EditorInteractionState::OpenContextMenu(QuarnEngine::Vector2 point)
{
    SetMode(EditorMode::ContextMenu);
    contextMenuPosition = QuarnEngine::Vector3{point.x, point.y, 0.0f};
}

void EditorInteractionState::CloseContextMenu()
{
    // The check keeps a late close request from cancelling a placement, connection or move that
    // has since replaced the menu.
    if (mode == EditorMode::ContextMenu)
        SetMode(EditorMode::Idle);
}

bool EditorInteractionState::get_IsInputAllowed() const
{
    // The blocked flag refuses input regardless of the frame count. Otherwise an interruption in
    // frame 50 holds input back through frame 51.
    return !blocked && QuarnEngine::Time::get_frameCount() - lastInterruptionFrame >= kSettleFrames;
}

void EditorInteractionState::RecordInterruption()
{
    lastInterruptionFrame = QuarnEngine::Time::get_frameCount();
}
} // namespace Brenvik
