/*
 * Projects cube-map faces into nine spherical harmonics coefficients per colour channel, and finds
 * barycentric weights in a 3D triangle. The projection reads each texel, evaluates the basis along
 * its direction, sums the products weighted by solid angle, and scales the sums once at the end
 * before adding them to the caller's coefficients. The triangle code drops one axis and works with
 * ratios of projected areas.
 */
#include "Runtime/Graphics/LightingMath.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/GammaCurves.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace LightingMathDetail
{
constexpr float kPi = 3.14159265f;

// The nine basis functions of a unit direction, without their constants.
void Basis(const Vector3f& n, float out[9])
{
    // Order and signs must match kSHBasisConstants and kSHPostScale, which are applied to these
    // values index by index.
    out[0] = 1.0f;
    out[1] = -n.y;
    out[2] = n.z;
    out[3] = -n.x;
    out[4] = n.x * n.y;
    out[5] = -n.y * n.z;
    // The mean of z squared over the sphere is 1/3, so subtracting it makes this term integrate to
    // zero.
    out[6] = n.z * n.z - 1.0f / 3.0f;
    out[7] = -n.x * n.z;
    out[8] = n.x * n.x - n.y * n.y;
}

void ReadColor(const uint8_t* pixel, int32_t format, float rgb[3])
{
    if (format == kTexFormatARGB32)
    {
        for (int c = 0; c < 3; ++c)
            rgb[c] = static_cast<float>(pixel[1 + c]) * (1.0f / 255.0f);
        return;
    }
    memcpy(rgb, pixel + sizeof(float), 3 * sizeof(float));
}

// Twice the signed area of the triangle (p, q, r) projected onto axes u and v.
float SignedArea(const Vector3f& p, const Vector3f& q, const Vector3f& r, int u, int v)
{
    return (q[u] - p[u]) * (r[v] - p[v]) - (r[u] - p[u]) * (q[v] - p[v]);
}
} // namespace LightingMathDetail

float CubemapFaceTexelWeight(float x, float y)
{
    const float spread = 1.0f + x * x + y * y;
    return 4.0f / (spread * std::sqrt(spread));
}

void ProjectCubemapFaceToSH(SphericalHarmonicsL2& sh, const ImageReference& face, int faceIndex,
                            const Vector3f& uAxis, const Vector3f& vAxis, const Vector3f& faceDirection,
                            bool convertFromSRGB)
{
    using namespace LightingMathDetail;
    if (face.format != kTexFormatARGB32 && face.format != kTexFormatARGBFloat)
        return;
    const int32_t n = face.width;
    if (n <= 0 || face.height != n || face.data == nullptr)
        return;
    const size_t bytesPerPixel = face.format == kTexFormatARGB32 ? 4 : 16;
    float accumulator[SphericalHarmonicsL2::kChannelCount][SphericalHarmonicsL2::kCoefficientCount] = {};
    float totalWeight = 0.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        const uint8_t* row = face.data + static_cast<std::ptrdiff_t>(i) * face.rowPitch;
        // Texel centres, not edges: with n = 4 the rows fall at -0.75, -0.25, 0.25 and 0.75.
        const float y = static_cast<float>(2 * i + 1) / static_cast<float>(n) - 1.0f;
        for (int32_t j = 0; j < n; ++j)
        {
            const float x = static_cast<float>(2 * j + 1) / static_cast<float>(n) - 1.0f;
            const Vector3f d = faceDirection + uAxis * x + vAxis * y;
            const Vector3f dir = d / Magnitude(d);
            // Texels near a face's corners cover less of the sphere: the weight is 4 at the centre
            // and about 0.77 at (1, 1).
            const float weight = CubemapFaceTexelWeight(x, y);
            totalWeight += weight;
            float rgb[3];
            ReadColor(row + bytesPerPixel * static_cast<size_t>(j), face.format, rgb);
            // Must precede the weighting, because sums of gamma-encoded values are not sums of
            // light.
            if (convertFromSRGB)
            {
                for (float& c : rgb)
                    c = GammaToLinearSpace(c);
            }
            float basis[9];
            Basis(dir, basis);
            for (int k = 0; k < SphericalHarmonicsL2::kCoefficientCount; ++k)
            {
                const float projected = basis[k] * kSHBasisConstants[k] * weight;
                for (int channel = 0; channel < SphericalHarmonicsL2::kChannelCount; ++channel)
                    accumulator[channel][k] += projected * rgb[channel];
            }
        }
    }
    // Dividing by the summed weights makes a face count for 4 pi / 6 at any resolution. The sum
    // cannot be zero here, since n is at least 1 and the weights are positive.
    const float normalisation = 4.0f * kPi / (6.0f * totalWeight);
    for (int channel = 0; channel < SphericalHarmonicsL2::kChannelCount; ++channel)
    {
        for (int k = 0; k < SphericalHarmonicsL2::kCoefficientCount; ++k)
            sh.Get(channel, k) += accumulator[channel][k] * kSHPostScale[k] * normalisation;
    }
}

Vector3f TriangleBarycentricCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    using namespace LightingMathDetail;
    const Vector3f normal = Cross(b - a, c - a);
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    int u = 1, v = 2; // drop x
    // Dropping the axis with the largest normal component leaves the projection with the largest
    // area, which keeps the divisions below well conditioned.
    if (!(nx >= ny && nx >= nz))
    {
        if (ny >= nz)
            u = 0, v = 2; // drop y
        else
            u = 0, v = 1; // drop z
    }
    const float area = SignedArea(a, b, c, u, v);
    if (area == 0.0f || !std::isfinite(area))
        return Vector3f(1.0f, 0.0f, 0.0f);
    // Each weight is the area of the triangle with that corner replaced by p, over the whole area;
    // the winding sign cancels. For a = (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.25,0)
    // this gives 0.5, 0.25 and 0.25. Outside the triangle some weight is negative.
    const float wa = SignedArea(p, b, c, u, v) / area;
    const float wb = SignedArea(a, p, c, u, v) / area;
    return Vector3f(wa, wb, 1.0f - wa - wb);
}
