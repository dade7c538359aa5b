#include "Game/Bridge/Editing/BridgeEditing.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/BridgeStructure.h"
#include "Game/Bridge/LevelGeometry.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace Brenvik
{
namespace BridgeEditingDetail
{
constexpr float kCoincideDistance = BridgeStructure::kCoincideDistance;
constexpr float kDepthSpread = 0.05f;
// Link prefab slots within a set.
constexpr int32_t kPlainContinuing = 0;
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
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(point.x), static_cast<double>(point.y));
    return text;
}
QuarnEngine::Vector3 WorldOf(Vector2 model)
{
    return ModelUnits::ToScenePoint(model);
}

constexpr float kMinLinkLength = 0.49f;
constexpr float kLengthTolerance = 0.01f;

using Colliders = System::Collections::Generic::List<FarseerCollider>;
// How far beyond the crossing angle limit two directions must be for the pre-test to pass a link over:
// far above any rounding of the link's own angle test.
constexpr float kAngleMarginDegrees = 0.5f;

// The square of the sine of the crossing angle limit plus the margin: two directions whose cross
// product squared reaches it times their squared lengths are farther from parallel than the limit. Above
// 1 (no direction pair passes) when the limit leaves no such angle.
float SteepBound(float crossingAngleLimit)
{
    const float degrees = crossingAngleLimit + kAngleMarginDegrees;
    if (!(crossingAngleLimit >= 0.0f) || !(degrees < 90.0f))
        return 2.0f;
    const float sine = std::sin(degrees * 0.017453292f);
    return sine * sine;
}

Vector2 WorldPoint(Vector2 model)
{
    return ModelUnits::ToScene(model);
}

// The colliders one ray of a level test crosses: refilled by every ray and emptied after it (main
// thread), so the many checks of a drag make no list a ray. Never freed: it outlives every test.
Colliders& CrossedColliders()
{
    static Ref<Colliders>* const s_Crossed = new Ref<Colliders>(ScriptRuntime::New<Colliders>());
    return **s_Crossed;
}

// The level's ground tag, made once rather than for every collider a ray crosses.
const Ref<System::String>& GroundTag()
{
    static Ref<System::String>* const s_Tag = new Ref<System::String>(System::String::FromUtf8(LevelNames::kGroundTag));
    return *s_Tag;
}

// IsLevelCollider over a collider as the ray query lists it (null when its fixture has none), holding
// no references of its own beyond the objects it asks: it is asked for every collider every ray crosses.
bool IsLevelColliderAt(FarseerCollider* collider)
{
    if (collider == nullptr || collider->IsNativeObjectGone() || !collider->get_enabled())
        return false;
    const Ref<System::String>& tag = GroundTag();
    if (collider->get_gameObject()->CompareTag(tag))
        return true;
    Ref<QuarnEngine::Transform> parent = collider->get_transform()->get_parent();
    return parent && parent->get_gameObject()->CompareTag(tag);
}

// Whether any collider the segment from one point to the other crosses belongs to the level.
bool AnyLevelCollider(FarseerWorld& world, Vector2 from, Vector2 to)
{
    Colliders& crossed = CrossedColliders();
    world.RayCastAll(from, to, crossed);
    bool found = false;
    for (int32_t i = 0; i < crossed.Count() && !found; ++i)
        found = IsLevelColliderAt(crossed[i].Get());
    crossed.Clear();
    return found;
}
// A placement's two points as its link takes them: the one with the smaller x (then y) first.
std::pair<Vector2, Vector2> OrderedEnds(const LinkPlacement& placement)
{
    Vector2 start = placement.pointA;
    Vector2 end = placement.pointB;
    if (start.x > end.x + kCoincideDistance || (std::fabs(start.x - end.x) <= kCoincideDistance && start.y > end.y))
        std::swap(start, end);
    return {start, end};
}

