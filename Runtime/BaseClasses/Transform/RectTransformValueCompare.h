#pragma once
// The rectangle transform's compares of layout values, shared by its setters and its runs of
// placements (RectTransform.cpp, RectTransformInPlaceMoves.cpp). Threads: any.
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace RectTransformCpp
{
// Equal's answer for one component: equal, or within 10 units in the last place (CompareApproximatelyUlps's
// answer, without its branches: of the same sign, the bit patterns' difference fits in 32 bits).
inline bool SameValue(float a, float b)
{
    if (a == b)
        return true;
    const uint32_t ia = std::bit_cast<uint32_t>(a);
    const uint32_t ib = std::bit_cast<uint32_t>(b);
    return static_cast<int32_t>(ia ^ ib) >= 0 && ia - ib + 10u <= 20u;
}

// Equal's whole answer, out of line: the callers' loops keep only the exact case.
bool NearlyEqual(const Vector2f& a, const Vector2f& b);

// The exact case inline: it is the common one, and a run compares four values for each child.
inline bool Equal(const Vector2f& a, const Vector2f& b)
{
    return (a.x == b.x && a.y == b.y) || NearlyEqual(a, b);
}

// Whether a slot's local position is not the laid-out position beside it (x, y or z differs, a number
// that is not one counting as different, as with !=): the pending move's test, in one compare of the
// four lanes where there is one.
inline bool DiffersFromLaidOut(const Vector4f& local, const Vector4f& laidOut)
{
#if defined(__SSE2__)
    return (_mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(&local.x), _mm_loadu_ps(&laidOut.x))) & 7) != 0;
#else
    return local.x != laidOut.x || local.y != laidOut.y || local.z != laidOut.z;
#endif
}

// How many placements ahead a run asks for the rectangles it is about to read.
constexpr size_t kRunReadAhead = 6;

// Whether a rectangle is not the one a size and pivot lay out (UpdateRect's, compared exactly as
// Rectf's ==), in one compare of the four lanes where there is one. The negated pivot gives the
// negated size's products exactly.
inline bool RectDiffersFromLaidOut(const Rectf& held, const Vector2f& size, const Vector2f& pivot)
{
#if defined(__SSE2__)
    const __m128 laidOut = _mm_mul_ps(_mm_setr_ps(size.x, size.y, size.x, size.y), _mm_setr_ps(-pivot.x, -pivot.y, 1.0f, 1.0f));
    return _mm_movemask_ps(_mm_cmpneq_ps(laidOut, _mm_loadu_ps(&held.x))) != 0;
#else
    return !(Rectf(-size.x * pivot.x, -size.y * pivot.y, size.x, size.y) == held);
#endif
}
} // namespace RectTransformCpp
