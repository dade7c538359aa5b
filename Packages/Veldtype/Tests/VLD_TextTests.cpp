// A text's construction defaults, the alignment migration of stored texts and the settings' defaults
// for a new one.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

namespace VeldtypeTests
{
using ScriptRuntime::Ref;
using Veldtype::VLD_Settings;
using Veldtype::VLD_Text;
using Veldtype::VLD_TextAlignment;

namespace
{
// The auto-size bounds come from ratios of the default size, so these values give a minimum of 20
// * 0.5 = 10 and a maximum of 20 * 2 = 40. Wrapping is switched on because a text that ignores the
// settings has it off, which lets the test below tell the two apart.
Ref<VLD_Settings> MakeSettings()
{
    Ref<VLD_Settings> settings = ScriptRuntime::Cast<VLD_Settings>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_Settings>()).Get());
    settings->m_defaultFontSize = 20.0f;
    settings->m_autoSizeMinRatio = 0.5f;
    settings->m_autoSizeMaxRatio = 2.0f;
    settings->m_wordWrappingDefault = true;
    settings->m_kerningDefault = true;
    settings->m_defaultContainerSizeUI = QuarnEngine::Vector2{200.0f, 50.0f};
    return settings;
}
} // namespace

TEST_F(VeldtypeTest, AFreshTextHasTheDefaultsOfItsState)
{
    Ref<VLD_Text> text = Add<VLD_Text>("text");
    EXPECT_EQ(text->m_textAlignment, VLD_TextAlignment::TopLeft);
    // The number is pinned beside the name because alignments are stored as integers: 257 is 1 *
    // 256 + 1, and the migration table below relies on the same value.
    EXPECT_EQ(static_cast<int32_t>(text->m_textAlignment), 257);
    EXPECT_EQ(text->m_fontSize, 36.0f);
    EXPECT_EQ(text->m_fontSizeBase, 36.0f);
    EXPECT_EQ(static_cast<int32_t>(text->m_fontWeight), 400);
    EXPECT_EQ(text->m_fontColor.r, 1.0f);
    EXPECT_EQ(text->m_fontColor.a, 1.0f);
    EXPECT_EQ(static_cast<int32_t>(text->m_renderMode), 255);
    EXPECT_EQ(text->m_maxVisibleCharacters, 99999);
    EXPECT_EQ(text->m_maxVisibleWords, 99999);
    EXPECT_EQ(text->m_maxVisibleLines, 99999);
    EXPECT_EQ(text->m_pageToDisplay, 1);
    EXPECT_FLOAT_EQ(text->m_wordWrappingRatio, 0.4f);
    EXPECT_EQ(text->m_lineHeight, -32767.0f);
    EXPECT_EQ(text->m_width, -1.0f);
    EXPECT_EQ(text->m_currentColor.a, 255) << "clamped before scaling, not 128";
    EXPECT_EQ(text->m_materialReferences.size(), 32u);
    EXPECT_EQ(text->m_colorStack.Length(), 16);
    EXPECT_EQ(text->m_fontColorGradient.bottomRight.g, 1.0f);
    // One above the smallest int32_t, so it can still be negated without overflow.
    EXPECT_EQ(VLD_Text::s_largeNegativeInt, -2147483647);
    EXPECT_TRUE(text->m_isRichText);
    EXPECT_TRUE(text->m_ignoreCulling);
    EXPECT_EQ(text->m_firstOverflowCharacterIndex, -1);
}

TEST_F(VeldtypeTest, StoredAlignmentsMigrateOnce)
{
    // The rows from 0 to 23 fit a grid of four columns: the column sets bit (stored % 4), the row
    // sets bit (stored / 4) of the next byte. For 23 that is column 3 and row 5, so 8 + 32 * 256 =
    // 8200; for 4 it is 1 + 2 * 256 = 513. Values outside the grid, 24 and -3, fall back to 257.
    const struct
    {
        int32_t stored;
        int32_t migrated;
    } cases[] = {{0, 257}, {1, 258}, {4, 513}, {12, 2049}, {23, 8200}, {24, 257}, {-3, 257}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Each row needs its own component: the first load sets the converted flag, and a text
        // with that flag set would keep the next row's old value.
        Ref<VLD_Text> text = Add<VLD_Text>("stored");
        text->m_text = S("stored");
        text->m_textAlignment = static_cast<VLD_TextAlignment>(c.stored);
        text->LoadDefaultSettings();
        EXPECT_EQ(static_cast<int32_t>(text->m_textAlignment), c.migrated);
        EXPECT_TRUE(text->m_isAlignmentEnumConverted);
        // The second call must see the flag and leave the value alone. A migrated 257 is itself
        // outside 0 to 23, so converting 513 or 8200 again would lose the alignment.
        text->LoadDefaultSettings();
        EXPECT_EQ(static_cast<int32_t>(text->m_textAlignment), c.migrated) << "a second start-up leaves it";
    }
}

