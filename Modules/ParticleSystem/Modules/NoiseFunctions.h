#pragma once
// Gradient noise with its analytic derivatives, four sample points at a time: the one-, two- and
// three-dimensional lattice noise of the noise module's curl field, with a quintic fade, and the
// average of several octaves. Pure functions over immutable tables, safe on any thread.
#include <array>
#include <cstdint>
#include <cstring>

// Four float (int) lanes, element-wise arithmetic through the compiler's vector extension.
typedef float NoiseFloat4 __attribute__((vector_size(16)));
typedef int32_t NoiseInt4 __attribute__((vector_size(16)));

// The partial derivatives along the first and second coordinate, each times the frequency and the
// dimension's normalisation.
struct NoiseDerivatives4
{
    NoiseFloat4 d1;
    NoiseFloat4 d2;
};

// The improved-noise permutation twice in a row: a permuted value (at most 255) plus a lattice index
// (at most 256) stays inside.
extern const std::array<int32_t, 512> NoisePermutation;
inline constexpr int32_t kNoiseLatticeMask = 255;
extern const float NoiseGradients1D[2];
extern const float NoiseGradients2D[8][2];
extern const float NoiseGradients3D[16][3];
// The same sixteen gradients padded to four floats, for loading one entry as a vector.
extern const float NoiseGradients3DPadded[16][4];

inline constexpr float kNoiseNormalisation1D = 2.0f;
inline constexpr float kNoiseNormalisation2D = 1.4142135f;

inline NoiseFloat4 NoiseSplat(float value)
{
    return NoiseFloat4{value, value, value, value};
}

namespace NoiseFunctionsDetail
{
// One axis of the lattice: the lower index (masked), the fraction and the fade with its derivative.
struct NoiseAxis4
{
    NoiseInt4 i0;
    NoiseFloat4 r;
    NoiseFloat4 s;
    NoiseFloat4 ds;
};

inline NoiseAxis4 MakeAxis(NoiseFloat4 c, NoiseFloat4 f)
{
    const NoiseFloat4 u = c * f;
    // Floor from the truncation: one less where truncating moved up (negative fractions).
    NoiseInt4 i = __builtin_convertvector(u, NoiseInt4);
    NoiseFloat4 truncated = __builtin_convertvector(i, NoiseFloat4);
    i += (truncated > u); // true lanes are -1
    truncated = __builtin_convertvector(i, NoiseFloat4);
    NoiseAxis4 axis;
    axis.i0 = i & kNoiseLatticeMask;
    axis.r = u - truncated;
    const NoiseFloat4 r = axis.r;
    axis.s = r * r * r * (r * (r * 6.0f - 15.0f) + 10.0f);
    axis.ds = r * r * 30.0f * (r * (r - 2.0f) + 1.0f);
    return axis;
}

inline NoiseFloat4 Lerp(NoiseFloat4 a, NoiseFloat4 b, NoiseFloat4 t)
{
    return a + t * (b - a);
}
} // namespace NoiseFunctionsDetail

inline NoiseDerivatives4 NoiseDerivative1D(NoiseFloat4 x, NoiseFloat4 f)
{
    using namespace NoiseFunctionsDetail;
    const NoiseAxis4 a = MakeAxis(x, f);
    NoiseFloat4 g0;
    NoiseFloat4 g1;
    for (int lane = 0; lane < 4; ++lane)
    {
        g0[lane] = NoiseGradients1D[NoisePermutation[a.i0[lane]] & 1];
        g1[lane] = NoiseGradients1D[NoisePermutation[a.i0[lane] + 1] & 1];
    }
    const NoiseFloat4 r = a.r;
    const NoiseFloat4 blend = g1 * (r - 1.0f) - g0 * r;
    const NoiseFloat4 dn = g0 + a.ds * blend + a.s * (g1 - g0);
    return {dn * f * kNoiseNormalisation1D, NoiseSplat(0.0f)};
}

