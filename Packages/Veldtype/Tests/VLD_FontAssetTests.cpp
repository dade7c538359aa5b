// The font asset's lookup build (synthesised glyphs, the tab, kerning pairs and their repeats), the
// kerning table's edits, the character tests and the glyph search across fallbacks.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Packages/Veldtype/assets/VLD_GlyphSearch.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace VeldtypeTests
{
using ScriptRuntime::Ref;
using Veldtype::VLD_FontAsset;
using Veldtype::VLD_Glyph;
using Veldtype::VLD_GlyphSearch;
using Veldtype::VLD_KerningPair;
using Veldtype::VLD_Settings;

namespace
{
using FontList = System::Collections::Generic::List<VLD_FontAsset>;

// The list is created on first use because the font's list may still be null. Nothing checks for
// repeats or for the font itself, so a test can build cycles and self references with it.
void AddFallback(const Ref<VLD_FontAsset>& font, const Ref<VLD_FontAsset>& fallback)
{
    if (font->m_fallbackFontAssets.IsNull())
        font->m_fallbackFontAssets = ScriptRuntime::New<FontList>();
    font->m_fallbackFontAssets->Add(fallback);
}
} // namespace

// No test line calls BuildLookupTables here: FindCharacter has built the lookup by the time it
// answers. The expected numbers come from a face of ascender 10, descender -2 and point size 12.
TEST_F(VeldtypeTest, TheLookupBuildSynthesisesSpacesAndBreaksAndSettlesTheFaceRecord)
{
    Ref<VLD_FontAsset> bare = MakeFont("bare", {{'A', 6.0f, 7.0f}});
    Ref<VLD_Glyph> space = bare->FindCharacter(' ');
    ASSERT_FALSE(space.IsNull());
    EXPECT_FLOAT_EQ(space->m_width, 10.0f / 5.0f) << "ascender / 5";
    EXPECT_FLOAT_EQ(space->m_xAdvance, 12.0f / 4.0f) << "point size / 4";
    EXPECT_FLOAT_EQ(space->m_height, 12.0f) << "ascender - descender";
    // Pointers are compared, so this is about identity: a change made to the glyph through code 10
    // shows under code 13 too. The two codes compared below, 8203 and 8288, have separate objects
    // instead.
    EXPECT_EQ(bare->FindCharacter(10).Get(), bare->FindCharacter(13).Get()) << "one object under line feed and return";
    EXPECT_EQ(bare->FindCharacter(8203)->m_xAdvance, 0.0f);
    EXPECT_NE(bare->FindCharacter(8203).Get(), bare->FindCharacter(8288).Get());
    EXPECT_EQ(bare->FindCharacter(160)->m_xAdvance, space->m_xAdvance);
    EXPECT_EQ(bare->get_glyphList()->Count(), 1) << "synthesised glyphs live only in the lookup";
    EXPECT_EQ(bare->get_hashCode(), Veldtype::VLD_TextUtilities::GetSimpleHash(u"bare"));
    EXPECT_EQ(bare->get_materialHashCode(), Veldtype::VLD_TextUtilities::GetSimpleHash(u"bare"));

    Ref<VLD_FontAsset> spaced = MakeFont("spaced", {{' ', 2.0f, 5.0f}, {'H', 6.0f, 7.0f}});
    EXPECT_FLOAT_EQ(spaced->FindCharacter(' ')->m_width, 5.0f) << "an existing space takes width = advance";
    // Ten spaces whose width and advance are both 5 after the correction: 5 * 10 + (5 - 5) * 9 =
    // 50. With the stored width of 2 the result would be 47, so the space has to be settled before
    // the tab is derived from it.
    EXPECT_FLOAT_EQ(spaced->FindCharacter(9)->m_width, 50.0f);
    EXPECT_FLOAT_EQ(spaced->get_faceInfo()->m_capHeight, 8.0f) << "from 'H'";
    EXPECT_FLOAT_EQ(spaced->get_faceInfo()->m_strikethroughOffset, 8.0f / 2.5f);
    EXPECT_EQ(spaced->get_faceInfo()->m_scale, 1.0f);
    EXPECT_EQ((*spaced->get_glyphList())[1]->m_scale, 1.0f);
}

TEST_F(VeldtypeTest, ATabOfTenIsTenAdvancesAndNineGapsOfTheSpace)
{
    // A synthesised space of width 2 (ascender 10) and advance 5 (point size 20).
    Ref<VLD_FontAsset> font = MakeFont("tab", {{'A', 6.0f, 7.0f}});
    // The point size has to change before the first FindCharacter, since the build reads it: 20 /
    // 4 gives the advance of 5.
    font->get_faceInfo()->m_pointSize = 20.0f;
    Ref<VLD_Glyph> tab = font->FindCharacter(9);
    // The width runs from the first space's left edge to the last one's right edge, so it counts
    // ten widths but nine gaps of 3: 20 + 27 = 47. The advance also counts the gap after the last
    // space, which makes it 50.
    EXPECT_FLOAT_EQ(tab->m_width, 2.0f * 10 + (5.0f - 2.0f) * 9);
    EXPECT_FLOAT_EQ(tab->m_width, 47.0f);
    EXPECT_FLOAT_EQ(tab->m_xAdvance, 50.0f);
    EXPECT_FLOAT_EQ(font->get_faceInfo()->m_tabWidth, 50.0f);
}

// Goes from the table's own duplicate check to repeats that slip past it, then to what the lookup
// keeps of them, and last to the table's sort, removal and append.
TEST_F(VeldtypeTest, KerningPairsTakeTheirLegacyAmountAndRepeatsWarnUnlessSuppressed)
{
    Ref<VLD_FontAsset> font = MakeFont("kerned", {{'A', 6.0f, 7.0f}, {'V', 6.0f, 7.0f}});
    Ref<Veldtype::VLD_KerningTable> table = font->get_kerningTable();
    EXPECT_EQ(table->AddKerningPair(65, 86, -2.0f), 0);
    // A return of -1 marks a pair that is already in the table; nothing is added, as the count
    // below confirms.
    EXPECT_EQ(table->AddKerningPair(65, 86, -2.0f), -1);
    EXPECT_EQ(table->m_kerningPairs->Count(), 1);
    // Adding to the list directly bypasses the check in AddKerningPair, so the build itself meets
    // two entries for (86, 65) with different amounts.
    table->m_kerningPairs->Add(ScriptRuntime::New<VLD_KerningPair>(86u, 65u, 3.0f));
    table->m_kerningPairs->Add(ScriptRuntime::New<VLD_KerningPair>(86u, 65u, 1.0f));
    for (const bool suppressed : {false, true})
    {
        SCOPED_TRACE(suppressed ? "suppressed" : "reported");
        Ref<VLD_Settings> settings = ScriptRuntime::Cast<VLD_Settings>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_Settings>()).Get());
        settings->m_suppressWarnings = suppressed;
        // The settings instance is shared state, so it is put back to null at the end of each
        // pass; otherwise the suppression would carry over into later tests.
        VLD_Settings::SetInstance(settings);
        LogCapture capture;
        font->BuildLookupTables();
        EXPECT_EQ(capture.HasEntryContaining("86, 65"), !suppressed);
        VLD_Settings::SetInstance(nullptr);
    }
    const VLD_FontAsset::KerningLookup& kerning = *font->kerningLookup();
    ASSERT_EQ(kerning.size(), 2u);
    // The second glyph sits in the high half of the key and the first in the low half, so (65 <<
    // 16) + 86 is the pair 86 then 65, the one stored with 3 and then 1.
    const Ref<VLD_KerningPair>& pair = kerning.at((65 << 16) + 86);
    EXPECT_FLOAT_EQ(pair->get_firstGlyphAdjustments().xAdvance, 3.0f) << "the first stored pair wins";
    EXPECT_FLOAT_EQ(kerning.at((86 << 16) + 65)->get_firstGlyphAdjustments().xAdvance, -2.0f);

    table->SortKerningPairs();
    EXPECT_EQ((*table->m_kerningPairs)[0]->m_firstGlyph, 65u);
    // Removes one entry for each call: of the two (86, 65) pairs one stays, leaving two of the
    // three.
    table->RemoveKerningPair(86, 65);
    EXPECT_EQ(table->m_kerningPairs->Count(), 2);
    table->AddKerningPair();
    EXPECT_EQ((*table->m_kerningPairs)[2]->m_firstGlyph, 86u) << "a copy of the last pair";
}