// The stored segment of a placement's link between its ordered points, its mode as given.
Ref<KolvaneProtocolBuffersModel::PackedSegment> SegmentOf(const LinkPlacement& placement, Vector2 start, Vector2 end)
{
    using KolvaneProtocolBuffersModel::Vector2Message;
    return ScriptRuntime::New<KolvaneProtocolBuffersModel::PackedSegment>(
        LinkTypes::ToKind(placement.type), Vector2Message::FromVector(start.x, start.y),
        Vector2Message::FromVector(end.x, end.y), SegmentModes::ToStored(placement.segmentMode));
}
} // namespace BridgeEditingDetail
using namespace BridgeEditingDetail;
using KolvaneProtocolBuffersModel::PackedSegment;
using KolvaneProtocolBuffersModel::SegmentMode;
using KolvaneProtocolBuffersModel::Vector2Message;
using QuarnEngine::GameObject;
using QuarnEngine::Object;

Ref<BridgeJoint> BridgeEditing::FindJointAt(JointSearch search, Ref<BridgeJoint> exclude, Vector2 point)
{
    if (search.create && search.preview)
    {
        if (Ref<BridgeJoint> real = m_Bridge.Structure().FindRealJointAt(point))
            return real;
        if (Ref<BridgeJoint> shown = m_Bridge.Structure().FindPreviewJointAt(point))
            return shown;
        return CreateJoint(true, point);
    }
    BridgeStructure& structure = m_Bridge.Structure();
    if (Ref<BridgeJoint> found = search.preview ? structure.FindPreviewJointAt(point, exclude)
                                                : structure.FindRealJointAt(point, exclude))
        return found;
    return search.create ? CreateJoint(search.preview, point) : Ref<BridgeJoint>();
}

Ref<BridgeJoint> BridgeEditing::CreateJoint(bool preview, Vector2 point)
{
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    Ref<GameObject> instance;
    if (m_Bridge.jointPrefab)
        instance = ContainerRegistry::Instantiate(
            m_Bridge.jointPrefab, JointContainerName(), ContainerRegistry::OptionalPosition::Of(WorldOf(point)),
            ContainerRegistry::OptionalRotation::Of(QuarnEngine::Quaternion::get_identity()),
            ContainerRegistry::OptionalScale{}, Ref<System::String>(), ContainerRegistry::kInactive);
    if (!instance)
    {
        QuarnEngine::Debug::LogError(EditText("The joint prefab gave no joint instance"),
                                     Ref<QuarnEngine::Object>(&m_Bridge));
        batch.Dispose();
        return nullptr;
    }
    Ref<BridgeJoint> joint = instance->GetComponent<BridgeJoint>();
    if (!joint)
    {
        QuarnEngine::Debug::LogError(EditText("The joint prefab has no joint component"),
                                     Ref<QuarnEngine::Object>(&m_Bridge));
        batch.Dispose();
        return nullptr;
    }
    joint->preview = preview;
    joint->Initialize();
    instance->SetActive(true);
    batch.Dispose();
    return joint;
}

float BridgeEditing::DepthOffset(Vector2 start, Vector2 end)
{
    const float angle = Vector2::Angle(start, end);
    const int32_t seed = static_cast<int32_t>(start.y + std::nearbyint(start.x + angle));
    // The draw must not disturb whoever else uses the engine's generator.
    const QuarnEngine::Random::State saved = QuarnEngine::Random::get_state();
    QuarnEngine::Random::InitState(seed);
    const float offset = QuarnEngine::Random::Range(-1.0f, 1.0f);
    QuarnEngine::Random::set_state(saved);
    return offset * kDepthSpread;
}

Ref<GameObject> BridgeEditing::SelectLinkPrefab(LinkType type, bool drivable, bool continues)
{
    int32_t slot;
    if (type == LinkType::Rope)
        slot = kRope;
    else if (type == LinkType::Road)
        slot = drivable ? kBeamDrivable : continues ? kBeamContinuing : kBeam;
    else
        slot = drivable ? kPlainDrivable : continues ? kPlainContinuing : kPlain;
    return m_Bridge.linkPrefabs->Data()[(m_Bridge.useSecondPrefabSet ? BridgeController::kLinkPrefabsPerSet : 0) + slot];
}

bool BridgeEditing::DecideDrivable(Ref<PackedSegment> segment)
{
    return DecideDrivableIgnoring(segment, nullptr);
}

