// The layout pass on a small font of fixed metrics: the pen and the character records, line breaks and
// their fall-backs, the overflow modes, the automatic size search, word records, decoration runs,
// alignment, the packed second texture coordinates and the vertices handed to the mesh.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/core/VLD_ChangeEvents.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace VeldtypeTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using Veldtype::VLD_CharacterInfo;
using Veldtype::VLD_FontAsset;
using Veldtype::VLD_FontStyles;
using Veldtype::VLD_LineInfo;
using Veldtype::VLD_MeshInfo;
using Veldtype::VLD_Text;
using Veldtype::VLD_TextAlignment;
using Veldtype::VLD_TextOverflowMode;

namespace
{
// Every glyph 10 high with its top 8 above the baseline; letters 5 wide advancing 6, so at font size
// 12 (the face's point size) a letter's pen step is 6 units.
constexpr float kLetterAdvance = 6.0f;
// Half a letter's step, so that an origin tells letters from spaces: in "a<b c" the c starts at 3
// * 6 + 3 = 21.
constexpr float kSpaceAdvance = 3.0f;

class TextLayoutTest : public VeldtypeTest
{
public:
    void SetUp() override
    {
        VeldtypeTest::SetUp();
        // The event is static and the lambda holds this fixture, so the delegate is kept in
        // m_Listener to be taken off again in TearDown.
        m_Listener = System::Action<Ref<System::Object>>::FromLambda([this](Ref<System::Object>) { ++m_Changes; });
        Veldtype::VLD_ChangeEvents::TextChanged().Add(m_Listener);
    }
    void TearDown() override
    {
        // Has to happen before the fixture goes, or a text changed in a later test would count
        // into a dead object.
        Veldtype::VLD_ChangeEvents::TextChanged().Remove(m_Listener);
        m_Listener = nullptr;
        VeldtypeTest::TearDown();
    }

    // Made on the first call and shared by the texts of one test, so a kerning pair or a fallback
    // added to it acts on each text laid out afterwards.
    Ref<VLD_FontAsset> Font()
    {
        if (!m_Font.IsNull())
            return m_Font;
        // The Greek alpha is left out on purpose for the decoration test, which has it come from a
        // fallback font.
        std::u16string codes = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'-.,_<\u00AD\u2019\u2026\u2010\u2011\u4E00\u4E8C\u4E09\uAC00\uAC01\u3002";
        m_Font = MakeFont("layout", {});
        for (char16_t code : codes)
        {
            Ref<Veldtype::VLD_Glyph> glyph = ScriptRuntime::New<Veldtype::VLD_Glyph>();
            glyph->m_id = code;
            glyph->m_width = 5.0f;
            glyph->m_height = 10.0f;
            glyph->m_yOffset = 8.0f;
            glyph->m_xAdvance = kLetterAdvance;
            m_Font->m_glyphList->Add(glyph);
        }
        // These make the expected numbers easy to work out: baselines 14 apart, strikethrough 3
        // above the baseline, and a sub size of 0.5 that doubles what is divided by it.
        Veldtype::VLD_FaceInfo& face = *m_Font->get_faceInfo();
        face.m_lineHeight = 14.0f;
        face.m_capHeight = 7.0f;
        face.m_subSize = 0.5f;
        face.m_underlineOffset = -1.0f;
        face.m_strikethroughOffset = 3.0f;
        face.m_atlasWidth = 256.0f;
        face.m_atlasHeight = 256.0f;
        return m_Font;
    }
    // A text of `units` laid out in a rectangle `width` by `height`.
    Ref<VLD_Text> Text(std::u16string_view units, float width = 1000.0f, float height = 1000.0f)
    {
        // Sets the text up without laying it out, so a test can change style, wrapping or
        // alignment before it calls Build.
        Ref<VLD_Text> text = Add<VLD_Text>("layout");
        text->m_fontAsset = Font();
        text->m_sharedMaterial = Font()->get_material();
        text->m_fontSize = 12.0f;
        text->m_marginWidth = width;
        text->m_marginHeight = height;
        text->SetTextDirect(Ref<System::String>(
            ScriptRuntime::NewStringFromUtf16(units.data(), static_cast<int32_t>(units.size()))));
        return text;
    }
    // Converts, resets the size search and lays out, in that order. The search narrows its bounds
    // and counts its passes in the text itself, so without the reset a second Build would go on
    // from the closed bounds and the old count.
    static void Build(const Ref<VLD_Text>& text)
    {
        text->ConvertInputToCodePoints();
        text->m_autoSizePassCount = 0;
        if (text->m_enableAutoSizing)
        {
            // The starting size has to lie within the bounds. With both bounds 12, any size set
            // before becomes 12.
            text->m_fontSize = std::clamp(text->m_fontSize, text->m_fontSizeMin, text->m_fontSizeMax);
            text->m_maxFontSize = text->m_fontSizeMax;
            text->m_minFontSize = text->m_fontSizeMin;
        }
        text->BuildTextGeometry();
    }
    // For texts that need no settings beyond the rectangle; a field set on the result has no
    // effect until Build runs again.
    Ref<VLD_Text> Built(std::u16string_view units, float width = 1000.0f, float height = 1000.0f)
    {
        Ref<VLD_Text> text = Text(units, width, height);
        Build(text);
        return text;
    }
    // The index is not checked here, so callers compare characterCount first or use a text whose
    // length they know.
    static const VLD_CharacterInfo& R(const Ref<VLD_Text>& text, int32_t i)
    {
        return text->m_textInfo->characterInfo[static_cast<size_t>(i)];
    }
    static const VLD_LineInfo& Line(const Ref<VLD_Text>& text, int32_t i)
    {
        return text->m_textInfo->lineInfo[static_cast<size_t>(i)];
    }
    // The characters of each line, separated by '|'.
    static std::u16string Lines(const Ref<VLD_Text>& text)
    {
        // Reads the characters from the records and not from the source, so line feeds, trailing
        // spaces and a hyphen or ellipsis put in by the layout all show up.
        std::u16string out;
        for (int32_t l = 0; l < text->m_textInfo->lineCount; ++l)
        {
            if (l > 0)
                out += u'|';
            for (int32_t i = Line(text, l).firstCharacterIndex; i <= Line(text, l).lastCharacterIndex; ++i)
                out += R(text, i).character;
        }
        return out;
    }
    // Counts the records marked visible, which can be fewer than characterCount: "a<b c" has five
    // records and four visible.
    static int32_t VisibleCount(const Ref<VLD_Text>& text)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < text->m_textInfo->characterCount; ++i)
            n += R(text, i).isVisible ? 1 : 0;
        return n;
    }

    Ref<VLD_FontAsset> m_Font;
    Ref<System::Action<Ref<System::Object>>> m_Listener;
    int32_t m_Changes = 0;
};
} // namespace

