/*
 * Pins the constants that unpack encoded HDR texels, first for each listed kind in gamma and
 * linear space, then scaled by an intensity. The last test follows them into a texture's binding
 * description, where lightmap format 2 has to yield the same 5 that the table lists for kind 2 in
 * gamma space.
 */
#include "Runtime/Graphics/HDRDecodeValues.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"

#include <gtest/gtest.h>

TEST(HDRDecodeValues, EachKindGivesItsConstantsInGammaAndLinearSpace)
{
    struct Case
    {
        int32_t kind;
        Vector4f gamma, linear;
    };
    // The larger linear multipliers are the gamma ones raised to 2.2: 2 ^ 2.2 = 4.5948 and 5 ^ 2.2
    // = 34.4932. Kind 4 has the same values in both spaces.
    const Case cases[] = {
        {1, {2, 1, 0, 0}, {4.594794f, 1, 0, 0}},  {7, {2, 1, 0, 0}, {4.594794f, 1, 0, 0}},
        {2, {5, 1, 0, 1}, {34.493244f, 2.2f, 0, 1}}, {5, {5, 1, 0, 1}, {34.493244f, 2.2f, 0, 1}},
        {9, {5, 1, 0, 1}, {34.493244f, 2.2f, 0, 1}}, {4, {2, 1, -1, 0}, {2, 1, -1, 0}},
        {0, {1, 1, 0, 0}, {1, 1, 0, 0}},           {3, {1, 1, 0, 0}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        for (bool linear : {false, true})
        {
            const Vector4f got = GetHDRDecodeValues(c.kind, linear);
            const Vector4f& want = linear ? c.linear : c.gamma;
            EXPECT_FLOAT_EQ(got.x, want.x);
            EXPECT_FLOAT_EQ(got.y, want.y);
            EXPECT_FLOAT_EQ(got.z, want.z);
            EXPECT_FLOAT_EQ(got.w, want.w);
        }
    }
}

TEST(HDRDecodeValues, IntensityFollowsTheActiveColourSpace)
{
    EXPECT_FLOAT_EQ(GetHDRDecodeValuesWithIntensity(0, false, 0, 0.5f).x, 0.5f);
    EXPECT_NEAR(GetHDRDecodeValuesWithIntensity(0, false, 1, 0.5f).x, 0.21404f, 1e-4f);
    EXPECT_FLOAT_EQ(GetHDRDecodeValuesWithIntensity(1, false, 0, 0.5f).x, 1.0f);
    // Multiplier and intensity combine before the conversion: 2 * 0.5 = 1 stays 1, whereas
    // converting them apart would give 4.5948 * 0.21404 = 0.983.
    EXPECT_FLOAT_EQ(GetHDRDecodeValuesWithIntensity(1, true, 1, 0.5f).x, 1.0f); // L(1) = 1
    EXPECT_NEAR(GetHDRDecodeValuesWithIntensity(2, true, 1, 2.0f).x, std::pow(2.0f, 2.2f) * 34.493244f, 1e-3f);
    EXPECT_FLOAT_EQ(GetHDRDecodeValuesWithIntensity(2, false, 0, 2.0f).x, 10.0f);
    EXPECT_FLOAT_EQ(GammaToLinearForIntensity(0.04f), 0.04f / 12.92f);
}

class TextureBindingDescTest : public TextureTest
{
};

TEST_F(TextureBindingDescTest, FillsIDSizeAndDecodeAndANullTextureOnlyClearsTheID)
{
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(32, 16, kTexFormatRGBA32, 0, 1, 1));
    texture.SetLightmapFormat(2);
    TextureBindingDesc desc;
    FillTextureBindingDesc(desc, &texture);
    EXPECT_EQ(desc.textureID, texture.GetTextureID().m_ID);
    EXPECT_EQ(desc.dimension, static_cast<uint32_t>(kTexDim2D));
    EXPECT_FLOAT_EQ(desc.size.x, 1.0f / 32);
    EXPECT_FLOAT_EQ(desc.size.w, 16.0f);
    EXPECT_FLOAT_EQ(desc.hdrDecode.x, 5.0f); // gamma rendering
    // Reusing the filled description shows what a null texture leaves behind: the ID goes to 0
    // while the height of 16 survives.
    FillTextureBindingDesc(desc, nullptr);
    EXPECT_EQ(desc.textureID, 0u);
    EXPECT_FLOAT_EQ(desc.size.w, 16.0f) << "the rest stays as it was";
}
