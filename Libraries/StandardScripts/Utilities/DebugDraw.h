#pragma once
// Debugging lines through Debug.DrawLine (which the player itself does not draw), and point lists for
// circles and box outlines that callers draw or use otherwise. Angles in degrees. Main thread for the
// drawing, any thread for the point lists.
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class DebugDraw : public System::Object
{
    SCRIPT_CLASS(DebugDraw, System::Object)

public:
    using Vector3 = QuarnEngine::Vector3;
    using Points = System::Array<QuarnEngine::Vector3>;

    // Two segments along the diagonals of a square of the size, centred on the position and facing the
    // direction (each size * sqrt(2) long).
    static void Cross(Vector3 position, Vector3 direction, float size, QuarnEngine::Color color, float duration,
                      bool depthTest);
    // One line from each point to the next, depth tested. A null array raises NullReferenceException.
    static void Polyline(ScriptRuntime::Ref<Points> points, QuarnEngine::Color color, float duration);
    // segments + 1 points, the last repeating the first: centre + (axis1 cos a + axis2 sin a) * radius, the
    // axes taken as given. No segments gives one point of NaNs.
    static ScriptRuntime::Ref<Points> CirclePoints(int32_t segments, Vector3 center, Vector3 axis1, Vector3 axis2,
                                                   float radius);
    // The same around the normal, with axes built from the right axis (the up axis when the normal is right).
    static ScriptRuntime::Ref<Points> CirclePoints(int32_t segments, Vector3 center, Vector3 normal, float radius);
    // The box's 12 edges as 24 start and end points.
    static ScriptRuntime::Ref<Points> BoxEdgePoints(QuarnEngine::Bounds bounds);
};
} // namespace Ostrevan
