/*
 * Turns two model points and a link type into a standing link, and takes links away again. A
 * creation orders its ends, finds or makes the joints there, settles whether the link is drivable,
 * picks the prefab and only then makes the instance. Joints are matched by position, so links
 * share a joint when their ends fall within kCoincideDistance. Real and preview elements live in
 * separate lists chosen by the element's preview flag, which must therefore be set before
 * registering and stay the same until unregistering. Undo records hold coordinates, written after
 * a creation succeeds and before a removal destroys the link.
 */
#include "Game/Bridge/BridgeController.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/LevelGeometry.h"
#include "Game/Bridge/UndoHistory.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Random.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Brenvik
{
namespace BridgeControllerEditingDetail
{
// In model units. It decides both when two points are one joint and when two ends count as
// vertically aligned, so changing it affects joint sharing and link direction together.
constexpr float kCoincideDistance = 0.01f;
constexpr float kDepthSpread = 0.05f;
// Link prefab slots within a set.
constexpr int32_t kPlainContinuing = 0;
// Slots 0 to 6 must match the order of the linkPrefabs array and stay below kLinkPrefabsPerSet, as
// the second set starts right after the first.
constexpr int32_t kPlain = 1;
constexpr int32_t kBeamContinuing = 2;
constexpr int32_t kBeam = 3;
constexpr int32_t kRope = 4;
constexpr int32_t kPlainDrivable = 5;
constexpr int32_t kBeamDrivable = 6;

Ref<System::String> EditText(const char* text)
{
    return System::String::FromUtf8(text);
}
// The containers' names, made once: every joint and link made names its container.
const Ref<System::String>& JointContainerName()
{
    // Made at the first call and never deleted, so the returned reference stays valid until the
    // process ends, whatever the order of destruction at exit.
    static Ref<System::String>* const s_Name = new Ref<System::String>(EditText(LevelNames::kJointContainer));
    return *s_Name;
}
const Ref<System::String>& LinkContainerName()
{
    static Ref<System::String>* const s_Name = new Ref<System::String>(EditText(LevelNames::kLinkContainer));
    return *s_Name;
}
// A model point as the player reads it: "(0.5, 3)".
std::string PointText(Vector2 point)
{
    // %g prints six significant digits, at most 13 characters for a double such as -1.23457e-308.
    // Two of them with brackets, comma and space need 30, so 64 leaves ample room.
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(point.x), static_cast<double>(point.y));
    return text;
}
QuarnEngine::Vector3 WorldOf(Vector2 model)
{
    return ModelUnits::ToScenePoint(model);
}
} // namespace BridgeControllerEditingDetail
using namespace BridgeControllerEditingDetail;
using KolvaneProtocolBuffersModel::PackedSegment;
using KolvaneProtocolBuffersModel::SegmentMode;
using KolvaneProtocolBuffersModel::Vector2Message;
using QuarnEngine::GameObject;
using QuarnEngine::Object;

// The comparison is strict: points a full 0.01 apart are different. FindJointAt makes the same
// test on squared distances, so the two must change together.
bool BridgeController::PointsCoincide(Vector2 a, Vector2 b)
{
    return (a - b).get_magnitude() < kCoincideDistance;
}

Ref<BridgeJoint> BridgeController::FindJointAt(bool create, bool preview, Ref<BridgeJoint> exclude, Vector2 point)
{
    // A preview link should hang on what already stands: a real joint is preferred, then a preview
    // joint, and a new preview joint is made only when neither is there. The inner searches pass
    // create as false, so they cannot come back into this branch.
    if (create && preview)
    {
        if (Ref<BridgeJoint> real = FindJointAt(false, false, Ref<BridgeJoint>(), point))
            return real;
        if (Ref<BridgeJoint> shown = FindJointAt(false, true, Ref<BridgeJoint>(), point))
            return shown;
        return CreateJoint(true, point);
    }
    // Asked twice for every link a model loads, over every joint: the walk takes no references.
    Joints& list = *(preview ? previewJoints : joints);
    const BridgeJoint* excluded = exclude.Get();
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        BridgeJoint* joint = list[i].Get();
        const float dx = joint->position.x - point.x;
        const float dy = joint->position.y - point.y;
        // Comparing squares saves the root: offsets of 0.006 and 0.006 give 0.000072, below
        // 0.0001, and match. The first match in list order is returned, not the nearest.
        if (joint != excluded && dx * dx + dy * dy < kCoincideDistance * kCoincideDistance)
            return Ref<BridgeJoint>(joint);
    }
    return create ? CreateJoint(preview, point) : Ref<BridgeJoint>();
}

bool BridgeController::JointExistsAt(Vector2 point, Ref<BridgeJoint> exclude)
{
    return static_cast<bool>(FindJointAt(false, false, exclude, point));
}

