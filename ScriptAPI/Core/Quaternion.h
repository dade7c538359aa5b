#pragma once
// QuarnEngine.Quaternion: the rotation type of the script API, (x, y, z, w) with the vector part first
// (16 bytes, the engine's Quaternionf). Products, equality (a dot product above 0.999999) and the Euler
// wrap compute here; building, inverting, interpolating and decomposing call natives. Euler angles are
// degrees, applied z first, then x, then y. Nothing normalises: most members expect a unit quaternion.
// Plain values, any thread.
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct Quaternion
{
    SCRIPT_STRUCT(Quaternion)
    float x;
    float y;
    float z;
    float w;

    void Ctor(float newX, float newY, float newZ, float newW);
    Vector3 get_eulerAngles() const;
    void set_eulerAngles(Vector3 value);
    void SetLookRotation(Vector3 view, Vector3 up);
    bool Equals(Quaternion other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    static Quaternion get_identity() { return Quaternion{0.0f, 0.0f, 0.0f, 1.0f}; }
    static float Dot(Quaternion a, Quaternion b);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion LookRotation(Vector3 forward);
    static Quaternion Inverse(Quaternion rotation);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);

    static Quaternion op_Multiply(Quaternion lhs, Quaternion rhs);
    static Vector3 op_Multiply(Quaternion rotation, Vector3 point);
    static bool op_Equality(Quaternion lhs, Quaternion rhs);
    static bool op_Inequality(Quaternion lhs, Quaternion rhs);

    friend Quaternion operator*(Quaternion lhs, Quaternion rhs) { return op_Multiply(lhs, rhs); }
    friend Vector3 operator*(Quaternion rotation, Vector3 point) { return op_Multiply(rotation, point); }
    friend bool operator==(Quaternion a, Quaternion b) { return op_Equality(a, b); }
    friend bool operator!=(Quaternion a, Quaternion b) { return op_Inequality(a, b); }

    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Vector3 Internal_MakePositive(Vector3 euler);

private:
    static bool IsEqualUsingDot(float dot);
};
} // namespace QuarnEngine
