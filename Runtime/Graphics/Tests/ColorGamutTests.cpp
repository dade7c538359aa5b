/*
 * Checks which colour gamut becomes active for a player's ordered list, and which graphics format
 * a texture is sampled with. The gamut test feeds its cases through two globals, read by the
 * callbacks of a source it installs and removes at the end. The format test builds loose textures
 * and compares the answers with the format tables.
 */
#include "Runtime/Graphics/ColorGamut.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace ColorGamutTestsCpp
{
std::vector<int32_t> s_Gamuts;
bool s_WideColor = false;

const int32_t* Gamuts(size_t& count)
{
    count = s_Gamuts.size();
    return s_Gamuts.data();
}

// sRGB is supported in every case; Display P3 depends on the wide colour switch of the case.
bool Supported(int32_t gamut)
{
    return gamut == kColorGamutSRGB || (gamut == kColorGamutDisplayP3 && s_WideColor);
}

const ColorGamutSource kSource{&Gamuts, &Supported};
} // namespace ColorGamutTestsCpp

TEST(ColorGamut, AnswersTheFirstSupportedGamutOfThePlayerList)
{
    using namespace ColorGamutTestsCpp;
    struct Case
    {
        std::vector<int32_t> gamuts;
        bool wideColor;
        ColorGamut answer;
    };
    // With {3, 0} the answer is Display P3 only on a wide colour display; otherwise the search
    // moves on to sRGB. {0, 3} shows that list order beats the wider gamut, and an empty list
    // gives sRGB.
    const Case cases[] = {
        {{3, 0}, false, kColorGamutSRGB},
        {{3, 0}, true, kColorGamutDisplayP3},
        {{}, true, kColorGamutSRGB},
        {{0, 3}, true, kColorGamutSRGB},
    };
    for (const Case& c : cases)
    {
        s_Gamuts = c.gamuts;
        s_WideColor = c.wideColor;
        SetColorGamutSource(&kSource);
        EXPECT_EQ(GetActiveColorGamut(), c.answer);
    }
    SetColorGamutSource(nullptr);
    EXPECT_EQ(GetActiveColorGamut(), kColorGamutSRGB) << "without a source every answer is sRGB";
}

class TextureGraphicsFormatTest : public TextureTest
{
};

TEST_F(TextureGraphicsFormatTest, AnswersEachTextureKindsSamplingFormat)
{
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGB24, 0, 1, 1));
    EXPECT_EQ(GetTextureGraphicsFormat(&texture), GetGraphicsFormatOfTextureFormat(kTexFormatRGB24, false));
    Texture3D& volume = MakeLoose<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(2, 2, 2, GetGraphicsFormatOfTextureFormat(kTexFormatRGBA32, true), 0, 1));
    // Gamma rendering samples the sRGB volume through its linear variant.
    EXPECT_EQ(GetTextureGraphicsFormat(&volume), GetGraphicsFormatOfTextureFormat(kTexFormatRGBA32, false));
    EXPECT_EQ(GetTextureGraphicsFormat(nullptr), kGraphicsFormatNone);
}