inline NoiseDerivatives4 NoiseDerivative2D(NoiseFloat4 x, NoiseFloat4 y, NoiseFloat4 f)
{
    using namespace NoiseFunctionsDetail;
    const NoiseAxis4 ax = MakeAxis(x, f);
    const NoiseAxis4 ay = MakeAxis(y, f);
    // Gradients of the corners (a, b): index a + 2 b.
    NoiseFloat4 gx[4];
    NoiseFloat4 gy[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        const int32_t i = ax.i0[lane];
        const int32_t j = ay.i0[lane];
        const int32_t hi0 = NoisePermutation[i];
        const int32_t hi1 = NoisePermutation[i + 1];
        const int32_t hashes[4] = {NoisePermutation[hi0 + j], NoisePermutation[hi1 + j], NoisePermutation[hi0 + j + 1],
                                   NoisePermutation[hi1 + j + 1]};
        for (int corner = 0; corner < 4; ++corner)
        {
            const float* g = NoiseGradients2D[hashes[corner] & 7];
            gx[corner][lane] = g[0];
            gy[corner][lane] = g[1];
        }
    }
    const NoiseFloat4 rx = ax.r;
    const NoiseFloat4 ry = ay.r;
    const NoiseFloat4 n00 = gx[0] * rx + gy[0] * ry;
    const NoiseFloat4 n10 = gx[1] * (rx - 1.0f) + gy[1] * ry;
    const NoiseFloat4 n01 = gx[2] * rx + gy[2] * (ry - 1.0f);
    const NoiseFloat4 n11 = gx[3] * (rx - 1.0f) + gy[3] * (ry - 1.0f);
    const NoiseFloat4 k = n00 - n10 - n01 + n11;
    const NoiseFloat4 sx = ax.s;
    const NoiseFloat4 sy = ay.s;
    const NoiseFloat4 dx = gx[0] + sx * (gx[1] - gx[0]) + sy * (gx[2] - gx[0]) +
                           sx * sy * (gx[0] - gx[1] - gx[2] + gx[3]) + ax.ds * ((n10 - n00) + sy * k);
    const NoiseFloat4 dy = gy[0] + sx * (gy[1] - gy[0]) + sy * (gy[2] - gy[0]) +
                           sx * sy * (gy[0] - gy[1] - gy[2] + gy[3]) + ay.ds * ((n01 - n00) + sx * k);
    const NoiseFloat4 scale = f * kNoiseNormalisation2D;
    return {dx * scale, dy * scale};
}

