/*
 * Computes derivatives of lattice noise with scalar arithmetic and joins them into a curl vector.
 * Each coordinate is first split into a cell, a fraction and fade weights; the function for the
 * dimension count blends the corner gradients, octaves are averaged on top, and Curl combines
 * three such samples. The returned pairs hold the derivatives along the first and second argument,
 * not along fixed world axes. No state is kept, but the gradient and permutation tables are shared
 * with the four-lane kernels, so a wrong table entry would not show up as a difference.
 */
#pragma once
// One sample point at a time, the noise module's gradient noise and curl written out plainly from
// their formulas: the reference the four-lane functions are checked against, and the plain loop the
// noise benchmark measures them against.
#include "Modules/ParticleSystem/Modules/NoiseFunctions.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace NoiseScalarReference
{
// One coordinate on the lattice: the wrapped cell, the position within it from 0 to 1, the fade
// weight and the slope of that weight. Halfway through a cell s is 0.5 and ds is 1.875; at both
// ends ds is 0, so derivatives join up between cells.
struct Axis
{
    int32_t i0;
    float r;
    float s;
    float ds;
};

inline Axis MakeAxis(float c, float f)
{
    const float u = c * f;
    const float lower = std::floor(u);
    const float r = u - lower;
    // The mask comes after the floor, so cell -1 becomes 255 and the fraction still counts upward.
    return {static_cast<int32_t>(lower) & kNoiseLatticeMask, r, r * r * r * (r * (r * 6.0f - 15.0f) + 10.0f),
            r * r * 30.0f * (r * (r - 2.0f) + 1.0f)};
}

inline float Lerp(float a, float b, float t)
{
    return a + t * (b - a);
}

inline std::pair<float, float> Noise1D(float x, float f)
{
    const Axis a = MakeAxis(x, f);
    const float g0 = NoiseGradients1D[NoisePermutation[a.i0] & 1];
    const float g1 = NoiseGradients1D[NoisePermutation[a.i0 + 1] & 1];
    // The product rule on the faded blend of two ramps. The factor f applied on return is the
    // chain rule for x * f.
    const float dn = g0 + a.ds * (g1 * (a.r - 1.0f) - g0 * a.r) + a.s * (g1 - g0);
    return {dn * f * kNoiseNormalisation1D, 0.0f};
}

inline std::pair<float, float> Noise2D(float x, float y, float f)
{
    const Axis ax = MakeAxis(x, f);
    const Axis ay = MakeAxis(y, f);
    const float* g[2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            g[a][b] = NoiseGradients2D[NoisePermutation[NoisePermutation[ax.i0 + a] + ay.i0 + b] & 7];
    float n[2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            n[a][b] = g[a][b][0] * (ax.r - static_cast<float>(a)) + g[a][b][1] * (ay.r - static_cast<float>(b));
    // The coefficient of the ax.s * ay.s term when the corner blend is multiplied out.
    const float k = n[0][0] - n[1][0] - n[0][1] + n[1][1];
    float d[2];
    for (int c = 0; c < 2; ++c)
        d[c] = g[0][0][c] + ax.s * (g[1][0][c] - g[0][0][c]) + ay.s * (g[0][1][c] - g[0][0][c]) +
               ax.s * ay.s * (g[0][0][c] - g[1][0][c] - g[0][1][c] + g[1][1][c]);
    // The loop above blended the gradients; this adds the part that comes from the fade weight
    // changing along the axis.
    d[0] += ax.ds * ((n[1][0] - n[0][0]) + ay.s * k);
    d[1] += ay.ds * ((n[0][1] - n[0][0]) + ax.s * k);
    return {d[0] * f * kNoiseNormalisation2D, d[1] * f * kNoiseNormalisation2D};
}

inline std::pair<float, float> Noise3D(float x, float y, float z, float f)
{
    const Axis ax = MakeAxis(x, f);
    const Axis ay = MakeAxis(y, f);
    const Axis az = MakeAxis(z, f);
    const float* g[2][2][2];
    float n[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c)
            {
                const int32_t hash = NoisePermutation[NoisePermutation[NoisePermutation[ax.i0 + a] + ay.i0 + b] + az.i0 + c];
                g[a][b][c] = NoiseGradients3D[hash & 15];
                n[a][b][c] = g[a][b][c][0] * (ax.r - static_cast<float>(a)) + g[a][b][c][1] * (ay.r - static_cast<float>(b)) +
                             g[a][b][c][2] * (az.r - static_cast<float>(c));
            }
    auto trilinear = [&](int component) {
        const float y0 = Lerp(Lerp(g[0][0][0][component], g[1][0][0][component], ax.s),
                              Lerp(g[0][1][0][component], g[1][1][0][component], ax.s), ay.s);
        const float y1 = Lerp(Lerp(g[0][0][1][component], g[1][0][1][component], ax.s),
                              Lerp(g[0][1][1][component], g[1][1][1][component], ax.s), ay.s);
        return Lerp(y0, y1, az.s);
    };
    const float byX = Lerp(Lerp(n[1][0][0] - n[0][0][0], n[1][1][0] - n[0][1][0], ay.s),
                           Lerp(n[1][0][1] - n[0][0][1], n[1][1][1] - n[0][1][1], ay.s), az.s);
    const float byY = Lerp(Lerp(n[0][1][0] - n[0][0][0], n[1][1][0] - n[1][0][0], ax.s),
                           Lerp(n[0][1][1] - n[0][0][1], n[1][1][1] - n[1][0][1], ax.s), az.s);
    // Unlike in 1D and 2D, the frequency is the only factor here. The z derivative is not
    // returned, because Curl needs two per field.
    return {(trilinear(0) + ax.ds * byX) * f, (trilinear(1) + ay.ds * byY) * f};
}

inline std::pair<float, float> Noise(int dimensions, const float (&p)[3], float f)
{
    if (dimensions == 1)
        return Noise1D(p[0], f);
    if (dimensions == 2)
        return Noise2D(p[0], p[1], f);
    return Noise3D(p[0], p[1], p[2], f);
}

// A weighted mean: three octaves at multiplier 0.5 weigh 1, 0.5 and 0.25 and are divided by 1.75.
// Fewer than one octave still gives the first.
inline std::pair<float, float> Fractal(int dimensions, const float (&p)[3], float f, int octaves, float scale,
                                       float multiplier)
{
    std::pair<float, float> sum = Noise(dimensions, p, f);
    float weight = 1.0f;
    float total = 1.0f;
    for (int octave = 1; octave < octaves; ++octave)
    {
        f *= scale;
        weight *= multiplier;
        const std::pair<float, float> next = Noise(dimensions, p, f);
        sum.first += weight * next.first;
        sum.second += weight * next.second;
        total += weight;
    }
    return {sum.first / total, sum.second / total};
}

// The curl of the three fields at one (offset) sample position, the scroll on the last used
// coordinate: the noise vector before remap and strength.
inline void Curl(int dimensions, float x, float y, float z, float scroll, float f, int octaves, float scale,
                 float multiplier, float (&out)[3])
{
    // Each field gets its coordinates in an order that puts the two derivatives Curl needs first.
    // The shift by 100 keeps the fields from sampling the same points.
    float pa[3] = {z, y, x};
    float pb[3] = {x + 100.0f, z, y};
    float pc[3] = {y, x + 100.0f, z};
    pa[dimensions - 1] += scroll;
    pb[dimensions - 1] += scroll;
    pc[dimensions - 1] += scroll;
    const std::pair<float, float> a = Fractal(dimensions, pa, f, octaves, scale, multiplier);
    const std::pair<float, float> b = Fractal(dimensions, pb, f, octaves, scale, multiplier);
    const std::pair<float, float> c = Fractal(dimensions, pc, f, octaves, scale, multiplier);
    out[0] = c.first - b.second;
    out[1] = a.first - c.second;
    out[2] = b.first - a.second;
}
} // namespace NoiseScalarReference