// Compares FindKerningPair with a plain find in the lookup over all 121 combinations of the codes,
// hits and misses alike.
TEST_F(VeldtypeTest, APairSearchAnswersAsTheKerningLookupForEveryPairOfCodes)
{
    Ref<VLD_FontAsset> font = MakeFont("pairs", {{'A', 6.0f, 7.0f}});
    const std::vector<uint32_t> codes = {0, 3, 4, 5, 65, 86, 127, 128, 200, 0x4E00, 0x10003};
    // The last pair's key is the key of (3, 5); the one before crosses the small codes' edge.
    const std::pair<uint32_t, uint32_t> stored[] = {{65, 86}, {86, 65}, {127, 0}, {0, 127}, {200, 65}, {65, 0x4E00}, {0x10003, 4}};
    Ref<Veldtype::VLD_KerningTable> table = font->get_kerningTable();
    // Unlike FindCharacter, this search does not build the lookup on demand; it answers null until
    // BuildLookupTables has run.
    EXPECT_EQ(font->FindKerningPair(65, 86), nullptr) << "no lookup built yet";
    for (const auto& [left, right] : stored)
        table->m_kerningPairs->Add(ScriptRuntime::New<VLD_KerningPair>(left, right, 1.0f));
    for (const bool withoutFirst : {false, true})
    {
        SCOPED_TRACE(withoutFirst ? "rebuilt without the first pair" : "built");
        if (withoutFirst)
            table->RemoveKerningPair(65, 86);
        // The pairs went straight into the table's list, so the searches see them after this
        // build. The second pass shows that a removed pair is gone from both the lookup and the
        // search after a rebuild.
        font->BuildLookupTables();
        const VLD_FontAsset::KerningLookup& kerning = *font->kerningLookup();
        int32_t found = 0;
        for (const uint32_t left : codes)
            for (const uint32_t right : codes)
            {
                const auto entry = kerning.find(static_cast<int32_t>(Veldtype::VLD_KerningPairKey::KeyOf(left, right)));
                const Ref<VLD_KerningPair>* expected = entry != kerning.end() ? &entry->second : nullptr;
                // The addresses are compared, so the search has to return the entry inside the
                // lookup and not a copy of the pair.
                EXPECT_EQ(font->FindKerningPair(left, right), expected) << left << ", " << right;
                found += expected != nullptr ? 1 : 0;
            }
        // Seven pairs are stored, but (0x10003, 4) and (3, 5) both give the key 0x50003: (4 << 16)
        // + 0x10003 and (5 << 16) + 3. Eight combinations therefore hit, and seven once (65, 86)
        // is removed.
        EXPECT_EQ(found, withoutFirst ? 7 : 8) << "the shared key answers both of its pairs";
    }
    EXPECT_NE(font->FindKerningPair(3, 5), nullptr);
}

