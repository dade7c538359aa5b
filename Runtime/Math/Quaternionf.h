#pragma once
// A rotation as a unit quaternion: x, y, z the vector part, w the scalar part. The product a * b
// is the rotation that applies b first, then a. Plain value type, any thread.
#include "Runtime/Math/Vector3f.h"

#include <cmath>

struct Quaternionf
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternionf Identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    // Component i: 0 x, 1 y, 2 z, 3 w (the order of the stored floats).
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    // Component-wise arithmetic, for blending and for curves that treat a rotation as four numbers.
    constexpr Quaternionf& operator+=(const Quaternionf& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    constexpr Quaternionf& operator-=(const Quaternionf& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    constexpr Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr Quaternionf& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }

    friend constexpr Quaternionf operator+(Quaternionf a, const Quaternionf& b) { return a += b; }
    friend constexpr Quaternionf operator-(Quaternionf a, const Quaternionf& b) { return a -= b; }
    friend constexpr Quaternionf operator-(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, -q.w); }
    friend constexpr Quaternionf operator*(Quaternionf a, float s) { return a *= s; }
    friend constexpr Quaternionf operator*(float s, Quaternionf a) { return a *= s; }
    friend constexpr Quaternionf operator/(Quaternionf a, float s) { return a /= s; }
    friend constexpr bool operator==(const Quaternionf& a, const Quaternionf& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }

    // Hamilton product.
    friend constexpr Quaternionf operator*(const Quaternionf& p, const Quaternionf& q)
    {
        return Quaternionf(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                           p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
                           p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x,
                           p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
    }
};

constexpr float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
constexpr Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }

// The vector rotated by a unit quaternion (q v q*), without building a matrix.
constexpr Vector3f RotateVectorByQuaternion(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}
