/*
 * Answers nearest-joint and nearest-link queries by a linear search over lists the test fills, and
 * notes cursor updates. Adding a part halves its world position and appends to a point list and a
 * part list together, so one index serves both. The searches read those lists in bridge
 * coordinates.
 */
#include "Game/Tests/BuildingInputTestScripts.h"

#include <algorithm>
#include <limits>

namespace GameTests
{
using QuarnEngine::Vector2;

Ref<System::Object> TestBridgeSite::FindNearestJointPart(Vector2 bridgePoint, ScriptRuntime::Out<Vector2> jointPoint)
{
    Ref<System::Object> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    Vector2 found{};
    for (size_t i = 0; i < joints.size(); ++i)
    {
        const float d = Vector2::Distance(joints[i], bridgePoint);
        // The strict comparison keeps the earliest joint on a tie; with no joints the result stays
        // null and the point zero.
        if (d < bestDistance)
        {
            bestDistance = d;
            best = jointParts[i];
            found = joints[i];
        }
    }
    jointPoint = found;
    return best;
}

Ref<System::Object> TestBridgeSite::FindNearestLinkPoint(Vector2 bridgePoint, ScriptRuntime::Out<Vector2> linkPoint)
{
    Ref<System::Object> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    Vector2 found{};
    for (size_t i = 0; i < links.size(); ++i)
    {
        const Vector2 a = links[i].first;
        const Vector2 ab = links[i].second - a;
        // This is the squared length, which the projection divides by; a link of zero length takes
        // t = 0, its first end. For a link from (0,0) to (4,0) and the point (1,3), t = 4/16 =
        // 0.25 and the nearest point is (1,0).
        const float length = ab.x * ab.x + ab.y * ab.y;
        const float t = length == 0.0f ? 0.0f
                                       : std::clamp(((bridgePoint.x - a.x) * ab.x + (bridgePoint.y - a.y) * ab.y) / length,
                                                    0.0f, 1.0f);
        const Vector2 p = a + ab * t;
        const float d = Vector2::Distance(p, bridgePoint);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = linkParts[i];
            found = p;
        }
    }
    linkPoint = found;
    return best;
}

Ref<TestBridgePart> TestBridgeSite::AddJoint(Vector2 world)
{
    Ref<TestBridgePart> part = ScriptRuntime::New<TestBridgePart>();
    part->index = static_cast<int32_t>(joints.size());
    joints.push_back(world * 0.5f);
    jointParts.push_back(part);
    return part;
}

Ref<TestBridgePart> TestBridgeSite::AddLink(Vector2 worldA, Vector2 worldB)
{
    Ref<TestBridgePart> part = ScriptRuntime::New<TestBridgePart>();
    // Joints and links are numbered separately, both from 0, so isLink is needed to tell equal
    // indices apart.
    part->index = static_cast<int32_t>(links.size());
    part->isLink = true;
    links.emplace_back(worldA * 0.5f, worldB * 0.5f);
    linkParts.push_back(part);
    return part;
}

void TestCursor::UpdateCursor(bool skipJoints, float radiusScale)
{
    ++updates;
    lastSkipJoints = skipJoints;
    lastRadiusScale = radiusScale;
}

Ref<System::Object> TestCursor::TargetAt(Vector2 screenPoint)
{
    return pick ? pick(screenPoint) : Ref<System::Object>();
}
} // namespace GameTests
