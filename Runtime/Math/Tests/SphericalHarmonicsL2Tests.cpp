#include "Runtime/Math/SphericalHarmonicsL2.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

namespace SphericalHarmonicsL2Tests
{
TEST(SphericalHarmonicsL2, AmbientLightPacksIntoConstantTerm)
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    sh.AddAmbientLight(ColorRGBAf(1, 1, 1, 1));
    Vector4f vectors[kSHShaderVectorCount];
    sh.GetShaderConstants(vectors);
    EXPECT_EQ(vectors[0], Vector4f(0, 0, 0, 1));  // quarn_SHAr
    EXPECT_EQ(vectors[1], Vector4f(0, 0, 0, 1));
    EXPECT_EQ(vectors[2], Vector4f(0, 0, 0, 1));
    EXPECT_EQ(vectors[3], Vector4f(0, 0, 0, 0));
    EXPECT_EQ(vectors[6], Vector4f(0, 0, 0, 1));  // quarn_SHC
}

TEST(SphericalHarmonicsL2, DirectionalLightAlongZTouchesOnlyZonalCoefficients)
{
    SphericalHarmonicsL2 sh;
    sh.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(1, 0.5f, 0, 1));
    for (int channel = 0; channel < 3; ++channel)
        for (int k : {1, 3, 4, 5, 7, 8})
            EXPECT_EQ(sh.Get(channel, k), 0.0f) << "channel " << channel << " coefficient " << k;
    // Known values for red (v = 2.956793): band 0, Y10 and Y20.
    EXPECT_FLOAT_EQ(sh.Get(0, 0), 2.956793f * 0.2820948f * 0.2820948f);
    EXPECT_FLOAT_EQ(sh.Get(0, 2), 2.956793f * 0.32573497f * 0.48860252f);
    EXPECT_FLOAT_EQ(sh.Get(0, 6), 2.956793f * 0.07884789f * 0.9461747f * (1.0f - 0.33333334f));
    EXPECT_FLOAT_EQ(sh.Get(1, 2), 0.5f * sh.Get(0, 2));
    EXPECT_EQ(sh.Get(2, 0), 0.0f);
}

TEST(SphericalHarmonicsL2, ShaderConstantsFollowPackingLayout)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < 27; ++i)
        sh.m_Coefficients[i] = static_cast<float>(i + 1);
    Vector4f v[kSHShaderVectorCount];
    sh.GetShaderConstants(v);
    // Green is coefficients 10..18.
    EXPECT_EQ(v[1], Vector4f(13, 11, 12, 10 - 16));
    EXPECT_EQ(v[4], Vector4f(14, 15, 3 * 16, 17));
    EXPECT_EQ(v[6], Vector4f(9, 18, 27, 1));
}

TEST(SphericalHarmonicsL2, AddWeightedAccumulates)
{
    SphericalHarmonicsL2 a, b;
    b.AddAmbientLight(ColorRGBAf(2, 4, 6, 1));
    a.Add(b);
    a.AddWeighted(b, 0.5f);
    EXPECT_EQ(a.Get(0, 0), 3.0f);
    EXPECT_EQ(a.Get(2, 0), 9.0f);
}

TEST(SphericalHarmonicsL2, ShaderDefaultsAndSheetReaderWhenGivenSheet)
{
    Vector4f v[kSHShaderVectorCount];
    GetShaderSHConstants(nullptr, v);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[i], Vector4f());
    EXPECT_EQ(v[6], Vector4f(0, 0, 0, 1));
    EXPECT_STREQ(kSHShaderVectorNames[6], "quarn_SHC");

    // A sheet without a registered reader reports once and keeps the defaults.
    const ShaderPropertySheet* sheet = reinterpret_cast<const ShaderPropertySheet*>(&v);
    {
        LogCapture capture;
        GetShaderSHConstants(sheet, v);
        GetShaderSHConstants(sheet, v);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].message.find("no property-sheet reader"), core::string::npos);
        EXPECT_EQ(entries[0].type, LogType::Error);
    }
    EXPECT_EQ(v[6], Vector4f(0, 0, 0, 1));

    SetShaderSHVectorReader([](const ShaderPropertySheet&, int index, Vector4f* value) {
        if (index != kSHFirstBuiltinVectorIndex + 1)
            return false;
        *value = Vector4f(1, 2, 3, 4);
        return true;
    });
    GetShaderSHConstants(sheet, v);
    SetShaderSHVectorReader(nullptr);
    EXPECT_EQ(v[1], Vector4f(1, 2, 3, 4));
    EXPECT_EQ(v[0], Vector4f());
}
} // namespace SphericalHarmonicsL2Tests