bool BridgeEditing::DecideDrivableIgnoring(Ref<PackedSegment> segment, const BridgeLink* ignored)
{
    const SegmentMode mode = SegmentModes::FromStored(segment->GetMode());
    if (mode != SegmentMode::NotSet)
        return mode == SegmentMode::Drivable;
    const LinkType type = LinkTypes::FromKind(segment->GetKind());
    if (!LinkTypes::IsRigid(type) || !m_Bridge.slopeSettings)
        return false;
    return LevelGeometry::IsDrivableSlopeIgnoring(segment, Ref<BridgeController>(&m_Bridge),
                                                  m_Bridge.slopeSettings->slopeLimit, m_Bridge.slopeSettings->bendLimit,
                                                  ignored);
}

Ref<BridgeLink> BridgeEditing::CreateLink(LinkPlacement placement)
{
    const LinkType type = placement.type;
    const bool preview = placement.preview;
    const auto [start, end] = OrderedEnds(placement);
    Ref<BridgeJoint> first = m_Bridge.Structure().FindRealJointAt(start);
    Ref<BridgeJoint> second = m_Bridge.Structure().FindRealJointAt(end);
    const bool bothExisted = first && second;
    if (!first)
        first = FindJointAt({.create = true, .preview = preview}, Ref<BridgeJoint>(), start);
    if (!second)
        second = FindJointAt({.create = true, .preview = preview}, Ref<BridgeJoint>(), end);
    Ref<PackedSegment> segment = SegmentOf(placement, start, end);
    const bool drivable = placement.takeMode ? placement.segmentMode == SegmentMode::Drivable : DecideDrivable(segment);
    segment->SetMode(SegmentModes::ToStored(SegmentModes::Of(drivable)));
    Ref<GameObject> prefab = SelectLinkPrefab(type, drivable, LevelGeometry::ContinuesLinks(segment, m_Bridge.links));
    if (!prefab || !first || !second)
    {
        QuarnEngine::Debug::LogError(EditText("A link could not be made: its prefab or a joint is missing"),
                                     Ref<QuarnEngine::Object>(&m_Bridge));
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
        QuarnEngine::Debug::LogError(EditText("The link prefab has no link component"), Ref<QuarnEngine::Object>(&m_Bridge));
        return nullptr;
    }
    link->PlaceBetween(true, first->GetPosition(), second->GetPosition());
    link->preview = preview;
    instance->SetActive(true);
    link->Initialize(type, first, second, SegmentModes::Of(drivable), preview, placement.invalid);
    if (preview)
    {
        m_PreviewLinkObject = link->GetInstanceID();
        m_PreviewLinkId = link->id;
        m_PreviewPrefab = prefab->GetInstanceID();
    }
    if (placement.record)
        RecordLinkCreated(SegmentModes::Of(drivable), start, end, placement.tagValue, placement.tagExtra);
    if (preview && bothExisted && link->get_IsValid() && placement.pointB != m_Bridge.lastLinkEnd)
        SpawnJointEffect(placement.pointB);
    m_Bridge.lastLinkEnd = placement.pointB;
    return link;
}

