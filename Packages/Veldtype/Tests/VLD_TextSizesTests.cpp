// The measuring pass and the size queries over it, on a font of fixed metrics (letters advancing 6
// units at size 12, a space 3, ascender 10, descender -2, line height 14), and the bounds of a layout.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <string>

namespace VeldtypeTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using Veldtype::VLD_Text;

namespace
{
// The sizes expected below follow by hand from the fixed metrics. Text prepares a component by
// writing its fields, after which a test either measures it directly or calls LayOut first when it
// needs placed characters.
class TextSizesTest : public VeldtypeTest
{
public:
    void SetUp() override
    {
        VeldtypeTest::SetUp();
        Ref<Veldtype::VLD_Settings> settings = ScriptRuntime::Cast<Veldtype::VLD_Settings>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_Settings>()).Get());
        m_Assets.push_back(settings);
        Veldtype::VLD_Settings::SetInstance(settings);
        m_Font = MakeFont("sizes", {{'A', 5.0f, 6.0f}, {' ', 0.0f, 3.0f}, {'_', 6.0f, 6.0f}});
        // With ascender 10 and descender -2 one line is 12 high, and each further line adds these
        // 14.
        m_Font->get_faceInfo()->m_lineHeight = 14.0f;
    }
    void TearDown() override
    {
        Veldtype::VLD_Settings::SetInstance(nullptr);
        VeldtypeTest::TearDown();
    }
    Ref<VLD_Text> Text(const char* text)
    {
        Ref<VLD_Text> made = Add<VLD_Text>("sizes");
        made->m_fontAsset = m_Font;
        made->m_sharedMaterial = m_Font->get_material();
        made->m_fontSize = 12.0f;
        // The range for auto sizing is 6 to 24. Its upper end is twice the normal size of 12,
        // which the preferred width test relies on.
        made->m_fontSizeMin = 6.0f;
        made->m_fontSizeMax = 24.0f;
        made->SetText(S(text));
        return made;
    }
    // Converted, set up and laid out in a wide box.
    static void LayOut(const Ref<VLD_Text>& text)
    {
        // The string must be converted first, since the layout works on code points. The box of
        // 1000 is so wide that none of these texts wraps.
        text->ConvertInputToCodePoints();
        text->m_marginWidth = 1000.0f;
        text->m_marginHeight = 1000.0f;
        text->BuildTextGeometry();
    }

    Ref<Veldtype::VLD_FontAsset> m_Font;
};
} // namespace

TEST_F(TextSizesTest, OneLetterWithMarginsIsItsAdvanceAndHeightWithTheMarginsCutToHundredths)
{
    Ref<VLD_Text> text = Text("A");
    // The margins are left, top, right and bottom, so 2 and 4 add to the width and 3 and 5 to the
    // height.
    text->m_margin = QuarnEngine::Vector4{2.0f, 3.0f, 4.0f, 5.0f};
    const Vector2 size = text->GetPreferredValues(1000.0f, 1000.0f);
    EXPECT_FLOAT_EQ(size.x, 12.01f) << "floor((6 + 2 + 4) x 100 + 1) / 100";
    EXPECT_FLOAT_EQ(size.y, 20.01f) << "floor((12 + 3 + 5) x 100 + 1) / 100";
    text->m_margin = QuarnEngine::Vector4{-2.0f, -3.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(text->GetPreferredValues(1000.0f, 1000.0f).x, 6.01f) << "negative margins count as 0";
}

// In a width of 20 the fourth letter would end at 6 + 6 + 3 + 6 = 21, so the line breaks at the
// space. The pen stands at 15 there and the second line adds 12. The reported 27.01 is thus larger
// than the width that was offered.
TEST_F(TextSizesTest, ANarrowWrappedWidthSumsThePenAtTheBreaks)
{
    Ref<VLD_Text> text = Text("AA AA");
    text->m_enableWordWrapping = true;
    const Vector2 size = text->GetPreferredValues(20.0f, 1000.0f);
    EXPECT_FLOAT_EQ(size.x, 27.01f) << "the pen at the break (15) plus the last line (12)";
    EXPECT_FLOAT_EQ(size.y, 26.01f) << "two lines: 12 and 14 below";
}

TEST_F(TextSizesTest, IgnoringAutoSizingMeasuresOnceAndThePreferredWidthIsTheLaidOutLine)
{
    Ref<VLD_Text> text = Text("AAA A");
    text->m_enableAutoSizing = true;
    const float width = text->GetPreferredWidth();
    // A size search would measure more than once, so a count of 1 shows that a single pass was
    // made.
    EXPECT_EQ(text->m_recursiveCount, 1) << "the preferred width never runs the size search";
    text->m_enableAutoSizing = false;
    LayOut(text);
    // The pen position after the last character is the length of the line: four letters and a
    // space give 4 x 6 + 3 = 27.
    const float line = text->m_textInfo->characterInfo[static_cast<size_t>(text->m_textInfo->characterCount - 1)].xAdvance;
    // The tolerance allows for the extra hundredth that the rounding of preferred sizes can add.
    EXPECT_NEAR(text->GetPreferredWidth(), line, 0.0101f);
    EXPECT_NEAR(width, 2.0f * line, 0.03f) << "auto sizing measures at the largest size, twice the width";
}

TEST_F(TextSizesTest, ThePreferredWidthPropertyMeasuresOnceUntilTheLayoutIsMarked)
{
    Ref<VLD_Text> text = Text("AA");
    // Marked by hand, so the first read has to measure and cannot return a stored width.
    text->m_isPreferredWidthDirty = true;
    const float first = text->get_preferredWidth();
    // A measuring pass would overwrite this count, so 99 serves as a marker: if it survives the
    // second read, the stored width was returned.
    text->m_recursiveCount = 99;
    EXPECT_EQ(text->get_preferredWidth(), first);
    EXPECT_EQ(text->m_recursiveCount, 99) << "the second read measured nothing";
}

// Spaces are not visible, so by default no character narrows the starting extremes and the box
// keeps a negative size about a zero centre. A caller can recognise an empty result by that sign.
// Passing false counts the spaces too and gives a real box.
TEST_F(TextSizesTest, SpacesOnlyGiveTheLargeConstantsBoxUnlessInvisibleCharactersCount)
{
    Ref<VLD_Text> text = Text("   ");
    LayOut(text);
    const QuarnEngine::Bounds bounds = text->GetTextBounds();
    EXPECT_EQ(bounds.get_center().x, 0.0f);
    EXPECT_EQ(bounds.get_center().y, 0.0f);
    EXPECT_EQ(bounds.get_size().x, -4294967296.0f);
    EXPECT_EQ(bounds.get_size().y, -4294967296.0f);
    const Vector3 all = text->GetTextBounds(false).get_size();
    EXPECT_GT(all.x, 0.0f);
    EXPECT_GT(all.y, 0.0f);
}

TEST_F(TextSizesTest, WithoutAFontAssetTheMeasureIsZeroWithAWarning)
{
    Ref<VLD_Text> text = Text("A");
    // Taken away after the text has been prepared, so the missing font is the only thing that can
    // stop the measurement.
    text->m_fontAsset = nullptr;
    const Vector2 size = text->CalculatePreferredValues(12.0f, Vector2{100.0f, 100.0f}, true);
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(size.y, 0.0f);
    // The warning is found by the text's instance id, so the check does not depend on its wording.
    EXPECT_TRUE(m_Log.HasEntryContaining(std::to_string(text->GetInstanceID()).c_str()));
}
} // namespace VeldtypeTests
