/*
 * Declares both value types with their script-facing methods under the names the script side uses,
 * such as get_ and op_, and adds C++ operators on top. Those operators hold no arithmetic of their
 * own: each forwards to its op_ method, so C++ code and callers of the op_ methods get the same
 * result. Instances are changed only through their fields, Ctor, the setters and Normalize; the
 * static methods return new values, and SmoothDamp also updates the velocity passed to it.
 */
#pragma once
// QuarnEngine.Vector2 and QuarnEngine.Vector2Int: the two-component value types of positions, sizes and
// directions in 2D. Natives and the engine see Vector2 as its Vector2f (two floats, 8 bytes). == is
// tolerant (a squared distance below 1e-10), Equals exact; normalising gives zero below length 1e-5.
// Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// Forward declarations are enough for the conversions declared below; a source file that defines
// or calls them needs the full types.
struct Vector3;
struct Vector4;

struct Vector2
{
    // The order of the fields matters: initialisers such as Vector2{v.x, v.y} fill them by
    // position.
    SCRIPT_STRUCT(Vector2)
    float x;
    float y;

    // An ordinary method that overwrites an existing value, not a C++ constructor, so the struct
    // can still be filled with braces.
    void Ctor(float newX, float newY);
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    float get_magnitude() const;
    float get_sqrMagnitude() const;
    float SqrMagnitude() const;
    // Changes this vector in place, whereas get_normalized leaves it alone and returns the result.
    void Normalize();
    Vector2 get_normalized() const;
    // The exact comparison; use it, not ==, wherever the result must agree with GetHashCode.
    bool Equals(Vector2 other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;
    // Each component alone in the given number format, then "(x, y)".
    ScriptRuntime::Ref<System::String> ToString(ScriptRuntime::Ref<System::String> format) const;

    static Vector2 get_zero() { return Vector2{0.0f, 0.0f}; }
    static Vector2 get_one() { return Vector2{1.0f, 1.0f}; }
    static Vector2 get_up() { return Vector2{0.0f, 1.0f}; }
    static Vector2 get_down() { return Vector2{0.0f, -1.0f}; }
    static Vector2 get_left() { return Vector2{-1.0f, 0.0f}; }
    static Vector2 get_right() { return Vector2{1.0f, 0.0f}; }
    static Vector2 get_positiveInfinity();
    static Vector2 get_negativeInfinity();

    static float Dot(Vector2 lhs, Vector2 rhs);
    // Multiplies component by component, as the operator * of two vectors does; Dot is the one
    // that gives a single number.
    static Vector2 Scale(Vector2 a, Vector2 b);
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static float Distance(Vector2 a, Vector2 b);
    // In degrees from 0 to 180, whichever argument comes first; SignedAngle adds the direction of
    // the turn.
    static float Angle(Vector2 from, Vector2 to);
    static float SignedAngle(Vector2 from, Vector2 to);
    static Vector2 ClampMagnitude(Vector2 vector, float maxLength);
    static Vector2 Max(Vector2 lhs, Vector2 rhs);
    // The caller keeps currentVelocity between steps and passes the same variable again; resetting
    // it each time would restart the motion from rest.
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);

    static Vector2 op_Addition(Vector2 a, Vector2 b);
    static Vector2 op_Subtraction(Vector2 a, Vector2 b);
    static Vector2 op_UnaryNegation(Vector2 a);
    static Vector2 op_Multiply(Vector2 a, Vector2 b);
    static Vector2 op_Division(Vector2 a, Vector2 b);
    static Vector2 op_Multiply(Vector2 a, float d);
    static Vector2 op_Multiply(float d, Vector2 a);
    static Vector2 op_Division(Vector2 a, float d);
    static bool op_Equality(Vector2 lhs, Vector2 rhs);
    static bool op_Inequality(Vector2 lhs, Vector2 rhs);
    // The overloads are told apart by parameter type. Going to Vector3 sets z to 0, so a trip from
    // Vector3 to Vector2 and back loses z.
    static Vector2 op_Implicit(Vector3 v);
    static Vector3 op_Implicit(Vector2 v);
    // Narrowing: z and w are dropped.
    static Vector2 op_Implicit(Vector4 v);

    // Friends defined inside the struct are found through their argument types, so no using
    // declaration is needed. A change to an op_ method reaches these as well.
    friend Vector2 operator+(Vector2 a, Vector2 b) { return op_Addition(a, b); }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return op_Subtraction(a, b); }
    friend Vector2 operator-(Vector2 a) { return op_UnaryNegation(a); }
    friend Vector2 operator*(Vector2 a, Vector2 b) { return op_Multiply(a, b); }
    friend Vector2 operator/(Vector2 a, Vector2 b) { return op_Division(a, b); }
    friend Vector2 operator*(Vector2 a, float d) { return op_Multiply(a, d); }
    friend Vector2 operator*(float d, Vector2 a) { return op_Multiply(d, a); }
    friend Vector2 operator/(Vector2 a, float d) { return op_Division(a, d); }
    friend bool operator==(Vector2 a, Vector2 b) { return op_Equality(a, b); }
    friend bool operator!=(Vector2 a, Vector2 b) { return op_Inequality(a, b); }
};

// The integer counterpart, where == and Equals agree because both compare exactly. It converts to
// Vector2, but no conversion back is declared, since that would need a choice of rounding.
struct Vector2Int
{
    SCRIPT_STRUCT(Vector2Int)
    int32_t m_X;
    int32_t m_Y;

    void Ctor(int32_t x, int32_t y);
    // Scripts see x and y as properties, while the stored fields are m_X and m_Y.
    int32_t get_x() const { return m_X; }
    void set_x(int32_t value) { m_X = value; }
    int32_t get_y() const { return m_Y; }
    void set_y(int32_t value) { m_Y = value; }
    bool Equals(Vector2Int other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    static Vector2Int get_zero() { return Vector2Int{0, 0}; }
    static Vector2Int get_one() { return Vector2Int{1, 1}; }
    static Vector2Int get_up() { return Vector2Int{0, 1}; }
    static Vector2Int get_down() { return Vector2Int{0, -1}; }
    static Vector2Int get_left() { return Vector2Int{-1, 0}; }
    static Vector2Int get_right() { return Vector2Int{1, 0}; }

    static Vector2Int Min(Vector2Int lhs, Vector2Int rhs);
    static Vector2Int Max(Vector2Int lhs, Vector2Int rhs);
    static Vector2 op_Implicit(Vector2Int v);
    // Addition and subtraction wrap around at the 32-bit limits instead of overflowing.
    static Vector2Int op_Addition(Vector2Int a, Vector2Int b);
    static Vector2Int op_Subtraction(Vector2Int a, Vector2Int b);
    static bool op_Equality(Vector2Int lhs, Vector2Int rhs);
    static bool op_Inequality(Vector2Int lhs, Vector2Int rhs);

    friend Vector2Int operator+(Vector2Int a, Vector2Int b) { return op_Addition(a, b); }
    friend Vector2Int operator-(Vector2Int a, Vector2Int b) { return op_Subtraction(a, b); }
    friend bool operator==(Vector2Int a, Vector2Int b) { return op_Equality(a, b); }
    friend bool operator!=(Vector2Int a, Vector2Int b) { return op_Inequality(a, b); }
};
} // namespace QuarnEngine