TEST_F(TextLayoutTest, NothingToLayOutClearsAndRaisesTheEventAndNoFontOnlyWarns)
{
    // Two forms of nothing: a buffer without entries, and one whose first entry is the terminator
    // with old characters after it, which must not be laid out.
    for (const std::vector<int32_t>& buffer : {std::vector<int32_t>{}, std::vector<int32_t>{0, 'a', 'b'}})
    {
        Ref<VLD_Text> text = Text(u"ab");
        text->ConvertInputToCodePoints();
        // Replaced after the conversion, which would otherwise have filled the buffer with "ab".
        text->m_charBuffer = buffer;
        // Values other than 0, so the checks below show that the preferred size was really
        // cleared.
        text->m_preferredWidth = text->m_preferredHeight = 5.0f;
        const int32_t before = m_Changes;
        text->BuildTextGeometry();
        EXPECT_EQ(m_Changes, before + 1) << buffer.size();
        EXPECT_EQ(text->m_preferredWidth, 0.0f);
        EXPECT_EQ(text->m_preferredHeight, 0.0f);
        EXPECT_EQ(text->m_textInfo->characterCount, 0);
    }

    Ref<VLD_Text> fontless = Text(u"ab");
    fontless->ConvertInputToCodePoints();
    fontless->m_fontAsset = nullptr;
    const int32_t before = m_Changes;
    // Started just before the layout, so the captured text comes from this call; the warning is
    // recognised by the text's instance id.
    LogCapture capture;
    fontless->BuildTextGeometry();
    EXPECT_NE(std::string(capture.GetConsoleText().c_str()).find(std::to_string(fontless->GetInstanceID())),
              std::string::npos);
    EXPECT_EQ(m_Changes, before) << "no event without a font";
    EXPECT_EQ(fontless->m_textInfo->characterCount, 0);
}

TEST_F(TextLayoutTest, ThePenAndTheRecordsOfOneLine)
{
    Ref<VLD_Text> text = Built(u"a<b c");
    ASSERT_EQ(text->m_textInfo->characterCount, 5);
    // No '>' follows, so the '<' cannot open a tag and has to take a record, a quad and a full
    // advance.
    EXPECT_EQ(Lines(text), u"a<b c") << "'<' is laid out as a character";
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // The first four characters start at 0, 6, 12 and 18; the fifth follows the narrower space
        // and starts at 21.
        const float origin = i <= 3 ? kLetterAdvance * static_cast<float>(i) : 3 * kLetterAdvance + kSpaceAdvance;
        EXPECT_FLOAT_EQ(R(text, i).origin, origin);
    }
    EXPECT_FALSE(R(text, 3).isVisible) << "the space";
    EXPECT_EQ(VisibleCount(text), 4);
    EXPECT_EQ(Line(text, 0).spaceCount, 1);
    EXPECT_EQ(text->m_textInfo->meshInfo[0].usedVertexCount, 16) << "four vertices a visible character";
    EXPECT_EQ(text->m_textInfo->lineCount, 1);
    EXPECT_EQ(text->m_textInfo->characterCount, 5);
}

// Each character takes the first glyph's adjustments of its pair with the next character and the
// second glyph's of its pair with the previous one; "abab" meets the pair (a, b) twice, with (b, a)
// between, and "aab" a pair that is absent.
TEST_F(TextLayoutTest, KerningTakesTheFirstAdjustmentsOfThePairAfterAndTheSecondOfThePairBefore)
{
    using Veldtype::VLD_GlyphAdjustment;
    using Veldtype::VLD_KerningPair;
    Ref<VLD_FontAsset> font = Font();
    // An adjustment reads x placement, y placement, x advance, y advance. Here a gives up 1 unit
    // of its advance before b, and b is drawn 0.5 further right without moving the pen.
    font->get_kerningTable()->m_kerningPairs->Add(
        ScriptRuntime::New<VLD_KerningPair>(uint32_t{'a'}, VLD_GlyphAdjustment{0.0f, 0.0f, -1.0f, 0.0f}, uint32_t{'b'},
                                            VLD_GlyphAdjustment{0.5f, 0.0f, 0.0f, 0.0f}));
    font->get_kerningTable()->m_kerningPairs->Add(
        ScriptRuntime::New<VLD_KerningPair>(uint32_t{'b'}, VLD_GlyphAdjustment{0.0f, 2.0f, -2.0f, 0.0f}, uint32_t{'a'},
                                            VLD_GlyphAdjustment{0.25f, 0.0f, 0.0f, 0.0f}));
    // The pairs were added to the list directly, so the lookup tables have to be rebuilt before
    // the layout can find them.
    font->BuildLookupTables();
    struct Case
    {
        std::u16string_view units;
        std::vector<float> advances;   // each character's kerning advance
        std::vector<float> placements; // each character's kerning x and y placement
        std::vector<float> raises;
    };
    // In "abab" the first b leads the pair (b, a), so it is raised by 2 and shortens its advance
    // by 2; the last b leads no pair and keeps just its 0.5 placement. In "aab" the pair (a, a)
    // does not exist, so the first a is unchanged.
    const Case cases[] = {
        {u"abab", {-1.0f, -2.0f, -1.0f, 0.0f}, {0.0f, 0.5f, 0.25f, 0.5f}, {0.0f, 2.0f, 0.0f, 0.0f}},
        {u"aab", {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.units.begin(), c.units.end()));
        // The same font without kerning gives the positions to measure from, so the differences
        // are kerning alone.
        Ref<VLD_Text> plain = Built(c.units);
        Ref<VLD_Text> kerned = Text(c.units);
        kerned->m_enableKerning = true;
        Build(kerned);
        ASSERT_EQ(kerned->m_textInfo->characterCount, static_cast<int32_t>(c.units.size()));
        float pen = 0.0f;
        for (size_t i = 0; i < c.units.size(); ++i)
        {
            SCOPED_TRACE(i);
            const int32_t at = static_cast<int32_t>(i);
            EXPECT_FLOAT_EQ(R(kerned, at).origin, R(plain, at).origin + pen);
            // The quad moves by the pen and by its own placement, while the origin above moves by
            // the pen alone.
            EXPECT_FLOAT_EQ(R(kerned, at).bottomLeft.x, R(plain, at).bottomLeft.x + pen + c.placements[i]);
            EXPECT_FLOAT_EQ(R(kerned, at).bottomLeft.y, R(plain, at).bottomLeft.y + c.raises[i]);
            // Added after the checks, because a character's advance shifts those that follow it
            // and not itself. For "abab" the shifts are 0, -1, -3 and -4.
            pen += c.advances[i];
        }
    }
}

