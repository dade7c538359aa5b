#pragma once
// A Vector2f passed or returned by value travels packed in the low half of one SSE register. Taking
// its y straight out of that register costs the compiler a round trip through an integer register
// (a move out, a shift, a move back) on the value's dependency chain; a shuffle inside the register
// is one step. Natives and script wrappers that hand the velocity back and forth every frame use it.
#include "Runtime/Math/Vector2f.h"

#if defined(__SSE2__)
#include <bit>
#include <emmintrin.h>
#endif

// The same value, its components taken out with shuffles in the register it arrived in.
inline Vector2f UnpackInRegister(Vector2f packed)
{
#if defined(__SSE2__)
    const __m128 lanes = _mm_castpd_ps(_mm_set_sd(std::bit_cast<double>(packed)));
    return Vector2f(_mm_cvtss_f32(lanes), _mm_cvtss_f32(_mm_shuffle_ps(lanes, lanes, 1)));
#else
    return packed;
#endif
}
