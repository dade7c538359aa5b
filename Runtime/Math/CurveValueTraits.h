#pragma once
// What the curve code needs to know about each value type: its float components, its zero, and
// whether an infinite slope steps each component on its own or the value as a whole. A rotation
// steps as a whole, because holding some components of a quaternion while others move is not a
// rotation in between the two keys.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

template <class T>
struct CurveValueTraits;

template <>
struct CurveValueTraits<float>
{
    static constexpr int kComponentCount = 1;
    static constexpr bool kStepsAsWhole = false;
    static constexpr float Splat(float v) { return v; }
    static constexpr float Get(const float& value, int) { return value; }
    static constexpr float& Get(float& value, int) { return value; }
};

template <>
struct CurveValueTraits<Vector3f>
{
    static constexpr int kComponentCount = 3;
    static constexpr bool kStepsAsWhole = false;
    static constexpr Vector3f Splat(float v) { return Vector3f(v, v, v); }
    static constexpr float Get(const Vector3f& value, int i) { return value[i]; }
    static constexpr float& Get(Vector3f& value, int i) { return value[i]; }
};

template <>
struct CurveValueTraits<Quaternionf>
{
    static constexpr int kComponentCount = 4;
    static constexpr bool kStepsAsWhole = true;
    static constexpr Quaternionf Splat(float v) { return Quaternionf(v, v, v, v); }
    static constexpr float Get(const Quaternionf& value, int i) { return value[i]; }
    static constexpr float& Get(Quaternionf& value, int i) { return value[i]; }
};