TEST_F(TextLayoutTest, EdgeCasesOfThePen)
{
    {
        SCOPED_TRACE("soft hyphen: zero-size quad, not counted, never the last visible");
        Ref<VLD_Text> text = Built(u"ab\u00ADc");
        const VLD_CharacterInfo& hyphen = R(text, 2);
        EXPECT_TRUE(hyphen.isVisible);
        EXPECT_EQ(hyphen.topRight.x, hyphen.bottomLeft.x);
        EXPECT_EQ(hyphen.topRight.y, hyphen.bottomLeft.y);
        // The c starts at 12, directly after the two letters, so the soft hyphen has no advance
        // when no line breaks at it.
        EXPECT_FLOAT_EQ(R(text, 3).origin, 2 * kLetterAdvance);
        EXPECT_EQ(Line(text, 0).visibleCharacterCount, 3);
    }
    {
        SCOPED_TRACE("tab stops: the next multiple of the tab width, a full tab from a multiple");
        // The tab is ten spaces wide: 30 units.
        Ref<VLD_Text> text = Built(u"a\tb\t\tc");
        EXPECT_FLOAT_EQ(R(text, 2).origin, 30.0f);
        EXPECT_FLOAT_EQ(R(text, 5).origin, 90.0f) << "from 36 to 60, then a full tab from 60";
        EXPECT_FALSE(R(text, 1).isVisible);
        EXPECT_EQ(Line(text, 0).spaceCount, 3);
    }
    {
        SCOPED_TRACE("small caps: lower case drawn upper at 0.8");
        // The a is recorded as A at 0.8 and advances 4.8, which is where the real capital starts;
        // capitals and digits keep their full size.
        Ref<VLD_Text> text = Text(u"aA1");
        text->m_fontStyle = VLD_FontStyles::SmallCaps;
        Build(text);
        EXPECT_EQ(R(text, 0).character, u'A');
        EXPECT_FLOAT_EQ(R(text, 0).scale, 0.8f);
        EXPECT_FLOAT_EQ(R(text, 1).scale, 1.0f);
        EXPECT_FLOAT_EQ(R(text, 2).scale, 1.0f);
        EXPECT_FLOAT_EQ(R(text, 1).origin, 0.8f * kLetterAdvance);
    }
    {
        SCOPED_TRACE("characters before the first visible one take no room");
        Ref<VLD_Text> text = Text(u"abc");
        text->m_firstVisibleCharacter = 2;
        Build(text);
        // The skipped characters keep their records as zero-width spaces, so the index of a later
        // character still matches the source.
        EXPECT_EQ(R(text, 0).character, u'\u200B');
        EXPECT_FALSE(R(text, 1).isVisible);
        EXPECT_FLOAT_EQ(R(text, 2).origin, 0.0f);
    }
    {
        SCOPED_TRACE("right to left: the pen moves left before each character");
        Ref<VLD_Text> text = Text(u"ab");
        text->m_isRightToLeft = true;
        Build(text);
        // The pen goes to -6 for the first letter and to -12 for the second. Moving the block
        // right by its length of 12 puts them at 6 and 0.
        EXPECT_FLOAT_EQ(R(text, 1).origin - R(text, 0).origin, -kLetterAdvance);
        EXPECT_FLOAT_EQ(R(text, 0).bottomLeft.x, R(text, 0).origin) << "the quad starts at the moved pen";
        EXPECT_FLOAT_EQ(R(text, 1).origin, 0.0f) << "left alignment moves the block right by its length";
    }
    {
        SCOPED_TRACE("superscript raises the line's ascender, not the record's");
        Ref<VLD_Text> text = Text(u"ab");
        text->m_fontStyle = VLD_FontStyles::Superscript;
        Build(text);
        EXPECT_FLOAT_EQ(R(text, 0).ascender - R(text, 0).baseLine, 10.0f);
        EXPECT_FLOAT_EQ(Line(text, 0).ascender - Line(text, 0).baseline, 20.0f) << "ascender / sub size 0.5";
    }
}

TEST_F(TextLayoutTest, LineBreaksAndTheirFallBacks)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        float width;
        std::u16string lines;
    };
    // Widths are chosen so that one character more or less changes the result. "ab cd ef" reaches
    // 42 with its last letter, past 40, and goes back to the second space; "ab-cdef" passes 25 at
    // the d and goes back to just after the hyphen.
    const Case cases[] = {
        {"breaks at the last space", u"ab cd ef", 40.0f, u"ab cd |ef"},
        {"a word longer than the line breaks inside it", u"abcdefgh", 20.0f, u"abc|def|gh"},
        {"then the word after a space", u"ab cdefgh", 20.0f, u"ab |cde|fgh"},
        {"no-break space never breaks", u"x ab\u00A0cd", 28.0f, u"x |ab\u00A0cd"},
        {"no-break hyphen never breaks", u"x ab\u2011cd", 31.0f, u"x |ab\u2011cd"},
        {"word joiner never breaks", u"x ab\u2060cd", 28.0f, u"x |ab\u2060cd"},
        {"a hyphen is a break point", u"ab-cdef", 25.0f, u"ab-|cdef"},
        {"East-Asian characters break between them", u"\u4E00\u4E8C\u4E09", 14.0f, u"\u4E00\u4E8C|\u4E09"},
        {"Hangul breaks per character", u"\uAC00\uAC01\uAC00", 14.0f, u"\uAC00\uAC01|\uAC00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<VLD_Text> text = Text(c.text, c.width);
        // Wrapping is switched on here; the tests that leave it alone get one line for each line
        // feed.
        text->m_enableWordWrapping = true;
        Build(text);
        EXPECT_EQ(Lines(text), c.lines);
    }
}

TEST_F(TextLayoutTest, EastAsianBreaksFollowTheLineBreakingTableAndHangulCanBreakByWord)
{
    Ref<Veldtype::VLD_Settings> settings = ScriptRuntime::Cast<Veldtype::VLD_Settings>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_Settings>()).Get());
    // Added to the fixture's asset list as well, beside the static instance set below.
    m_Assets.push_back(settings);
    settings->m_lineBreakingTable = ScriptRuntime::New<Veldtype::VLD_LineBreakingTable>();
    settings->m_lineBreakingTable->noBreakBefore = ScriptRuntime::New<Veldtype::VLD_LineBreakingTable::CharacterSet>();
    // A character in this set may not begin a line, so a break that would fall before it has to
    // move one character back.
    settings->m_lineBreakingTable->noBreakBefore->Add(0x3002, u'\u3002');
    Veldtype::VLD_Settings::SetInstance(settings);
    // Makes a new text for each call, so a settings change between two calls is seen by the second
    // one.
    const auto lines = [&](std::u16string_view units, float width) {
        Ref<VLD_Text> text = Text(units, width);
        text->m_enableWordWrapping = true;
        Build(text);
        return Lines(text);
    };
    // Two ideographs take 12 of the 14 units and the full stop would reach 18. It may not start a
    // line, so the second ideograph goes down with it.
    EXPECT_EQ(lines(u"\u4E00\u4E8C\u3002", 14.0f), u"\u4E00|\u4E8C\u3002") << "no break before the full stop";
    // A syllable, a space and a second syllable reach 15, and the third would reach 21. The break
    // falls right there, inside the word.
    EXPECT_EQ(lines(u"\uAC01 \uAC01\uAC01\uAC01", 20.0f), u"\uAC01 \uAC01|\uAC01\uAC01") << "Hangul per character";
    // Now the break goes back to the space, and the three syllables after it take 18 of the 20
    // units.
    settings->m_wrapHangulByWord = true;
    EXPECT_EQ(lines(u"\uAC01 \uAC01\uAC01\uAC01", 20.0f), u"\uAC01 |\uAC01\uAC01\uAC01") << "Hangul by word";
    Veldtype::VLD_Settings::SetInstance(nullptr);
}

TEST_F(TextLayoutTest, TheFirstCharacterOverflowingTakesTheNoWrapPathAndJustifiedLinesMayOverrun)
{
    // A rectangle of 3 is narrower than any one letter. Were the first character of a line moved
    // down as well, the layout would never advance.
    Ref<VLD_Text> narrow = Text(u"ab", 3.0f);
    narrow->m_enableWordWrapping = true;
    Build(narrow);
    EXPECT_EQ(Lines(narrow), u"a|b") << "each line's first character stays on its line";

    // "ab cd" is 27 units wide: 5 % over 26 still fits a justified line, not a left one.
    for (const auto& [alignment, lines] : {std::pair{VLD_TextAlignment::TopLeft, u"ab |cd"},
                                           std::pair{VLD_TextAlignment::TopJustified, u"ab cd"}})
    {
        Ref<VLD_Text> text = Text(u"ab cd", 26.0f);
        text->m_enableWordWrapping = true;
        text->m_textAlignment = alignment;
        Build(text);
        EXPECT_EQ(Lines(text), std::u16string(lines));
    }
}

