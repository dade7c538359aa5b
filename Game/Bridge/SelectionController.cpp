/*
 * Moves a joint together with its links. The gesture path begins in OnLongPress, follows in OnDrag
 * and finishes in OnDragEnd; the direct path runs through PickUpJoint, StartJointMove, MoveJoint
 * and PlaceJoint or CancelJointMove. Both share the one JointMove in move. During the move the
 * existing links are realigned and checked again at each new point; a commit replaces them with
 * new ones and records one undo group, a cancel puts the joint back. EndMove closes every move,
 * and move is null afterwards.
 */
#include "Game/Bridge/SelectionController.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/FindIfUnset.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/BridgeData/BuildingSettings.h"
#include "Game/BridgeData/GlobalInputFlag.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/IControllerCursor.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/PointerHistory.h"
#include "Game/Input/UiHitTester.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/LevelState/LevelState.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "ScriptAPI/Core/Debug.h"

#include <limits>

namespace Brenvik
{
using QuarnEngine::Object;
using QuarnEngine::Vector3;

namespace SelectionControllerDetail
{
Ref<System::String> MoveText(const char* text)
{
    return System::String::FromUtf8(text);
}

// Unequal to any real grid point, so after a commit the next point counts as new even where the
// last move ended.
constexpr Vector2 kNoGridPoint{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};

// The model grid point under a world point (model units are half world units).
Vector2 GridPointOf(Vector3 worldPoint)
{
    return LinkBuilder::SnapToGrid(ModelUnits::ToModel(ModelUnits::ScenePoint(worldPoint)).value);
}

Vector3 WorldPointOf(Vector2 modelPoint)
{
    return ModelUnits::ToScenePoint(modelPoint);
}
} // namespace SelectionControllerDetail
using namespace SelectionControllerDetail;

void SelectionController::Ctor()
{
    StateListenerBehaviour::Ctor();
    pointerHistory = ScriptRuntime::New<PointerHistory>();
    rebuiltInfos = ScriptRuntime::New<JointMove::LinkInfos>();
}

Ref<System::Object> SelectionController::OnInitialize()
{
    // References the scene did not set are taken by type, as the link builder and the toggle take theirs;
    // one still missing fails the first handler that needs it.
    FindIfUnset(controller);
    FindIfUnset(linkBuilder);
    FindIfUnset(uiHitTest);
    FindIfUnset(buildSettings);
    FindIfUnset(selectionMode);
    FindIfUnset(inputGate);
    FindIfUnset(selection);
    FindIfUnset(gestures);
    FindIfUnset(inputMode);
    FindIfUnset(permissions);
    return StateListenerBehaviour::OnInitialize();
}

void SelectionController::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    SubscribeGestures();
}

void SelectionController::OnActivate()
{
    StateListenerBehaviour::OnActivate();
    SubscribeGestures(); // the gesture source is known only once the initialisation resolved it
}

void SelectionController::SubscribeGestures()
{
    // OnEnable and OnActivate both come here: the flag keeps the handlers from being added twice,
    // and a source still missing leaves the work to the later call.
    if (m_Subscribed || !gestures)
        return;
    if (!m_OnLongPress)
    {
        m_OnLongPress = GestureSource::PressCallback::Bind<&SelectionController::OnLongPress>(this);
        m_OnDrag = GestureSource::DragCallback::Bind<&SelectionController::OnDrag>(this);
        m_OnDragEnd = GestureSource::DragEndCallback::Bind<&SelectionController::OnDragEnd>(this);
    }
    gestures->add_Pressed(m_OnLongPress);
    gestures->add_Dragged(m_OnDrag);
    gestures->add_DragEnded(m_OnDragEnd);
    m_Subscribed = true;
}

void SelectionController::OnDisable()
{
    if (m_Subscribed && gestures)
    {
        gestures->remove_Pressed(m_OnLongPress);
        gestures->remove_Dragged(m_OnDrag);
        gestures->remove_DragEnded(m_OnDragEnd);
    }
    // Cleared even when the source is gone, so the next OnEnable can subscribe again.
    m_Subscribed = false;
    StateListenerBehaviour::OnDisable();
}

void SelectionController::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    // Any change of level state ends a running move and puts the joint back.
    if (IsMoveActive())
        CancelMove();
}

Ref<BridgeJoint> SelectionController::get_MovingJoint()
{
    return move ? move->joint : Ref<BridgeJoint>();
}

