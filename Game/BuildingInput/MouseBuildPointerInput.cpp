#include "Game/BuildingInput/MouseBuildPointerInput.h"

#include "Game/Bridge/BridgeElement.h"
#include "Game/Bridge/LinkModeToggle.h"
#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/BuildPointerInput.h"
#include "Game/BuildingInput/BuildPointerInputDetail.h"
#include "Game/BuildingInput/ControllerCursor.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/JointMover.h"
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
namespace
{
bool SameObject(Ref<System::Object> a, Ref<System::Object> b)
{
    return a.Get() == b.Get();
}

void RefreshCursor()
{
    if (ControllerCursor::DoesInstanceExist())
        ControllerCursor::get_Instance()->UpdateCursor(false, 1.0f);
}
} // namespace

void MouseBuildPointerInput::Ctor()
{
    debugText = ScriptRuntime::New<TextBuilder>(128);
    m_OnReleased = PointerHandler::Bind<&MouseBuildPointerInput::OnReleased>(this);
    m_OnTapped = TapHandler::Bind<&MouseBuildPointerInput::OnDeleteClick>(this);
    m_OnDragged = DragHandler::Bind<&MouseBuildPointerInput::OnDragged>(this);
    m_OnPlaced = PlacedCallback::Bind<&MouseBuildPointerInput::OnJointPlaced>(this);
    BuildPointerInput::Ctor();
}

Ref<System::Object> MouseBuildPointerInput::OnInitialize()
{
    return Ostrevan::RoutineSet::Of4(BuildPointerInput::OnInitialize(), ResolveComponent<LinkModeToggle>(this, linkToggler),
                                     ResolveComponent<OverlayState>(this, overlayState),
                                     ResolveComponent<EditorInteractionState>(this, inputGate));
}

Ref<System::String> MouseBuildPointerInput::DebugText()
{
    debugText->set_Length(0);
    debugText->Append(System::String::FromUtf8("mouse building input"));
    return debugText->ToString();
}

void MouseBuildPointerInput::Subscribe(Ref<PointerInputController> source)
{
    BuildPointerInput::Subscribe(source);
    if (!source)
        return;
    source->add_PointerReleased(m_OnReleased);
    source->add_Dragged(m_OnDragged);
    source->add_Tapped(m_OnTapped);
}

void MouseBuildPointerInput::Unsubscribe(Ref<PointerInputController> source)
{
    BuildPointerInput::Unsubscribe(source);
    if (!source)
        return;
    source->remove_PointerReleased(m_OnReleased);
    source->remove_Dragged(m_OnDragged);
    source->remove_Tapped(m_OnTapped);
}

void MouseBuildPointerInput::OnReleased(int32_t button, Vector2 position)
{
    // The controller's gestures never carry the cancel code: a secondary-button release is the cancel.
    if (button == PointerButtons::kSecondary)
        OnCancelCode(kCancelCode, nullptr, position);
    OnButtonRelease(button, position);
}

void MouseBuildPointerInput::OnDragged(Vector2 from, Vector2 position, Vector2 delta)
{
    (void)delta;
    OnDoubleClick(PointerButtons::kPrimary, from, position);
}

void MouseBuildPointerInput::OnCancelCode(int32_t code, Ref<System::Object> object, Vector2 position)
{
    (void)object;
    (void)position;
    if (IsInputAllowed(inputGate) && code == kCancelCode && jointMover)
        jointMover->EndMove();
}

void MouseBuildPointerInput::OnDoubleClick(int32_t button, Vector2 first, Vector2 second)
{
    (void)button;
    (void)first;
    if (!IsInputAllowed(inputGate) || IsBlocked() || !selectionReady || !MayMove() || !jointMover->get_IsMoving())
        return;
    MoveJointTo(AdjustForFinger(second));
}

void MouseBuildPointerInput::OnButtonRelease(int32_t button, Vector2 position)
{
    if (IsSuspended(overlayState) || !IsInputAllowed(inputGate) || IsBlocked() || !jointMover)
        return;
    if (button == PointerButtons::kPrimary && !jointMover->get_IsMoving())
    {
        UpdateSelection();
        if (selectionReady && MayMove())
        {
            jointMover->BeginMove();
            if (jointMover->get_IsMoving())
                PlaySound(kMoveStartSound);
            return;
        }
        if (linkToggler)
            linkToggler->ToggleHighlightedLink(position);
        return;
    }
    if (button != PointerButtons::kPrimary && button != PointerButtons::kDrop)
        return;
    if (!jointMover->get_IsMoving() || !MayMove())
        return;
    const Vector2 p = AdjustForFinger(position);
    Ref<System::Object> placed = jointMover->PlaceMovedJoint(m_OnPlaced, button == PointerButtons::kDrop, p);
    if (!placed)
        return;
    jointMover->SelectForMove(placed);
    jointMover->BeginMove();
    MoveJointTo(p);
    RefreshCursor();
}

void MouseBuildPointerInput::OnJointPlaced(Ref<System::Object> moved, Ref<System::Object> target, int32_t result)
{
    if (!jointMover)
        return;
    jointMover->EndMove();
    if (result == JointPlaceResults::kPlaced)
    {
        PlaySound(kPlacedSound);
        RaiseInteractionEnded();
    }
    else if (BuildPointerInputDetail::IsPresent(target) && !SameObject(target, moved))
    {
        jointMover->SelectForMove(target);
        jointMover->BeginMove();
    }
    else
        PlaySound(kPlacedSound);
}

void MouseBuildPointerInput::OnDeleteClick(int32_t button, Vector2 press, Vector2 release)
{
    (void)release;
    if (IsSuspended(overlayState) || button != PointerButtons::kPrimary || !IsInputAllowed(inputGate))
        return;
    DeleteHighlighted(press);
    RefreshCursor();
}
} // namespace Brenvik