Ref<BridgeJoint> BridgeController::FindRealJointAt(Vector2 point)
{
    return FindJointAt(false, false, Ref<BridgeJoint>(), point);
}

Ref<BridgeJoint> BridgeController::CreateJoint(bool preview, Vector2 point)
{
    // The batch stays open until the joint is initialised and active. Each way out disposes it,
    // and a new early return must do the same.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    Ref<GameObject> instance;
    if (jointPrefab)
        instance = ContainerRegistry::Instantiate(
            jointPrefab, JointContainerName(), ContainerRegistry::OptionalPosition::Of(WorldOf(point)),
            ContainerRegistry::OptionalRotation::Of(QuarnEngine::Quaternion::get_identity()),
            ContainerRegistry::OptionalScale{}, Ref<System::String>(), ContainerRegistry::kInactive);
    if (!instance)
    {
        QuarnEngine::Debug::LogError(EditText("The joint prefab gave no joint instance"),
                                     Ref<QuarnEngine::Object>(this));
        batch.Dispose();
        return nullptr;
    }
    Ref<BridgeJoint> joint = instance->GetComponent<BridgeJoint>();
    if (!joint)
    {
        QuarnEngine::Debug::LogError(EditText("The joint prefab has no joint component"),
                                     Ref<QuarnEngine::Object>(this));
        batch.Dispose();
        return nullptr;
    }
    // The instance was made inactive so that this flag can be set before anything runs on it.
    // RegisterJoint picks its list by the flag.
    joint->preview = preview;
    joint->Initialize();
    instance->SetActive(true);
    batch.Dispose();
    return joint;
}

// Gives links a small depth difference of at most 0.05 either way. The offset depends on the two
// ends alone, so a link rebuilt between the same points gets the same depth again.
float BridgeController::DepthOffset(Vector2 start, Vector2 end)
{
    const float angle = Vector2::Angle(start, end);
    // With start (2, 3) and an angle of 19.4, start.x + angle is 21.4, rounded to 21, and adding 3
    // gives seed 24. Different links may share a seed, and then they share a depth.
    const int32_t seed = static_cast<int32_t>(start.y + std::nearbyint(start.x + angle));
    // The draw must not disturb whoever else uses the engine's generator.
    const QuarnEngine::Random::State saved = QuarnEngine::Random::get_state();
    QuarnEngine::Random::InitState(seed);
    const float offset = QuarnEngine::Random::Range(-1.0f, 1.0f);
    QuarnEngine::Random::set_state(saved);
    return offset * kDepthSpread;
}

// A rope has one prefab whatever the flags say. For the other types drivable wins over continues,
// so a drivable link that continues others still gets the drivable slot.
Ref<GameObject> BridgeController::SelectLinkPrefab(LinkType type, bool drivable, bool continues)
{
    int32_t slot;
    if (type == LinkType::Rope)
        slot = kRope;
    else if (type == LinkType::Road)
        slot = drivable ? kBeamDrivable : continues ? kBeamContinuing : kBeam;
    else
        slot = drivable ? kPlainDrivable : continues ? kPlainContinuing : kPlain;
    // A drivable road in the second set is slot 7 + 6 = 13, so linkPrefabs needs 14 entries once
    // useSecondPrefabSet is on.
    return linkPrefabs->Data()[(useSecondPrefabSet ? kLinkPrefabsPerSet : 0) + slot];
}

// A stored mode is final. Only a segment without one is judged by its slope, and then just for
// rigid types and with slope settings present; otherwise it is not drivable.
bool BridgeController::DecideDrivable(Ref<PackedSegment> segment)
{
    const SegmentMode mode = SegmentModes::FromStored(segment->GetMode());
    if (mode != SegmentMode::NotSet)
        return mode == SegmentMode::Drivable;
    const LinkType type = LinkTypes::FromKind(segment->GetKind());
    if (!LinkTypes::IsRigid(type) || !slopeSettings)
        return false;
    return LevelGeometry::IsDrivableSlope(segment, Ref<BridgeController>(this), slopeSettings->slopeLimit,
                                          slopeSettings->bendLimit);
}

