#pragma once
// The animation runtime's four-lane vector: positions and scales (three lanes used, the fourth kept
// in the 16 bytes), quaternions (x, y, z, w) and the arithmetic the blends need. Plain value.
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kinetra
{
struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
    friend bool operator==(const float4&, const float4&) = default;
};

inline float4 operator+(const float4& a, const float4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline float4 operator-(const float4& a, const float4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline float4 operator*(float s, const float4& a)
{
    return {s * a.x, s * a.y, s * a.z, s * a.w};
}
inline float Dot(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline bool SignBitSet(float value)
{
    return std::signbit(value);
}

inline float4 QuaternionIdentity()
{
    return {0, 0, 0, 1};
}
inline float4 Conjugate(const float4& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}
// The Hamilton product a * b.
inline float4 QuaternionMultiply(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The hardware's reciprocal square root estimate refined by two Newton-Raphson steps.
inline float ReciprocalSquareRoot(float value)
{
#if defined(__SSE__)
    float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(value)));
#else
    float estimate = 1.0f / std::sqrt(value);
#endif
    estimate = estimate * (1.5f - 0.5f * value * estimate * estimate);
    estimate = estimate * (1.5f - 0.5f * value * estimate * estimate);
    return estimate;
}

// A zero-length quaternion (a sum whose every weight was zero) becomes the identity rotation
// rather than four NaNs.
inline float4 Normalize(const float4& q)
{
    const float lengthSquared = Dot(q, q);
    if (!(lengthSquared > 0.0f))
        return QuaternionIdentity();
    return ReciprocalSquareRoot(lengthSquared) * q;
}

// q at unit length without a guard: a zero quaternion gives NaNs, which only all-zero input can give.
inline float4 NormalizeUnguarded(const float4& q)
{
    return ReciprocalSquareRoot(Dot(q, q)) * q;
}

// The translation, rotation and scale of a transform; the identity keeps the scale's fourth lane at 1
// (so lane-wise products and reciprocals of scales stay finite).
struct xform
{
    float4 t;
    float4 q = QuaternionIdentity();
    float4 s{1, 1, 1, 1};

    static const char* GetTypeString() { return "xform"; }
    static constexpr bool kMayHoldReferences = false;
    // "t" and "s" stored as float3, "q" as float4 (40 bytes streamed); defined with the stored forms
    // in memory/BlobTransfer.h.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A rotation pulled toward identity by w.
inline float4 WeightedQuaternion(const float4& q, float w)
{
    return Normalize({w * q.x, w * q.y, w * q.z, q.w});
}
} // namespace kinetra
