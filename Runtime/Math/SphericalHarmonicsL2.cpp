/*
 * Sums ambient and directional light into spherical harmonics coefficients, stored channel after
 * channel, and packs them into the vectors a shader evaluates against a normal. The basis
 * constants are already multiplied in when light is added, so packing only reorders and combines
 * terms. GetShaderSHConstants fetches vectors of the same layout from a property sheet through a
 * registered callback.
 */
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <atomic>

namespace SphericalHarmonicsL2Detail
{
// 16 pi / 17: the normalisation of a directional light's cosine lobe.
constexpr float kDirectionalLightScale = 2.956793f;
// Band normalisation constants of the real basis.
constexpr float kY0 = 0.2820948f;
constexpr float kY1 = 0.48860252f;
constexpr float kY2 = 1.0925485f;
constexpr float kY20 = 0.9461747f;
constexpr float kY22 = 0.54627424f;
// Cosine-lobe convolution weight of each band over pi (band 2 weights are a quarter of the band's
// normalisation).
constexpr float kBand0 = 0.2820948f;
constexpr float kBand1 = 0.32573497f;
constexpr float kBand2 = 0.27313709f;
// A third of kBand2's ratio to its constant, because coefficient 6 is stored for 3z^2 - 1 while
// kY20 multiplies z^2 - 1/3.
constexpr float kBand20 = 0.07884789f;
constexpr float kBand22 = 0.13656855f;

std::atomic<ShaderSHVectorReader> s_VectorReader{nullptr};
} // namespace SphericalHarmonicsL2Detail

void SphericalHarmonicsL2::Clear()
{
    for (float& c : m_Coefficients)
        c = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kChannelCount * kCoefficientCount; ++i)
        m_Coefficients[i] += other.m_Coefficients[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kChannelCount * kCoefficientCount; ++i)
        m_Coefficients[i] += other.m_Coefficients[i] * weight;
}

void SphericalHarmonicsL2::AddAmbientLight(const ColorRGBAf& color)
{
    // Coefficient 0 multiplies the constant 1, so the colour goes in unscaled and adds equally for
    // every normal.
    Get(0, 0) += color.r;
    Get(1, 0) += color.g;
    Get(2, 0) += color.b;
}

// The direction must have unit length; normals equal to it receive the full colour. White light
// along +z gives c0 = 0.2353, c2 = 0.4706 and c6 = 0.1471, so normal +z evaluates to c0 + c2 + 2 *
// c6 = 1.
void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color)
{
    using namespace SphericalHarmonicsL2Detail;
    const float x = direction.x, y = direction.y, z = direction.z;
    const float channelColor[kChannelCount] = {color.r, color.g, color.b};
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        const float v = channelColor[channel] * kDirectionalLightScale;
        Get(channel, 0) += v * kBand0 * kY0;
        Get(channel, 1) += v * kBand1 * kY1 * y;
        Get(channel, 2) += v * kBand1 * kY1 * z;
        Get(channel, 3) += v * kBand1 * kY1 * x;
        Get(channel, 4) += v * kBand2 * kY2 * x * y;
        Get(channel, 5) += v * kBand2 * kY2 * y * z;
        Get(channel, 6) += v * kBand20 * kY20 * (z * z - 0.33333334f);
        Get(channel, 7) += v * kBand2 * kY2 * x * z;
        Get(channel, 8) += v * kBand22 * kY22 * (x * x - y * y);
    }
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f out[kSHShaderVectorCount]) const
{
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        const float* c = &m_Coefficients[channel * kCoefficientCount];
        // Coefficient 6 stands for 3z^2 - 1: its -1 part joins the constant term here, and its
        // 3z^2 part goes into the next vector.
        out[channel] = Vector4f(c[3], c[1], c[2], c[0] - c[6]);
        out[3 + channel] = Vector4f(c[4], c[5], 3.0f * c[6], c[7]);
    }
    // The x^2 - y^2 terms of the three channels share the last vector.
    out[6] = Vector4f(Get(0, 8), Get(1, 8), Get(2, 8), 1.0f);
}

// Exact comparison without a tolerance; a NaN coefficient makes a set unequal even to itself.
bool operator==(const SphericalHarmonicsL2& a, const SphericalHarmonicsL2& b)
{
    for (int i = 0; i < SphericalHarmonicsL2::kChannelCount * SphericalHarmonicsL2::kCoefficientCount; ++i)
        if (a.m_Coefficients[i] != b.m_Coefficients[i])
            return false;
    return true;
}

void SetShaderSHVectorReader(ShaderSHVectorReader reader)
{
    // Release pairs with the acquire load in GetShaderSHConstants, so what the registering thread
    // wrote beforehand is visible to the thread that calls the reader.
    SphericalHarmonicsL2Detail::s_VectorReader.store(reader, std::memory_order_release);
}

void GetShaderSHConstants(const ShaderPropertySheet* sheet, Vector4f out[kSHShaderVectorCount])
{
    // Defaults go in first, so each early return below leaves the output fully set.
    for (int i = 0; i < kSHShaderVectorCount; ++i)
        out[i] = Vector4f();
    out[6].w = 1.0f;

    if (sheet == nullptr)
        return;
    const ShaderSHVectorReader reader = SphericalHarmonicsL2Detail::s_VectorReader.load(std::memory_order_acquire);
    if (reader == nullptr)
    {
        // The caller asked for a sheet's values and would silently get the defaults: say so, once.
        static std::atomic<bool> s_Reported{false};
        // The exchange yields false to the first caller alone, so the message appears once even
        // when threads race here.
        QUARN_FAIL_RETURN_VOID_IF(
            !s_Reported.exchange(true),
            "GetShaderSHConstants: no property-sheet reader is registered; using the default SH vectors");
        return;
    }
    for (int i = 0; i < kSHShaderVectorCount; ++i)
    {
        // Read into a local, so a vector the reader reports as absent keeps its default.
        Vector4f value;
        if (reader(*sheet, kSHFirstBuiltinVectorIndex + i, &value))
            out[i] = value;
    }
}
