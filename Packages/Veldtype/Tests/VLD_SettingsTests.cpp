// The settings' missing-glyph code, the line-breaking sets and the null-safe entry points, and the
// style sheet's lookup by name hash.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "Runtime/Mono/TextAsset.h"
#include "ScriptAPI/Core/TextAsset.h"

#include <gtest/gtest.h>

namespace VeldtypeTests
{
using ScriptRuntime::Ref;
using Veldtype::VLD_Settings;
using Veldtype::VLD_Style;
using Veldtype::VLD_StyleSheet;

namespace
{
// CreateInstance works from the runtime type and hands back a base reference, so the cast restores
// T. The result isn't entered in m_Assets; the caller's Ref holds it.
template <class T> Ref<T> Create()
{
    return ScriptRuntime::Cast<T>(QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<T>()).Get());
}

// Writes just the name and the opening definition. The name's hash and the tag's code array are
// left alone, so what the style test reads of them has to come from the classes under test.
Ref<VLD_Style> StyleOf(const char* name, const char* opening)
{
    Ref<VLD_Style> style = ScriptRuntime::New<VLD_Style>();
    style->m_name = System::String::FromUtf8(name);
    style->m_openingDefinition = System::String::FromUtf8(opening);
    return style;
}

class SettingsTest : public VeldtypeTest
{
public:
    // Both instances are static and would carry over into the next test, so they are dropped
    // before the base fixture tears down.
    void TearDown() override
    {
        VLD_Settings::SetInstance(nullptr);
        VLD_StyleSheet::ResetInstance();
        VeldtypeTest::TearDown();
    }
    Ref<QuarnEngine::TextAsset> TextOf(const char* text)
    {
        ::TextAsset* asset = ::Object::Produce<::TextAsset>();
        asset->SetScript(core::string(text));
        Ref<QuarnEngine::TextAsset> wrapper = WrapperOf<QuarnEngine::TextAsset>(asset);
        m_Assets.push_back(wrapper);
        return wrapper;
    }
};
} // namespace

TEST_F(SettingsTest, TheMissingGlyphReplacementZeroDrawsTheWhiteSquare)
{
    Ref<VLD_Settings> settings = Create<VLD_Settings>();
    VLD_Settings::SetInstance(settings);
    const struct
    {
        int32_t stored;
        int32_t drawn;
    } cases[] = {{0, 0x25A1}, {63, '?'}};
    for (const auto& c : cases)
    {
        // The same settings object is changed in place, so the code has to be worked out from the
        // field on each call. A stored 0 gives U+25A1, while 63 comes back unchanged as '?'.
        settings->m_missingGlyphReplacement = c.stored;
        EXPECT_EQ(VLD_Settings::MissingGlyphCode(), c.drawn) << c.stored;
    }
}

TEST_F(SettingsTest, LineBreakingSetsComeFromTheirTextAssetsBuiltOnce)
{
    Ref<VLD_Settings> settings = Create<VLD_Settings>();
    // Five characters, three of them distinct: '(' and '[' repeat and collapse, and the trailing
    // line break counts as a member instead of being trimmed.
    settings->m_noBreakAfterCharactersAsset = TextOf("([([\n");
    settings->m_noBreakBeforeCharactersAsset = TextOf(")");
    VLD_Settings::SetInstance(settings);
    Ref<Veldtype::VLD_LineBreakingTable> table = VLD_Settings::get_lineBreakingTable();
    EXPECT_EQ(table->noBreakAfter->Count(), 3) << "two brackets and the line break, each once";
    EXPECT_TRUE(table->noBreakAfter->ContainsKey('\n'));
    EXPECT_EQ(table->noBreakBefore->Count(), 1);
    // Holding the first set keeps it alive, so a rebuilt set can't reuse its address and the
    // pointer comparisons below stay meaningful.
    Ref<Veldtype::VLD_LineBreakingTable::CharacterSet> after = table->noBreakAfter;
    EXPECT_EQ(VLD_Settings::get_lineBreakingTable()->noBreakAfter.Get(), after.Get()) << "built once";
    VLD_Settings::LoadLineBreakingRules();
    EXPECT_NE(VLD_Settings::get_lineBreakingTable()->noBreakAfter.Get(), after.Get()) << "rebuilt on call";
}

TEST_F(SettingsTest, WithoutASettingsAssetTheNullSafeEntriesAnswerNull)
{
    VLD_Settings::SetInstance(nullptr);
    EXPECT_TRUE(VLD_Settings::GetSettings().IsNull());
    EXPECT_TRUE(VLD_Settings::GetFontAsset().IsNull());
    EXPECT_TRUE(VLD_Settings::GetStyleSheet().IsNull());
    // Has no result to check; the test passes if the call returns normally with no settings to
    // read from.
    VLD_Settings::LoadLineBreakingRules();
}

TEST_F(SettingsTest, AStyleIsFoundByItsNamesHashAndARenamedOneAfterRefreshing)
{
    Ref<VLD_Settings> settings = Create<VLD_Settings>();
    Ref<VLD_StyleSheet> sheet = Create<VLD_StyleSheet>();
    // Both styles share a name and therefore a hash, so their order in the list decides which one
    // a lookup returns.
    sheet->m_styleList->Add(StyleOf("Title", "<b><size=40>"));
    sheet->m_styleList->Add(StyleOf("Title", "<i>"));
    settings->m_defaultStyleSheet = sheet;
    VLD_Settings::SetInstance(settings);

    const int32_t title = Veldtype::VLD_TextUtilities::GetSimpleHash(u"Title");
    Ref<VLD_Style> found = VLD_StyleSheet::GetStyle(title);
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(found->get_openingDefinition()->View(), u"<b><size=40>") << "the first of a hash wins";
    // "<b>" has 3 characters and "<size=40>" has 9, which makes 12 codes; index 1 is the 'b'. No
    // closing definition was given, and that reads as an empty array, not null.
    ASSERT_EQ(found->get_openingCodes()->Length(), 12);
    EXPECT_EQ((*found->get_openingCodes())[1], 'b');
    EXPECT_EQ(found->get_closingCodes()->Length(), 0);

    found->set_name(S("Heading"));
    EXPECT_TRUE(VLD_StyleSheet::GetStyle(Veldtype::VLD_TextUtilities::GetSimpleHash(u"Heading")).IsNull())
        << "not before refreshing";
    // The lookup keeps its old keys until this call. Afterwards the first style answers to
    // "Heading", and the second, until now hidden behind it, is the only "Title" left.
    VLD_StyleSheet::RefreshStyles();
    EXPECT_EQ(VLD_StyleSheet::GetStyle(Veldtype::VLD_TextUtilities::GetSimpleHash(u"Heading")).Get(), found.Get());
    EXPECT_EQ(VLD_StyleSheet::GetStyle(title)->get_openingDefinition()->View(), u"<i>")
        << "the old name now finds the other style";
}
} // namespace VeldtypeTests