Ref<BridgeLink> BridgeController::CreateLink(LinkType type, SegmentMode segmentMode, bool preview, bool record,
                                             bool takeMode, bool invalid, Vector2 pointA, Vector2 pointB,
                                             int64_t tagValue, int32_t tagExtra)
{
    Vector2 start = pointA;
    Vector2 end = pointB;
    // Orders the ends left to right, or bottom to top when their x values differ by at most 0.01.
    // A link from (2, 0) to (0, 0) is swapped, and so is one from (1.005, 3) to (1, 1). Drawing a
    // link in either direction thus gives the same start, depth and undo record.
    if (start.x > end.x + kCoincideDistance || (std::fabs(start.x - end.x) <= kCoincideDistance && start.y > end.y))
        std::swap(start, end);
    Ref<BridgeJoint> first = FindJointAt(false, false, Ref<BridgeJoint>(), start);
    Ref<BridgeJoint> second = FindJointAt(false, false, Ref<BridgeJoint>(), end);
    // Has to be settled before the missing joints are made, since afterwards both are there in
    // either case. The joint effect below depends on it.
    const bool bothExisted = first && second;
    if (!first)
        first = FindJointAt(true, preview, Ref<BridgeJoint>(), start);
    if (!second)
        second = FindJointAt(true, preview, Ref<BridgeJoint>(), end);
    Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>(
        LinkTypes::ToKind(type), Vector2Message::FromVector(start.x, start.y), Vector2Message::FromVector(end.x, end.y),
        SegmentModes::ToStored(segmentMode));
    // With takeMode the caller's mode is used as it is, and NotSet then means not drivable,
    // without a look at the slope. Without takeMode, NotSet leads to the slope test in
    // DecideDrivable, which reads the mode from the segment just made.
    const bool drivable = takeMode ? segmentMode == SegmentMode::Drivable : DecideDrivable(segment);
    // The segment carried the caller's mode until now; it gets the settled one before
    // ContinuesLinks looks at it.
    segment->SetMode(SegmentModes::ToStored(SegmentModes::Of(drivable)));
    // ContinuesLinks is given the real links, for a preview too, and the new link is not yet among
    // them, so it cannot be taken for its own neighbour.
    Ref<GameObject> prefab = SelectLinkPrefab(type, drivable, LevelGeometry::ContinuesLinks(segment, links));
    if (!prefab || !first || !second)
    {
        QuarnEngine::Debug::LogError(EditText("A link could not be made: its prefab or a joint is missing"),
                                     Ref<QuarnEngine::Object>(this));
        return nullptr;
    }
    const QuarnEngine::Vector3 at = ModelUnits::ToScenePoint(start, DepthOffset(start, end));
    Ref<GameObject> instance = ContainerRegistry::Instantiate(
        prefab, LinkContainerName(), ContainerRegistry::OptionalPosition::Of(at),
        ContainerRegistry::OptionalRotation::Of(QuarnEngine::Quaternion::get_identity()),
        ContainerRegistry::OptionalScale{}, Ref<System::String>(), ContainerRegistry::kInactive);
    Ref<BridgeLink> link = instance ? instance->GetComponent<BridgeLink>() : Ref<BridgeLink>();
    if (!link)
    {
        QuarnEngine::Debug::LogError(EditText("The link prefab has no link component"), Ref<QuarnEngine::Object>(this));
        return nullptr;
    }
    // The instance is still inactive here: it is placed and marked as preview or real before
    // SetActive. Initialize follows the activation, the other way round than in CreateJoint.
    link->PlaceBetween(true, first->GetPosition(), second->GetPosition());
    link->preview = preview;
    instance->SetActive(true);
    link->Initialize(type, first, second, SegmentModes::Of(drivable), preview, invalid);
    // Recorded only now, so a creation that returned early leaves nothing to undo. The ordered
    // ends are stored, not pointA and pointB as given.
    if (record)
        RecordLinkCreated(SegmentModes::Of(drivable), start, end, tagValue, tagExtra);
    // The effect marks a valid preview that joins two standing real joints. Comparing with
    // lastLinkEnd stops it from repeating while the preview is made again at the same end. The
    // unswapped pointB is used because that is the end the caller gave last. The field starts at
    // infinity, so the first finite end counts as new.
    if (preview && bothExisted && link->get_IsValid() && pointB != lastLinkEnd)
        SpawnJointEffect(pointB);
    lastLinkEnd = pointB;
    return link;
}

Ref<BridgeLink> BridgeController::PlaceLink(LinkType type, SegmentMode segmentMode, bool preview, bool record,
                                            bool takeMode, bool invalid, Vector2 pointA, Vector2 pointB,
                                            int64_t tagValue, int32_t tagExtra)
{
    Ref<BridgeLink> link =
        CreateLink(type, segmentMode, preview, record, takeMode, invalid, pointA, pointB, tagValue, tagExtra);
    // CreateLink itself does not raise the event, so code that makes many links can call that and
    // announce them once. The event is raised here even when the creation gave null.
    RaiseBridgeChanged(false);
    return link;
}

void BridgeController::SpawnJointEffect(Vector2 point)
{
    if (jointEffectPrefab)
        Object::Instantiate(Ref<Object>(jointEffectPrefab.Get()), WorldOf(point), QuarnEngine::Quaternion::get_identity());
}

