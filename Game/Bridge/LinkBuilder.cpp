/*
 * Turns a drag between joints into a preview link and, on release, into recorded links. BeginDrag
 * sets the start joint and gathers candidates while the mode is Idle. Entering Dragging collapses
 * the end onto the start, and from then on a new end point passes through SetEnd to UpdateDrag,
 * which moves the preview or makes it again. CommitDrag moves the end once more, validates it,
 * places the link in an undo group and returns to Idle. SetMode ties these together: leaving
 * Dragging clears the preview, and the controller's dragging flag follows the mode.
 */
#include "Game/Bridge/LinkBuilder.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/FindIfUnset.h"
#include "Game/Bridge/JointLinks.h"
#include "Game/BridgeData/BuildingSettings.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Brenvik
{
using KolvaneProtocolBuffersModel::SegmentMode;
using QuarnEngine::Object;
using QuarnEngine::Vector3;

namespace LinkBuilderDetail
{
Ref<System::String> BuilderText(const char* text)
{
    return System::String::FromUtf8(text);
}

// The reach of a link beyond its type's length that still counts as within it.
constexpr float kBuilderLengthSlack = 0.01f;
// How far a grid corner may lie beyond the reach and still be picked.
constexpr float kBuilderReachSlack = 0.005f;
// How far beyond a road's reach (far above rounding) a joint must lie to be passed over unchecked.
constexpr float kCandidateReachMargin = 0.001f;
} // namespace LinkBuilderDetail
using namespace LinkBuilderDetail;

void LinkBuilder::Ctor()
{
    StateListenerBehaviour::Ctor();
    slopeSettings = ScriptRuntime::New<SlopeSettings>();
}

void LinkBuilder::Start()
{
    // References that are already set are kept; the lookups fill the empty ones.
    if (!controller)
        controller = BridgeController::get_Instance();
    FindIfUnset(buildSettings);
    FindIfUnset(rayCamera);
    FindIfUnset(selection);
    // Without a controller nothing is subscribed and m_EndDrag stays null, which OnDestroy checks
    // before it removes the handler.
    if (!controller)
        return;
    // The controller gets the settings object created in Ctor, so both work from the same one.
    controller->slopeSettings = slopeSettings;
    // This value lasts only if the type is already Road, when SetLinkType returns early. Coming
    // from None, SetLinkType overwrites it with None.
    previousLinkType = LinkType::Road;
    SetLinkType(LinkType::Road);
    // The bridge is about to be torn down: a drag in progress has nothing left to show.
    m_EndDrag = System::Action<>::Bind<&LinkBuilder::EndDrag>(this);
    controller->add_BridgeReset(m_EndDrag);
    EndDrag();
}

void LinkBuilder::OnDisable()
{
    StateListenerBehaviour::OnDisable();
    if (buildSettings)
        EndDrag();
}

void LinkBuilder::OnDestroy()
{
    // The stored delegate is the one Start added, so the removal matches that subscription.
    if (m_EndDrag && controller)
        controller->remove_BridgeReset(m_EndDrag);
    StateListenerBehaviour::OnDestroy();
}

bool LinkBuilder::ChainLinksEnabled()
{
    return controller && controller->chainLinks;
}

Ref<BridgeJoint> LinkBuilder::GetStartJoint()
{
    // startJoint may still hold the joint of a finished drag, so it is handed out only while one
    // is running. IsDragging also asks for a building state: leaving that state hides the joint
    // even if the mode is still Dragging.
    return IsDragging() ? startJoint : nullptr;
}

Ref<BridgeJoint> LinkBuilder::GetEndJoint()
{
    return IsDragging() ? endJoint : nullptr;
}

bool LinkBuilder::IsEndCandidate(Ref<BridgeJoint> joint)
{
    return IsDragging() && endCandidates && endCandidates->Contains(joint);
}

bool LinkBuilder::IsBuildingState()
{
    // Looked up on first use and then kept. While there is no broadcaster the state reads as
    // kNone, which is not a building state, and the next call tries again.
    if (!broadcaster)
        broadcaster = StateBroadcaster::get_Instance();
    const LevelState state = broadcaster ? broadcaster->get_State() : LevelState::kNone;
    return LevelStates::IsBuilding(state);
}

void LinkBuilder::SetLinkType(LinkType type)
{
    if (type == linkType)
        return;
    // The mode goes to Idle while linkType still holds the old type, so the old preview is cleared
    // before the type changes. Listeners are told last and see the new type and the new previous
    // type.
    SetMode(LinkBuildMode::Idle);
    previousLinkType = linkType;
    linkType = type;
    NotifyChanged();
    if (LinkTypeChanged)
        LinkTypeChanged->Invoke(type);
}

void LinkBuilder::CycleLinkType()
{
    // Missing settings count as both types being forbidden, so the type then stays as it is.
    const bool roadsAllowed = buildSettings && buildSettings->type2Allowed;
    const bool cablesAllowed = buildSettings && buildSettings->type3Allowed;
    if ((linkType == LinkType::None || linkType == LinkType::Rope) && roadsAllowed)
        SetLinkType(LinkType::Road);
    else if (linkType == LinkType::Road && cablesAllowed)
        SetLinkType(LinkType::Rope);
}

void LinkBuilder::EnterDragMode()
{
    // With type None the mode is left alone, but listeners are still notified.
    if (linkType != LinkType::None)
        SetMode(LinkBuildMode::Dragging);
    NotifyChanged();
}

void LinkBuilder::SetMode(LinkBuildMode newMode)
{
    if (newMode == mode)
        return;
    // The order matters. Leaving runs first and clears the old preview; the mode is stored before
    // OnModeEntered because UpdateDrag builds a preview only when it already reads Dragging. The
    // controller's flag changes last, after that first update.
    OnModeLeft(mode);
    mode = newMode;
    OnModeEntered(newMode);
    if (controller)
        controller->dragging = newMode == LinkBuildMode::Dragging;
}

void LinkBuilder::OnModeLeft(LinkBuildMode oldMode)
{
    if (oldMode == LinkBuildMode::Dragging)
        ClearPreview();
}

void LinkBuilder::OnModeEntered(LinkBuildMode newMode)
{
    if (newMode != LinkBuildMode::Dragging)
        return;
    // The same point again would be skipped by SetStart: the preview is rebuilt from scratch here.
    startPoint = endPoint = startPoint;
    UpdateDrag();
}

void LinkBuilder::EndDrag()
{
    // Going to Idle clears the preview through OnModeLeft. A call while idle changes no mode and
    // just notifies, so it can be repeated.
    if (mode == LinkBuildMode::Dragging)
        SetMode(LinkBuildMode::Idle);
    NotifyChanged();
}

void LinkBuilder::BeginDrag(Ref<BridgeJoint> joint)
{
    // A drag begins only from Idle. The mode stays Idle here; EnterDragMode is what starts the
    // preview.
    if (mode != LinkBuildMode::Idle || !IsBuildingState() || !joint)
        return;
    if (DragStarted)
        DragStarted->Invoke();
    const Vector2 p = joint->CurrentModelPosition();
    // Two separate lists, both filled for the same joint at first. The end list is refilled as the
    // end moves, while the start list keeps what was reachable from the start joint.
    startCandidates = ScriptRuntime::New<Joints>();
    endCandidates = ScriptRuntime::New<Joints>();
    startJoint = endJoint = joint;
    startPoint = endPoint = p;
    CollectCandidates(joint, startCandidates, linkType);
    CollectCandidates(joint, endCandidates, linkType);
    NotifyChanged();
}

void LinkBuilder::CollectCandidates(Ref<BridgeJoint> joint, Ref<Joints> list, LinkType type)
{
    if (!list)
    {
        QuarnEngine::Debug::LogError(BuilderText("The link builder has no candidate list to fill"),
                                     Ref<QuarnEngine::Object>(this));
        return;
    }
    // Cleared before the type check, so a type other than Road leaves an empty list and not stale
    // joints. For such a type IsEndCandidate finds nothing and CommitDrag has no chain to build.
    list->Clear();
    if (type != LinkType::Road || !controller || !joint)
        return;
    const Vector2 from = joint->GetPosition();
    // The joint and the ends of its living links, gathered once: every joint of the bridge is tested
    // against them.
    std::vector<const BridgeJoint*> excluded;
    excluded.reserve(16);
    excluded.push_back(joint.Get());
    JointLinks::AnyLiving(*joint, [&excluded](BridgeLink& link) {
        for (int32_t end = 0; end < 2; ++end)
            if (const BridgeJoint* linked = link.JointAt(end))
                excluded.push_back(linked);
        // The callback collects and does not search: returning false keeps the walk from stopping
        // at the first link.
        return false;
    });
    // The walk takes a reference only to the joints it lists. A joint beyond a road's reach would be
    // refused for its length: it is passed over without the check.
    const float reach = controller->GetMaxLength(LinkType::Road) + kBuilderLengthSlack + kCandidateReachMargin;
    BridgeController::Joints& joints = *controller->joints;
    for (int32_t i = 0; i < joints.Count(); ++i)
    {
        const Ref<BridgeJoint>& other = joints[i];
        const Vector2 to = other->GetPosition();
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        // Squared lengths avoid a square root per joint. With a road maximum of 4 the reach is 4 +
        // 0.01 + 0.001 = 4.011, so joints whose squared distance exceeds about 16.088 are skipped.
        if (dx * dx + dy * dy > reach * reach ||
            std::find(excluded.begin(), excluded.end(), other.Get()) != excluded.end())
            continue;
        if (controller->Editing().ValidateLink(LinkType::Road, nullptr, true, from, to) == LinkRefusal::None)
            list->Add(other);
    }
}

void LinkBuilder::SetStart(Vector2 point)
{
    // Both points are compared because a drag may return to its start while the end lies
    // elsewhere; the end must then still be collapsed and the preview updated.
    if (point == startPoint && point == endPoint)
        return;
    startPoint = endPoint = point;
    UpdateDrag();
}

void LinkBuilder::SetEnd(Vector2 point)
{
    if (point == endPoint)
        return;
    endPoint = point;
    UpdateDrag();
}

void LinkBuilder::MoveEnd(Ref<BridgeJoint> joint)
{
    // A null joint leaves the end where it was. A joint's position is used exactly, without
    // snapping to the grid.
    if (joint)
        SetEnd(joint->GetPosition());
}

void LinkBuilder::MoveEnd(Vector3 screenPoint)
{
    SetEnd(ScreenToGridPoint(screenPoint));
}

void LinkBuilder::RefillEndCandidates(Ref<BridgeJoint> from)
{
    // The list may not exist yet, since the drag mode can be entered without BeginDrag.
    if (!endCandidates)
        endCandidates = ScriptRuntime::New<Joints>();
    CollectCandidates(from, endCandidates, linkType);
}

void LinkBuilder::UpdateDrag()
{
    if (selection)
        selection->SetPicked(nullptr);
    // From a real joint that keeps a link of its own (or its anchor) when the preview goes, the link shown
    // is moved to the new end where it can be rather than made again.
    const bool fromKeptJoint = mode == LinkBuildMode::Dragging && controller &&
                               !BridgeStructure::PointsCoincide(startPoint, endPoint) &&
                               KeepsStartJoint(controller->Structure().FindRealJointAt(startPoint));
    // ReachEnd may shorten endPoint, so it has to run before PreviewPlacement copies the points.
    // An unreachable or refused end still gives a preview, marked invalid.
    bool valid = fromKeptJoint && ReachEnd();
    Ref<BridgeLink> preview =
        fromKeptJoint ? controller->Editing().MovePreviewLink(PreviewPlacement(valid)) : Ref<BridgeLink>();
    // Reached when the start joint is not kept, when there is nothing to drag, or when the link
    // could not be moved. The old preview must go before another is made below.
    if (!preview)
        ClearPreview();
    if (controller)
        controller->RaiseBridgeChanged(false);
    // Outside a drag the update ends here, with the preview cleared and the bridge's listeners
    // told.
    if (mode != LinkBuildMode::Dragging || !controller)
        return;
    // A link needs two distinct points. With the end on the start there is no preview, and the
    // candidates are those of the start joint again.
    if (BridgeStructure::PointsCoincide(startPoint, endPoint))
    {
        RefillEndCandidates(startJoint);
        NotifyChanged();
        return;
    }
    if (!fromKeptJoint)
    {
        // Looked up again after the clearing, because a joint held only by the preview may have
        // gone with it. A preview joint then stands in at the start, and validity is worked out
        // only once it exists.
        if (!controller->Structure().FindRealJointAt(startPoint))
            controller->Editing().CreateJoint(true, startPoint);
        valid = ReachEnd();
    }
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    if (!preview)
        preview = controller->Editing().CreateLink(PreviewPlacement(valid));
    if (preview)
    {
        // Which end the link stores first is not relied on: the end joint is whichever one is not
        // the start joint.
        Ref<BridgeJoint> first = preview->GetJoint(0);
        endJoint = first == startJoint ? preview->GetJoint(1) : first;
        RefillEndCandidates(endJoint);
    }
    // The batch covers the creation and the refill, and is closed before the change is announced.
    batch.Dispose();
    controller->RaiseBridgeChanged(false);
    NotifyChanged();
}

bool LinkBuilder::KeepsStartJoint(Ref<BridgeJoint> joint)
{
    // Preview links count as attachments too. With one preview link, a joint with one attachment
    // may hold nothing else and is not kept, while one with two must have a link of its own. The
    // caller has already checked the controller.
    return joint && (joint->anchored || joint->get_AttachmentCount() > controller->previewLinks->Count());
}

bool LinkBuilder::ReachEnd()
{
    const float maxLength = controller->GetMaxLength(linkType);
    const Vector2 reach = endPoint - startPoint;
    // An end beyond the reach is pulled back along the drag's direction. With a maximum of 4, a
    // drag from (0, 0) to (6, 0) aims at (4, 0), which is a grid point and becomes the end. A
    // length of 4.005 is within the slack and stays as it is.
    if (reach.get_magnitude() > maxLength + kBuilderLengthSlack)
        endPoint = FindBestGridPoint(startPoint, startPoint + reach.get_normalized() * maxLength);
    return controller->Editing().ValidateLink(linkType, nullptr, false, startPoint, endPoint) == LinkRefusal::None;
}

LinkPlacement LinkBuilder::PreviewPlacement(bool valid)
{
    // Reads the points as they are now, so it must follow ReachEnd.
    return {.type = linkType, .pointA = startPoint, .pointB = endPoint, .preview = true, .invalid = !valid};
}

Vector2 LinkBuilder::FindBestGridPoint(Vector2 start, Vector2 target)
{
    const float x1 = std::floor(target.x / kGridStep) * kGridStep;
    const float y1 = std::floor(target.y / kGridStep) * kGridStep;
    const float x2 = std::ceil(target.x / kGridStep) * kGridStep;
    const float y2 = std::ceil(target.y / kGridStep) * kGridStep;
    // The four grid corners around the target; the fifth slot counts only when a joint is found
    // near it. For a target already on a grid line some corners coincide, which does no harm.
    Vector2 candidates[5] = {{x1, y2}, {x2, y2}, {x1, y1}, {x2, y1}, {}};
    int32_t count = 4;
    Vector2 jointPoint{};
    if (controller && controller->Structure().FindNearestJoint(target, kGridStep, jointPoint))
        candidates[count++] = jointPoint;
    const Vector2 direction = target - start;
    // The reach is measured to the target, not to the type's maximum length. From (0, 0) to (2.3,
    // 1.2) it is about 2.599: (2.5, 1.5) and (2.5, 1) are too far, and (2, 1), about 1 degree off,
    // beats (2, 1.5), about 9 degrees off.
    const float reach = direction.get_magnitude() + kBuilderReachSlack;
    Vector2 best{};
    float bestAngle = std::numeric_limits<float>::infinity();
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector2 offset = candidates[i] - start;
        if (offset.get_magnitude() > reach)
            continue;
        const float angle = Vector2::Angle(offset, direction);
        // The strict comparison keeps the earlier candidate on a tie, so a joint wins only by
        // being closer in direction than the corners.
        if (angle < bestAngle)
        {
            bestAngle = angle;
            best = candidates[i];
        }
    }
    return best;
}