TEST_F(VeldtypeTest, ANewTextTakesTheSettingsDefaultsAndAStoredOneKeepsItsValues)
{
    // Installed before either component is added, so both texts load under the same settings and
    // differ only in what they hold.
    VLD_Settings::SetInstance(MakeSettings());
    Ref<VLD_Text> fresh =
        WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("fresh", nullptr, true))->AddComponent<VLD_Text>();
    fresh->LoadDefaultSettings();
    EXPECT_EQ(fresh->m_fontSize, 20.0f);
    EXPECT_EQ(fresh->m_fontSizeBase, 20.0f);
    EXPECT_EQ(fresh->m_fontSizeMin, 10.0f);
    EXPECT_EQ(fresh->m_fontSizeMax, 40.0f);
    EXPECT_TRUE(fresh->m_enableWordWrapping);
    EXPECT_TRUE(fresh->m_enableKerning);
    EXPECT_FALSE(fresh->m_parseControlCharacters);
    EXPECT_TRUE(fresh->m_isAlignmentEnumConverted);
    EXPECT_EQ(fresh->get_rectTransform()->get_sizeDelta().x, 200.0f);

    Ref<VLD_Text> stored = Add<VLD_Text>("stored");
    stored->m_text = S("kept");
    stored->m_fontSize = 14.0f;
    // Marks the alignment as already in the new form; without it the load would put MiddleCenter
    // through the migration of old values.
    stored->m_isAlignmentEnumConverted = true;
    stored->m_textAlignment = VLD_TextAlignment::MiddleCenter;
    stored->LoadDefaultSettings();
    EXPECT_EQ(stored->m_fontSize, 14.0f);
    // The settings ask for wrapping, so a false here shows that none of that default reached the
    // text that already had content.
    EXPECT_FALSE(stored->m_enableWordWrapping);
    EXPECT_EQ(stored->m_textAlignment, VLD_TextAlignment::MiddleCenter);
    // The instance is static and the base fixture's TearDown does not reset it, so leaving it set
    // would carry these defaults into later tests. The checks above are non-fatal, so this line is
    // reached even when one fails.
    VLD_Settings::SetInstance(nullptr);
}

TEST_F(VeldtypeTest, RestoringAStateOutsideTheLineArrayKeepsTheLineRecords)
{
    Ref<VLD_Text> text = Add<VLD_Text>("text");
    text->m_textInfo = std::make_shared<Veldtype::VLD_TextInfo>(*text);
    text->m_lineNumber = 1;
    text->m_xAdvance = 12.0f;
    text->m_textInfo->lineInfo[1].characterCount = 3;
    Veldtype::WordWrapState state;
    text->SaveWordWrappingState(state, 4, 9);
    // The live values are overwritten so that the checks after the restore can pass only if the
    // saved ones came back.
    text->m_xAdvance = 0.0f;
    text->m_textInfo->lineInfo[1].characterCount = 0;
    EXPECT_EQ(text->RestoreWordWrappingState(state), 4);
    EXPECT_EQ(text->m_characterCount, 10);
    EXPECT_EQ(text->m_xAdvance, 12.0f);
    EXPECT_EQ(text->m_textInfo->lineInfo[1].characterCount, 3);

    state.lineNumber = 40;
    state.xAdvance = 2.0f;
    text->m_textInfo->lineInfo[1].characterCount = 8;
    text->RestoreWordWrappingState(state);
    EXPECT_EQ(text->m_xAdvance, 2.0f);
    EXPECT_EQ(text->m_lineNumber, 40);
    EXPECT_EQ(text->m_textInfo->lineInfo[1].characterCount, 8);
}
} // namespace VeldtypeTests
