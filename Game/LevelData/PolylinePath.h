#pragma once
// PolylinePath: the route of a path object. Its points lie in the component's local x-y plane, in travel
// order, each with its distance along the path in world units (cumulative; the first point's is 0 for an
// open path and the whole length for a closed one, whose closing segment runs back to the first point).
// SetPoints stores a copy, recomputes the distances and the length, then raises Changed. Positions at a
// distance come back in world space. Scene data; main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// A point of a path: its local position and its distance along the path.
struct PathPoint
{
    SCRIPT_STRUCT(PathPoint)
    float x = 0.0f;
    float y = 0.0f;
    float distance = 0.0f;

    void Ctor(float px, float py, float d)
    {
        x = px;
        y = py;
        distance = d;
    }
};

class PolylinePath final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PolylinePath, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    int32_t get_Count() { return points->Count(); }
    // Point i in world x and y.
    QuarnEngine::Vector2 GetPoint(int32_t index);

    // The points' distances given are ignored; a null list stores an empty path.
    void SetPoints(Ref<System::Collections::Generic::List<PathPoint>> newPoints, bool isClosed);
    // A local point (x, y, 0) through the object's transform, and back (x and y of the local position).
    QuarnEngine::Vector3 TransformPoint(QuarnEngine::Vector2 local);
    QuarnEngine::Vector2 InverseTransformPoint(QuarnEngine::Vector3 world);
    // The world position at distance d: an empty path gives (0, 0, 0), one point that point; a closed
    // path wraps d into [0, length) (in thousandths), an open one clamps it into [0, length].
    QuarnEngine::Vector3 GetPointAtDistance(float d);
    // The unit normal at d: the chord from the point at d - w to the point at d + w turned by +90
    // degrees (open: the ends clamp to d and to the length).
    QuarnEngine::Vector2 GetNormalAtDistance(float d, float w);

    SCRIPT_EVENT(Changed, System::Action<>)
    bool closed = false;
    float length = 0.0f;
    Ref<System::Collections::Generic::List<PathPoint>> points;
};
} // namespace Brenvik
