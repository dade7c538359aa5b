// The bridge controller's checks of a candidate link (length, crossing links and the level, the link
// limit) and its nearest-element lookups.
#include "Game/Bridge/BridgeController.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Brenvik
{
namespace BridgeValidationDetail
{
constexpr float kMinLinkLength = 0.49f;
constexpr float kCoincideDistance = 0.01f;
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

// The nearest of a list by a point each element offers; maxDistance above 0 drops farther ones.
template <class Element, class PointOf>
Ref<Element> Nearest(System::Collections::Generic::List<Element>& list, Vector2 point, float maxDistance,
                     Vector2& nearestPoint, PointOf pointOf)
{
    Ref<Element> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    nearestPoint = Vector2{};
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        Ref<Element> element = list[i];
        const Vector2 candidate = pointOf(*element);
        const float distance = (candidate - point).get_magnitude();
        if ((maxDistance > 0.0f && distance > maxDistance) || distance >= bestDistance)
            continue;
        best = element;
        bestDistance = distance;
        nearestPoint = candidate;
    }
    return best;
}
} // namespace BridgeValidationDetail
using namespace BridgeValidationDetail;
using QuarnEngine::Object;

int32_t BridgeController::ValidateLink(LinkType type, Ref<BridgeLink> exclude, bool includePreview, Vector2 pointA,
                                       Vector2 pointB)
{
    const float length = (pointB - pointA).get_magnitude();
    if (length < kMinLinkLength || !IsWithinLength(type, length))
        return kLinkBadLength;
    // The real links, then with includePreview the preview ones, are walked where they are listed: the
    // crossing tests change neither list, so the walk needs no copy of them.
    if (AnyLinkCrosses(*links, exclude.Get(), pointA, pointB) ||
        (includePreview && AnyLinkCrosses(*previewLinks, exclude.Get(), pointA, pointB)))
        return kLinkCrosses;
    if (SegmentCrossesLevel(pointA, pointB))
        return kLinkCrosses;
    return LinkLimitReached() ? kLinkLimitReached : kLinkValid;
}

bool BridgeController::AnyLinkCrosses(Links& list, const BridgeLink* exclude, Vector2 pointA, Vector2 pointB)
{
    // A link can only cross the candidate where the two come within the crossing distance: links whose box
    // stays farther from the candidate's box are passed over without the crossing test.
    const float reach = crossingDistance + BridgeValidationDetail::kCoincideDistance;
    const Vector2 low{std::min(pointA.x, pointB.x) - reach, std::min(pointA.y, pointB.y) - reach};
    const Vector2 high{std::max(pointA.x, pointB.x) + reach, std::max(pointA.y, pointB.y) + reach};
    // The crossing test finds nothing between two segments farther from parallel than the angle limit
    // unless they share both ends, which a candidate (at least kMinLinkLength long) and a link whose
    // ends do not coincide can only do lying along each other: such a link is passed over too.
    const Vector2 candidate = pointB - pointA;
    const float candidateSquared = candidate.x * candidate.x + candidate.y * candidate.y;
    const float steep = SteepBound(crossingAngleLimit);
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
            if (PointsCoincide(p, q))
                continue;
            const Vector2 d = q - p;
            const float cross = d.x * candidate.y - d.y * candidate.x;
            if (link->controller.Get() == this &&
                cross * cross >= steep * (d.x * d.x + d.y * d.y) * candidateSquared)
                continue;
        }
        if (link->CrossesLink(pointA, pointB))
            return true;
    }
    return false;
}

bool BridgeController::IsWithinLength(LinkType type, float length)
{
    return length <= GetMaxLength(type) + kLengthTolerance;
}

bool BridgeController::LinkLimitReached()
{
    // A moving joint's links are all taken away and put back, so one of them is not counted twice.
    const int32_t counted = links->Count() - (IsJointMoveActive() ? 1 : 0);
    return counted >= maxLinkCount;
}

