#pragma once
// QuarnEngine.Vector3: the three-float value type of positions, directions and scales across the script
// API. Natives and the engine see it as its Vector3f (12 bytes). == is tolerant (a squared distance below
// 1e-10), Equals exact; normalising gives zero below length 1e-5; angles of degenerate vectors are 0.
// Slerp and OrthoNormalize call natives. Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cmath>
#include <cstdint>

namespace QuarnEngine
{
struct Vector4;

struct Vector3
{
    SCRIPT_STRUCT(Vector3)
    float x;
    float y;
    float z;

    void Ctor(float newX, float newY, float newZ);
    void Ctor(float newX, float newY);
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    // The small arithmetic inline: meshes and layouts call it for every vertex.
    float get_magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float get_sqrMagnitude() const { return x * x + y * y + z * z; }
    void Normalize() { *this = Normalize(*this); }
    Vector3 get_normalized() const { return Normalize(*this); }
    bool Equals(Vector3 other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    static Vector3 get_zero() { return Vector3{0.0f, 0.0f, 0.0f}; }
    static Vector3 get_one() { return Vector3{1.0f, 1.0f, 1.0f}; }
    static Vector3 get_up() { return Vector3{0.0f, 1.0f, 0.0f}; }
    static Vector3 get_down() { return Vector3{0.0f, -1.0f, 0.0f}; }
    static Vector3 get_left() { return Vector3{-1.0f, 0.0f, 0.0f}; }
    static Vector3 get_right() { return Vector3{1.0f, 0.0f, 0.0f}; }
    static Vector3 get_forward() { return Vector3{0.0f, 0.0f, 1.0f}; }
    static Vector3 get_back() { return Vector3{0.0f, 0.0f, -1.0f}; }
    static Vector3 get_positiveInfinity();
    static Vector3 get_negativeInfinity();

    static float Magnitude(Vector3 vector) { return vector.get_magnitude(); }
    static float SqrMagnitude(Vector3 vector) { return vector.get_sqrMagnitude(); }
    // Each component divided by the length (not multiplied by its reciprocal).
    static Vector3 Normalize(Vector3 value)
    {
        constexpr float kNormalizeEpsilon = 0.00001f;
        const float length = value.get_magnitude();
        return length > kNormalizeEpsilon ? value / length : get_zero();
    }
    static float Dot(Vector3 lhs, Vector3 rhs) { return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z; }
    static Vector3 Cross(Vector3 lhs, Vector3 rhs)
    {
        return Vector3{lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x};
    }
    static Vector3 Scale(Vector3 a, Vector3 b);
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static void OrthoNormalize(Vector3& normal, Vector3& tangent);
    static float Distance(Vector3 a, Vector3 b);
    static float Angle(Vector3 from, Vector3 to);
    static Vector3 Project(Vector3 vector, Vector3 onNormal);
    static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal);
    static Vector3 Min(Vector3 lhs, Vector3 rhs);
    static Vector3 Max(Vector3 lhs, Vector3 rhs);

    static Vector3 op_Addition(Vector3 a, Vector3 b);
    static Vector3 op_Subtraction(Vector3 a, Vector3 b);
    static Vector3 op_UnaryNegation(Vector3 a);
    static Vector3 op_Multiply(Vector3 a, float d);
    static Vector3 op_Multiply(float d, Vector3 a);
    static Vector3 op_Division(Vector3 a, float d);
    static bool op_Equality(Vector3 lhs, Vector3 rhs)
    {
        constexpr float kEqualitySqrEpsilon = 9.99999944e-11f; // 1e-5 squared
        const float dx = lhs.x - rhs.x;
        const float dy = lhs.y - rhs.y;
        const float dz = lhs.z - rhs.z;
        return dx * dx + dy * dy + dz * dz < kEqualitySqrEpsilon;
    }
    static bool op_Inequality(Vector3 lhs, Vector3 rhs) { return !op_Equality(lhs, rhs); }
    // Narrowing: w is dropped.
    static Vector3 op_Implicit(Vector4 v);

    // The arithmetic inline (the script operators above call these): text layout and meshes use them
    // for every vertex.
    friend Vector3 operator+(Vector3 a, Vector3 b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator-(Vector3 a) { return Vector3{-a.x, -a.y, -a.z}; }
    friend Vector3 operator*(Vector3 a, float d) { return Vector3{a.x * d, a.y * d, a.z * d}; }
    friend Vector3 operator*(float d, Vector3 a) { return a * d; }
    friend Vector3 operator/(Vector3 a, float d) { return Vector3{a.x / d, a.y / d, a.z / d}; }
    friend bool operator==(Vector3 a, Vector3 b) { return op_Equality(a, b); }
    friend bool operator!=(Vector3 a, Vector3 b) { return op_Inequality(a, b); }
};
} // namespace QuarnEngine
