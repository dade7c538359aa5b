#pragma once
// LevelPath: a level object's path, a polyline of world points walked by distance from its first point.
// PointAt clamps the distance to 0..length; DirectionAt is the unit direction from the point at the
// distance to the point one sample step further (from one step back at the far end). A path of one
// point or none has length 0, every point at its first point (the origin when empty) and direction 0.
// SetPoints raises Changed. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

class LevelPath final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelPath, Ostrevan::ExtendedBehaviour)

public:
    void SetPoints(Ref<System::Collections::Generic::List<Vector2>> value);
    Vector2 PointAt(float distance);
    Vector2 DirectionAt(float distance, float sampleStep);
    float get_length() { return length; }

    SCRIPT_EVENT(Changed, System::Action<>)

    Ref<System::Collections::Generic::List<Vector2>> points;
    float length = 0.0f;
};
} // namespace Brenvik
