#pragma once
// Two floats: texture coordinates and 2D positions. Plain value type, any thread.
#include <cmath>

struct Vector2f
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    constexpr float& operator[](int i) { return i == 0 ? x : y; }
    constexpr float operator[](int i) const { return i == 0 ? x : y; }

    constexpr Vector2f& operator+=(const Vector2f& v) { x += v.x; y += v.y; return *this; }
    constexpr Vector2f& operator-=(const Vector2f& v) { x -= v.x; y -= v.y; return *this; }
    constexpr Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }

    friend constexpr Vector2f operator+(Vector2f a, const Vector2f& b) { return a += b; }
    friend constexpr Vector2f operator-(Vector2f a, const Vector2f& b) { return a -= b; }
    friend constexpr Vector2f operator-(const Vector2f& a) { return Vector2f(-a.x, -a.y); }
    friend constexpr Vector2f operator*(Vector2f a, float s) { return a *= s; }
    friend constexpr Vector2f operator*(float s, Vector2f a) { return a *= s; }
    friend constexpr bool operator==(const Vector2f& a, const Vector2f& b) { return a.x == b.x && a.y == b.y; }
};

constexpr float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
inline float Magnitude(const Vector2f& v) { return std::sqrt(Dot(v, v)); }
