#pragma once
// QuarnEngine.Vector4: four floats (16 bytes, the engine's Vector4f): homogeneous points, tangents and
// packed shader parameters. == is tolerant (a squared distance below 1e-10), Equals exact; normalising
// gives zero below length 1e-5. Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct Vector2;
struct Vector3;

struct Vector4
{
    SCRIPT_STRUCT(Vector4)
    float x;
    float y;
    float z;
    float w;

    void Ctor(float newX, float newY, float newZ, float newW);
    void Ctor(float newX, float newY);
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    float get_sqrMagnitude() const;
    Vector4 get_normalized() const;
    bool Equals(Vector4 other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    static Vector4 get_zero() { return Vector4{0.0f, 0.0f, 0.0f, 0.0f}; }
    static Vector4 get_one() { return Vector4{1.0f, 1.0f, 1.0f, 1.0f}; }
    static Vector4 get_positiveInfinity();
    static Vector4 get_negativeInfinity();

    static float Magnitude(Vector4 a);
    static Vector4 Normalize(Vector4 a);
    static float Dot(Vector4 a, Vector4 b);
    static Vector4 op_Multiply(Vector4 a, float d);
    static Vector4 op_Division(Vector4 a, float d);
    static bool op_Equality(Vector4 lhs, Vector4 rhs);
    static bool op_Inequality(Vector4 lhs, Vector4 rhs);
    static Vector4 op_Implicit(Vector3 v);
    static Vector4 op_Implicit(Vector2 v);
    // The narrowing conversions to Vector3 and Vector2 are declared by those types: here they would
    // differ only in their result, which C++ cannot overload on.

    friend Vector4 operator*(Vector4 a, float d) { return op_Multiply(a, d); }
    friend Vector4 operator/(Vector4 a, float d) { return op_Division(a, d); }
    friend bool operator==(Vector4 a, Vector4 b) { return op_Equality(a, b); }
    friend bool operator!=(Vector4 a, Vector4 b) { return op_Inequality(a, b); }
};
} // namespace QuarnEngine
