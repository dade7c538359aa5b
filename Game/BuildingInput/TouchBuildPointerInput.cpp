/*
 * Turns pointer events into edits of the bridge: a press goes to deletion, the primary gesture
 * updates the selection, drags start and steer a joint move, and the release places the joint.
 * Subscribe and Unsubscribe attach and detach handlers that Ctor has bound once. Drags and the
 * release add samples to the history, and the release takes its final position from there.
 * Placement reports back through a callback, which is where the move ends. The press, select, drag
 * and release handlers do nothing unless the input gate allows it.
 */
#include "Game/BuildingInput/TouchBuildPointerInput.h"

#include "Game/Bridge/BridgeElement.h"
#include "Game/Bridge/LinkModeToggle.h"
#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/BuildPointerInput.h"
#include "Game/BuildingInput/ControllerCursor.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/JointMover.h"
#include "Game/Input/PointerDeviceCheck.h"
#include "Game/Input/PointerHistory.h"
#include "Game/Input/PointerInputController.h"
#include "Game/Input/PointerNames.h"
#include "Game/Input/UiHitTester.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Object.h"

#include <cstring>

namespace Brenvik
{
void TouchBuildPointerInput::Ctor()
{
    history = ScriptRuntime::New<PointerHistory>();
    debugText = ScriptRuntime::New<TextBuilder>(128);
    // The handlers are bound once and kept, so that Unsubscribe can hand back the same objects
    // that Subscribe added.
    m_OnPressed = PointerHandler::Bind<&TouchBuildPointerInput::OnDeletePress>(this);
    m_OnGesture = GestureHandler::Bind<&TouchBuildPointerInput::OnGesture>(this);
    m_OnReleased = PointerHandler::Bind<&TouchBuildPointerInput::OnRelease>(this);
    m_OnDragged = DragHandler::Bind<&TouchBuildPointerInput::OnDragged>(this);
    m_OnPlaced = PlacedCallback::Bind<&TouchBuildPointerInput::OnJointPlaced>(this);
    BuildPointerInput::Ctor();
}

Ref<System::Object> TouchBuildPointerInput::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(BuildPointerInput::OnInitialize(), ResolveComponent<OverlayState>(this, overlayState),
                                     ResolveComponent<EditorInteractionState>(this, inputGate));
}

bool TouchBuildPointerInput::UsesFingerOffset()
{
    // The device is asked on every call, so a change between mouse and touch counts from the next
    // query.
    return !PointerDeviceCheck::IsUsingMouse();
}

Ref<System::String> TouchBuildPointerInput::DebugText()
{
    // The builder is reused between calls; without this reset each call would append to the
    // previous text.
    debugText->set_Length(0);
    debugText->Append(System::String::FromUtf8("touch building input, touches "));
    debugText->Append(QuarnEngine::Input::get_touchCount());
    debugText->Append(System::String::FromUtf8(", multi-touch "));
    debugText->Append(QuarnEngine::Input::get_multiTouchEnabled());
    return debugText->ToString();
}

void TouchBuildPointerInput::Subscribe(Ref<PointerInputController> source)
{
    // The base is called before the null check, so it is handed a null source too.
    BuildPointerInput::Subscribe(source);
    if (!source)
        return;
    source->add_PointerPressed(m_OnPressed);
    source->add_GestureRecognized(m_OnGesture);
    source->add_PointerReleased(m_OnReleased);
    source->add_Dragged(m_OnDragged);
}

void TouchBuildPointerInput::Unsubscribe(Ref<PointerInputController> source)
{
    // Every event added in Subscribe needs its removal here, or the controller would go on calling
    // this object.
    BuildPointerInput::Unsubscribe(source);
    if (!source)
        return;
    source->remove_PointerPressed(m_OnPressed);
    source->remove_GestureRecognized(m_OnGesture);
    source->remove_PointerReleased(m_OnReleased);
    source->remove_Dragged(m_OnDragged);
}