bool BridgeController::IsJointMoveActive()
{
    Ref<SelectionMode> mode = get_SceneObjectB();
    return mode && mode->get_Active();
}

Ref<SelectionController> BridgeController::get_SceneObjectA()
{
    if (!sceneObjectA || !sceneObjectA)
        sceneObjectA = Object::FindObjectOfType<SelectionController>();
    return sceneObjectA;
}

Ref<SelectionMode> BridgeController::get_SceneObjectB()
{
    // The scene's one selection mode is the one that woke last; asked at every validation, so no scene
    // search when the scene has none.
    if (!selectionMode || !selectionMode)
        selectionMode = SelectionMode::instance;
    return selectionMode;
}

bool BridgeController::SegmentCrossesLevel(Vector2 a, Vector2 b)
{
    Ref<FarseerWorld> world = FarseerWorld::get_ExistingInstance();
    if (!world || !world->get_World())
        return false; // without a world nothing of the level can be crossed
    const Vector2 start = WorldPoint(a);
    const Vector2 end = WorldPoint(b);
    // Both ways: a segment starting inside a collider is seen only by the ray that enters it.
    return AnyLevelCollider(*world, start, end) || AnyLevelCollider(*world, end, start);
}

bool BridgeController::IsLevelCollider(Ref<FarseerCollider> collider)
{
    return IsLevelColliderAt(collider.Get());
}

bool BridgeController::CanDelete(Ref<System::Object> element)
{
    if (Ref<BridgeJoint> joint = ScriptRuntime::As<BridgeJoint>(element.Get()))
        return !joint->anchored;
    if (Ref<BridgeLink> link = ScriptRuntime::As<BridgeLink>(element.Get()))
        return !link->preview;
    return false;
}

Ref<BridgeJoint> BridgeController::FindNearestJoint(Vector2 point, float maxDistance,
                                                    ScriptRuntime::Out<Vector2> jointPoint)
{
    Vector2 found{};
    Ref<BridgeJoint> joint =
        Nearest(*joints, point, maxDistance, found, [](BridgeJoint& candidate) { return candidate.GetPosition(); });
    jointPoint = found;
    return joint;
}

Ref<BridgeLink> BridgeController::FindNearestLink(Vector2 point, float maxDistance,
                                                  ScriptRuntime::Out<Vector2> linkPoint)
{
    Vector2 found{};
    Ref<BridgeLink> link =
        Nearest(*links, point, maxDistance, found,
                [point](BridgeLink& candidate)
                {
                    if (!candidate.GetJoint(0) || !candidate.GetJoint(1))
                        return Vector2{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
                    return ClosestPointOnSegment(candidate.GetJoint(0)->GetPosition(),
                                                 candidate.GetJoint(1)->GetPosition(), point);
                });
    linkPoint = found;
    return link;
}

Ref<System::Object> BridgeController::FindNearestJointPart(Vector2 bridgePoint, ScriptRuntime::Out<Vector2> jointPoint)
{
    return FindNearestJoint(bridgePoint, std::numeric_limits<float>::infinity(), jointPoint);
}

Ref<System::Object> BridgeController::FindNearestLinkPoint(Vector2 bridgePoint, ScriptRuntime::Out<Vector2> linkPoint)
{
    return FindNearestLink(bridgePoint, std::numeric_limits<float>::infinity(), linkPoint);
}

Vector2 BridgeController::ClosestPointOnSegment(Vector2 a, Vector2 b, Vector2 point)
{
    const Vector2 ab = b - a;
    const float squaredLength = ab.x * ab.x + ab.y * ab.y;
    if (squaredLength == 0.0f)
        return a;
    const float t = ((point.x - a.x) * ab.x + (point.y - a.y) * ab.y) / squaredLength;
    return a + ab * std::clamp(t, 0.0f, 1.0f);
}
} // namespace Brenvik