Ref<BridgeJoint> LinkBuilder::CommitDrag(Ref<ReleaseCallback> callback, bool chain, Vector3 screenPoint)
{
    Ref<BridgeJoint> picked = PickJoint(screenPoint);
    if (!IsDragging() || !controller)
        return nullptr;
    if (picked)
        MoveEnd(picked);
    else
        MoveEnd(screenPoint);
    // Checked after the move, because UpdateDrag may have pulled the end back within reach. The
    // link is placed at that adjusted point, which can differ from the released one.
    const LinkRefusal refusal = controller->Editing().ValidateLink(linkType, nullptr, false, startPoint, endPoint);
    Ref<BridgeLink> placed;
    if (refusal == LinkRefusal::None)
    {
        // Held across the events and the mode change below and then put back, because the returned
        // joint is found by comparing with startJoint.
        Ref<BridgeJoint> from = startJoint;
        // The link and its chain share one group, so they are undone together. Each path through
        // this block must reach EndUndoGroup.
        controller->Editing().BeginUndoGroup(false);
        placed = controller->Editing().CreateLink(
            {.type = linkType, .pointA = startPoint, .pointB = endPoint, .record = true});
        OstrevanAudio::AudioController::Play(BuilderText(kPlaceSound));
        if (ChainLinksEnabled() && chain && endCandidates)
        {
            // The candidates were gathered for the end joint before the link existed.
            Ref<Joints> reachable = ScriptRuntime::New<Joints>();
            for (int32_t i = 0; i < endCandidates->Count(); ++i)
                reachable->Add((*endCandidates)[i]);
            // Every chained link starts at this one point, so it is copied before more links are
            // made.
            const Vector2 end = endPoint;
            for (int32_t i = 0; i < reachable->Count(); ++i)
            {
                const Vector2 next = (*reachable)[i]->GetPosition();
                // Checked just before each link is made, so the links placed so far in this loop
                // are taken into account.
                if (controller->Editing().ValidateLink(linkType, nullptr, false, next, end) != LinkRefusal::None)
                    break;
                controller->Editing().CreateLink({.type = linkType,
                                                  .segmentMode = SegmentMode::NotDrivable,
                                                  .pointA = end,
                                                  .pointB = next,
                                                  .record = true});
            }
        }
        controller->RaiseBridgeChanged(false);
        controller->Editing().EndUndoGroup();
        ClearPreview();
        SetMode(LinkBuildMode::Idle);
        startJoint = from;
        if (LinksPlaced)
            LinksPlaced->Invoke();
    }
    // A refusal leaves the mode at Dragging, so the drag goes on until something ends it.
    if (callback && refusal != LinkRefusal::None)
        callback->Invoke(startJoint, picked, refusal);
    controller->RaiseBridgeChanged(false);
    // Infinity equals no finite point, so no real position matches the stored end after a release.
    controller->lastLinkEnd =
        Vector2{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    NotifyChanged();
    if (!placed)
        return nullptr;
    Ref<BridgeJoint> first = placed->GetJoint(0);
    return first != startJoint ? first : placed->GetJoint(1);
}

void LinkBuilder::DeleteElement(Ref<BridgeElement> element, Vector2 position, bool record)
{
    if (!IsBuildingState() || !element || !element->get_isActiveAndEnabled())
        return;
    if (mode == LinkBuildMode::Dragging)
        EndDrag();
    // Tested after EndDrag, since ending the drag clears the preview and the element may have been
    // part of it.
    if (!element->get_IsAlive() || !controller)
        return;
    if (record)
        controller->Editing().RemoveElementAt(element, position, true);
    else
        controller->Editing().RemoveElement(element, RemovalUndo::NotRecorded);
    OstrevanAudio::AudioController::Play(BuilderText(kDeleteSound));
}

void LinkBuilder::ClearPreview()
{
    if (controller)
        controller->Editing().ClearPreview();
}

Ref<BridgeJoint> LinkBuilder::PickJoint(Vector3 screenPoint)
{
    Vector2 point{};
    if (!controller || !ScreenToPlane(screenPoint, ScriptRuntime::Out<Vector2>(point)))
        return nullptr;
    Vector2 jointPoint{};
    // The limit of 0.49 is just under the grid step of 0.5, so a point on one grid corner does not
    // pick a joint on the next.
    return controller->Structure().FindNearestJoint(point, kPickDistance, jointPoint);
}

bool LinkBuilder::ScreenToPlane(Vector3 screenPoint, ScriptRuntime::Out<Vector2> point)
{
    // Written first, so each failing return leaves (0, 0) in the output.
    point = Vector2{};
    if (!rayCamera || !plane)
        return false;
    const QuarnEngine::Ray ray = rayCamera->ScreenPointToRay(screenPoint);
    const Vector3 normal = plane->get_forward();
    const float facing = Vector3::Dot(normal, ray.get_direction());
    // The ray runs parallel to the plane; dividing by zero would give no usable hit.
    if (facing == 0.0f)
        return false;
    // The distance along the ray to the plane. With the plane at z = 0, normal (0, 0, 1), and a
    // ray from z = -10 along +z, facing is 1 and t is 10. A flipped normal changes both signs and
    // gives the same t. A negative t lies behind the ray's origin.
    const float t = Vector3::Dot(normal, plane->get_position() - ray.get_origin()) / facing;
    if (t < 0.0f)
        return false;
    const Vector3 hit = ray.GetPoint(t);
    point = ModelUnits::ToModel(Vector2{hit.x, hit.y});
    return true;
}

Vector2 LinkBuilder::ScreenToGridPoint(Vector3 screenPoint)
{
    Vector2 point{};
    ScreenToPlane(screenPoint, ScriptRuntime::Out<Vector2>(point));
    return SnapToGrid(point);
}

Vector2 LinkBuilder::SnapToGrid(Vector2 point)
{
    // Adding a half before floor sends halves towards positive infinity, also below zero: 0.75
    // becomes 1.0, 0.74 becomes 0.5 and -0.75 becomes -0.5.
    return Vector2{std::floor(point.x / kGridStep + 0.5f) * kGridStep,
                   std::floor(point.y / kGridStep + 0.5f) * kGridStep};
}

bool LinkBuilder::IsNear(Vector2 a, Vector2 b)
{
    return Vector2::Distance(a, b) <= kGridStep;
}

float LinkBuilder::DistanceToLink(Ref<BridgeLink> link, Vector2 point)
{
    Ref<BridgeJoint> a = link ? link->GetJoint(0) : nullptr;
    Ref<BridgeJoint> b = link ? link->GetJoint(1) : nullptr;
    if (!a || !b)
    {
        // The flag limits the warning to once per builder, as this may be asked repeatedly. The
        // largest float makes such a link lose to any real distance.
        if (!warnedNoJoints)
            QuarnEngine::Debug::LogWarning(BuilderText("A link without both joints has no distance"),
                                           Ref<QuarnEngine::Object>(this));
        warnedNoJoints = true;
        return std::numeric_limits<float>::max();
    }
    const Vector2 closest = BridgeStructure::ClosestPointOnSegment(a->GetPosition(), b->GetPosition(), point);
    return Vector2::Distance(closest, point);
}

Ref<QuarnEngine::GameObject> LinkBuilder::FindRequired(Ref<System::String> name)
{
    Ref<QuarnEngine::GameObject> found = QuarnEngine::GameObject::Find(name);
    // A missing object is logged and null is still returned, so callers must check.
    if (!found)
        QuarnEngine::Debug::LogError(System::String::Concat(BuilderText("Required object not found: ").Get(), name.Get()));
    return found;
}

void LinkBuilder::OnCommand(LevelState state, Ref<System::String> command)
{
    // Undo answers in kBuilding alone, not in the other building state, and not while the bridge
    // is being simulated.
    if (state == LevelState::kBuilding && controller && !controller->get_IsSimulating() && command &&
        System::String::Equals(command.Get(), BuilderText(kUndoCommand).Get()))
        controller->Editing().Undo();
}
} // namespace Brenvik