TEST_F(VeldtypeTest, CharacterTestsAndGlyphSearchEndOnFallbackCycles)
{
    Ref<VLD_FontAsset> first = MakeFont("first", {{'A', 1.0f, 1.0f}, {'B', 1.0f, 1.0f}, {'C', 1.0f, 1.0f}});
    Ref<VLD_FontAsset> second = MakeFont("second", {{'x', 1.0f, 1.0f}});
    AddFallback(first, second);
    AddFallback(second, first);
    AddFallback(first, first);
    // Read from the glyph list, so it answers before a lookup exists; the next check needs the
    // lookup and fails for the same 'A'.
    EXPECT_EQ(VLD_FontAsset::GetCharacters(first)->View(), u"ABC");
    EXPECT_FALSE(first->HasCharacter(int32_t{'A'})) << "no build without asking";
    EXPECT_TRUE(first->HasCharacter(u'x', true));
    EXPECT_FALSE(first->HasCharacter(u'x', false));
    EXPECT_FALSE(first->HasCharacter(u'q', true)) << "the cycle ends";
    Ref<System::Collections::Generic::List<char16_t>> missing;
    // The string test looks at the font alone: 'x' counts as missing although the fallback has it.
    EXPECT_FALSE(first->HasCharacters(S("AxB"), ScriptRuntime::Out(missing)));
    ASSERT_FALSE(missing.IsNull());
    EXPECT_EQ(missing->Count(), 1);
    EXPECT_TRUE(first->HasCharacters(S("CAB")));

    Ref<VLD_Glyph> glyph;
    EXPECT_EQ(VLD_GlyphSearch::FindGlyph(first, 'x', ScriptRuntime::Out(glyph)).Get(), second.Get());
    EXPECT_EQ(glyph->m_id, 'x');
    EXPECT_TRUE(VLD_GlyphSearch::FindGlyph(first, 'q', ScriptRuntime::Out(glyph)).IsNull());
    EXPECT_TRUE(glyph.IsNull());
    Ref<FontList> list = ScriptRuntime::New<FontList>();
    list->Add(second);
    // 'B' is in first, which is reachable from the list only as a fallback of second. The search
    // for 'q' above went through first, and the list form does not clear that record.
    EXPECT_TRUE(VLD_GlyphSearch::FindGlyph(list, 'B', ScriptRuntime::Out(glyph)).IsNull())
        << "the list form skips fallbacks searched since the last single search";
    // Run for its effect on the record of searched fonts: a single search starts it afresh, and
    // finding 'x' in second at once leaves first unvisited.
    VLD_GlyphSearch::FindGlyph(second, 'x', ScriptRuntime::Out(glyph));
    EXPECT_EQ(VLD_GlyphSearch::FindGlyph(list, 'B', ScriptRuntime::Out(glyph)).Get(), first.Get());
}