// Stores plain coordinates and no joint or link, so the record still has meaning once those
// objects are gone. Without an undo history nothing is recorded.
void BridgeController::RecordLinkRemoved(LinkType type, SegmentMode segmentMode, Vector2 start, Vector2 end)
{
    if (!undoHistory)
        return;
    Ref<UndoRecord> entry = ScriptRuntime::New<UndoRecord>();
    entry->kind = UndoRecord::kLinkRemoved;
    entry->startX = start.x;
    entry->startY = start.y;
    entry->endX = end.x;
    entry->endY = end.y;
    entry->linkType = type;
    entry->segmentMode = segmentMode;
    entry->controller = Ref<BridgeController>(this);
    undoHistory->Push(entry);
}

void BridgeController::RecordLinkCreated(SegmentMode segmentMode, Vector2 start, Vector2 end, int64_t tagValue,
                                         int32_t tagExtra)
{
    if (!undoHistory)
        return;
    Ref<UndoRecord> entry = ScriptRuntime::New<UndoRecord>();
    entry->kind = UndoRecord::kLinkCreated;
    entry->startX = start.x;
    entry->startY = start.y;
    entry->endX = end.x;
    entry->endY = end.y;
    entry->segmentMode = segmentMode;
    // The two tag values are only passed through from the creating call; nothing here reads them.
    entry->tagValue = tagValue;
    entry->tagExtra = tagExtra;
    entry->controller = Ref<BridgeController>(this);
    undoHistory->Push(entry);
}

Ref<BridgeLink> BridgeController::CreateLinkFromSegment(Ref<PackedSegment> segment)
{
    return CreateLink(LinkTypes::FromKind(segment->GetKind()), SegmentModes::FromStored(segment->GetMode()),
                      {.takeMode = true}, segment->GetStart(), segment->GetEnd());
}

void BridgeController::RemoveLink(Ref<BridgeLink> link, bool record)
{
    // A null, already destroyed or inactive link is passed over, so a repeated call neither
    // records nor destroys twice.
    if (!link || link->destroyedFlag || !link->IsActive())
        return;
    // The record must come before DestroyElement because its ends are read from the link's joints.
    // A link lacking a joint is still destroyed, but leaves no undo record.
    if (record && link->GetJoint(0) && link->GetJoint(1))
        RecordLinkRemoved(link->LinkType, SegmentModes::Of(link->IsDrivable), link->GetJoint(0)->GetPosition(),
                          link->GetJoint(1)->GetPosition());
    link->DestroyElement(true);
}

// Looks only at real joints, so preview links hanging between preview joints are not found. It
// walks the links of the joint at a instead of the whole list, and null means a joint or the link
// is missing.
Ref<BridgeLink> BridgeController::FindLinkBetween(Vector2 a, Vector2 b)
{
    Ref<BridgeJoint> atA = FindRealJointAt(a);
    Ref<BridgeJoint> atB = FindRealJointAt(b);
    if (!atA || !atB)
        return nullptr;
    Ref<Links> attached = atA->GetLinks();
    for (int32_t i = 0; i < attached->Count(); ++i)
    {
        Ref<BridgeLink> link = (*attached)[i];
        // Either slot may hold the joint at b, since CreateLink orders the ends; the points can
        // therefore be given in either order.
        if (Object::op_Equality(link->GetJoint(0), atB) || Object::op_Equality(link->GetJoint(1), atB))
            return link;
    }
    return nullptr;
}

bool BridgeController::RemoveLinkBetween(bool record, Vector2 a, Vector2 b)
{
    if (Ref<BridgeLink> link = FindLinkBetween(a, b))
    {
        RemoveLink(link, record);
        return true;
    }
    QuarnEngine::Debug::LogWarning(
        System::String::FromUtf8("No link to remove between " + PointText(a) + " and " + PointText(b)));
    return false;
}

void BridgeController::RegisterJoint(Ref<BridgeJoint> joint)
{
    (joint->preview ? previewJoints : joints)->Add(joint);
}

void BridgeController::UnregisterJoint(Ref<BridgeJoint> joint)
{
    (joint->preview ? previewJoints : joints)->Remove(joint);
}

void BridgeController::RegisterLink(Ref<BridgeLink> link)
{
    (link->preview ? previewLinks : links)->Add(link);
}

void BridgeController::UnregisterLink(Ref<BridgeLink> link)
{
    // The list follows the link's present flag. If the flag had changed since registering, the
    // wrong list would be searched and the old entry would stay.
    Links& list = *(link->preview ? previewLinks : links);
    // The list's equality of two non-null engine objects is their identity (and it never finds a null
    // entry equal to a link): an identity scan removes the same entry without a virtual equality test
    // with every link of the list at each removal, hundreds at a bridge load.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i].Get() == link.Get())
        {
            // Removing shifts the later entries down, so the scan stops at once; only the first
            // entry for the link goes.
            list.RemoveAt(i);
            break;
        }
    // Runs whether or not the link was in the list, so its joints let go of it in either case.
    link->DetachFromJoints();
}
} // namespace Brenvik