TEST_F(TextLayoutTest, ASoftHyphenAtTheBreakBecomesAHyphen)
{
    // Three letters take 18, the soft hyphen nothing, and the f would reach 36, past 30. Breaking
    // at the soft hyphen leaves room for a hyphen of 6, which ends the first line at 24.
    Ref<VLD_Text> text = Text(u"abc\u00ADdef", 30.0f);
    text->m_enableWordWrapping = true;
    Build(text);
    EXPECT_EQ(Lines(text), u"abc-|def");
    EXPECT_TRUE(text->m_isTextTruncated) << "the edited buffer is converted again on the next rebuild";
    // Without a break the same character has a quad of no width, as the pen test shows, so a
    // positive width proves that it became a real hyphen.
    EXPECT_GT(R(text, 3).topRight.x, R(text, 3).bottomLeft.x) << "the hyphen is drawn";
}

TEST_F(TextLayoutTest, OverflowModes)
{
    {
        SCOPED_TRACE("ellipsis on one line");
        // Four advances fit in 25 and a fifth would reach 30. The ellipsis needs 6 itself, so
        // three letters and the ellipsis fill 24.
        Ref<VLD_Text> text = Text(u"abcdef", 25.0f);
        text->m_overflowMode = VLD_TextOverflowMode::Ellipsis;
        Build(text);
        EXPECT_EQ(Lines(text), u"abc\u2026");
        EXPECT_TRUE(text->m_isTextTruncated);
    }
    {
        SCOPED_TRACE("truncate hides what passes the width");
        Ref<VLD_Text> text = Text(u"abcdef", 25.0f);
        text->m_overflowMode = VLD_TextOverflowMode::Truncate;
        Build(text);
        // Nothing is put in here as the ellipsis is, so all four letters that fit stay visible.
        EXPECT_EQ(VisibleCount(text), 4);
    }
    for (VLD_TextOverflowMode mode : {VLD_TextOverflowMode::Truncate, VLD_TextOverflowMode::Linked,
                                      VLD_TextOverflowMode::Ellipsis})
    {
        SCOPED_TRACE("the first line overflowing the height draws nothing");
        // A line is 12 high, from ascender 10 to descender -2, so not even the first fits in 5.
        Ref<VLD_Text> text = Text(u"abc", 1000.0f, 5.0f);
        text->m_overflowMode = mode;
        // Read before Build, because the check is that a layout which stops this way leaves the
        // count where it was.
        const int32_t before = m_Changes;
        Build(text);
        EXPECT_EQ(text->m_textInfo->characterCount, 0);
        EXPECT_EQ(m_Changes, before) << "a stop raises no event";
    }
    {
        SCOPED_TRACE("truncate at the height keeps the lines that fit");
        // Two lines take 14 + 12 = 26 of the 30 units and a third would reach 40. The line feed
        // that would open the third line is cut away too.
        Ref<VLD_Text> text = Text(u"ab\ncd\nef", 1000.0f, 30.0f);
        text->m_overflowMode = VLD_TextOverflowMode::Truncate;
        Build(text);
        EXPECT_EQ(Lines(text), u"ab\n|cd") << "cut after the character before the last line feed";
        EXPECT_TRUE(text->m_isTextTruncated);
    }
    {
        SCOPED_TRACE("pages restart from the last line start");
        // Lines are 14 apart and 12 high: two fit in 30.
        Ref<VLD_Text> text = Text(u"ab\ncd\nef\ngh", 1000.0f, 30.0f);
        text->m_overflowMode = VLD_TextOverflowMode::Page;
        Build(text);
        EXPECT_EQ(text->m_textInfo->pageCount, 2);
        // Record 6 is the e that opens the third line; record 5, the line feed before it, still
        // belongs to the first page.
        EXPECT_EQ(R(text, 6).pageNumber, 1);
        EXPECT_EQ(R(text, 5).pageNumber, 0);
        EXPECT_FLOAT_EQ(R(text, 6).baseLine, R(text, 0).baseLine) << "the new page starts at the top";
        EXPECT_FALSE(R(text, 6).isVisible) << "only page 1 is drawn";
        // m_pageToDisplay counts from 1 and pageNumber from 0, so 2 shows the characters whose
        // pageNumber is 1. The text has to be built again for visibility to follow.
        text->m_pageToDisplay = 2;
        Build(text);
        EXPECT_TRUE(R(text, 6).isVisible);
        EXPECT_FALSE(R(text, 0).isVisible);
    }
}

TEST_F(TextLayoutTest, AutomaticSizing)
{
    {
        SCOPED_TRACE("min = max: no step");
        Ref<VLD_Text> text = Text(u"abcdefgh", 20.0f);
        text->m_enableAutoSizing = true;
        // Eight letters need 48 units and do not fit in 20, but with equal bounds there is no
        // smaller size to try, so the first pass is also the last.
        text->m_fontSizeMin = text->m_fontSizeMax = 12.0f;
        Build(text);
        EXPECT_EQ(text->m_fontSize, 12.0f);
        EXPECT_EQ(text->m_autoSizePassCount, 1);
    }
    {
        SCOPED_TRACE("the search narrows to a size that fits, a multiple of 0.05");
        // A letter advances half the font size, so eight letters take four times the size and
        // about 7.5 is the largest that fits in 30.
        Ref<VLD_Text> text = Text(u"abcdefgh", 30.0f);
        text->m_enableAutoSizing = true;
        text->m_fontSizeMin = 2.0f;
        text->m_fontSizeMax = 40.0f;
        Build(text);
        EXPECT_LE(text->m_textInfo->characterInfo[7].topRight.x - R(text, 0).bottomLeft.x, 30.0f);
        EXPECT_EQ(text->m_textInfo->lineCount, 1);
        // A multiple of 0.05 becomes a whole number when multiplied by 20, so the distance to the
        // nearest whole number has to be about 0.
        EXPECT_NEAR(text->m_fontSize * 20.0f, std::round(text->m_fontSize * 20.0f), 1e-3);
        EXPECT_LE(text->m_maxFontSize - text->m_minFontSize, 0.051f) << "the bracket closed";
        // Comes to 6.75, nine tenths of 7.5, and so rejects a search that stops at a size that
        // fits but is much too small.
        EXPECT_GT(text->m_fontSize, 30.0f / 8.0f * 2.0f * 0.9f) << "close to the widest that fits";
    }
    {
        SCOPED_TRACE("growth stops once the bracket is 0.051 or less");
        Ref<VLD_Text> text = Text(u"ab");
        text->m_enableAutoSizing = true;
        text->m_fontSizeMin = 12.0f;
        // The text has plenty of room to grow, so it is the width of the bracket, 0.05 against the
        // limit of 0.051, that keeps the size at 12.
        text->m_fontSizeMax = 12.05f;
        Build(text);
        EXPECT_EQ(text->m_fontSize, 12.0f) << "a bracket of 0.05 takes no growth step";
        EXPECT_EQ(text->m_autoSizePassCount, 1);
    }
    {
        SCOPED_TRACE("the search gives up after pass 20 and keeps the earlier geometry");
        // Built without automatic sizing first, so that the mesh holds finished geometry for the
        // failed search to leave alone.
        Ref<VLD_Text> text = Built(u"ab");
        ASSERT_EQ(text->m_textInfo->characterCount, 2);
        text->m_enableAutoSizing = true;
        text->m_fontSizeMin = 0.0f;
        // Even halved twenty times, a bracket of a million is still about 0.95 wide, far more than
        // the 0.051 at which the search would end.
        text->m_fontSizeMax = 1000000.0f;
        // The steps of Build written out, so that the mesh corner and the event count can be read
        // between the conversion and the layout.
        text->ConvertInputToCodePoints();
        text->m_autoSizePassCount = 0;
        text->m_fontSize = 12.0f;
        text->m_maxFontSize = 1000000.0f;
        text->m_minFontSize = 0.0f;
        const Ref<QuarnEngine::Mesh> mesh = text->m_textInfo->meshInfo[0].mesh;
        ASSERT_FALSE(mesh.IsNull());
        const Vector3 corner = (*mesh->get_vertices())[2];
        const int32_t before = m_Changes;
        text->BuildTextGeometry();
        // The count stands one past the limit: the pass numbered 21 is the one that gives up.
        EXPECT_EQ(text->m_autoSizePassCount, 21);
        EXPECT_EQ(m_Changes, before) << "no pass completed";
        EXPECT_EQ((*mesh->get_vertices())[2], corner) << "the mesh keeps the earlier geometry";
        // A corner at zero would make the check above pass on an emptied mesh as well.
        EXPECT_NE(corner, Vector3{});
    }
}

