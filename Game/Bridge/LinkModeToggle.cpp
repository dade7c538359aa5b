/*
 * Switches the picked rigid link between drivable and structural by removing it and placing it
 * again with the opposite mode. A tap passes the checks in OnTap, which may first pick what lies
 * under a controller cursor, while ToggleHighlightedLink asks for a permission; both end in
 * ToggleLinkMode. Start and OnEnable each try to subscribe to the taps, and m_Subscribed keeps
 * that to one subscription until OnDisable.
 */
#include "Game/Bridge/LinkModeToggle.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/FindIfUnset.h"
#include "Game/BridgeData/BuildingSettings.h"
#include "Game/BridgeData/GlobalInputFlag.h"
#include "Game/BridgeData/LinkTypeCounter.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/GestureSource.h"
#include "Game/Input/IControllerCursor.h"
#include "Game/Input/InputModeController.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

#include <bit>

namespace Brenvik
{
using QuarnEngine::Object;

namespace LinkModeToggleDetail
{
// The undo tag of a switch: the tap point's two coordinates, bit for bit.
int64_t TapTag(QuarnEngine::Vector3 point)
{
    // Widened to 64 bits before the shift, since shifting a 32-bit value by 32 is undefined. For
    // (1, 2) the tag is 0x3F80000040000000; z is not part of it.
    const uint64_t x = std::bit_cast<uint32_t>(point.x);
    const uint64_t y = std::bit_cast<uint32_t>(point.y);
    return static_cast<int64_t>((x << 32) | y);
}
} // namespace LinkModeToggleDetail
using namespace LinkModeToggleDetail;

void LinkModeToggle::Start()
{
    if (!controller && BridgeController::DoesInstanceExist())
        controller = BridgeController::get_Instance();
    FindIfUnset(gestures);
    FindIfUnset(inputGate);
    FindIfUnset(selection);
    FindIfUnset(buildSettings);
    FindIfUnset(permissions);
    if (!inputMode && InputModeController::DoesInstanceExist())
        inputMode = InputModeController::get_Instance();
    // OnEnable may have found gestures still empty, so the subscription is tried again after the
    // lookups.
    Subscribe();
}

void LinkModeToggle::OnEnable()
{
    ExtendedBehaviour::OnEnable();
    Subscribe();
}

void LinkModeToggle::Subscribe()
{
    if (m_Subscribed || !gestures)
        return;
    // Created once and kept, so that OnDisable removes the same delegate that was added.
    if (!m_OnTap)
        m_OnTap = System::Action<bool, QuarnEngine::Vector3>::Bind<&LinkModeToggle::OnTap>(this);
    gestures->add_Tapped(m_OnTap);
    m_Subscribed = true;
}

void LinkModeToggle::OnDisable()
{
    if (m_Subscribed && gestures)
        gestures->remove_Tapped(m_OnTap);
    // Cleared even when gestures is gone, so the next enable can subscribe again.
    m_Subscribed = false;
    ExtendedBehaviour::OnDisable();
}

void LinkModeToggle::ResetTypeCounters(Ref<LinkTypeCounter> counter)
{
    AddAllTypes(counter);
}

void LinkModeToggle::AddAllTypes(Ref<LinkTypeCounter> counter)
{
    if (counter)
        counter->Reset(); // the counter holds exactly one entry per type, so clearing is adding zeros
}

bool LinkModeToggle::IsGateOpen()
{
    // A missing gate counts as open.
    return !inputGate || inputGate->IsIdleSettled();
}

void LinkModeToggle::OnTap(bool handled, QuarnEngine::Vector3 screenPoint)
{
    if (handled || (inputMode && inputMode->get_Mode() == kIgnoredInputMode))
        return;
    if (GlobalInputFlag::DoesInstanceExist() && GlobalInputFlag::get_Instance()->isSet)
        return;
    if (!IsGateOpen())
        return;
    // The cursor is looked up only when there is a selection, so a cursor found here also means
    // selection can be used below. Without a cursor the current pick stays.
    Ref<IControllerCursor> cursor = selection ? ControllerCursorLookup::Find() : nullptr;
    if (cursor)
        selection->SetPicked(cursor->TargetAt(Vector2{screenPoint.x, screenPoint.y}));
    ToggleLinkMode(screenPoint);
}

bool LinkModeToggle::ToggleHighlightedLink(QuarnEngine::Vector2 screenPoint)
{
    // Unlike the gate, missing permissions refuse the switch.
    if (!permissions || !permissions->get_Permission19())
        return false;
    return ToggleLinkMode(QuarnEngine::Vector3{screenPoint.x, screenPoint.y, 0.0f});
}

bool LinkModeToggle::ToggleLinkMode(QuarnEngine::Vector3 screenPoint)
{
    const LevelState state =
        StateBroadcaster::DoesInstanceExist() ? StateBroadcaster::get_Instance()->get_State() : LevelState::kNone;
    if (!LevelStates::IsBuilding(state) || !controller || !buildSettings ||
        !buildSettings->linkModeToggleEnabled || !IsGateOpen() || !selection)
        return false;
    Ref<BridgeLink> link = ScriptRuntime::As<BridgeLink>(selection->picked);
    // The cast gives null for an empty pick or another kind of element.
    if (!link || link->GetElementKind() != BridgeElement::kLinkKind)
        return false;
    if (!link || !LinkTypes::IsRigid(link->LinkType) || !link->GetJoint(0) || !link->GetJoint(1))
        return false;
    // Positions, mode and type are copied now, because the link is removed before its replacement
    // is placed.
    const Vector2 a = link->GetJoint(0)->GetPosition();
    const Vector2 b = link->GetJoint(1)->GetPosition();
    const bool wasDrivable = link->IsDrivable;
    const LinkType type = link->LinkType;
    // The sound names the mode being switched to: a drivable link plays the structural one.
    OstrevanAudio::AudioController::Play(
        System::String::FromUtf8(wasDrivable ? kToStructuralSound : kToDrivableSound));
    // Removal and placement share one group, so a single undo brings the old link back. The old
    // link goes first, so the new one is not laid over it.
    controller->Editing().BeginUndoGroup(false);
    controller->Editing().RemoveLink(link, true);
    controller->Editing().PlaceLink({.type = type,
                                     .segmentMode = SegmentModes::Of(!wasDrivable),
                                     .pointA = a,
                                     .pointB = b,
                                     .record = true,
                                     .takeMode = true,
                                     .tagValue = TapTag(screenPoint)});
    controller->Editing().EndUndoGroup();
    selection->SetPicked(nullptr); // the switched link is gone
    controller->RaiseBridgeChanged(false);
    // Raised after the undo group is closed and the pick cleared, so listeners see the finished
    // switch.
    if (ModeToggled)
        ModeToggled->Invoke();
    return true;
}
} // namespace Brenvik