bool SelectionController::get_IsMoveValid()
{
    return move && move->AllLinksValid();
}

bool SelectionController::ContainsLink(Ref<BridgeLink> link)
{
    return IsMoveActive() && move->links->Contains(link);
}

bool SelectionController::ContainsJoint(Ref<BridgeJoint> joint)
{
    return IsMoveActive() && move->candidates->Contains(joint);
}

bool SelectionController::IsGateOpen()
{
    // Without a gate, input counts as allowed.
    return !inputGate || inputGate->IsIdleSettled();
}

bool SelectionController::IsMoveActive()
{
    // The mode flag alone is not enough: callers go on to dereference move, so it must be set too.
    return selectionMode && selectionMode->get_Active() && move;
}

bool SelectionController::IsJointMoveEnabled()
{
    return buildSettings->jointMoveEnabled;
}

bool SelectionController::IsBuildingState()
{
    const LevelState state = broadcaster ? broadcaster->get_State() : LevelState::kNone;
    return LevelStates::IsBuilding(state);
}

void SelectionController::RaiseMove(Ref<MoveCallback> callback, Ref<JointMove> value)
{
    if (callback)
        callback->Invoke(value);
}

void SelectionController::RaiseLinkSelections(Ref<JointMove::Links> links)
{
    for (int32_t i = 0; i < links->Count(); ++i)
        if (Ref<BridgeLink> link = (*links)[i])
            link->RaiseSelectionChanged();
}

// Each kind of warning has its own flag, passed by reference, and is logged once. MoveJointTo runs
// for every drag step and would otherwise repeat it.
void SelectionController::Warn(bool& warned, const char* text)
{
    if (!warned)
        QuarnEngine::Debug::LogWarning(MoveText(text), Ref<Object>(this));
    warned = true;
}

void SelectionController::OnLongPress(int32_t state, Ref<System::String> gestureName, Vector3 screenPoint)
{
    if (gestureName && System::String::Equals(gestureName.Get(), MoveText(kReservedGesture).Get()))
        return;
    if ((inputMode && inputMode->get_Mode() == kIgnoredInputMode) || !IsGateOpen())
        return;
    Ref<IControllerCursor> cursor = linkBuilder->IsDragging() ? ControllerCursorLookup::Find() : nullptr;
    if (cursor)
    {
        // A long press during a link drag on a joint takes that joint instead of the drag.
        Ref<BridgeJoint> joint = ScriptRuntime::As<BridgeJoint>(cursor->TargetAt(Vector2{screenPoint.x, screenPoint.y}));
        if (joint)
        {
            // BeginMove refuses while a link drag runs, so the drag must end before the joint can
            // be moved.
            linkBuilder->EndDrag();
            selection->SetPicked(joint);
        }
    }
    // The takeover above works in any gesture state, but a move starts only when the press has
    // ended; a joint taken in that same call can go straight on to be moved.
    if (state != GestureSource::kGestureEnded || selectionMode->get_Active() || !IsBuildingState())
        return;
    Ref<BridgeElement> element = ScriptRuntime::As<BridgeElement>(selection->picked);
    if (!element || element->GetElementKind() != BridgeElement::kJointKind || element->anchored)
        return;
    if (uiHitTest->IsOverUi(screenPoint.x, screenPoint.y))
        return;
    // Origin of the distance that MoveTo measures before the joint leaves its place.
    dragStart = Vector2{screenPoint.x, screenPoint.y};
    BeginMove();
}

void SelectionController::BeginMove()
{
    // Tested here because both the gesture and StartJointMove pass through; without a permissions
    // object the move is refused.
    if (!buildSettings->jointMoveEnabled || linkBuilder->IsDragging() || !permissions || !permissions->get_Permission20())
        return;
    Ref<BridgeJoint> joint = ScriptRuntime::As<BridgeJoint>(selection->picked);
    if (!joint)
        return;
    Ref<JointMove::Links> links = ScriptRuntime::New<JointMove::Links>();
    Ref<JointMove::LinkInfos> infos = ScriptRuntime::New<JointMove::LinkInfos>();
    Ref<JointMove::Links> attached = joint->GetLinks();
    for (int32_t i = 0; i < attached->Count(); ++i)
    {
        Ref<BridgeLink> link = (*attached)[i];
        // Dead links and links lacking a joint are left out of both lists, so links and infos
        // match index by index.
        if (!link || !link->get_IsAlive() || !link->GetJoint(0) || !link->GetJoint(1))
            continue;
        links->Add(link);
        // Copied before anything moves: once the joint is shifted, its links' end points read
        // differently.
        infos->Add(LinkInfo{link->IsDrivable, link->LinkType, link->GetJoint(0)->GetPosition(),
                            link->GetJoint(1)->GetPosition()});
    }
    move = ScriptRuntime::New<JointMove>(joint->GetPosition(), infos, joint, links);
    selectionMode->set_Active(true);
    // Raised once move and the mode are set, so a listener that asks ContainsLink already gets
    // true.
    RaiseLinkSelections(move->links);
    linkBuilder->CollectCandidates(joint, move->candidates, LinkType::Road);
    selection->SetPicked(nullptr);
    RaiseMove(MoveStarted, move);
    NotifyChanged();
    OstrevanAudio::AudioController::Play(MoveText(kMoveStartSound));
}