Ref<BridgeLink> BridgeEditing::MovePreviewLink(LinkPlacement placement)
{
    const LinkType type = placement.type;
    // A type 1 link is made again: its initialisation logs that it is built as type 2.
    if (!placement.preview || placement.record || placement.takeMode || type == LinkType::Beam ||
        m_Bridge.previewLinks->Count() != 1 || m_Bridge.previewJoints->Count() != 1)
        return nullptr;
    Ref<BridgeLink> link = (*m_Bridge.previewLinks)[0];
    if (link->GetInstanceID() != m_PreviewLinkObject || link->id != m_PreviewLinkId || !link->alive ||
        link->destroyedFlag || link->LinkType != type || link->controller.Get() != &m_Bridge)
        return nullptr;
    const auto [start, end] = OrderedEnds(placement);
    Ref<BridgeJoint> realStart = m_Bridge.Structure().FindRealJointAt(start);
    Ref<BridgeJoint> realEnd = m_Bridge.Structure().FindRealJointAt(end);
    if (static_cast<bool>(realStart) == static_cast<bool>(realEnd))
        return nullptr;
    const int32_t realIndex = realStart ? 0 : 1;
    Ref<BridgeJoint> real = realStart ? realStart : realEnd;
    Ref<BridgeJoint> freeEnd = link->GetJoint(1 - realIndex);
    // The real joint keeps a link of its own (or its anchor) when the preview goes; the free end holds
    // only the preview link.
    if (link->JointAt(realIndex) != real.Get() || !freeEnd || freeEnd.Get() != (*m_Bridge.previewJoints)[0].Get() ||
        !freeEnd->alive || freeEnd->get_AttachmentCount() != 1 || (!real->anchored && real->get_AttachmentCount() < 2))
        return nullptr;
    Ref<PackedSegment> segment = SegmentOf(placement, start, end);
    // Decided as after the clearing: the shown link, still at the real joint, does not count.
    const bool drivable = DecideDrivableIgnoring(segment, link.Get());
    segment->SetMode(SegmentModes::ToStored(SegmentModes::Of(drivable)));
    Ref<GameObject> prefab = SelectLinkPrefab(type, drivable, LevelGeometry::ContinuesLinks(segment, m_Bridge.links));
    if (!prefab || prefab->GetInstanceID() != m_PreviewPrefab)
        return nullptr;

    // The link leaves its joints and its list as its removal would, the free end joint staying; the fixtures
    // go and come back in the order the pools' return and take would send them, both bodies moved between.
    Ref<FarseerCollider> freeCollider = freeEnd->collider;
    Ref<FarseerCollider> linkCollider = link->collider;
    link->joints->Data()[1 - realIndex] = nullptr;
    m_Bridge.Structure().UnregisterLink(link);
    if (freeCollider)
        freeCollider->DestroyFixture();
    if (linkCollider)
        linkCollider->DestroyFixture();
    freeEnd->RestartAsPreview(realIndex == 0 ? end : start);
    if (freeCollider)
        freeCollider->CreateFixture();
    Ref<BridgeJoint> first = realIndex == 0 ? real : freeEnd;
    Ref<BridgeJoint> second = realIndex == 0 ? freeEnd : real;
    link->RestartPreview(first->GetPosition(), second->GetPosition(), DepthOffset(start, end));
    if (linkCollider)
        linkCollider->CreateFixture();
    link->Initialize(type, first, second, SegmentModes::Of(drivable), true, placement.invalid);
    m_PreviewLinkId = link->id;
    m_Bridge.lastLinkEnd = placement.pointB;
    return link;
}

Ref<BridgeLink> BridgeEditing::PlaceLink(LinkPlacement placement)
{
    Ref<BridgeLink> link = CreateLink(placement);
    m_Bridge.RaiseBridgeChanged(false);
    return link;
}

void BridgeEditing::SpawnJointEffect(Vector2 point)
{
    if (m_Bridge.jointEffectPrefab)
        Object::Instantiate(Ref<Object>(m_Bridge.jointEffectPrefab.Get()), WorldOf(point), QuarnEngine::Quaternion::get_identity());
}

void BridgeEditing::RecordLinkRemoved(LinkType type, SegmentMode segmentMode, Vector2 start, Vector2 end)
{
    if (!m_Bridge.undoHistory)
        return;
    Ref<UndoRecord> entry = ScriptRuntime::New<UndoRecord>();
    entry->kind = UndoRecord::kLinkRemoved;
    entry->startX = start.x;
    entry->startY = start.y;
    entry->endX = end.x;
    entry->endY = end.y;
    entry->linkType = type;
    entry->segmentMode = segmentMode;
    entry->controller = Ref<BridgeController>(&m_Bridge);
    m_Bridge.undoHistory->Push(entry);
}

