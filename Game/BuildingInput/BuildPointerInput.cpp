#include "Game/BuildingInput/BuildPointerInput.h"

#include "Game/Bridge/BridgeElement.h"
#include "Game/Bridge/LinkModeToggle.h"
#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/ControllerCursor.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/Input/EditorInputGate.h"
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
// The engine's null test for parts that are engine objects, else non-null.
bool IsPresent(Ref<System::Object> part)
{
    if (!part)
        return false;
    Ref<QuarnEngine::Object> engineObject = ScriptRuntime::As<QuarnEngine::Object>(part);
    return !engineObject || QuarnEngine::Object::IsNativeObjectAlive(engineObject);
}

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

Ref<System::Object> BuildPointerInput::OnInitialize()
{
    Ref<System::Object> first = Ostrevan::RoutineSet::Of5(
        Ostrevan::ExtendedBehaviour::OnInitialize(), ResolveComponent<JointMover>(this, jointMover),
        ResolveComponent<BuildInputBlocker>(this, inputBlocker), ResolveComponent<Session::SelectionManager>(this, highlight),
        ResolveComponent<TutorialPermissions>(this, permissions));
    if (jointMover)
        jointMover->EndMove();
    return first;
}

void BuildPointerInput::Subscribe(Ref<PointerInputController> source)
{
    (void)source;
    if (jointMover)
        jointMover->EndMove();
}

void BuildPointerInput::Unsubscribe(Ref<PointerInputController> source)
{
    (void)source;
}

Vector2 BuildPointerInput::AdjustForFinger(Vector2 screenPosition)
{
    if (UsesFingerOffset())
        screenPosition.y += kFingerOffsetCm * Ostrevan::ScreenUtility::DotsPerCentimeter();
    return screenPosition;
}

Ref<System::Object> BuildPointerInput::GetDescription()
{
    return DebugText();
}

bool BuildPointerInput::IsBlocked()
{
    return inputBlocker && inputBlocker->blocked;
}

bool BuildPointerInput::MayMove()
{
    return permissions && permissions->get_Permission17() && jointMover;
}

bool BuildPointerInput::IsInputAllowed(const Ref<EditorInteractionState>& gate)
{
    return gate && gate->get_IsInputAllowed();
}

bool BuildPointerInput::IsSuspended(const Ref<OverlayState>& overlay)
{
    return overlay && overlay->get_IsSuspended();
}

void BuildPointerInput::PlaySound(const char* name)
{
    OstrevanAudio::AudioController::Play(System::String::FromUtf8(name));
}

void BuildPointerInput::MoveJointTo(Vector2 position)
{
    jointMover->MoveTo(jointMover->FindSnapJoint(position, kSnapRadius), position);
}

void BuildPointerInput::UpdateSelection()
{
    if (IsBlocked() || !MayMove() || !highlight)
        return;
    Ref<System::Object> hovered = highlight->get_Picked();
    if (!IsPresent(hovered))
    {
        selectionReady = false;
        return;
    }
    Ref<BridgeElement> element = ScriptRuntime::As<BridgeElement>(hovered);
    selectionReady = !(element && element->GetElementKind() == BridgeElement::kLinkKind);
    if (selectionReady)
        jointMover->SelectForMove(hovered);
}

void BuildPointerInput::DeleteHighlighted(Vector2 screenPosition)
{
    if (!permissions || !permissions->get_Permission18() || !jointMover || !highlight)
        return;
    Ref<System::Object> hovered = highlight->get_Picked();
    if (IsPresent(hovered))
        jointMover->RemovePart(hovered, screenPosition);
}

void BuildPointerInput::RaiseInteractionEnded()
{
    if (Ref<System::Action<>> handlers = interactionEnded)
        handlers->Invoke();
}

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
    else if (IsPresent(target) && !SameObject(target, moved))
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

void TouchBuildPointerInput::Ctor()
{
    history = ScriptRuntime::New<PointerHistory>();
    debugText = ScriptRuntime::New<TextBuilder>(128);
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
    return !PointerDeviceCheck::IsUsingMouse();
}

Ref<System::String> TouchBuildPointerInput::DebugText()
{
    debugText->set_Length(0);
    debugText->Append(System::String::FromUtf8("touch building input, touches "));
    debugText->Append(QuarnEngine::Input::get_touchCount());
    debugText->Append(System::String::FromUtf8(", multi-touch "));
    debugText->Append(QuarnEngine::Input::get_multiTouchEnabled());
    return debugText->ToString();
}

void TouchBuildPointerInput::Subscribe(Ref<PointerInputController> source)
{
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
    OnDrag(0, from, position);
}

void TouchBuildPointerInput::OnSelectGesture(int32_t index, Ref<System::Object> object, Vector2 position)
{
    (void)object;
    (void)position;
    if (index != 0 || !IsInputAllowed(inputGate))
        return;
    UpdateSelection();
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
            jointMover->BeginMove();
            if (jointMover->get_IsMoving())
                PlaySound(kMoveStartSound);
        }
        return;
    }
    if (!MayMove())
        return;
    const Vector2 p = AdjustForFinger(current);
    MoveJointTo(p);
    RecordSample(p);
}

void TouchBuildPointerInput::RecordSample(Vector2 position)
{
    Vector2 grid{};
    if (jointMover && jointMover->TryGetGridPosition(position, ScriptRuntime::Out(grid)))
        history->AddSample(position.x, position.y, grid.x, grid.y);
}

void TouchBuildPointerInput::OnRelease(int32_t index, Vector2 position)
{
    if (!IsInputAllowed(inputGate) || IsBlocked() || index != 0 || !MayMove())
        return;
    const Vector2 p = AdjustForFinger(position);
    RecordSample(p);
    const Vector2 q = history->GetStablePosition(p);
    jointMover->PlaceMovedJoint(m_OnPlaced, false, q);
}

void TouchBuildPointerInput::OnJointPlaced(Ref<System::Object> moved, Ref<System::Object> target, int32_t result)
{
    (void)moved;
    (void)target;
    if (!jointMover)
        return;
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
