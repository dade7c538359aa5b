// Hashes, folding and the tag value conversions, and the set-if-changed helpers.
#include "Packages/Veldtype/util/VLD_Math.h"
#include "Packages/Veldtype/util/VLD_PropertySetters.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VeldtypeTests::VLD_TextUtilitiesTestsCpp
{
using Veldtype::VLD_PropertySetters;
namespace VLD_TextUtilities = Veldtype::VLD_TextUtilities;

namespace
{
// Widens each byte to one UTF-16 unit without decoding, so the literals passed in must be plain
// ASCII for the indices in the tables to match.
std::u16string U(const char* text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool SameColor(QuarnEngine::Color32 a, QuarnEngine::Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

// Each step multiplies by 33 and then XORs the unit: "AB" gives 65 * 33 = 2145, and 2145 ^ 66 =
// 2083. The lowercase variant starts from 5381 and folds case first, so "Ab" and "aB" agree.
TEST(VLD_TextUtilities, HashesStartFromZeroAndFromFiveThousandThreeHundredEightyOne)
{
    EXPECT_EQ(VLD_TextUtilities::GetSimpleHash(u""), 0);
    EXPECT_EQ(VLD_TextUtilities::GetSimpleHashLowercase(u""), 5381);
    EXPECT_EQ(VLD_TextUtilities::GetSimpleHash(u"A"), 65);
    EXPECT_EQ(VLD_TextUtilities::GetSimpleHash(u"AB"), (65 * 33) ^ 66);
    EXPECT_EQ(VLD_TextUtilities::GetSimpleHashLowercase(u"Ab"), VLD_TextUtilities::GetSimpleHashLowercase(u"aB"));
    // Long names wrap rather than overflow.
    const std::u16string longName(64, u'z');
    // The expected value is computed unsigned, where wrapping is defined, and compared after a
    // cast to the signed result type.
    uint32_t expected = 0;
    for (char16_t unit : longName)
        expected = expected * 33u ^ unit;
    EXPECT_EQ(VLD_TextUtilities::GetSimpleHash(longName), static_cast<int32_t>(expected));
    EXPECT_EQ(VLD_TextUtilities::ToUpperFromTable(u'q'), u'Q');
    EXPECT_EQ(VLD_TextUtilities::ToLowerFromTable(u'\u00C9'), u'\u00C9') << "outside the table";
}

TEST(VLD_TextUtilities, HexDigitsAndColoursFollowTheTagLength)
{
    // A character that is no hex digit yields 15, the same as F, so the result cannot be used to
    // tell whether the input was valid.
    EXPECT_EQ(VLD_TextUtilities::HexDigitToInt(u'g'), 15);
    EXPECT_EQ(VLD_TextUtilities::HexDigitToInt(u'#'), 15);
    EXPECT_EQ(VLD_TextUtilities::HexDigitToInt(u'a'), 10);
    EXPECT_EQ(VLD_TextUtilities::HexStringToInt(u"1F"), 31);
    EXPECT_EQ(VLD_TextUtilities::HexStringToInt(u""), 0);
    // The length, which counts the '#' and any "color=" prefix, selects the format. Short forms
    // double each digit: A becomes 0xAA = 170 and 8 becomes 0x88 = 136. The prefix adds six, so
    // "color=#F0A" has length 10. Without alpha digits the colour is opaque, and a length of 6
    // fits no format and gives opaque white.
    const struct
    {
        const char* chars;
        int32_t tagLength;
        QuarnEngine::Color32 color;
    } cases[] = {
        {"#F0A", 4, {255, 0, 170, 255}},
        {"#F0A8", 5, {255, 0, 170, 136}},
        {"#FF0000", 7, {255, 0, 0, 255}},
        {"#FF000080", 9, {255, 0, 0, 128}},
        {"color=#F0A", 10, {255, 0, 170, 255}},
        {"color=#FF000080", 15, {255, 0, 0, 128}},
        {"#FF000", 6, {255, 255, 255, 255}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chars);
        const std::u16string chars = U(c.chars);
        EXPECT_TRUE(SameColor(VLD_TextUtilities::ColorFromHexChars(chars, c.tagLength), c.color));
    }
    // This overload reads from a start index, and its length counts from there: 7 covers
    // "#00FF00", while 6 again fits no format.
    const std::u16string at = U("xx#00FF00");
    EXPECT_TRUE(SameColor(VLD_TextUtilities::ColorFromHexChars(at, 2, 7), {0, 255, 0, 255}));
    EXPECT_TRUE(SameColor(VLD_TextUtilities::ColorFromHexChars(at, 2, 6), {255, 255, 255, 255}));
}

TEST(VLD_TextUtilities, ParseFloatSkipsOtherUnitsAndReportsWhereTheNumberEnded)
{
    // The last index is the comma that ended the number, or the space after it, so "=3,4" stops at
    // 2 and "=3, 4" at 3. Without a comma it is start + length. Other characters are skipped,
    // which turns "1x2" into 12. A start of 0 gives -9999 and index 0 whatever the digits are.
    const struct
    {
        const char* chars;
        int32_t start;
        int32_t length;
        float value;
        int32_t lastIndex;
    } cases[] = {
        {"=-1.25", 1, 5, -1.25f, 6},
        {"=3,4", 1, 3, 3.0f, 2},
        {"=3, 4", 1, 4, 3.0f, 3},
        {"=1x2", 1, 3, 12.0f, 4},
        {"=5,", 1, 2, 5.0f, 2},
        {"12", 0, 2, -9999.0f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chars);
        const std::u16string chars = U(c.chars);
        // No row expects -1, so a call that leaves the output unwritten fails.
        int32_t last = -1;
        EXPECT_NEAR(VLD_TextUtilities::ParseFloat(chars, c.start, c.length, last), c.value, 1e-5f);
        EXPECT_EQ(last, c.lastIndex);
    }
    // Mixes a bare comma with a comma and space, so each value is found only if parsing resumes
    // correctly after both kinds of separator.
    const std::u16string list = U("=1,2.5, 3");
    float parameters[4] = {};
    EXPECT_EQ(VLD_TextUtilities::ParseAttributeParameters(list, 1, 8, parameters), 3);
    EXPECT_FLOAT_EQ(parameters[0], 1.0f);
    EXPECT_FLOAT_EQ(parameters[1], 2.5f);
    EXPECT_FLOAT_EQ(parameters[2], 3.0f);
}

TEST(VLD_TextUtilities, ReplacingATagKeepsTheArraysTail)
{
    std::vector<int32_t> codes = {'a', '<', 'b', 'r', '>', 'z', 0};
    // The tag spans indices 1 to 4. Its first place takes the 10 and the rest moves down by three,
    // which puts 'z' and 0 at 2 and 3. The length stays 7, so the entries after the moved 0 are
    // leftovers of the old contents.
    VLD_TextUtilities::ReplaceTagByCharacter(codes, 1, 4, 10);
    EXPECT_EQ(codes, (std::vector<int32_t>{'a', 10, 'z', 0, '>', 'z', 0}));
}

TEST(VLD_PropertySetters, SettersReportOnlyChanges)
{
    float nan = std::nanf("");
    // A plain == never holds for NaN, so a setter built on it would report a change on every call.
    EXPECT_FALSE(VLD_PropertySetters::SetStruct(nan, std::nanf(""))) << "NaN equals NaN";
    float size = 1.0f;
    EXPECT_TRUE(VLD_PropertySetters::SetStruct(size, 2.0f));
    EXPECT_EQ(size, 2.0f);
    int32_t count = 3;
    EXPECT_FALSE(VLD_PropertySetters::SetStruct(count, 3));
    QuarnEngine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_FALSE(VLD_PropertySetters::SetColor(color, QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f}));
    // Colours are compared exactly, alpha included, with no tolerance: 0.999 counts as a change.
    EXPECT_TRUE(VLD_PropertySetters::SetColor(color, QuarnEngine::Color{1.0f, 1.0f, 1.0f, 0.999f}));
    EXPECT_EQ(color.a, 0.999f);
    // The tolerance lies between these two gaps, so values 0.00005 apart are equal and values
    // 0.0001 apart are not.
    EXPECT_TRUE(Veldtype::VLD_Math::NearlyEqual(1.0f, 1.00005f));
    EXPECT_FALSE(Veldtype::VLD_Math::NearlyEqual(1.0f, 1.0001f));
}
} // namespace VeldtypeTests::VLD_TextUtilitiesTestsCpp