TEST_F(TextLayoutTest, WordRecords)
{
    struct Case
    {
        const char16_t* text;
        int32_t words;
        int32_t firstStart;
        int32_t firstEnd;
    };
    // An apostrophe between letters does not split a word, so "don't" runs from 0 to 4. A leading
    // space gives an empty first record, with its end at -1 before its start at 0, and leading
    // punctuation is left out: ",ab" starts at 1.
    const Case cases[] = {
        {u"don't stop", 2, 0, 4},  {u"don\u2019t", 1, 0, 4}, {u" ab", 2, 0, -1},
        {u",ab", 1, 1, 2},        {u"...", 1, 0, 0},         {u"a", 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(std::u16string_view(c.text).begin(), std::u16string_view(c.text).end()));
        Ref<VLD_Text> text = Built(c.text);
        EXPECT_EQ(text->m_textInfo->wordCount, c.words);
        if (std::u16string_view(c.text) == u"...")
            continue; // no word: the count stands at 1 without a record
        EXPECT_EQ(text->m_textInfo->wordInfo[0].firstCharacterIndex, c.firstStart);
        EXPECT_EQ(text->m_textInfo->wordInfo[0].lastCharacterIndex, c.firstEnd);
    }
}

TEST_F(TextLayoutTest, DecorationRuns)
{
    // Decorations are written behind the glyph quads of the first material, four vertices for each
    // character it is referenced by, so this is the index of the first decoration vertex.
    const auto quadsAfterCharacters = [](const Ref<VLD_Text>& text) {
        return text->m_materialReferences[0].referenceCount * 4;
    };
    {
        SCOPED_TRACE("underline ends at the last visible character: trailing spaces are not underlined");
        Ref<VLD_Text> text = Text(u"ab  ");
        text->m_fontStyle = VLD_FontStyles::Underline;
        Build(text);
        const auto& positions = *text->m_textInfo->meshInfo[0].positions;
        const int32_t first = quadsAfterCharacters(text);
        // An underline or strikethrough run takes 12 vertices. The first carries its left end and
        // the one at offset 11 its right end, which here is the b and not the spaces after it.
        EXPECT_FLOAT_EQ(positions[first + 11].x, R(text, 1).topRight.x);
        EXPECT_FLOAT_EQ(positions[first].x, R(text, 0).bottomLeft.x);
        // A second run would begin at offset 12, so either the array ends there or the vertex is
        // still zero.
        EXPECT_TRUE(positions.Length() <= first + 12 || positions[first + 12] == Vector3{}) << "one run";
    }
    {
        SCOPED_TRACE("hidden characters get no decoration");
        Ref<VLD_Text> text = Text(u"abcd");
        text->m_fontStyle = VLD_FontStyles::Strikethrough;
        text->m_maxVisibleCharacters = 2;
        Build(text);
        const auto& positions = *text->m_textInfo->meshInfo[0].positions;
        const int32_t first = quadsAfterCharacters(text);
        EXPECT_FLOAT_EQ(positions[first + 11].x, R(text, 1).topRight.x);
        EXPECT_FLOAT_EQ(positions[first + 1].y, R(text, 0).baseLine + 3.0f) << "the strikethrough offset";
        EXPECT_FALSE(R(text, 2).isVisible);
        // Counts the two visible glyphs at four vertices each; the 12 vertices of the
        // strikethrough are not included although they are drawn.
        EXPECT_EQ(text->m_textInfo->meshInfo[0].usedVertexCount, 8);
    }
    {
        SCOPED_TRACE("a strikethrough run ends where the font asset changes");
        // The alpha is missing from the layout font, so it is taken from this fallback, and the
        // text then has two font assets in one line.
        Ref<VLD_FontAsset> fallback = MakeFont("greek", {{0x3B1, 5, 6}});
        Font()->set_fallbackFontAssets(ScriptRuntime::New<System::Collections::Generic::List<VLD_FontAsset>>());
        Font()->get_fallbackFontAssets()->Add(fallback);
        Ref<VLD_Text> text = Text(u"ab\u03B1");
        text->m_fontStyle = VLD_FontStyles::Strikethrough;
        Build(text);
        ASSERT_EQ(R(text, 2).fontAsset.Get(), fallback.Get());
        // Both runs are in the first mesh info, although the glyph under the second comes from the
        // fallback font.
        const auto& positions = *text->m_textInfo->meshInfo[0].positions;
        const int32_t first = quadsAfterCharacters(text);
        EXPECT_FLOAT_EQ(positions[first + 11].x, R(text, 1).topRight.x) << "the first run ends before the change";
        EXPECT_FLOAT_EQ(positions[first + 12].x, R(text, 2).bottomLeft.x) << "a second run starts at it";
        EXPECT_FLOAT_EQ(positions[first + 23].x, R(text, 2).topRight.x);
        // The font is shared within the test, so the fallback is taken off again before the next
        // block lays out its text.
        Font()->set_fallbackFontAssets(nullptr);
    }
    {
        SCOPED_TRACE("the runs of earlier lines grow the mesh info: later glyphs go to its new channels");
        // Ten lines bring ten runs of 12 vertices, 120 in all, against 80 for the visible letters,
        // so the arrays have to grow while glyphs are still being written.
        Ref<VLD_Text> text = Text(u"ab\nab\nab\nab\nab\nab\nab\nab\nab\nab");
        text->m_fontStyle = VLD_FontStyles::Underline;
        Build(text);
        // Fetched after Build; growing replaces the channels, so arrays taken earlier would not
        // show the later glyphs.
        const VLD_MeshInfo& mesh = text->m_textInfo->meshInfo[0];
        ASSERT_GE(mesh.positions->Length(), quadsAfterCharacters(text) + 10 * 12) << "every line's run drawn";
        int32_t glyphs = 0;
        for (int32_t i = 0; i < text->m_textInfo->characterCount; ++i)
        {
            const VLD_CharacterInfo& r = R(text, i);
            if (!r.isVisible)
                continue;
            ++glyphs;
            // The order of a glyph's corners in the mesh: bottom left, top left, top right, bottom
            // right.
            const Veldtype::VLD_Vertex* quad[4] = {&r.vertexBottomLeft, &r.vertexTopLeft, &r.vertexTopRight,
                                                   &r.vertexBottomRight};
            for (int32_t k = 0; k < 4; ++k)
            {
                EXPECT_EQ((*mesh.positions)[r.vertexIndex + k], quad[k]->position) << i << " " << k;
                EXPECT_EQ((*mesh.texCoords0)[r.vertexIndex + k], quad[k]->uv) << i << " " << k;
                EXPECT_EQ((*mesh.texCoords1)[r.vertexIndex + k], quad[k]->uv2) << i << " " << k;
                EXPECT_EQ((*mesh.colors)[r.vertexIndex + k].a, quad[k]->color.a) << i << " " << k;
            }
        }
        // Makes sure the loop really compared two letters on each of the ten lines.
        EXPECT_EQ(glyphs, 20);
    }
}