inline NoiseDerivatives4 NoiseDerivative3D(NoiseFloat4 x, NoiseFloat4 y, NoiseFloat4 z, NoiseFloat4 f)
{
    using namespace NoiseFunctionsDetail;
    const NoiseAxis4 ax = MakeAxis(x, f);
    const NoiseAxis4 ay = MakeAxis(y, f);
    const NoiseAxis4 az = MakeAxis(z, f);
    // Corner (a, b, c) at index a + 2 b + 4 c.
    // rows[corner][lane]: the gradient of that corner for that lane, turned into gx, gy, gz below.
    NoiseFloat4 rows[8][4];
    for (int lane = 0; lane < 4; ++lane)
    {
        const int32_t i = ax.i0[lane];
        const int32_t j = ay.i0[lane];
        const int32_t k = az.i0[lane];
        // The hashes of the four (a, b) columns, shared by both c of a column.
        const int32_t ha0 = NoisePermutation[i] + j;
        const int32_t ha1 = NoisePermutation[i + 1] + j;
        const int32_t columns[4] = {NoisePermutation[ha0] + k, NoisePermutation[ha1] + k, NoisePermutation[ha0 + 1] + k,
                                    NoisePermutation[ha1 + 1] + k};
        for (int corner = 0; corner < 8; ++corner)
        {
            const int32_t hash = NoisePermutation[columns[corner & 3] + (corner >> 2)];
            std::memcpy(&rows[corner][lane], NoiseGradients3DPadded[hash & 15], sizeof(NoiseFloat4));
        }
    }
    NoiseFloat4 gx[8];
    NoiseFloat4 gy[8];
    NoiseFloat4 gz[8];
    for (int corner = 0; corner < 8; ++corner)
    {
        const NoiseFloat4* r = rows[corner];
        // The transpose of the four rows (x, y, z, 0).
        const NoiseFloat4 lo01 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
        const NoiseFloat4 lo23 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
        const NoiseFloat4 hi01 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
        const NoiseFloat4 hi23 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
        gx[corner] = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
        gy[corner] = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
        gz[corner] = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
    }
    NoiseFloat4 n[8];
    for (int corner = 0; corner < 8; ++corner)
    {
        const NoiseFloat4 ox = (corner & 1) != 0 ? ax.r - 1.0f : ax.r;
        const NoiseFloat4 oy = ((corner >> 1) & 1) != 0 ? ay.r - 1.0f : ay.r;
        const NoiseFloat4 oz = (corner >> 2) != 0 ? az.r - 1.0f : az.r;
        n[corner] = gx[corner] * ox + gy[corner] * oy + gz[corner] * oz;
    }
    const NoiseFloat4 sx = ax.s;
    const NoiseFloat4 sy = ay.s;
    const NoiseFloat4 sz = az.s;
    auto trilinear = [&](const NoiseFloat4* v) {
        const NoiseFloat4 y0 = Lerp(Lerp(v[0], v[1], sx), Lerp(v[2], v[3], sx), sy);
        const NoiseFloat4 y1 = Lerp(Lerp(v[4], v[5], sx), Lerp(v[6], v[7], sx), sy);
        return Lerp(y0, y1, sz);
    };
    // The derivative of the interpolation by its first weight: the x differences blended over y, z;
    // by its second weight: the y differences blended over x, z.
    const NoiseFloat4 byX =
        Lerp(Lerp(n[1] - n[0], n[3] - n[2], sy), Lerp(n[5] - n[4], n[7] - n[6], sy), sz);
    const NoiseFloat4 byY =
        Lerp(Lerp(n[2] - n[0], n[3] - n[1], sx), Lerp(n[6] - n[4], n[7] - n[5], sx), sz);
    const NoiseFloat4 dx = trilinear(gx) + ax.ds * byX;
    const NoiseFloat4 dy = trilinear(gy) + ay.ds * byY;
    return {dx * f, dy * f};
}

// The noise function of a dimension count over the sample point's first Dimensions coordinates.
template <int Dimensions> inline NoiseDerivatives4 NoiseDerivative(const NoiseFloat4 (&p)[3], NoiseFloat4 f)
{
    static_assert(Dimensions >= 1 && Dimensions <= 3, "noise of one, two or three dimensions");
    if constexpr (Dimensions == 1)
        return NoiseDerivative1D(p[0], f);
    else if constexpr (Dimensions == 2)
        return NoiseDerivative2D(p[0], p[1], f);
    else
        return NoiseDerivative3D(p[0], p[1], p[2], f);
}

// The weighted average of octaves: each further octave at scale times the previous frequency and
// multiplier times the previous weight; fewer than two octaves give the first one.
template <int Dimensions>
inline NoiseDerivatives4 FractalNoiseDerivative(const NoiseFloat4 (&p)[3], NoiseFloat4 f, int32_t octaves,
                                                NoiseFloat4 scale, NoiseFloat4 multiplier)
{
    NoiseDerivatives4 result = NoiseDerivative<Dimensions>(p, f);
    NoiseFloat4 weight = NoiseSplat(1.0f);
    NoiseFloat4 total = NoiseSplat(1.0f);
    for (int32_t octave = 1; octave < octaves; ++octave)
    {
        f = f * scale;
        weight = weight * multiplier;
        const NoiseDerivatives4 next = NoiseDerivative<Dimensions>(p, f);
        result.d1 += weight * next.d1;
        result.d2 += weight * next.d2;
        total += weight;
    }
    result.d1 /= total;
    result.d2 /= total;
    return result;
}