void SelectionController::OnDrag(float deltaX, float deltaY, Vector3 screenPoint)
{
    if (!IsGateOpen() || !IsMoveActive() || !IsJointMoveEnabled())
        return;
    // Must precede MoveTo, which reads it for the pointer sample and for the distance test.
    dragCurrent = Vector2{screenPoint.x, screenPoint.y};
    MoveTo(gestures->ScreenToWorld(screenPoint));
}

void SelectionController::MoveTo(Vector3 worldPoint)
{
    const Vector2 point = GridPointOf(worldPoint);
    // Once the threshold has been passed it is not tested again, so the joint can also be brought
    // back close to its start.
    if (move->moved)
    {
        pointerHistory->AddSample(dragCurrent.x, dragCurrent.y, point.x, point.y);
        MoveJointTo(point);
        return;
    }
    // Until the drag counts as a move, earlier pointer samples are dropped, so they cannot
    // influence the resting point looked up at release.
    pointerHistory->Clear();
    controller->Editing().ClearPreview();
    // The distance is set in centimetres and compared in pixels: 0.5 at 60 dots per centimetre
    // asks for 30 pixels of travel.
    const float threshold = minDragDistance * Ostrevan::ScreenUtility::DotsPerCentimeter();
    if (Vector2::Distance(dragStart, dragCurrent) >= threshold)
    {
        move->moved = true;
        MoveJointTo(point);
    }
}

void SelectionController::FollowJoint()
{
    for (int32_t i = 0; i < move->links->Count(); ++i)
        if (Ref<BridgeLink> link = (*move->links)[i])
            link->Realign();
}

// The order matters: the joint is placed first, then the links are realigned, then each is
// validated from the joints' new positions. Listeners are told last, when validity matches what is
// on screen.
void SelectionController::MoveJointTo(Vector2 point)
{
    Ref<BridgeJoint> joint = move->joint;
    joint->SetPosition(point);
    FollowJoint();
    for (int32_t i = 0; i < move->links->Count(); ++i)
    {
        Ref<BridgeLink> link = (*move->links)[i];
        if (!link)
        {
            Warn(warnedNullLink, "A moved joint lists a missing link; its links were not all checked");
            // The links after this one keep the validity they had from an earlier step.
            break;
        }
        Ref<BridgeJoint> first = link->GetJoint(0);
        Ref<BridgeJoint> second = link->GetJoint(1);
        if (!first || !second)
        {
            Warn(warnedValidationJoints, "A link of a moved joint lacks a joint; its links were not all checked");
            break;
        }
        // Any refusal marks the link invalid but does not stop the move; whether it may stay is
        // decided at release.
        link->set_IsValid(controller->Editing().ValidateLink(link->LinkType, link, false, first->GetPosition(),
                                                             second->GetPosition()) == LinkRefusal::None);
    }
    linkBuilder->CollectCandidates(joint, move->candidates, LinkType::Road);
    // The effect appears when the joint arrives on a point another joint occupies. Further drag
    // steps on the same grid point do not repeat it.
    if (controller->Structure().JointExistsAt(point, joint) && point != lastGridPoint)
        controller->Editing().SpawnJointEffect(point);
    lastGridPoint = point;
    controller->RaiseBridgeChanged(false);
    RaiseMove(MoveUpdated, move);
    NotifyChanged();
}