TEST_F(VeldtypeTest, AnAssetWithoutFaceRecordBuildsNothingAndAnswersFalse)
{
    Ref<VLD_FontAsset> font = MakeFont("faceless", {{'A', 1.0f, 1.0f}});
    // The face record is what the build depends on: without it no lookup is made, so 'A' is not
    // found even though it is in the glyph list.
    font->SetFaceInfo(nullptr);
    font->BuildLookupTables();
    EXPECT_EQ(font->characterLookup(), nullptr);
    EXPECT_FALSE(font->HasCharacter(u'A', true));
    // Starts as a real list so that the null below proves the call cleared it.
    Ref<System::Collections::Generic::List<char16_t>> missing = ScriptRuntime::New<System::Collections::Generic::List<char16_t>>();
    EXPECT_FALSE(font->HasCharacters(S("A"), ScriptRuntime::Out(missing)));
    EXPECT_TRUE(missing.IsNull()) << "no list";
    EXPECT_FALSE(font->HasCharacters(S("A")));
}

TEST_F(VeldtypeTest, SetGlyphsCopiesSortsAndRecordsTheGivenOrder)
{
    Ref<VLD_FontAsset> font = MakeFont("set", {});
    Ref<System::Array<VLD_Glyph>> glyphs = System::Array<VLD_Glyph>::New(3);
    const int32_t codes[] = {'c', 'a', 'b'};
    for (int32_t i = 0; i < 3; ++i)
    {
        (*glyphs)[i] = ScriptRuntime::New<VLD_Glyph>();
        (*glyphs)[i]->m_id = codes[i];
    }
    // The sorted list serves the glyphs, while the character set keeps the order given, starting
    // with 'c'.
    font->SetGlyphs(glyphs);
    EXPECT_EQ(VLD_FontAsset::GetCharacters(font)->View(), u"abc");
    EXPECT_EQ((*font->m_characterSet)[0], 'c');
    EXPECT_EQ(font->get_faceInfo()->m_characterCount, 3);
    EXPECT_EQ((*font->get_glyphList())[0]->m_scale, 1.0f);
    // Index 2 of the sorted list and index 0 of the input are both 'c', so the same glyph is
    // compared with its source.
    EXPECT_NE((*font->get_glyphList())[2].Get(), (*glyphs)[0].Get()) << "copies";
}
} // namespace VeldtypeTests