void BridgeEditing::RecordLinkCreated(SegmentMode segmentMode, Vector2 start, Vector2 end, int64_t tagValue,
                                         int32_t tagExtra)
{
    if (!m_Bridge.undoHistory)
        return;
    Ref<UndoRecord> entry = ScriptRuntime::New<UndoRecord>();
    entry->kind = UndoRecord::kLinkCreated;
    entry->startX = start.x;
    entry->startY = start.y;
    entry->endX = end.x;
    entry->endY = end.y;
    entry->segmentMode = segmentMode;
    entry->tagValue = tagValue;
    entry->tagExtra = tagExtra;
    entry->controller = Ref<BridgeController>(&m_Bridge);
    m_Bridge.undoHistory->Push(entry);
}

Ref<BridgeLink> BridgeEditing::CreateLinkFromSegment(Ref<PackedSegment> segment)
{
    return CreateLink({.type = LinkTypes::FromKind(segment->GetKind()),
                       .segmentMode = SegmentModes::FromStored(segment->GetMode()),
                       .pointA = segment->GetStart(),
                       .pointB = segment->GetEnd(),
                       .takeMode = true});
}

void BridgeEditing::RemoveLink(Ref<BridgeLink> link, bool record)
{
    if (!link || link->destroyedFlag || !link->IsActive())
        return;
    if (record && link->GetJoint(0) && link->GetJoint(1))
        RecordLinkRemoved(link->LinkType, SegmentModes::Of(link->IsDrivable), link->GetJoint(0)->GetPosition(),
                          link->GetJoint(1)->GetPosition());
    link->DestroyElement(true);
}

bool BridgeEditing::RemoveLinkBetween(bool record, Vector2 a, Vector2 b)
{
    if (Ref<BridgeLink> link = m_Bridge.Structure().FindLinkBetween(a, b))
    {
        RemoveLink(link, record);
        return true;
    }
    QuarnEngine::Debug::LogWarning(
        System::String::FromUtf8("No link to remove between " + PointText(a) + " and " + PointText(b)));
    return false;
}

LinkRefusal BridgeEditing::ValidateLink(LinkType type, Ref<BridgeLink> exclude, bool includePreview, Vector2 pointA,
                                           Vector2 pointB)
{
    const float length = (pointB - pointA).get_magnitude();
    if (length < kMinLinkLength || !IsWithinLength(type, length))
        return LinkRefusal::BadLength;
    // The real links, then with includePreview the preview ones, are walked where they are listed: the
    // crossing tests change neither list, so the walk needs no copy of them.
    if (AnyLinkCrosses(*m_Bridge.links, exclude.Get(), pointA, pointB) ||
        (includePreview && AnyLinkCrosses(*m_Bridge.previewLinks, exclude.Get(), pointA, pointB)))
        return LinkRefusal::Crosses;
    if (SegmentCrossesLevel(pointA, pointB))
        return LinkRefusal::Crosses;
    return LinkLimitReached() ? LinkRefusal::LimitReached : LinkRefusal::None;
}

bool BridgeEditing::AnyLinkCrosses(Links& list, const BridgeLink* exclude, Vector2 pointA, Vector2 pointB)
{
    // A link can only cross the candidate where the two come within the crossing distance: links whose box
    // stays farther from the candidate's box are passed over without the crossing test.
    const float reach = m_Bridge.crossingDistance + kCoincideDistance;
    const Vector2 low{std::min(pointA.x, pointB.x) - reach, std::min(pointA.y, pointB.y) - reach};
    const Vector2 high{std::max(pointA.x, pointB.x) + reach, std::max(pointA.y, pointB.y) + reach};
    // The crossing test finds nothing between two segments farther from parallel than the angle limit
    // unless they share both ends, which a candidate (at least kMinLinkLength long) and a link whose
    // ends do not coincide can only do lying along each other: such a link is passed over too.
    const Vector2 candidate = pointB - pointA;
    const float candidateSquared = candidate.x * candidate.x + candidate.y * candidate.y;
    const float steep = SteepBound(m_Bridge.crossingAngleLimit);
    // The tests change no list: the entries are read where they lie.
    const int32_t count = list.Count();
    const Ref<BridgeLink>* entries = count > 0 ? &list[0] : nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        BridgeLink* link = entries[i].Get();
        if (link == exclude)
            continue;
        // The ends read in place: every link is asked at every check.
        const Ref<BridgeJoint>* ends = link->joints->Data();
        const BridgeJoint* first = ends[0].Get();
        const BridgeJoint* second = ends[1].Get();
        if (first != nullptr && second != nullptr)
        {
            const Vector2 p = first->position;
            const Vector2 q = second->position;
            if (std::max(p.x, q.x) < low.x || std::min(p.x, q.x) > high.x || std::max(p.y, q.y) < low.y ||
                std::min(p.y, q.y) > high.y)
                continue;
            // A link whose joints coincide has no extent that could be crossed.
            if (BridgeStructure::PointsCoincide(p, q))
                continue;
            const Vector2 d = q - p;
            const float cross = d.x * candidate.y - d.y * candidate.x;
            if (link->controller.Get() == &m_Bridge &&
                cross * cross >= steep * (d.x * d.x + d.y * d.y) * candidateSquared)
                continue;
        }
        if (link->CrossesLink(pointA, pointB))
            return true;
    }
    return false;
}