void SelectionController::OnDragEnd(int32_t state, Vector3 screenPoint)
{
    if (state != GestureSource::kGestureEnded || !IsGateOpen() || !IsMoveActive())
        return;
    // Invalid links block the commit unless both flags are set, in which case CommitMove removes
    // them. This is a lambda because the answer is needed twice, before and after the final
    // MoveTo.
    const auto committable = [this] {
        return move->AllLinksValid() || (removeInvalidOnCommit && buildSettings->commitInvalidJointMove);
    };
    // A press that never passed the drag threshold ends here as a cancel, with nothing recorded
    // for undo.
    if (!move->moved || !committable())
        CancelMove();
    else
    {
        const Vector3 world = gestures->ScreenToWorld(screenPoint);
        const Vector2 grid = GridPointOf(world);
        // The release is sampled too, so the history is complete when the stable position is asked
        // for.
        pointerHistory->AddSample(screenPoint.x, screenPoint.y, grid.x, grid.y);
        const bool heldBack = GlobalInputFlag::DoesInstanceExist() && GlobalInputFlag::get_Instance()->isSet;
        if (!heldBack)
        {
            const Vector2 release{screenPoint.x, screenPoint.y};
            const Vector2 rested = pointerHistory->GetStablePosition(release);
            // If the pointer rested where it was released, the joint is given its own position
            // again and stays. Otherwise it goes to where the pointer rested, so a slip while
            // letting go does not shift it. Either way the links are validated once more.
            MoveTo(rested == release ? WorldPointOf(move->joint->GetPosition())
                                     : gestures->ScreenToWorld(Vector3{rested.x, rested.y, 0.0f}));
        }
        // The resting point can differ from where the links were last found valid.
        if (committable())
            CommitMove();
        else
            CancelMove();
    }
    // Follows a commit and a cancel alike: BeginMove emptied the selection, and what the cursor
    // finds under the release point fills it again.
    if (Ref<IControllerCursor> cursor = ControllerCursorLookup::Find())
        selection->SetPicked(cursor->TargetAt(Vector2{screenPoint.x, screenPoint.y}));
    dragStart = Vector2{};
    dragCurrent = Vector2{};
}

// No link has been removed before a commit, so moving the joint back and realigning restores the
// bridge. EndMove must come after these steps, since it clears move.
void SelectionController::CancelMove()
{
    move->joint->SetPosition(move->startPosition);
    FollowJoint();
    // Refusals gathered along the way no longer apply at the starting position.
    move->SetLinksValid(true);
    RaiseMove(MoveUpdated, move);
    EndMove();
    controller->RaiseBridgeChanged(false);
}

void SelectionController::CommitMove()
{
    // From here get_MovingJoint returns null, while the links are taken down and rebuilt.
    move->joint = nullptr;
    if (removeInvalidOnCommit)
    {
        for (int32_t i = 0; i < move->links->Count(); ++i)
        {
            Ref<BridgeLink> link = (*move->links)[i];
            if (link && !link->get_IsValid())
            {
                // Not recorded on its own, because RecordMoveUndo lists the starting links as
                // removed, this one among them.
                controller->Editing().RemoveElement(link, RemovalUndo::NotRecorded);
                // The slot is emptied rather than erased, so the indices of the running loop hold;
                // RebuildMovedLinks skips it.
                move->links->Set(i, nullptr);
            }
        }
    }
    RebuildMovedLinks();
    // Comes after the rebuild because it reads the new links as the created ones.
    RecordMoveUndo();
    RaiseMove(MoveUpdated, move);
    lastGridPoint = kNoGridPoint;
    EndMove();
    controller->RaiseBridgeChanged(false);
    OstrevanAudio::AudioController::Play(MoveText(kMoveCommitSound));
}

void SelectionController::RebuildMovedLinks()
{
    // All old links are copied and removed before the first new one is created, so a new link is
    // not placed while its predecessor still stands between the same points.
    rebuiltInfos->Clear();
    for (int32_t i = 0; i < move->links->Count(); ++i)
    {
        Ref<BridgeLink> link = (*move->links)[i];
        if (!link)
            continue;
        Ref<BridgeJoint> first = link->GetJoint(0);
        Ref<BridgeJoint> second = link->GetJoint(1);
        if (!first || !second)
        {
            Warn(warnedRebuildJoints, "A link of a moved joint lacks a joint and was not rebuilt");
            continue;
        }
        // The copy must be taken before RemoveLink, as the second loop builds from these values
        // alone.
        rebuiltInfos->Add(LinkInfo{link->IsDrivable, link->LinkType, first->GetPosition(), second->GetPosition()});
        controller->Editing().RemoveLink(link, false);
    }
    move->links->Clear();
    // Drivable links first: the structural ones placed after them read them in their slope classification.
    for (const bool drivable : {true, false})
        for (int32_t i = 0; i < rebuiltInfos->Count(); ++i)
        {
            const LinkInfo info = (*rebuiltInfos)[i];
            if (info.isDrivable != drivable)
                continue;
            // A link that could not be created is left out of the list, so the undo group does not
            // claim it was.
            if (Ref<BridgeLink> link = controller->Editing().CreateLink({.type = info.type,
                                                                         .segmentMode = SegmentModes::Of(drivable),
                                                                         .pointA = info.start,
                                                                         .pointB = info.end}))
                move->links->Add(link);
        }
}

