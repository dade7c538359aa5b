#pragma once
// Small number and vector operations of the game: rounding to two or three decimals (half to even at the
// last kept digit), unclamped inverse interpolation, absolute values, the 2D cross product and layer
// membership of a mask. Any thread.
#include "ScriptAPI/Core/MathValueTypes.h"

namespace Ostrevan
{
class MathExtensions : public System::Object
{
    SCRIPT_CLASS(MathExtensions, System::Object)

public:
    using Vector2 = QuarnEngine::Vector2;
    using Vector3 = QuarnEngine::Vector3;

    static float Round2(float x);
    static float Round3(float x);
    // (v - a) / (b - a); a equal to b divides by zero.
    static float InverseLerpUnclamped(float a, float b, float v) { return (v - a) / (b - a); }
    static Vector2 Abs(Vector2 v);
    static Vector3 Abs(Vector3 v);
    static float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
    static bool Contains(QuarnEngine::LayerMask mask, int32_t layer);
};
} // namespace Ostrevan