bool BridgeEditing::IsWithinLength(LinkType type, float length)
{
    return length <= m_Bridge.GetMaxLength(type) + kLengthTolerance;
}

bool BridgeEditing::LinkLimitReached()
{
    // A moving joint's links are all taken away and put back, so one of them is not counted twice.
    const int32_t counted = m_Bridge.links->Count() - (IsJointMoveActive() ? 1 : 0);
    return counted >= m_Bridge.maxLinkCount;
}

bool BridgeEditing::IsJointMoveActive()
{
    Ref<SelectionMode> mode = SceneSelectionMode();
    return mode && mode->get_Active();
}

void BridgeEditing::CancelJointMove()
{
    if (IsJointMoveActive())
        if (Ref<SelectionController> movement = SceneJointMovement(); movement && movement->move)
            movement->CancelMove();
}

Ref<SelectionController> BridgeEditing::SceneJointMovement()
{
    if (!m_Bridge.sceneObjectA)
        m_Bridge.sceneObjectA = Object::FindObjectOfType<SelectionController>();
    return m_Bridge.sceneObjectA;
}

Ref<SelectionMode> BridgeEditing::SceneSelectionMode()
{
    // The scene's one selection mode is the one that woke last; asked at every validation, so no scene
    // search when the scene has none.
    if (!m_Bridge.selectionMode)
        m_Bridge.selectionMode = SelectionMode::instance;
    return m_Bridge.selectionMode;
}

bool BridgeEditing::SegmentCrossesLevel(Vector2 a, Vector2 b)
{
    Ref<FarseerWorld> world = FarseerWorld::get_ExistingInstance();
    if (!world || !world->get_World())
        return false; // without a world nothing of the level can be crossed
    const Vector2 start = WorldPoint(a);
    const Vector2 end = WorldPoint(b);
    // Both ways: a segment starting inside a collider is seen only by the ray that enters it.
    return AnyLevelCollider(*world, start, end) || AnyLevelCollider(*world, end, start);
}

bool BridgeEditing::IsLevelCollider(Ref<FarseerCollider> collider)
{
    return IsLevelColliderAt(collider.Get());
}

void BridgeEditing::RemoveElement(Ref<BridgeElement> element, RemovalUndo undo)
{
    if (!element)
        return;
    if (element->GetElementKind() == BridgeElement::kJointKind)
    {
        if (!element->anchored)
            RemoveJointLinks(ScriptRuntime::Cast<BridgeJoint>(element.Get()), undo);
    }
    else if (element->GetElementKind() == BridgeElement::kLinkKind)
        RemoveLinkGrouped(ScriptRuntime::Cast<BridgeLink>(element.Get()), undo);
}

