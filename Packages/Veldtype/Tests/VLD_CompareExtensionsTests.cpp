// The comparisons and colour products of the property setters and vertex writers, and the text's
// small queries: Hangul blocks, the asset of a weight and the laid-out string.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_CompareExtensions.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <gtest/gtest.h>

namespace VeldtypeTests
{
using QuarnEngine::Color32;
using ScriptRuntime::Ref;
using Veldtype::VLD_CompareExtensions;
using Veldtype::VLD_Text;

// The third argument of Compare scales each component before it is cut to an integer, so it sets
// how many decimals count.
TEST(VLD_CompareExtensions, ComparisonsTruncateAndColourProductsFloor)
{
    // Scaled by 1000 the x values are 123 and 123.9, both cut to 123; scaled by 10000 they are
    // 1230 and 1239, which differ.
    EXPECT_TRUE(VLD_CompareExtensions::Compare(QuarnEngine::Vector3{0.123f, 0, 0}, QuarnEngine::Vector3{0.1239f, 0, 0}, 1000));
    EXPECT_FALSE(VLD_CompareExtensions::Compare(QuarnEngine::Vector3{0.123f, 0, 0}, QuarnEngine::Vector3{0.1239f, 0, 0}, 10000));
    EXPECT_FALSE(VLD_CompareExtensions::Compare(QuarnEngine::Quaternion{0, 0, 0, 1}, QuarnEngine::Quaternion{0, 0, 0, 0.5f}, 10));
    // The pair differs in alpha alone, 4 against 9, which tells the colour-only comparison from
    // the full one below.
    EXPECT_TRUE(VLD_CompareExtensions::CompareRGB(Color32{1, 2, 3, 4}, Color32{1, 2, 3, 9}));
    EXPECT_FALSE(VLD_CompareExtensions::Compare(Color32{1, 2, 3, 4}, Color32{1, 2, 3, 9}));
    EXPECT_FALSE(VLD_CompareExtensions::Compare(QuarnEngine::Color{0, 0, 0, 1}, QuarnEngine::Color{0, 0, 0, 0.999f}));

    // Each channel is a * b / 255 rounded down: green is 128 * 128 / 255 = 64.25, kept as 64, and
    // red is 255 * 128 / 255 = 128.
    const Color32 product = VLD_CompareExtensions::MultiplyColor32(Color32{255, 128, 0, 255}, Color32{128, 128, 255, 255});
    EXPECT_EQ(product.r, 128);
    EXPECT_EQ(product.g, 64);
    EXPECT_EQ(product.b, 0);
    EXPECT_EQ(product.a, 255);
    // Red would be 400 and is held at 255 instead of wrapping round; green is 100 * 2 = 200.
    const Color32 tinted = VLD_CompareExtensions::TintColor32(Color32{200, 100, 0, 255}, 2.0f);
    EXPECT_EQ(tinted.r, 255) << "clamped";
    EXPECT_EQ(tinted.g, 200);

    // A new array is all zeros and the string ends at the first 0 unit, so it is empty despite the
    // length of 3.
    Ref<System::Array<char16_t>> units = System::Array<char16_t>::New(3);
    EXPECT_EQ(VLD_CompareExtensions::ArrayToString(units)->GetLength(), 0) << "a leading 0 unit";
    (*units)[0] = u'a';
    (*units)[1] = u'b';
    (*units)[2] = u'c';
    EXPECT_EQ(VLD_CompareExtensions::ArrayToString(units)->View(), u"abc") << "no 0: the whole array";
}

TEST_F(VeldtypeTest, TheTextsSmallQueries)
{
    // The rows sit on the edges of the ranges: 0xD7A3 is the last syllable accepted, and the next
    // code is refused.
    const struct
    {
        char16_t code;
        bool hangul;
    } hangul[] = {{0xAC00, true}, {0xD7A3, true}, {0xD7A4, false}, {0x3130, true}, {0x318F, true}, {0x1100, true}, {u'A', false}};
    for (const auto& c : hangul)
        EXPECT_EQ(VLD_Text::IsHangul(c.code), c.hangul) << std::hex << static_cast<int>(c.code);

    Ref<VLD_Text> text = Add<VLD_Text>("queries");
    // Both fonts hold the same glyph, so only the identity of the returned asset tells them apart.
    Ref<Veldtype::VLD_FontAsset> font = MakeFont("base", {{'a', 5.0f, 6.0f}});
    Ref<Veldtype::VLD_FontAsset> boldItalic = MakeFont("bold italic", {{'a', 5.0f, 6.0f}});
    (*font->get_fontWeightTable())[7].italicTypeface = boldItalic;
    text->m_currentFontAsset = font;
    // The weight is divided by 100 to index the table: 700 gives entry 7, whose upright face is
    // unset, and the result is null, not the current font.
    EXPECT_TRUE(text->GetFontAssetForWeight(700).IsNull()) << "upright entry 7 is empty";
    text->m_fontStyle = Veldtype::VLD_FontStyles::Italic;
    // 799 / 100 is still 7, and the italic style picks the other face of that entry.
    EXPECT_EQ(text->GetFontAssetForWeight(799).Get(), boldItalic.Get());
    // 1000 / 100 is 10, past the end of the weight table.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { text->GetFontAssetForWeight(1000); }).className, "IndexOutOfRangeException");

    EXPECT_EQ(text->GetParsedText()->GetLength(), 0) << "no layout";
    text->m_textInfo = std::make_shared<Veldtype::VLD_TextInfo>();
    // Four slots and three characters, but a count of 2: the string must follow characterCount,
    // not the size of the array, so '!' stays out.
    text->m_textInfo->characterInfo.resize(4);
    text->m_textInfo->characterInfo[0].character = u'h';
    text->m_textInfo->characterInfo[1].character = u'i';
    text->m_textInfo->characterInfo[2].character = u'!';
    text->m_textInfo->characterCount = 2;
    EXPECT_EQ(text->GetParsedText()->View(), u"hi");
}
} // namespace VeldtypeTests