// Colours, sizes and baselines change between characters through tags; here the records of a finished
// first phase are edited and the second phase run again on them.
TEST_F(TextLayoutTest, DecorationRunsEndWhereColourSizeOrBaselineChange)
{
    const QuarnEngine::Color32 red{255, 0, 0, 255};
    // Builds "abc", changes the record of the c and writes the vertices again from the records.
    // Calling BuildTextGeometry here would lay the text out anew and lose the edit.
    const auto rebuilt = [&](VLD_FontStyles style, const auto& edit) {
        Ref<VLD_Text> text = Text(u"abc");
        text->m_fontStyle = style;
        Build(text);
        edit(text->m_textInfo->characterInfo[2]);
        text->WriteLaidOutText();
        return text;
    };
    {
        SCOPED_TRACE("underline: a colour change ends the run before it, a new one starts at it");
        Ref<VLD_Text> text = rebuilt(VLD_FontStyles::Underline, [&](VLD_CharacterInfo& r) { r.underlineColor = red; });
        const auto& positions = *text->m_textInfo->meshInfo[0].positions;
        const auto& colors = *text->m_textInfo->meshInfo[0].colors;
        // Three letters of four vertices come first, so the runs start at 12.
        const int32_t first = 12;
        EXPECT_FLOAT_EQ(positions[first + 11].x, R(text, 1).topRight.x);
        EXPECT_FLOAT_EQ(positions[first + 12].x, R(text, 2).bottomLeft.x);
        EXPECT_EQ(colors[first + 12].g, 0) << "the second run in the new colour";
    }
    // A size larger by 1 or a baseline higher by 0.01 is enough to end the run at the b and start
    // another at the c.
    for (const auto& [name, edit] :
         {std::pair<const char*, void (*)(VLD_CharacterInfo&)>{"size", [](VLD_CharacterInfo& r) { r.pointSize += 1.0f; }},
          std::pair<const char*, void (*)(VLD_CharacterInfo&)>{"baseline", [](VLD_CharacterInfo& r) { r.baseLine += 0.01f; }}})
    {
        SCOPED_TRACE(std::string("strikethrough: a run ends at a change of ") + name);
        Ref<VLD_Text> text = rebuilt(VLD_FontStyles::Strikethrough, edit);
        const auto& positions = *text->m_textInfo->meshInfo[0].positions;
        EXPECT_FLOAT_EQ(positions[12 + 11].x, R(text, 1).topRight.x);
        EXPECT_FLOAT_EQ(positions[12 + 12].x, R(text, 2).bottomLeft.x);
    }
    {
        SCOPED_TRACE("highlight: a colour change mid-run draws two quads meeting halfway");
        Ref<VLD_Text> text = rebuilt(VLD_FontStyles::Highlight, [&](VLD_CharacterInfo& r) { r.highlightColor = red; });
        const auto& positions = *text->m_textInfo->meshInfo[0].positions;
        // The b ends at 11 and the c starts at 12, so the two colours meet at 11.5 and leave
        // neither a gap nor an overlap.
        const float halfway = (R(text, 1).topRight.x + R(text, 2).bottomLeft.x) / 2.0f;
        // A highlight is a single quad of four vertices and not 12, so the second one starts at
        // 16.
        EXPECT_FLOAT_EQ(positions[12].x, R(text, 0).bottomLeft.x) << "the first quad from the run's start";
        EXPECT_FLOAT_EQ(positions[12 + 2].x, halfway) << "to halfway";
        EXPECT_FLOAT_EQ(positions[16].x, halfway) << "the second from halfway";
        EXPECT_FLOAT_EQ(positions[16 + 2].x, R(text, 2).topRight.x) << "to the last character";
    }
}

TEST_F(TextLayoutTest, AlignmentAndJustification)
{
    {
        SCOPED_TRACE("top left: the first baseline m_maxAscender + margin below the top");
        Ref<VLD_Text> text = Text(u"ab\ncd");
        text->m_margin = QuarnEngine::Vector4{2.0f, 3.0f, 0.0f, 0.0f};
        // Corner 0 is the bottom left of the rectangle and corner 1 the top left. The margin adds
        // 2 from the left and 3 from the top.
        text->m_textContainerLocalCorners[0] = Vector3{-50.0f, -40.0f, 0.0f};
        text->m_textContainerLocalCorners[1] = Vector3{-50.0f, 40.0f, 0.0f};
        Build(text);
        // The top edge at 40, less the ascender of 10 and the margin of 3, puts the baseline at
        // 27.
        EXPECT_FLOAT_EQ(R(text, 0).baseLine, 40.0f - 10.0f - 3.0f);
        EXPECT_FLOAT_EQ(R(text, 0).origin, -48.0f);
        EXPECT_FLOAT_EQ(R(text, 3).baseLine, R(text, 0).baseLine - 14.0f) << "one line height below";
    }
    {
        SCOPED_TRACE("bottom: the visible descender on the bottom edge");
        Ref<VLD_Text> text = Text(u"ab\ncd\nef");
        text->m_textAlignment = VLD_TextAlignment::BottomLeft;
        // The third line is laid out but hidden. If it counted, the block would stand 14 higher
        // and the second line would not touch the edge.
        text->m_maxVisibleLines = 2;
        text->m_textContainerLocalCorners[0] = Vector3{0.0f, -40.0f, 0.0f};
        text->m_textContainerLocalCorners[1] = Vector3{0.0f, 40.0f, 0.0f};
        Build(text);
        EXPECT_FLOAT_EQ(R(text, 3).descender, -40.0f) << "the second line sits on the edge";
        EXPECT_FALSE(R(text, 6).isVisible);
    }
    {
        SCOPED_TRACE("justified: the wrapped line fills the width, the last line stays left");
        // The ratio splits the free width of a justified line between its spaces and its letters,
        // so 0 and 1 are the two ends.
        for (float ratio : {0.0f, 1.0f})
        {
            // The e would end at 36 and the f at 42, past 38, so "ef" wraps and the first line has
            // width left to share out.
            Ref<VLD_Text> text = Text(u"ab cd ef", 38.0f);
            text->m_enableWordWrapping = true;
            text->m_textAlignment = VLD_TextAlignment::TopJustified;
            text->m_wordWrappingRatio = ratio;
            Build(text);
            ASSERT_EQ(Lines(text), u"ab cd |ef");
            // The allowance covers the trailing unit of the last letter, which is drawn 5 wide in
            // a step of 6.
            EXPECT_NEAR(R(text, 4).topRight.x, 38.0f, 1.5f) << "the line's last letter near the right edge";
            EXPECT_FLOAT_EQ(R(text, 6).origin, 0.0f) << "last line";
            const float gapInWord = R(text, 1).origin - R(text, 0).origin;
            if (ratio == 0.0f)
                EXPECT_FLOAT_EQ(gapInWord, kLetterAdvance) << "all the gap in the space";
            else
                EXPECT_GT(gapInWord, kLetterAdvance) << "all the gap between the letters";
        }
    }
}

