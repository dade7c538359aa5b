#pragma once
// The value of the rectangle slider: the four edges in the value range and the rotation about the view
// axis in degrees, counter-clockwise positive. A plain value; equal only when all five floats are.
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

struct RectSliderValue
{
    SCRIPT_STRUCT(RectSliderValue)
    float xMin;
    float xMax;
    float yMin;
    float yMax;
    float angle;

    float get_width() const { return xMax - xMin; }
    float get_height() const { return yMax - yMin; }
    QuarnEngine::Vector2 get_center() const { return QuarnEngine::Vector2{(xMin + xMax) / 2.0f, (yMin + yMax) / 2.0f}; }
    bool Equals(RectSliderValue other) const
    {
        return xMin == other.xMin && xMax == other.xMax && yMin == other.yMin && yMax == other.yMax &&
               angle == other.angle;
    }
    static bool op_Equality(RectSliderValue lhs, RectSliderValue rhs) { return lhs.Equals(rhs); }
    static bool op_Inequality(RectSliderValue lhs, RectSliderValue rhs) { return !lhs.Equals(rhs); }
};

// Listeners receive the new value.
using RectSliderEvent = QuarnEngine::Events::QuarnEventOf<RectSliderValue>;
} // namespace Ostrevan
