#pragma once
// Four floats: shader vectors, homogeneous points, and the "four values at once" arguments of the
// curve and gradient evaluators. Plain value type, any thread.

struct Vector4f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    constexpr explicit Vector4f(float all) : x(all), y(all), z(all), w(all) {}

    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    constexpr Vector4f& operator+=(const Vector4f& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    constexpr Vector4f& operator-=(const Vector4f& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    constexpr Vector4f& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }

    friend constexpr Vector4f operator+(Vector4f a, const Vector4f& b) { return a += b; }
    friend constexpr Vector4f operator-(Vector4f a, const Vector4f& b) { return a -= b; }
    friend constexpr Vector4f operator*(Vector4f a, float s) { return a *= s; }
    friend constexpr bool operator==(const Vector4f& a, const Vector4f& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};

constexpr float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