TEST_F(TextLayoutTest, AClosingLinkTagClosesOnlyALinkTheLayoutOpenedWhenALongerTextLeftRecords)
{
    // Two links far in: the records stay behind the counts for the texts that follow.
    Ref<VLD_Text> text = Built(u"abcdefghijklmnop<link=\"a\">q</link><link=\"b\">r</link>");
    ASSERT_EQ(text->m_textInfo->linkCount, 2);
    struct Case
    {
        std::u16string_view units;
        int32_t links;
        int32_t first, length; // of the first link
    };
    // The first and third texts close links that were never opened and must count none. The second
    // opens one at character 2, closes it after two characters and then has a closing tag too
    // many, which must not change the length.
    const Case cases[] = {{u"ab</link>cd", 0, 0, 0},
                          {u"ab<link=\"c\">cd</link>e</link>", 1, 2, 2},
                          {u"</link></link>abc", 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.units.begin(), c.units.end()));
        // The same component is used again on purpose, since the old link records live in its text
        // info.
        text->SetTextDirect(
            Ref<System::String>(ScriptRuntime::NewStringFromUtf16(c.units.data(), static_cast<int32_t>(c.units.size()))));
        Build(text);
        const Veldtype::VLD_TextInfo& info = *text->m_textInfo;
        ASSERT_EQ(info.linkCount, c.links);
        // Checks just the counted links; records beyond linkCount may still hold earlier values.
        for (int32_t l = 0; l < info.linkCount; ++l)
        {
            const Veldtype::VLD_LinkInfo& link = info.linkInfo[static_cast<size_t>(l)];
            EXPECT_GE(link.linkTextFirstCharacterIndex, 0);
            EXPECT_GE(link.linkTextLength, 0);
            EXPECT_LE(link.linkTextFirstCharacterIndex + link.linkTextLength, info.characterCount);
        }
        if (c.links > 0)
        {
            EXPECT_EQ(info.linkInfo[0].linkTextFirstCharacterIndex, c.first);
            EXPECT_EQ(info.linkInfo[0].linkTextLength, c.length);
        }
    }
    // A link across wrapped lines: the layout goes back to each line's last word and lays it out
    // again, and the link still closes.
    Ref<VLD_Text> wrapped = Text(u"<link=\"w\">aaaa aaaa aaaa aaaa</link>", 5 * kLetterAdvance);
    wrapped->m_enableWordWrapping = true;
    Build(wrapped);
    ASSERT_GT(wrapped->m_textInfo->lineCount, 1);
    ASSERT_EQ(wrapped->m_textInfo->linkCount, 1);
    EXPECT_EQ(wrapped->m_textInfo->linkInfo[0].linkTextFirstCharacterIndex, 0);
    // Sixteen letters and three spaces make 19; a character counted again when its word is laid
    // out a second time would make the length larger.
    EXPECT_EQ(wrapped->m_textInfo->linkInfo[0].linkTextLength, wrapped->m_textInfo->characterCount);
}

TEST_F(TextLayoutTest, SecondTextureCoordinatesAndTheQuads)
{
    Ref<VLD_Text> text = Text(u"ab");
    text->m_fontStyle = VLD_FontStyles::Bold;
    Build(text);
    const auto& uv2 = *text->m_textInfo->meshInfo[0].texCoords1;
    EXPECT_LT(uv2[0].y, 0.0f) << "bold";
    // The x coordinate packs u and v into one float. Over a single glyph they run from 0 to 1, so
    // the four vertices carry the four corners.
    EXPECT_EQ(uv2[0].x, VLD_Text::PackUV(0.0f, 0.0f));
    EXPECT_EQ(uv2[1].x, VLD_Text::PackUV(0.0f, 1.0f)) << "top-left";
    EXPECT_EQ(uv2[2].x, VLD_Text::PackUV(1.0f, 1.0f)) << "top-right";
    EXPECT_EQ(uv2[3].x, VLD_Text::PackUV(1.0f, 0.0f)) << "bottom-right";
    const auto& positions = *text->m_textInfo->meshInfo[0].positions;
    EXPECT_EQ(positions[0], R(text, 0).bottomLeft);
    EXPECT_EQ(positions[1], R(text, 0).topLeft);
    EXPECT_EQ(positions[2], R(text, 0).topRight);
    EXPECT_EQ(positions[3], R(text, 0).bottomRight);

    // Paragraph mapping with the block moved right: the first glyph's u starts at 1.3 and packs 0.3
    // once the integer part 1 is taken from both corners.
    Ref<VLD_Text> mapped = Text(u"ab", 26.3f);
    mapped->m_horizontalMapping = Veldtype::VLD_TextureMapping::Paragraph;
    mapped->m_textAlignment = VLD_TextAlignment::TopRight;
    Build(mapped);
    const VLD_LineInfo& line = Line(mapped, 0);
    const float shift = line.width - line.maxAdvance;
    const auto& mappedUv = *mapped->m_textInfo->meshInfo[0].texCoords1;
    // An ASSERT, because the packed values below are compared exactly and would mean nothing if
    // the block had another shift.
    ASSERT_NEAR(shift / 11.0f, 1.3f, 1e-4f);
    EXPECT_EQ(mappedUv[0].x, VLD_Text::PackUV(0.3f, 0.0f));
    EXPECT_EQ(mappedUv[2].x, VLD_Text::PackUV((5.0f + shift) / 11.0f - 1.0f, 1.0f));
    // Each coordinate is scaled to 511 and cut to a whole number, and u is multiplied by 4096: 511
    // * 4096 + 511 = 2093567. For u = 0.5 the 255.5 is cut to 255, and 255 * 4096 = 1044480.
    EXPECT_EQ(VLD_Text::PackUV(1.0f, 1.0f), 2093567.0f);
    EXPECT_EQ(VLD_Text::PackUV(0.0f, 1.0f), 511.0f);
    EXPECT_EQ(VLD_Text::PackUV(0.5f, 0.0f), 1044480.0f);
}

// Every rebuild leaves the text's mesh holding what its mesh info holds (positions, both texture
// coordinates, the colours converted): the second hand-over, of other characters in another colour, as
// the first.
TEST_F(TextLayoutTest, EachRebuildHandsTheMeshInfoToTheMesh)
{
    Ref<VLD_Text> text = Built(u"ab cd");
    // The first round keeps the characters and changes the colour; the second brings other and
    // more characters, so the mesh has to take arrays of a new content.
    for (const char16_t* units : {u"ab cd", u"Wxyz q-r"})
    {
        text->SetTextDirect(Ref<System::String>(
            ScriptRuntime::NewStringFromUtf16(units, static_cast<int32_t>(std::u16string_view(units).size()))));
        // Red and blue differ, so a conversion that swapped the two channels would fail the
        // comparison.
        text->m_fontColor = QuarnEngine::Color{0.2f, 0.6f, 1.0f, 1.0f};
        Build(text);
        const Veldtype::VLD_MeshInfo& info = text->m_textInfo->meshInfo[0];
        const Ref<QuarnEngine::Mesh> mesh = info.mesh;
        ASSERT_FALSE(mesh.IsNull());
        const auto positions = mesh->get_vertices();
        const auto uvs = mesh->get_uv();
        const auto uvs2 = mesh->get_uv2();
        const auto colors = mesh->get_colors();
        // The full length of the arrays and not usedVertexCount, so the part behind the last glyph
        // is compared as well.
        const int32_t n = info.positions->Length();
        ASSERT_GT(info.usedVertexCount, 0);
        ASSERT_EQ(positions->Length(), n);
        ASSERT_EQ(colors->Length(), n);
        for (int32_t v = 0; v < n; ++v)
        {
            EXPECT_EQ((*positions)[v], (*info.positions)[v]) << v;
            EXPECT_EQ((*uvs)[v], (*info.texCoords0)[v]) << v;
            EXPECT_EQ((*uvs2)[v], (*info.texCoords1)[v]) << v;
            // The mesh info keeps bytes and the mesh returns floats, so the expected value takes
            // the same conversion before it is compared.
            const QuarnEngine::Color expected = QuarnEngine::Color32::op_Implicit((*info.colors)[v]);
            EXPECT_EQ((*colors)[v].r, expected.r) << v;
            EXPECT_EQ((*colors)[v].b, expected.b) << v;
        }
    }
}

