#pragma once
// The sine and cosine every particle kernel uses, for angles in turns (radians x 0.15915494): a
// polynomial on the distance to the nearest quarter turn, exact 0, 1 and -1 at whole quarter turns
// and within about 3e-6 elsewhere, so the same input gives the same bits on every machine.
#include <cstdint>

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
