/*
 * Draws crosses and open polylines as engine debug lines, and computes point lists for circles and
 * boxes without drawing them. CirclePoints output runs from point to point and repeats its first
 * point, so Polyline can draw it as a closed loop. BoxEdgePoints output is made of separate pairs
 * instead, so passing it to Polyline would add lines between unrelated edges. Nothing is kept
 * between calls.
 */
#include "Libraries/StandardScripts/Utilities/DebugDraw.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Quaternion.h"

#include <cmath>

namespace Ostrevan
{
namespace DebugDrawCpp
{
// Pi / 180 as a 32-bit float.
constexpr float kDegreesToRadians = 0.017453292f;
// Must equal 4 corners times 3 neighbours times 2 points, as BoxEdgePoints fills the array without
// a bounds check of its own.
constexpr int32_t kBoxPoints = 24;
} // namespace DebugDrawCpp

void DebugDraw::Cross(Vector3 position, Vector3 direction, float size, QuarnEngine::Color color, float duration,
                      bool depthTest)
{
    // The diagonals are laid out in the XY plane, whose normal is +Z, so turning +Z onto the
    // direction makes the cross face it.
    const QuarnEngine::Quaternion rotation =
        QuarnEngine::Quaternion::FromToRotation(Vector3{0.0f, 0.0f, 1.0f}, direction);
    const float half = size * 0.5f;
    const Vector3 a = (rotation * Vector3{1.0f, 1.0f, 0.0f}) * half;
    const Vector3 b = (rotation * Vector3{1.0f, -1.0f, 0.0f}) * half;
    QuarnEngine::Debug::DrawLine(position - a, position + a, color, duration, depthTest);
    QuarnEngine::Debug::DrawLine(position - b, position + b, color, duration, depthTest);
}

void DebugDraw::Polyline(ScriptRuntime::Ref<Points> points, QuarnEngine::Color color, float duration)
{
    if (!points)
        ScriptRuntime::ThrowNullReference();
    // Testing i + 1 keeps the second index inside the array, and an array of no points or one
    // point draws nothing.
    for (int32_t i = 0; i + 1 < points->Length(); ++i)
        QuarnEngine::Debug::DrawLine((*points)[i], (*points)[i + 1], color, duration, true);
}

ScriptRuntime::Ref<DebugDraw::Points> DebugDraw::CirclePoints(int32_t segments, Vector3 center, Vector3 axis1,
                                                              Vector3 axis2, float radius)
{
    ScriptRuntime::Ref<Points> points = Points::New(segments + 1);
    // With 4 segments the step is 90 degrees and the loop writes 5 points, at 0, 90, 180, 270 and
    // 360. The last is computed rather than copied, so it meets the first only up to float
    // rounding.
    const float step = 360.0f / static_cast<float>(segments);
    for (int32_t i = 0; i <= segments; ++i)
    {
        const float angle = step * static_cast<float>(i) * DebugDrawCpp::kDegreesToRadians;
        (*points)[i] = center + axis1 * (std::cos(angle) * radius) + axis2 * (std::sin(angle) * radius);
    }
    return points;
}

ScriptRuntime::Ref<DebugDraw::Points> DebugDraw::CirclePoints(int32_t segments, Vector3 center, Vector3 normal,
                                                              float radius)
{
    const Vector3 right{1.0f, 0.0f, 0.0f};
    const Vector3 reference = Vector3::Dot(right, normal) == 1.0f ? Vector3{0.0f, 1.0f, 0.0f} : right;
    const Vector3 axis1 = Vector3::Cross(reference, normal).get_normalized();
    // Not normalized: axis1 is a unit vector across the normal, so axis2 takes the normal's
    // length. Pass a unit normal, or the circle becomes an ellipse. A normal of (0, 0, 1) gives
    // axis1 (0, -1, 0) and axis2 (1, 0, 0).
    const Vector3 axis2 = Vector3::Cross(normal, axis1);
    return CirclePoints(segments, center, axis1, axis2, radius);
}

ScriptRuntime::Ref<DebugDraw::Points> DebugDraw::BoxEdgePoints(QuarnEngine::Bounds bounds)
{
    const Vector3 lo = bounds.get_min();
    const Vector3 hi = bounds.get_max();
    // Four corners no two of which share an edge; each with its neighbours across x, y and z.
    const Vector3 corners[] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}};
    ScriptRuntime::Ref<Points> points = Points::New(DebugDrawCpp::kBoxPoints);
    int32_t at = 0;
    // Every edge of a box joins one of these four corners to one of the other four, so three edges
    // per corner yield all 12, each once.
    for (const Vector3& corner : corners)
    {
        // Each neighbour flips one coordinate to the opposite side. The exact float comparisons
        // hold because the corners were copied from lo and hi. A box that is flat along an axis
        // still gives 24 points, some pairs having zero length.
        const Vector3 neighbours[] = {{corner.x == lo.x ? hi.x : lo.x, corner.y, corner.z},
                                      {corner.x, corner.y == lo.y ? hi.y : lo.y, corner.z},
                                      {corner.x, corner.y, corner.z == lo.z ? hi.z : lo.z}};
        for (const Vector3& neighbour : neighbours)
        {
            (*points)[at++] = corner;
            (*points)[at++] = neighbour;
        }
    }
    return points;
}
} // namespace Ostrevan