void BridgeEditing::RemoveJointLinks(Ref<BridgeJoint> joint, RemovalUndo undo)
{
    const bool record = undo != RemovalUndo::NotRecorded;
    Ref<Links> attached = ScriptRuntime::New<Links>();
    Ref<Links> current = joint->GetLinks();
    for (int32_t i = 0; i < current->Count(); ++i)
        attached->Add((*current)[i]);
    if (attached->Count() == 0)
    {
        joint->DestroyElement(true);
        return;
    }
    if (record)
        BeginUndoGroup(undo == RemovalUndo::ContinuePrevious);
    for (int32_t i = 0; i < attached->Count(); ++i)
        RemoveLink((*attached)[i], record);
    if (record)
        EndUndoGroup();
    if (m_Bridge.LinksRemoved)
        m_Bridge.LinksRemoved->Invoke();
}

void BridgeEditing::RemoveLinkGrouped(Ref<BridgeLink> link, RemovalUndo undo)
{
    if (undo == RemovalUndo::NotRecorded)
    {
        RemoveLink(link, false);
        return;
    }
    BeginUndoGroup(undo == RemovalUndo::ContinuePrevious);
    RemoveLink(link, true);
    if (m_Bridge.LinksRemoved)
        m_Bridge.LinksRemoved->Invoke();
    EndUndoGroup();
}

void BridgeEditing::RemoveElementAt(Ref<BridgeElement> element, Vector2 position, bool record)
{
    Vector2 lastPosition{};
    UndoHistory* history = m_Bridge.undoHistory.Get();
    const bool continuePrevious = record && history &&
                                  history->TryGetLastGroupPosition(ScriptRuntime::Out<Vector2>(lastPosition)) &&
                                  lastPosition == position;
    // The group opened for this removal remembers where it was touched.
    m_GroupPosition = position;
    m_HasGroupPosition = true;
    // Recorded in every case: record only lets the removal join the last group.
    RemoveElement(element, continuePrevious ? RemovalUndo::ContinuePrevious : RemovalUndo::NewStep);
    m_HasGroupPosition = false;
    m_Bridge.RaiseBridgeChanged(false);
}

void BridgeEditing::ClearPreview()
{
    for (int32_t i = 0; i < m_Bridge.previewLinks->Count();)
    {
        const int32_t before = m_Bridge.previewLinks->Count();
        RemoveElement(Ref<BridgeElement>((*m_Bridge.previewLinks)[i].Get()), RemovalUndo::NotRecorded);
        if (m_Bridge.previewLinks->Count() == before)
            ++i; // a link that would not go stays; the walk moves past it
    }
    for (int32_t i = 0; i < m_Bridge.previewJoints->Count();)
    {
        const int32_t before = m_Bridge.previewJoints->Count();
        RemoveElement(Ref<BridgeElement>((*m_Bridge.previewJoints)[i].Get()), RemovalUndo::NotRecorded);
        if (m_Bridge.previewJoints->Count() == before)
            ++i;
    }
}

void BridgeEditing::ClearBridge()
{
    if (m_Bridge.BridgeReset)
        m_Bridge.BridgeReset->Invoke();
    while (m_Bridge.links->Count() > 0)
    {
        const int32_t before = m_Bridge.links->Count();
        RemoveLink((*m_Bridge.links)[0], true);
        if (m_Bridge.links->Count() == before) // a dead link cannot be removed; it leaves the list here
            m_Bridge.links->RemoveAt(0);
    }
    m_Bridge.bridgeModel = m_Bridge.BuildBridgeModel();
    m_Bridge.RaiseBridgeChanged(false);
}

void BridgeEditing::BeginUndoGroup(bool continuePrevious)
{
    if (m_Bridge.undoHistory)
        m_Bridge.undoHistory->BeginGroup(continuePrevious, m_GroupPosition, m_HasGroupPosition);
}

void BridgeEditing::EndUndoGroup()
{
    if (m_Bridge.undoHistory)
        m_Bridge.undoHistory->EndGroup();
}

void BridgeEditing::Undo()
{
    if (m_Bridge.BridgeReset)
        m_Bridge.BridgeReset->Invoke();
    if (m_Bridge.undoHistory)
        m_Bridge.undoHistory->Undo();
    m_Bridge.RaiseBridgeChanged(false);
}

bool BridgeEditing::CanUndo()
{
    return m_Bridge.undoHistory && m_Bridge.undoHistory->get_StepCount() > 0;
}
} // namespace Brenvik