// Writes the whole move as one undo group, removals first. A joint that had three links, one of
// them dropped as invalid, gives three removals and two creations.
void SelectionController::RecordMoveUndo()
{
    controller->Editing().BeginUndoGroup(false);
    for (int32_t i = 0; i < move->startLinks->Count(); ++i)
    {
        const LinkInfo info = (*move->startLinks)[i];
        controller->Editing().RecordLinkRemoved(info.type, SegmentModes::Of(info.isDrivable), info.start, info.end);
    }
    for (int32_t i = 0; i < move->links->Count(); ++i)
    {
        Ref<BridgeLink> link = (*move->links)[i];
        // No null check is needed: RebuildMovedLinks cleared the list and added just the links
        // that were created.
        controller->Editing().RecordLinkCreated(SegmentModes::Of(link->IsDrivable), link->GetJoint(0)->GetPosition(),
                                      link->GetJoint(1)->GetPosition(), 0, 0);
    }
    controller->Editing().EndUndoGroup();
}

void SelectionController::EndMove()
{
    // The local reference keeps the links at hand while move is already null, so listeners told
    // below find that ContainsLink is false. After a commit these are the rebuilt links.
    Ref<JointMove> ended = move;
    move = nullptr;
    selectionMode->set_Active(false);
    RaiseLinkSelections(ended->links);
    RaiseMove(MoveEnded, nullptr);
    NotifyChanged();
}
} // namespace Brenvik

