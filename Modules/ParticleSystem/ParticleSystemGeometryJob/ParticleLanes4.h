#pragma once
// Four floats, one per particle of a quad group: the four-wide arithmetic of the quad writers, in
// SSE where the target has it and in lane loops elsewhere. Each operation rounds as the scalar one
// does, so a formula written on lanes gives each lane the bits the scalar formula gives. Any thread.
#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/Vector3f.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct Lanes4
{
#if defined(__SSE2__)
    __m128 v;
    static Lanes4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
    static Lanes4 Splat(float s) { return {_mm_set1_ps(s)}; }
    static Lanes4 Set(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
    void Store(float* p) const { _mm_storeu_ps(p, v); }
    friend Lanes4 operator+(Lanes4 a, Lanes4 b) { return {_mm_add_ps(a.v, b.v)}; }
    friend Lanes4 operator-(Lanes4 a, Lanes4 b) { return {_mm_sub_ps(a.v, b.v)}; }
    friend Lanes4 operator*(Lanes4 a, Lanes4 b) { return {_mm_mul_ps(a.v, b.v)}; }
    friend Lanes4 operator-(Lanes4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
    // Per lane: a where the lane's x > limit, else b.
    static Lanes4 SelectAbove(Lanes4 x, float limit, Lanes4 a, Lanes4 b)
    {
        const __m128 mask = _mm_cmpgt_ps(x.v, _mm_set1_ps(limit));
        return {_mm_or_ps(_mm_and_ps(mask, a.v), _mm_andnot_ps(mask, b.v))};
    }
    // std::min on each lane: b where b < a, else a (a NaN in a stays).
    static Lanes4 Min(Lanes4 a, Lanes4 b) { return {_mm_min_ps(b.v, a.v)}; }
    // std::max on each lane: b where a < b, else a.
    static Lanes4 Max(Lanes4 a, Lanes4 b) { return {_mm_max_ps(b.v, a.v)}; }
    // Whether any lane's x > limit.
    static bool AnyAbove(Lanes4 x, float limit) { return _mm_movemask_ps(_mm_cmpgt_ps(x.v, _mm_set1_ps(limit))) != 0; }
    // ReciprocalSqrtNewton on each lane.
    static Lanes4 ReciprocalSqrt(Lanes4 x)
    {
        const __m128 estimate = _mm_rsqrt_ps(x.v);
        const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f);
        __m128 r = _mm_mul_ps(
            estimate, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, x.v), estimate), estimate)));
        r = _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, x.v), r), r)));
        const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x.v);
        const __m128 unrefined = _mm_or_ps(_mm_cmpeq_ps(x.v, _mm_setzero_ps()),
                                           _mm_cmpeq_ps(magnitude, _mm_set1_ps(INFINITY)));
        return {_mm_or_ps(_mm_and_ps(unrefined, estimate), _mm_andnot_ps(unrefined, r))};
    }
#else
    float v[4];
    static Lanes4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static Lanes4 Splat(float s) { return {{s, s, s, s}}; }
    static Lanes4 Set(float a, float b, float c, float d) { return {{a, b, c, d}}; }
    void Store(float* p) const
    {
        for (int lane = 0; lane < 4; ++lane)
            p[lane] = v[lane];
    }
    template <class Op> static Lanes4 Each(Op op)
    {
        Lanes4 r;
        for (int lane = 0; lane < 4; ++lane)
            r.v[lane] = op(lane);
        return r;
    }
    friend Lanes4 operator+(Lanes4 a, Lanes4 b) { return Each([&](int l) { return a.v[l] + b.v[l]; }); }
    friend Lanes4 operator-(Lanes4 a, Lanes4 b) { return Each([&](int l) { return a.v[l] - b.v[l]; }); }
    friend Lanes4 operator*(Lanes4 a, Lanes4 b) { return Each([&](int l) { return a.v[l] * b.v[l]; }); }
    friend Lanes4 operator-(Lanes4 a) { return Each([&](int l) { return -a.v[l]; }); }
    static Lanes4 SelectAbove(Lanes4 x, float limit, Lanes4 a, Lanes4 b)
    {
        return Each([&](int l) { return x.v[l] > limit ? a.v[l] : b.v[l]; });
    }
    static Lanes4 Min(Lanes4 a, Lanes4 b) { return Each([&](int l) { return b.v[l] < a.v[l] ? b.v[l] : a.v[l]; }); }
    static Lanes4 Max(Lanes4 a, Lanes4 b) { return Each([&](int l) { return a.v[l] < b.v[l] ? b.v[l] : a.v[l]; }); }
    static bool AnyAbove(Lanes4 x, float limit)
    {
        bool any = false;
        for (int lane = 0; lane < 4; ++lane)
            any = any || x.v[lane] > limit;
        return any;
    }
    static Lanes4 ReciprocalSqrt(Lanes4 x) { return Each([&](int l) { return ReciprocalSqrtNewton(x.v[l]); }); }
#endif
};

// Three lanes: one vector per particle of the group.
struct Vector3Lanes4
{
    Lanes4 x, y, z;

    static Vector3Lanes4 Splat(float x, float y, float z)
    {
        return {Lanes4::Splat(x), Lanes4::Splat(y), Lanes4::Splat(z)};
    }
    friend Vector3Lanes4 operator+(const Vector3Lanes4& a, const Vector3Lanes4& b)
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend Vector3Lanes4 operator-(const Vector3Lanes4& a, const Vector3Lanes4& b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend Vector3Lanes4 operator*(const Vector3Lanes4& a, Lanes4 s) { return {a.x * s, a.y * s, a.z * s}; }
    // One vector per lane, gathered value by value.
    static Vector3Lanes4 Set(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d)
    {
        return {Lanes4::Set(a.x, b.x, c.x, d.x), Lanes4::Set(a.y, b.y, c.y, d.y), Lanes4::Set(a.z, b.z, c.z, d.z)};
    }
    static Vector3Lanes4 Load(const float (&v)[3][4])
    {
        return {Lanes4::Load(v[0]), Lanes4::Load(v[1]), Lanes4::Load(v[2])};
    }
    void Store(float (&v)[3][4]) const
    {
        x.Store(v[0]);
        y.Store(v[1]);
        z.Store(v[2]);
    }
};

inline Lanes4 Dot(const Vector3Lanes4& a, const Vector3Lanes4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector3Lanes4 Cross(const Vector3Lanes4& a, const Vector3Lanes4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// NormalizeOr on each lane: v normalised, or the fallback where its squared length is at most 1e-30.
inline Vector3Lanes4 NormalizeOr(const Vector3Lanes4& v, const Vector3Lanes4& fallback)
{
    const Lanes4 length2 = Dot(v, v);
    const Vector3Lanes4 unit = v * Lanes4::ReciprocalSqrt(length2);
    return {Lanes4::SelectAbove(length2, 1e-30f, unit.x, fallback.x),
            Lanes4::SelectAbove(length2, 1e-30f, unit.y, fallback.y),
            Lanes4::SelectAbove(length2, 1e-30f, unit.z, fallback.z)};
}
