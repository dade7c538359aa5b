#pragma once
// Three floats: positions, directions, scales and Euler angles (radians, each angle on its own
// axis). Plain value type, any thread.
#include <cmath>
#include <limits>

struct Vector3f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    // Component i: 0 x, 1 y, 2 z. Selected rather than indexed past x, so no pointer arithmetic
    // leaves the member it started from.
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    constexpr Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    constexpr Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    friend constexpr Vector3f operator+(Vector3f a, const Vector3f& b) { return a += b; }
    friend constexpr Vector3f operator-(Vector3f a, const Vector3f& b) { return a -= b; }
    friend constexpr Vector3f operator-(const Vector3f& a) { return Vector3f(-a.x, -a.y, -a.z); }
    friend constexpr Vector3f operator*(Vector3f a, float s) { return a *= s; }
    friend constexpr Vector3f operator*(float s, Vector3f a) { return a *= s; }
    friend constexpr Vector3f operator/(Vector3f a, float s) { return a /= s; }
    friend constexpr bool operator==(const Vector3f& a, const Vector3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    // Process-wide constants; constant-initialised, so they exist before any start-up code runs.
    static const Vector3f Zero;
    static const Vector3f One;
    static const Vector3f AxisX;
    static const Vector3f AxisY;
    static const Vector3f AxisZ;
    static const Vector3f Infinity;
};

inline constexpr Vector3f Vector3f::Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3f Vector3f::AxisX{1.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::AxisY{0.0f, 1.0f, 0.0f};
inline constexpr Vector3f Vector3f::AxisZ{0.0f, 0.0f, 1.0f};
inline constexpr Vector3f Vector3f::Infinity{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::infinity()};

constexpr float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
constexpr Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
constexpr float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(Dot(v, v)); }
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
constexpr Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) { return a + (b - a) * t; }

inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
