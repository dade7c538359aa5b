/*
 * Answers yes-or-no questions about a segment from its two points and the links already around it,
 * changing nothing. The drivable test first holds the segment's slope against one limit, then
 * finds the real joint at each end and holds the bend to that joint's drivable links against
 * another. Both angles come from LineAngle, so the direction a link was drawn in has no effect.
 * The continuation test instead walks a given list of links and compares joint positions.
 */
#include "Game/Bridge/LevelGeometry.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/JointLinks.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
using KolvaneProtocolBuffersModel::PackedSegment;
using QuarnEngine::Vector2;

namespace
{
// PointsCoincide, asked only of points within its distance along both axes (the rest are plainly apart).
bool NearlyAt(Vector2 p, Vector2 q)
{
    constexpr float kWithin = 0.011f;
    return std::fabs(p.x - q.x) < kWithin && std::fabs(p.y - q.y) < kWithin && BridgeStructure::PointsCoincide(p, q);
}
} // namespace

float LevelGeometry::LineAngle(Vector2 a, Vector2 b)
{
    // Folds the angle so that opposite directions count as one line: 170 degrees gives min(170,
    // 10) = 10, and the largest possible result is 90.
    const float angle = Vector2::Angle(a, b);
    return std::min(angle, 180.0f - angle);
}

bool LevelGeometry::IsDrivableSlope(Ref<PackedSegment> segment, Ref<BridgeController> controller, float slopeLimit,
                                    float bendLimit)
{
    return IsDrivableSlopeIgnoring(segment, controller, slopeLimit, bendLimit, nullptr);
}

// The ignored link is matched by address and skipped in the bend test only; null skips none. An
// angle exactly at either limit still passes.
bool LevelGeometry::IsDrivableSlopeIgnoring(Ref<PackedSegment> segment, Ref<BridgeController> controller,
                                            float slopeLimit, float bendLimit, const BridgeLink* ignored)
{
    const Vector2 start = segment->GetStart();
    const Vector2 end = segment->GetEnd();
    const Vector2 direction = end - start;
    if (LineAngle(direction, Vector2{1.0f, 0.0f}) > slopeLimit)
        return false;
    for (const Vector2 point : {start, end})
    {
        Ref<BridgeJoint> joint = controller->Structure().FindRealJointAt(point);
        // An end without a real joint sets no bend limit, so a segment touching nothing is judged
        // by slope alone.
        if (joint && JointLinks::AnyLiving(*joint,
                                           [&](BridgeLink& link) {
                                               return &link != ignored && link.IsDrivable &&
                                                      LineAngle(direction, link.GetDelta()) > bendLimit;
                                           }))
            return false;
    }
    return true;
}

bool LevelGeometry::ContinuesLinks(Ref<PackedSegment> segment,
                                   Ref<System::Collections::Generic::List<BridgeLink>> links)
{
    const Vector2 start = segment->GetStart();
    const Vector2 end = segment->GetEnd();
    const LinkType stored = LinkTypes::FromKind(segment->GetKind());
    const LinkType kind = stored == LinkType::Beam ? LinkType::Road : stored; // beams are built as roads
    // Asked for every link made, over every link: the walk takes no references.
    for (int32_t i = 0; i < links->Count(); ++i)
    {
        BridgeLink& link = *(*links)[i];
        const BridgeJoint* first = link.JointAt(0);
        const BridgeJoint* second = link.JointAt(1);
        // Joints already destroyed must be passed over before their positions are read below.
        if (link.LinkType != kind || first == nullptr || first->IsNativeObjectGone() || second == nullptr ||
            second->IsNativeObjectGone())
            continue;
        for (const BridgeJoint* joint : {first, second})
            if (NearlyAt(joint->position, start) || NearlyAt(joint->position, end))
                return true;
    }
    return false;
}

bool LevelGeometry::SegmentsEqual(Ref<PackedSegment> a, Ref<PackedSegment> b)
{
    // Ends are compared in order, so the same line stored from its other end is a different
    // segment.
    return a->GetMode() == b->GetMode() && a->GetKind() == b->GetKind() && a->GetStart() == b->GetStart() &&
           a->GetEnd() == b->GetEnd();
}
} // namespace Brenvik
