#pragma once
// The sine and cosine every particle kernel uses, for angles in turns (radians x 0.15915494): a
// polynomial on the distance to the nearest quarter turn, exact 0, 1 and -1 at whole quarter turns
// and within about 3e-6 elsewhere, so the same input gives the same bits on every machine.
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct ParticleSinCosResult
{
    float sine = 0.0f;
    float cosine = 1.0f;
};

namespace ParticleSinCosDetail
{
// 0.25 minus the distance of v to its nearest integer (ties to even, through adding and removing 2^23
// with the sign of v).
inline float QuarterDistance(float v)
{
    const float sigma = v < 0.0f ? -8388608.0f : 8388608.0f;
    const float nearest = (v + sigma) - sigma;
    const float offset = v - nearest;
    return 0.25f - (offset < 0.0f ? -offset : offset);
}

inline float Polynomial(float q)
{
    const float b = q * q;
    float c = (b * -41.34166f + 6.283185f) + (b * b) * (b * -76.56862f + 81.60182f);
    c = ((b * b) * (b * b)) * 39.657032f + c;
    return q * c;
}
} // namespace ParticleSinCosDetail

inline ParticleSinCosResult ParticleSinCos(float turns)
{
    using namespace ParticleSinCosDetail;
    ParticleSinCosResult result;
    result.cosine = Polynomial(QuarterDistance(turns));
    result.sine = Polynomial(QuarterDistance(turns - 0.25f));
    return result;
}

// Four angles at once, lane by lane the same bits as ParticleSinCos.
struct ParticleSinCos4Result
{
    float sine[4];
    float cosine[4];
};

#if defined(__SSE2__)
namespace ParticleSinCosDetail
{
// QuarterDistance and Polynomial on four lanes, operation for operation. A negative zero offset
// gives 0.25 either way, so its magnitude may drop the sign.
inline __m128 QuarterDistance4(__m128 v)
{
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 sigma = _mm_or_ps(_mm_set1_ps(8388608.0f), _mm_and_ps(_mm_cmplt_ps(v, _mm_setzero_ps()), signBit));
    const __m128 nearest = _mm_sub_ps(_mm_add_ps(v, sigma), sigma);
    return _mm_sub_ps(_mm_set1_ps(0.25f), _mm_andnot_ps(signBit, _mm_sub_ps(v, nearest)));
}

inline __m128 Polynomial4(__m128 q)
{
    const __m128 b = _mm_mul_ps(q, q);
    const __m128 b2 = _mm_mul_ps(b, b);
    __m128 c = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b, _mm_set1_ps(-41.34166f)), _mm_set1_ps(6.283185f)),
                          _mm_mul_ps(b2, _mm_add_ps(_mm_mul_ps(b, _mm_set1_ps(-76.56862f)), _mm_set1_ps(81.60182f))));
    c = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(b2, b2), _mm_set1_ps(39.657032f)), c);
    return _mm_mul_ps(q, c);
}
} // namespace ParticleSinCosDetail
#endif

inline ParticleSinCos4Result ParticleSinCos4(const float (&turns)[4])
{
    ParticleSinCos4Result result;
#if defined(__SSE2__)
    using namespace ParticleSinCosDetail;
    const __m128 v = _mm_loadu_ps(turns);
    _mm_storeu_ps(result.cosine, Polynomial4(QuarterDistance4(v)));
    _mm_storeu_ps(result.sine, Polynomial4(QuarterDistance4(_mm_sub_ps(v, _mm_set1_ps(0.25f)))));
#else
    for (int lane = 0; lane < 4; ++lane)
    {
        const ParticleSinCosResult one = ParticleSinCos(turns[lane]);
        result.sine[lane] = one.sine;
        result.cosine[lane] = one.cosine;
    }
#endif
    return result;
}
