#pragma once
// Third-order (L2) spherical harmonics for ambient and probe lighting: nine coefficients per colour
// channel (red, then green, then blue) of the real basis Y00, Y1-1, Y10, Y11, Y2-2, Y2-1, Y20, Y21,
// Y22. Plain value type; the owner (probe or render settings) says which thread writes it.
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

class ShaderPropertySheet;

// The basis constant of each coefficient (k = 0 to 8 of the order above) and the post-scale that
// turns radiance projected onto the basis into the coefficients shaders evaluate; the post-scale
// carries the sign of the basis functions -y, -x, -y·z and -x·z.
inline constexpr float kSHBasisConstants[9] = {0.2820948f, 0.4886025f, 0.4886025f, 0.4886025f, 1.0925485f,
                                               1.0925485f, 0.9461747f, 1.0925485f, 0.5462742f};
inline constexpr float kSHPostScale[9] = {0.2820948f,  -0.325735f, 0.325735f,  -0.325735f, 0.2731371f,
                                          -0.2731371f, 0.0788479f, -0.2731371f, 0.1365685f};

// The seven packed shader vectors, in this order.
constexpr int kSHShaderVectorCount = 7;
inline constexpr const char* kSHShaderVectorNames[kSHShaderVectorCount] = {
    "quarn_SHAr", "quarn_SHAg", "quarn_SHAb", "quarn_SHBr", "quarn_SHBg", "quarn_SHBb", "quarn_SHC"};
// Their built-in vector property indices, in the same order.
constexpr int kSHFirstBuiltinVectorIndex = 68;

class SphericalHarmonicsL2
{
public:
    static constexpr int kCoefficientCount = 9;
    static constexpr int kChannelCount = 3;

    float m_Coefficients[kChannelCount * kCoefficientCount] = {};

    float& Get(int channel, int coefficient) { return m_Coefficients[channel * kCoefficientCount + coefficient]; }
    float Get(int channel, int coefficient) const { return m_Coefficients[channel * kCoefficientCount + coefficient]; }

    void Clear();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Adds the colour to the constant band only, with no basis factor.
    void AddAmbientLight(const ColorRGBAf& color);
    // direction is a unit vector pointing towards the light.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
    // Packs into "quarn_SHAr" .. "quarn_SHC".
    void GetShaderConstants(Vector4f out[kSHShaderVectorCount]) const;

    friend bool operator==(const SphericalHarmonicsL2& a, const SphericalHarmonicsL2& b);
};

// Reads one built-in vector property of a sheet; false when the sheet does not hold it. Set by the
// shader layer, which owns property sheets.
using ShaderSHVectorReader = bool (*)(const ShaderPropertySheet& sheet, int builtinVectorIndex, Vector4f* value);
void SetShaderSHVectorReader(ShaderSHVectorReader reader);

// The default vectors (all zero except the last component of "quarn_SHC", which is 1), each
// replaced by the sheet's value when a sheet is given and holds it.
void GetShaderSHConstants(const ShaderPropertySheet* sheet, Vector4f out[kSHShaderVectorCount]);
