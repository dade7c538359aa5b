#pragma once
// Reciprocal and reciprocal square root from the processor's estimate refined by two Newton steps,
// the form the four-wide math uses. Two steps bring the estimate to within an ulp or two of the
// exact value; results can therefore differ slightly from 1/x and 1/sqrt(x).
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

inline float ReciprocalEstimate(float x)
{
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
#else
    return 1.0f / x;
#endif
}

inline float ReciprocalSqrtEstimate(float x)
{
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
#else
    return 1.0f / std::sqrt(x);
#endif
}

// Zero and infinity return the estimate unrefined: the Newton step would form 0 * inf = NaN there,
// whereas the step instructions of the target hardware define that product so that 1/0 stays
// infinite and 1/inf stays zero.
inline float ReciprocalNewton(float x)
{
    float r = ReciprocalEstimate(x);
    if (x == 0.0f || std::isinf(x))
        return r;
    r = r * (2.0f - x * r);
    r = r * (2.0f - x * r);
    return r;
}

inline float ReciprocalSqrtNewton(float x)
{
    float r = ReciprocalSqrtEstimate(x);
    if (x == 0.0f || std::isinf(x))
        return r;
    r = r * (1.5f - 0.5f * x * r * r);
    r = r * (1.5f - 0.5f * x * r * r);
    return r;
}