void TouchBuildPointerInput::OnGesture(int32_t code, System::String* name, Vector2 position)
{
    (void)code;
    // Every gesture arrives with one code: the primary gesture's name is the select.
    if (name && name->ToUtf8() == PointerNames::kPrimaryGesture)
        OnSelectGesture(0, Ref<System::Object>(name), position);
}

void TouchBuildPointerInput::OnDragged(Vector2 from, Vector2 position, Vector2 delta)
{
    (void)delta;
    // The drag event carries no pointer index, so 0 stands in; OnDrag does not read it.
    OnDrag(0, from, position);
}

void TouchBuildPointerInput::OnSelectGesture(int32_t index, Ref<System::Object> object, Vector2 position)
{
    (void)object;
    (void)position;
    // Only index 0 may select; OnGesture passes 0 for that reason.
    if (index != 0 || !IsInputAllowed(inputGate))
        return;
    UpdateSelection();
    // Samples left from an earlier move would otherwise count towards the stable position of the
    // next release.
    history->Clear();
}

void TouchBuildPointerInput::OnDrag(int32_t index, Vector2 first, Vector2 current)
{
    (void)index;
    (void)first;
    if (!IsInputAllowed(inputGate) || IsBlocked() || !selectionReady || IsSuspended(overlayState) || !jointMover)
        return;
    if (!jointMover->get_IsMoving())
    {
        if (MayMove())
        {
            // The first permitted drag event only begins the move; the joint follows from the next
            // event on. BeginMove may leave the mover idle, so the sound waits until it reports a
            // move.
            jointMover->BeginMove();
            if (jointMover->get_IsMoving())
                PlaySound(kMoveStartSound);
        }
        return;
    }
    // Permission is asked again for each event. When it is refused, the joint stays where it is
    // and no sample is taken, but the move is not ended.
    if (!MayMove())
        return;
    // The same adjusted point moves the joint and enters the history, so the samples match what
    // was shown.
    const Vector2 p = AdjustForFinger(current);
    MoveJointTo(p);
    RecordSample(p);
}

void TouchBuildPointerInput::RecordSample(Vector2 position)
{
    Vector2 grid{};
    // A point for which the mover finds no grid position adds no sample; otherwise the point and
    // its grid position are stored together.
    if (jointMover && jointMover->TryGetGridPosition(position, ScriptRuntime::Out(grid)))
        history->AddSample(position.x, position.y, grid.x, grid.y);
}

void TouchBuildPointerInput::OnRelease(int32_t index, Vector2 position)
{
    if (!IsInputAllowed(inputGate) || IsBlocked() || index != 0 || !MayMove())
        return;
    const Vector2 p = AdjustForFinger(position);
    // The release point is recorded first so that it is among the samples when the stable position
    // is worked out.
    RecordSample(p);
    const Vector2 q = history->GetStablePosition(p);
    // The stable position, not the raw release point, goes to the mover. The move is still open
    // after this call; OnJointPlaced ends it.
    jointMover->PlaceMovedJoint(m_OnPlaced, false, q);
}

void TouchBuildPointerInput::OnJointPlaced(Ref<System::Object> moved, Ref<System::Object> target, int32_t result)
{
    (void)moved;
    (void)target;
    if (!jointMover)
        return;
    // The move ends and the sound plays whatever the result, since a move left open would make the
    // next drag continue it instead of beginning a new one. Only a result of kPlaced is announced
    // as a finished interaction.
    jointMover->EndMove();
    PlaySound(kPlacedSound);
    if (result == JointPlaceResults::kPlaced)
        RaiseInteractionEnded();
}

void TouchBuildPointerInput::OnDeletePress(int32_t index, Vector2 position)
{
    if (IsSuspended(overlayState) || index != 0 || !IsInputAllowed(inputGate))
        return;
    DeleteHighlighted(position);
}
} // namespace Brenvik