// Small capitals over a text without lower-case letters change nothing but the records' style, and they
// send every character through the general walk: the walk for runs of plain characters must leave the
// same records, lines and vertices, wherever its runs end (wraps, tags, the last character, overflow).
TEST_F(TextLayoutTest, RunsOfPlainCharactersAreLaidOutAsTheGeneralWalkLaysThemOut)
{
    using Veldtype::VLD_GlyphAdjustment;
    using Veldtype::VLD_KerningPair;
    Ref<VLD_FontAsset> font = Font();
    // Kerning changes both the pen and the height of the pair, so a walk that missed a neighbour
    // at the end of a run would show in the origin or in the corners.
    font->get_kerningTable()->m_kerningPairs->Add(
        ScriptRuntime::New<VLD_KerningPair>(uint32_t{'A'}, VLD_GlyphAdjustment{0.0f, 1.0f, -1.5f, 0.0f}, uint32_t{'V'},
                                            VLD_GlyphAdjustment{0.5f, 0.0f, 0.0f, 0.0f}));
    font->BuildLookupTables();
    struct Case
    {
        std::u16string_view units;
        float width;
        float height;
        bool wraps;
        VLD_TextAlignment alignment;
        VLD_TextOverflowMode overflow;
        float characterSpacing;
    };
    constexpr auto kLeft = VLD_TextAlignment::TopLeft;
    constexpr auto kOverflow = VLD_TextOverflowMode::Overflow;
    // The texts are in capitals because small capitals would redraw a lower-case letter at 0.8;
    // the lower-case colour tags are not laid out. In the ellipsis case a height of 20 holds one
    // line of 12 but not a second, which would reach 26.
    const Case cases[] = {
        {u"AV AVA 12 AV.", 1000.0f, 1000.0f, false, kLeft, kOverflow, 0.0f},
        {u"WORDS OF A LINE WRAP AT THE SPACES, 42 TIMES", 60.0f, 1000.0f, true, kLeft, kOverflow, 0.0f},
        {u"ONEVERYLONGWORD WRAPS INSIDE", 40.0f, 1000.0f, true, VLD_TextAlignment::MiddleCenter, kOverflow, 0.0f},
        {u"AN UNBROKENLONGWORD AFTER A SPACE", 40.0f, 1000.0f, true, kLeft, kOverflow, 0.0f},
        {u"JUSTIFIED LINES SHARE THE GAP OUT", 70.0f, 1000.0f, true, VLD_TextAlignment::TopJustified, kOverflow, 0.0f},
        {u"A <color=#FF000080>TAG</color> ENDS A RUN\nAND A NEW LINE", 80.0f, 1000.0f, true, kLeft, kOverflow, 0.0f},
        {u"CUT WHERE THE HEIGHT ENDS THE TEXT", 50.0f, 20.0f, true, kLeft, VLD_TextOverflowMode::Ellipsis, 0.0f},
        {u"  SPACED  OUT  ", 1000.0f, 1000.0f, false, VLD_TextAlignment::BottomRight, kOverflow, 2.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.units.begin(), c.units.end()));
        // Both texts get the same settings and differ in the style alone, set before Build so that
        // it decides the walk.
        const auto built = [&](VLD_FontStyles style) {
            Ref<VLD_Text> text = Text(c.units, c.width, c.height);
            text->m_enableKerning = true;
            text->m_enableWordWrapping = c.wraps;
            text->m_textAlignment = c.alignment;
            text->m_overflowMode = c.overflow;
            text->m_characterSpacing = c.characterSpacing;
            text->m_fontStyle = style;
            Build(text);
            return text;
        };
        const Ref<VLD_Text> runs = built(VLD_FontStyles::Normal);
        const Ref<VLD_Text> general = built(VLD_FontStyles::SmallCaps);
        const Veldtype::VLD_TextInfo& a = *runs->m_textInfo;
        const Veldtype::VLD_TextInfo& b = *general->m_textInfo;
        // ASSERT for the counts, because the loops below index both results with the count of the
        // first.
        ASSERT_EQ(a.characterCount, b.characterCount);
        ASSERT_EQ(a.lineCount, b.lineCount);
        EXPECT_EQ(a.spaceCount, b.spaceCount);
        EXPECT_EQ(a.wordCount, b.wordCount);
        // Compares bits and not values, so even the last digit of a float, or 0 against -0, counts
        // as a difference.
        const auto sameBytes = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
        for (int32_t i = 0; i < a.characterCount; ++i)
        {
            SCOPED_TRACE(i);
            const VLD_CharacterInfo& left = R(runs, i);
            const VLD_CharacterInfo& right = R(general, i);
            EXPECT_EQ(left.character, right.character);
            EXPECT_EQ(left.isVisible, right.isVisible);
            EXPECT_EQ(left.lineNumber, right.lineNumber);
            EXPECT_EQ(left.index, right.index);
            for (const auto& [x, y] : {std::pair{left.vertexBottomLeft, right.vertexBottomLeft},
                                       std::pair{left.vertexTopLeft, right.vertexTopLeft},
                                       std::pair{left.vertexTopRight, right.vertexTopRight},
                                       std::pair{left.vertexBottomRight, right.vertexBottomRight}})
                EXPECT_TRUE(sameBytes(x, y));
            // Gathered field by field, as the whole records differ in their style and could not be
            // compared at once.
            const float floatsA[] = {left.origin, left.ascender, left.baseLine, left.descender, left.xAdvance,
                                     left.aspectRatio, left.scale, left.pointSize, left.topRight.x, left.bottomLeft.y};
            const float floatsB[] = {right.origin, right.ascender, right.baseLine, right.descender, right.xAdvance,
                                     right.aspectRatio, right.scale, right.pointSize, right.topRight.x, right.bottomLeft.y};
            EXPECT_TRUE(sameBytes(floatsA, floatsB));
            EXPECT_TRUE(sameBytes(left.color, right.color));
        }
        for (int32_t l = 0; l < a.lineCount; ++l)
        {
            SCOPED_TRACE(l);
            // Line records hold no style that would set the two apart, so they are compared whole.
            EXPECT_TRUE(sameBytes(Line(runs, l), Line(general, l)));
        }
        const Veldtype::VLD_MeshInfo& meshA = a.meshInfo[0];
        const Veldtype::VLD_MeshInfo& meshB = b.meshInfo[0];
        ASSERT_EQ(meshA.usedVertexCount, meshB.usedVertexCount);
        // Stops at the used vertices, whose number was just found equal for both meshes.
        for (int32_t v = 0; v < meshA.usedVertexCount; ++v)
        {
            SCOPED_TRACE(v);
            EXPECT_TRUE(sameBytes((*meshA.positions)[v], (*meshB.positions)[v]));
            EXPECT_TRUE(sameBytes((*meshA.texCoords0)[v], (*meshB.texCoords0)[v]));
            EXPECT_TRUE(sameBytes((*meshA.texCoords1)[v], (*meshB.texCoords1)[v]));
            EXPECT_TRUE(sameBytes((*meshA.colors)[v], (*meshB.colors)[v]));
        }
    }
}
} // namespace VeldtypeTests