namespace Brenvik
{
// The parts the direct calls rely on. The gate and the permissions are not among them: a missing
// gate counts as open, and BeginMove itself refuses without permissions.
bool SelectionController::HasMoveParts()
{
    return controller && linkBuilder && buildSettings && selectionMode && selection && gestures;
}

// Only makes the joint the selection; StartJointMove must follow, and it takes the joint from
// there.
bool SelectionController::PickUpJoint(Ref<System::Object> part)
{
    Ref<BridgeJoint> joint = ScriptRuntime::As<BridgeJoint>(part);
    if (!HasMoveParts() || !joint || joint->anchored || IsMoveActive() || !IsBuildingState())
        return false;
    selection->SetPicked(joint);
    return true;
}

bool SelectionController::StartJointMove()
{
    if (!HasMoveParts() || IsMoveActive() || !IsBuildingState())
        return false;
    BeginMove();
    // BeginMove reports nothing when it refuses, so success is read from whether a move is now
    // running.
    return IsMoveActive();
}

bool SelectionController::IsMovedJointGone()
{
    // A script reference can outlast its engine object, so the native side is asked before the
    // joint's own state.
    return !move->joint || !Object::IsNativeObjectAlive(move->joint) || !move->joint->get_IsAlive();
}

// Returns false when no move is running or the joint has gone. A pointer without a grid point
// still returns true, as the move goes on with the joint left in place.
bool SelectionController::MoveJoint(Ref<System::Object> target, Vector2 screenPosition)
{
    if (!HasMoveParts() || !IsMoveActive())
        return false;
    if (IsMovedJointGone())
    {
        EndMove();
        return false;
    }
    Vector2 point{};
    // A joint as target gives its exact position, whatever the pointer's offset from it.
    if (Ref<BridgeJoint> joint = ScriptRuntime::As<BridgeJoint>(target))
        point = joint->GetPosition();
    else if (!GridPointAt(screenPosition, ScriptRuntime::Out(point)))
        return true;
    // There is no drag threshold on this path: the first step already counts as movement, which
    // PlaceJoint checks.
    move->moved = true;
    MoveJointTo(point);
    return true;
}

bool SelectionController::GridPointAt(Vector2 screenPosition, ScriptRuntime::Out<Vector2> gridPoint)
{
    if (!gestures)
        return false;
    gridPoint = GridPointOf(gestures->ScreenToWorld(Vector3{screenPosition.x, screenPosition.y, 0.0f}));
    return true;
}

Ref<System::Object> SelectionController::JointNear(Vector2 screenPosition, float radius)
{
    if (!controller || !gestures)
        return {};
    const Vector3 world = gestures->ScreenToWorld(Vector3{screenPosition.x, screenPosition.y, 0.0f});
    // Left unsnapped, so the radius is measured from the pointer itself.
    const Vector2 point = ModelUnits::ToModel(Vector2{world.x, world.y});
    Vector2 found{};
    Ref<BridgeJoint> nearest = controller->Structure().FindNearestJoint(point, radius, found);
    // Null when no move is running, in which case whatever was found is returned directly.
    Ref<BridgeJoint> moving = get_MovingJoint();
    if (!nearest || nearest.Get() != moving.Get())
        return nearest;
    // The moved joint stands under the pointer; a joint it could be dropped on shares its grid point.
    Ref<BridgeJoint> other = controller->Editing().FindJointAt({}, moving, LinkBuilder::SnapToGrid(point));
    // The search used the snapped point, so the distance is checked again from the pointer. With
    // the pointer at (3.4, 2) and a joint at (3, 2), the distance is 0.4 and a radius of 0.3
    // rejects it.
    if (other && Vector2::Distance(other->GetPosition(), point) <= radius)
        return other;
    return {};
}

// Tries the outcomes in order: on another joint, back at the start, refused for invalid links,
// placed. The target is written only in the first case.
int32_t SelectionController::PlaceJoint(bool alternate, Vector2 screenPosition,
                                        ScriptRuntime::Out<Ref<System::Object>> target)
{
    if (!HasMoveParts() || !IsMoveActive())
        return JointPlaceResults::kNothing;
    if (IsMovedJointGone())
    {
        EndMove();
        return JointPlaceResults::kNothing;
    }
    Vector2 grid{};
    GridPointAt(screenPosition, ScriptRuntime::Out(grid));
    if (Ref<BridgeJoint> other = controller->Editing().FindJointAt({}, move->joint, grid))
    {
        CancelMove();
        target = Ref<System::Object>(other);
        return JointPlaceResults::kDroppedOnJoint;
    }
    // A drop at the start changes nothing, so it is cancelled rather than committed and leaves no
    // undo group.
    if (!move->moved || grid == move->startPosition)
    {
        CancelMove();
        return JointPlaceResults::kPutBack;
    }
    // The drop point can differ from the last MoveJoint, so the links are validated here before
    // the decision below.
    MoveJointTo(grid);
    // The building setting must allow it in every case; the alternate action or the standing flag
    // then asks for it.
    const bool dropInvalid = (alternate || removeInvalidOnCommit) && buildSettings->commitInvalidJointMove;
    if (!move->AllLinksValid() && !dropInvalid)
    {
        CancelMove();
        return JointPlaceResults::kPutBack;
    }
    const bool keepRemoveInvalid = removeInvalidOnCommit;
    // CommitMove reads this field, so the choice for this one drop is passed through it and the
    // former value is restored afterwards. With the field false and an allowed alternate drop, it
    // is true during the commit alone.
    removeInvalidOnCommit = dropInvalid;
    CommitMove();
    removeInvalidOnCommit = keepRemoveInvalid;
    return JointPlaceResults::kPlaced;
}

void SelectionController::CancelJointMove()
{
    if (!controller || !selectionMode || !IsMoveActive())
        return;
    // A joint destroyed under the move has no place to go back to.
    if (IsMovedJointGone())
        EndMove();
    else
        CancelMove();
}

bool SelectionController::RemoveBridgePart(Ref<System::Object> part)
{
    Ref<BridgeElement> element = ScriptRuntime::As<BridgeElement>(part);
    if (!controller || !element || !IsBuildingState() || !permissions || !permissions->get_Permission18())
        return false;
    // Anchored joints cannot be removed, just as they cannot be picked up.
    if (element->GetElementKind() == BridgeElement::kJointKind && element->anchored)
        return false;
    // A removal on its own is an undo step of its own, unlike the removals inside a committed
    // move.
    controller->Editing().RemoveElement(element, RemovalUndo::NewStep);
    // Compared by reference, so another selected element stays selected while a removed one is let
    // go.
    if (selection && selection->picked.Get() == part.Get())
        selection->SetPicked(nullptr);
    return true;
}
} // namespace Brenvik
