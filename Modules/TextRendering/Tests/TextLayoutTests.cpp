/*
 * Lays out strings with the text layout run and checks the carets, quads, lines, bounds and
 * sub-meshes it returns. Expected values come from three sources: FreeType reference glyphs for
 * DejaVu Sans, hand-worked numbers for a box font whose characters advance by 10 units, and a
 * second layout of the same text that takes another path through the code. The last kind guards
 * the shortcuts: lines placed at their offset in advance, and drawn quads written in place, must
 * match the ordinary run exactly. Vertex indices are four times the character index unless the
 * quads were gathered, which drops characters that draw nothing.
 */
#include "Modules/TextRendering/Tests/TextTestSupport.h"

#include "Modules/TextRendering/TextRenderingNotifications.h"

#include <cmath>
#include <functional>

using namespace FontTests;
using namespace TextRendering;
using namespace TextTests;

// Adds nothing to the base fixture but a name of its own for the tests.
class TextLayoutRun : public TextTest
{
};

TEST_F(TextLayoutRun, CaretsQuadsAndBaselinesFollowFreeTypeWhenLaidOutWithDejaVuSans)
{
    const std::string path = DejaVuPath("DejaVuSans.ttf");
    // Pairs such as AV, To and LT are ones fonts often kern. The pen below adds plain advances, so
    // the test also expects no kerning for this font.
    const std::u16string text = u"AVATAR To LT\nsecond line";
    for (int32_t size : {16, 32})
    {
        SCOPED_TRACE(testing::Message() << "size " << size);
        Font& font = MakeDejaVu(size);
        TextLayoutSettings settings;
        // A width limit of 0 turns wrapping off, so the line feed is the only break.
        settings.widthLimit = 0.0f;
        const LayoutResult result = LayOut(font, text, settings);
        ASSERT_TRUE(result.fitted);
        ASSERT_EQ(result.carets.size(), text.size() + 1);
        // One quad for each character, the line feed included, and one for the end position.
        ASSERT_EQ(result.vertices.size(), (text.size() + 1) * 4);

        float ascent = 0.0f, lineSpacing = 0.0f;
        ReferenceMetrics(path, size, ascent, lineSpacing);
        // Ascent, line spacing and descent are each rounded to whole pixels, halves upwards,
        // before they are combined. Combining first and rounding once could be off by a pixel.
        const float a = std::floor(ascent + 0.5f);
        const float p = std::floor(lineSpacing + 0.5f);
        const float d = std::floor(font.GetImpl().m_Descent + 0.5f);
        // Leading, p - (a - d), plus line height, a - d. The descent is negative below the
        // baseline, so with a = 15, d = -4 and p = 19 the height is 19, the leading 0 and the
        // second line starts 19 down.
        const float secondOffset = std::floor((p - (a - d)) + (a - d) + 0.5f);
        float pen = 0.0f, baseline = a;
        for (size_t k = 0; k < text.size(); ++k)
        {
            SCOPED_TRACE(testing::Message() << "index " << k);
            EXPECT_EQ(result.carets[k].x, pen);
            // Carets sit at the top of their line, one ascent above the baseline.
            EXPECT_EQ(result.carets[k].y, baseline - a);
            // The line feed has its own caret at the end of its line, checked above, and only then
            // does the pen go back to 0.
            if (text[k] == u'\n')
            {
                pen = 0.0f;
                baseline += secondOffset;
                continue;
            }
            const ReferenceGlyph glyph = RenderReference(path, text[k], size, ReferenceStyle::Plain);
            // A space has no pixels to compare, but its advance still moves the pen.
            if (text[k] != u' ')
            {
                const TextLayoutVertex& topLeft = result.vertices[k * 4];
                const TextLayoutVertex& bottomRight = result.vertices[k * 4 + 2];
                // Quads are one pixel larger than the glyph's bitmap on each side: the corner
                // moves out by 1 and the width and height grow by 2.
                EXPECT_EQ(topLeft.position.x, pen + float(glyph.left - 1));
                EXPECT_EQ(topLeft.position.y, baseline - float(glyph.top + 1));
                EXPECT_EQ(bottomRight.position.x, pen + float(glyph.left - 1) + float(glyph.width + 2));
                EXPECT_EQ(bottomRight.position.y, baseline - float(glyph.top + 1) + float(glyph.rows + 2));
            }
            pen += std::floor(glyph.advance + 0.5f);
        }
        ASSERT_EQ(result.lines.size(), 2u);
        EXPECT_EQ(result.lines[0].topY, 0.0f);
        EXPECT_EQ(result.lines[1].topY, secondOffset);
        // The first line has 12 characters and the line feed is index 12, so the second line
        // starts at 13.
        EXPECT_EQ(result.lines[1].startCharIdx, 13);
    }
}

TEST_F(TextLayoutRun, KerningPairMovesTheSecondCharacterAndEverythingAfterIt)
{
    Font& plain = MakeBoxFont();
    // One pair, A followed by V, drawn 3 units closer together.
    Font& kerned = MakeBoxFont({{{'A', 'V'}, -3.0f}});
    const LayoutResult before = LayOut(plain, u"AVT", TextLayoutSettings());
    const LayoutResult after = LayOut(kerned, u"AVT", TextLayoutSettings());
    EXPECT_EQ(before.carets[1].x, 10.0f);
    EXPECT_EQ(after.carets[0].x, 0.0f);
    // The caret is placed before the glyph asks for its kerning; the quad and what follows move.
    EXPECT_EQ(after.carets[1].x, 10.0f);
    // The 3 units are taken once and stay in the pen: 20 - 3 = 17 after V, and 27 after T.
    EXPECT_EQ(after.carets[2].x, 17.0f);
    EXPECT_EQ(after.carets[3].x, 27.0f);
    // Vertex 4 is the first corner of V and vertex 8 that of T, so both quads shift by the same
    // amount.
    EXPECT_EQ(after.vertices[4].position.x, before.vertices[4].position.x - 3.0f);
    EXPECT_EQ(after.vertices[8].position.x, before.vertices[8].position.x - 3.0f);
    EXPECT_EQ(after.bounds.width, 27.0f);
}

TEST_F(TextLayoutRun, EdgeCasesLayOutAsTheirLinesAndFlagsSay)
{
    Font& font = MakeBoxFont();
    auto with = [](std::function<void(TextLayoutSettings&)> change) {
        TextLayoutSettings s;
        change(s);
        return s;
    };
    struct Case
    {
        const char* name;
        std::u16string text;
        TextLayoutSettings settings;
        // Whether the quads are gathered after the run, which leaves only those of drawn
        // characters. Without it a vertex index is the character index times four.
        bool gather;
        bool fitted;
        std::function<void(const LayoutResult&)> check;
    };
    const Case cases[] = {
        {"empty text", u"", TextLayoutSettings(), true, true,
         [](const LayoutResult& r) {
             // Even an empty text has one line and one caret, the place where typing would start.
             EXPECT_EQ(r.lines.size(), 1u);
             EXPECT_EQ(r.carets.size(), 1u);
             EXPECT_TRUE(r.vertices.empty());
         }},
        {"a b wrapped, left", u"a b", with([](TextLayoutSettings& s) { s.widthLimit = 22.0f; }), false, true,
         [](const LayoutResult& r) {
             // The cell of b would end at 30, over the limit of 22, so it starts the next line, 12
             // units down.
             ASSERT_EQ(r.lines.size(), 2u);
             EXPECT_EQ(r.lines[1].startCharIdx, 2);
             EXPECT_EQ(r.carets[2].x, 0.0f);
             EXPECT_EQ(r.carets[2].y, r.lines[1].topY);
             EXPECT_EQ(r.lines[1].topY, 12.0f);
         }},
        {"a b wrapped, right: the first line measured by a", u"a b",
         with([](TextLayoutSettings& s) {
             s.widthLimit = 22.0f;
             s.alignment = kTextAlignRight;
         }),
         false, true,
         [](const LayoutResult& r) {
             // Lines end at x = 0 when aligned right. The space at the break is not measured, so
             // the first line is 10 wide: a starts at -10 and the space hangs at 0.
             EXPECT_EQ(r.carets[0].x, -10.0f);
             EXPECT_EQ(r.carets[1].x, 0.0f);
             EXPECT_EQ(r.carets[2].x, -10.0f);
         }},
        {"word wider than the limit", u"abcd", with([](TextLayoutSettings& s) { s.widthLimit = 25.0f; }), false,
         false,
         [](const LayoutResult& r) {
             // Two letters take 20 of the 25 units and the third starts a new line. A break inside
             // a word is still made, but the run reports that the text did not fit.
             ASSERT_EQ(r.lines.size(), 2u);
             EXPECT_EQ(r.lines[1].startCharIdx, 2);
             EXPECT_EQ(r.carets[2], Vector2f(0.0f, 12.0f));
             EXPECT_EQ(r.carets[3], Vector2f(10.0f, 12.0f));
         }},
        {"tab on a stop", u"ab\tc", TextLayoutSettings(), false, true,
         [](const LayoutResult& r) {
             // Stops lie 20 units apart here. A tab that already stands on one moves to the next,
             // from 20 to 40, while the tab after a single letter in the next case goes from 10 to
             // 20.
             EXPECT_EQ(r.advances[2], 20.0f);
             EXPECT_EQ(r.carets[3].x, 40.0f);
         }},
        {"tab between stops", u"a\tc", TextLayoutSettings(), false, true,
         [](const LayoutResult& r) { EXPECT_EQ(r.carets[2].x, 20.0f); }},
        {"height limit above the first bottom, not kept", u"ab", with([](TextLayoutSettings& s) { s.heightLimit = 5.0f; }),
         true, false,
         [](const LayoutResult& r) {
             EXPECT_TRUE(r.vertices.empty());
             EXPECT_TRUE(r.carets.empty());
             EXPECT_TRUE(r.lines.empty());
         }},
        {"height limit above the first bottom, kept", u"ab",
         with([](TextLayoutSettings& s) {
             s.heightLimit = 5.0f;
             s.keepOverflowingLines = true;
         }),
         false, false,
         [](const LayoutResult& r) {
             // Kept lines are laid out in full, three carets and three quads for two characters
             // and the end, but the run still says that it did not fit.
             EXPECT_EQ(r.vertices.size(), 12u);
             EXPECT_EQ(r.carets.size(), 3u);
             EXPECT_EQ(r.lines.size(), 1u);
         }},
        {"second line cut by the height limit", u"a\nb", with([](TextLayoutSettings& s) { s.heightLimit = 15.0f; }),
         false, false,
         [](const LayoutResult& r) {
             // The second line would end at 22, over 15. What remains is the first line with its
             // line feed, and no end caret, as the end was not reached.
             EXPECT_EQ(r.lines.size(), 1u);
             EXPECT_EQ(r.carets.size(), 2u);
             EXPECT_EQ(r.vertices.size(), 8u);
         }},
        {"size 600 scales as 500", u"a\nb", with([](TextLayoutSettings& s) { s.size = 600; }), false, true,
         [](const LayoutResult& r) {
             ASSERT_EQ(r.lines.size(), 2u);
             EXPECT_EQ(r.lines[0].height, 600);
             // Line spacing is 1.2 times the size up to 500: 480 at 400 and 600 at 500. Size 600
             // is scaled as 500, so the second line starts at 600 and not at 720.
             EXPECT_EQ(r.lines[1].topY, 600.0f);
         }},
        {"size 500", u"a\nb", with([](TextLayoutSettings& s) { s.size = 500; }), false, true,
         [](const LayoutResult& r) { EXPECT_EQ(r.lines[1].topY, 600.0f); }},
        {"size 400", u"a\nb", with([](TextLayoutSettings& s) { s.size = 400; }), false, true,
         [](const LayoutResult& r) { EXPECT_EQ(r.lines[1].topY, 480.0f); }},
        {"centre by advances", u"ab", with([](TextLayoutSettings& s) { s.alignment = kTextAlignCenter; }), false, true,
         [](const LayoutResult& r) {
             EXPECT_EQ(r.carets[0].x, -10.0f);
             EXPECT_EQ(r.bounds, Rectf(-10.0f, 0.0f, 20.0f, 10.0f));
         }},
        {"centre by glyph geometry", u"ab",
         with([](TextLayoutSettings& s) {
             s.alignment = kTextAlignCenter;
             s.alignByGeometry = true;
         }),
         false, true,
         [](const LayoutResult& r) {
             // The boxes span 1 to 18, from the left edge of a to the right edge of b, so their
             // middle is 9.5. The shift of -9.5 is rounded up to -9, and the first box starts at
             // -9 + 1 = -8.
             EXPECT_EQ(r.carets[0].x, -9.0f);
             EXPECT_EQ(r.vertices[0].position.x, -8.0f);
         }},
        {"right by advances", u"ab", with([](TextLayoutSettings& s) { s.alignment = kTextAlignRight; }), false, true,
         [](const LayoutResult& r) {
             EXPECT_EQ(r.carets[0].x, -20.0f);
             EXPECT_EQ(r.bounds, Rectf(-20.0f, 0.0f, 20.0f, 10.0f));
         }},
        {"right by glyph geometry", u"ab",
         with([](TextLayoutSettings& s) {
             s.alignment = kTextAlignRight;
             s.alignByGeometry = true;
         }),
         false, true,
         [](const LayoutResult& r) {
             // The box of b ends at 18, so the line moves by 18 and not by its advance width of
             // 20. Vertex 5 is the top right corner of b and lands on 0.
             EXPECT_EQ(r.carets[0].x, -18.0f);
             EXPECT_EQ(r.vertices[5].position.x, 0.0f);
             EXPECT_EQ(r.bounds, Rectf(-20.0f, 0.0f, 20.0f, 10.0f)); // widths come from advances
         }},
        {"unknown alignment leaves lines", u"ab", with([](TextLayoutSettings& s) { s.alignment = 7; }), false, true,
         [](const LayoutResult& r) {
             EXPECT_EQ(r.carets[0].x, 0.0f);
             // An alignment outside the known values leaves the carets where left alignment has
             // them, and the bounds get no width.
             EXPECT_EQ(r.bounds.width, 0.0f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LayoutResult result = LayOut(font, c.text, c.settings, c.gather);
        EXPECT_EQ(result.fitted, c.fitted);
        c.check(result);
    }
}

TEST_F(TextLayoutRun, MaterialNineIsWarnedOnceAndDrawnInSubMeshZero)
{
    Font& font = MakeBoxFont();
    TextLayoutSettings settings;
    settings.richText = true;
    // Messages logged while the fixture and the font were set up must not be counted.
    m_Log.Clear();
    const LayoutResult result = LayOut(font, u"<material=9>ab</material>", settings, true);
    EXPECT_TRUE(result.fitted);
    size_t warnings = 0;
    // Adds 1 for each entry with the message. Two characters use the material, so a warning given
    // for each character would count 2.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        warnings += std::string(entry.message.c_str()).find("Only 8 materials are allowed per TextMesh.") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
    ASSERT_EQ(result.subMeshes.size(), 1u);
    // Sub-meshes list characters by their index in the text with its tags: the opening tag takes 0
    // to 11, so a and b are 12 and 13 even though the gathered vertices hold just their two quads.
    EXPECT_EQ(result.subMeshes[0], (std::vector<int32_t>{12, 13}));
    EXPECT_EQ(result.vertices.size(), 8u);
    // The hidden characters are those of both tags, 12 in the opening and 11 in the closing one.
    EXPECT_EQ(result.hidden.size(), 23u);
}

TEST_F(TextLayoutRun, MarkupFormatsColourSizeAndMaterialAndRejectedMarkupShowsEveryTagCharacter)
{
    Font& font = MakeBoxFont();
    TextLayoutSettings settings;
    settings.richText = true;
    const LayoutResult rich = LayOut(font, u"<color=red>a</color><material=2>b</material>c", settings);
    // Material 2 needs a list at index 2, so there are three lists and the unused one between
    // stays empty.
    ASSERT_EQ(rich.subMeshes.size(), 3u);
    // The colour tag is 11 characters long, so a is index 11. The closing tag and the material tag
    // follow, 8 and 12 characters, which puts b at 32, and after 11 more c is at 44.
    EXPECT_EQ(rich.subMeshes[0], (std::vector<int32_t>{11, 44}));
    EXPECT_EQ(rich.subMeshes[2], (std::vector<int32_t>{32}));
    EXPECT_TRUE(rich.subMeshes[1].empty());
    EXPECT_EQ(rich.vertices[11 * 4].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(rich.vertices[44 * 4].color, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(rich.carets[44].x, 20.0f); // tags take no room
    EXPECT_EQ(rich.advances[0], 0.0f);

    // The closing tag does not match the opening one, so none of the text is taken as markup: all
    // 8 characters are drawn and take room, and none is hidden.
    const std::u16string rejected = u"<b>x</i>";
    const LayoutResult plain = LayOut(font, rejected, settings, true);
    EXPECT_TRUE(plain.hidden.empty());
    EXPECT_EQ(plain.vertices.size(), rejected.size() * 4);
    EXPECT_EQ(plain.carets[rejected.size()].x, kBoxAdvance * float(rejected.size()));
}

namespace TextLayoutTests
{
// Counts rebuild notifications. The callback is a plain function without state, so the count is at
// namespace scope and is set to 0 before each use.
int s_Rebuilds = 0;
void CountRebuild(Font&)
{
    ++s_Rebuilds;
}
} // namespace TextLayoutTests

TEST_F(TextLayoutRun, TextOverflowingTheAtlasDuringItsRequestLaysOutEveryGlyphAndRebuildsOnce)
{
    Font& font = MakeDejaVu(16);
    const std::u16string text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    TextLayoutSettings settings;
    // At this size the 62 glyphs need more room than an atlas of 256 by 256 has, so it must grow
    // while the text is being requested.
    settings.size = 64;
    TextLayoutTests::s_Rebuilds = 0;
    SetFontTextureRebuiltScriptCallback(&TextLayoutTests::CountRebuild);
    const LayoutResult result = LayOut(font, text, settings);
    // Removed before the checks, so that later rebuilds, in this test or others, are not counted.
    SetFontTextureRebuiltScriptCallback(nullptr);
    EXPECT_EQ(TextLayoutTests::s_Rebuilds, 1);
    EXPECT_GT(font.GetImpl().m_AtlasWidth * font.GetImpl().m_AtlasHeight, 256u * 256u);
    for (size_t k = 0; k < text.size(); ++k)
    {
        SCOPED_TRACE(testing::Message() << "index " << k);
        EXPECT_GT(result.advances[k], 0.0f);
        // A glyph lost in the rebuild would show as a quad without width or with the same texture
        // coordinate at opposite corners.
        EXPECT_LT(result.vertices[k * 4].position.x, result.vertices[k * 4 + 2].position.x);
        EXPECT_NE(result.vertices[k * 4].uv, result.vertices[k * 4 + 2].uv);
    }
}

// A text of one size in whole pixels places each line's characters at the line's offset from the
// start; the same text inside a size tag of the same size (a text with formats, whose lines are moved
// down once they end) must come out the same: quads, carets, lines and bounds. (Not by geometry: there
// the tag's hidden first character is what a line's left edge is measured by.)
TEST_F(TextLayoutRun, LinesPlacedAtTheirOffsetMatchLinesMovedWhenTheyEnd)
{
    Font& font = MakeBoxFont();
    const std::u16string close = u"</size>";
    auto with = [](std::function<void(TextLayoutSettings&)> change) {
        TextLayoutSettings s;
        // Six characters of 10 units fit, with 2 units to spare. "ab cd efg hi jklm no pq rs"
        // therefore breaks into five lines: ab cd, efg hi, jklm, no pq and rs.
        s.widthLimit = 62.0f;
        change(s);
        return s;
    };
    struct Case
    {
        const char* name;
        std::u16string text;
        TextLayoutSettings settings;
    };
    const Case cases[] = {
        {"a wrapped paragraph", u"ab cd efg hi jklm no pq rs", with([](TextLayoutSettings&) {})},
        {"line feeds and an empty line", u"ab\n\ncd ef gh\nij", with([](TextLayoutSettings&) {})},
        {"a word wider than the line", u"ab cdefghijk lm", with([](TextLayoutSettings&) {})},
        {"a glyph wider than the line", u"a b c", with([](TextLayoutSettings& s) { s.widthLimit = 6.0f; })},
        {"cut by the height", u"ab cd efg hi jklm no pq rs", with([](TextLayoutSettings& s) { s.heightLimit = 30.0f; })},
        {"overflowing lines kept", u"ab cd efg hi jklm no pq rs", with([](TextLayoutSettings& s) {
             // Lines end at 10, 22 and 34, so the third is the first to pass the limit of 30.
             s.heightLimit = 30.0f;
             s.keepOverflowingLines = true;
         })},
        {"spaced and centred, with a tab", u"ab cd efg hi\tjk", with([](TextLayoutSettings& s) {
             s.lineSpacing = 1.5f;
             s.alignment = kTextAlignCenter;
         })},
    };
    // Lays the text out plain and inside a size tag, then compares the two. The font is a
    // parameter because the last case needs one with real metrics.
    const auto expectSame = [&](Font& laidOutWith, const Case& c) {
        SCOPED_TRACE(c.name);
        const LayoutResult plain = LayOut(laidOutWith, c.text, c.settings, true);
        // Size 0 means the font's own size. The tag must name that size as a number, or it would
        // change the text it is meant to leave alone.
        const int32_t size = c.settings.size != 0 ? c.settings.size : laidOutWith.m_FontSize;
        const std::string digits = std::to_string(size);
        const std::u16string open = u"<size=" + std::u16string(digits.begin(), digits.end()) + u">";
        TextLayoutSettings tagged = c.settings;
        tagged.richText = true;
        // Both layouts are gathered, so the hidden tag characters leave no quads and the vertices
        // can be compared index by index.
        const LayoutResult moved = LayOut(laidOutWith, open + c.text + close, tagged, true);
        EXPECT_EQ(plain.fitted, moved.fitted);
        ASSERT_EQ(plain.vertices.size(), moved.vertices.size());
        for (size_t v = 0; v < plain.vertices.size(); ++v)
        {
            EXPECT_EQ(plain.vertices[v].position, moved.vertices[v].position) << v;
            EXPECT_EQ(plain.vertices[v].uv, moved.vertices[v].uv) << v;
        }
        // Carets are kept for hidden characters too, so the tagged list is ahead by the length of
        // the opening tag: with "<size=32>", caret 0 of the plain text is caret 9. The end caret
        // is left out, since the closing tag comes before it in the tagged text.
        for (size_t k = 0; k < plain.carets.size() && k < c.text.size(); ++k)
        {
            ASSERT_LT(k + open.size(), moved.carets.size());
            EXPECT_EQ(plain.carets[k], moved.carets[k + open.size()]) << k;
        }
        // The start index of each line is not compared, because the tag shifts it.
        ASSERT_EQ(plain.lines.size(), moved.lines.size());
        for (size_t l = 0; l < plain.lines.size(); ++l)
        {
            EXPECT_EQ(plain.lines[l].topY, moved.lines[l].topY) << l;
            EXPECT_EQ(plain.lines[l].height, moved.lines[l].height) << l;
            EXPECT_EQ(plain.lines[l].leading, moved.lines[l].leading) << l;
        }
        EXPECT_EQ(plain.bounds, moved.bounds);
    };
    for (const Case& c : cases)
        expectSame(font, c);
    // A glyph wider than the line leaves a line of no character, whose metrics are the font's own
    // size's, not the text's: the line placed in advance moves by the difference.
    Font& dejaVu = MakeDejaVu(16);
    expectSame(dejaVu, {"a glyph wider than the line, twice the font's size", u"a b c", with([](TextLayoutSettings& s) {
                            s.widthLimit = 10.0f;
                            s.size = 32;
                        })});
}

// Drawn quads written in place as the run goes are the quads the gathering after the run keeps; a run
// that does not fit leaves every character's quad, as the run in the usual form does.
TEST_F(TextLayoutRun, DrawnQuadsWrittenInPlaceMatchTheQuadsGatheredAfterTheRun)
{
    Font& font = MakeBoxFont();
    // One pair moves closer and one moves apart, so a kerning offset that is dropped, or carried
    // over a line break, shows in either direction.
    Font& kerned = MakeBoxFont({{{'a', 'b'}, -3.0f}, {{'e', 'f'}, 2.0f}});
    auto with = [](std::function<void(TextLayoutSettings&)> change) {
        TextLayoutSettings s;
        s.widthLimit = 62.0f;
        change(s);
        return s;
    };
    struct Case
    {
        const char* name;
        Font* font;
        std::u16string text;
        TextLayoutSettings settings;
        // Also decides whether the usual run is gathered, so a wrong value here would compare two
        // different forms of the quads.
        bool fitted;
    };
    const Case cases[] = {
        {"a wrapped paragraph", &font, u"ab cd efg hi jklm no pq rs", with([](TextLayoutSettings&) {}), true},
        {"spaces at a line's end and its start", &font, u"ab   cd  efg    hi jk", with([](TextLayoutSettings&) {}), true},
        {"line feeds and an empty line", &font, u"ab\n\ncd ef gh\nij", with([](TextLayoutSettings&) {}), true},
        {"kerned pairs across breaks", &kerned, u"ab ef abef ab efab", with([](TextLayoutSettings&) {}), true},
        {"centred with a tab", &font, u"ab cd efg hi\tjk", with([](TextLayoutSettings& s) {
             s.lineSpacing = 1.5f;
             s.alignment = kTextAlignCenter;
         }), true},
        {"right aligned", &font, u"ab cd efg hi jklm", with([](TextLayoutSettings& s) { s.alignment = kTextAlignRight; }), true},
        {"half-pixel grid", &font, u"ab cd efg hi jklm", with([](TextLayoutSettings& s) { s.pixelGrid = 2.0f; }), true},
        {"unrounded", &font, u"ab cd efg hi jklm", with([](TextLayoutSettings& s) { s.roundToPixels = false; }), true},
        {"no wrapping", &font, u"ab cd efg hi jklm", with([](TextLayoutSettings& s) { s.widthLimit = 0.0f; }), true},
        {"a word wider than the line", &font, u"ab cdefghijk lm", with([](TextLayoutSettings&) {}), false},
        {"cut by the height", &font, u"ab cd efg hi jklm no pq rs", with([](TextLayoutSettings& s) { s.heightLimit = 30.0f; }), false},
        {"overflowing lines kept", &font, u"ab cd efg hi jklm no pq rs", with([](TextLayoutSettings& s) {
             s.heightLimit = 30.0f;
             s.keepOverflowingLines = true;
         }), false},
        {"aligned by geometry (not in place)", &font, u"ab cd efg", with([](TextLayoutSettings& s) {
             s.alignByGeometry = true;
             s.alignment = kTextAlignCenter;
         }), true},
        {"with markup (not in place)", &font, u"ab <color=#ff0000>cd</color> efg", with([](TextLayoutSettings& s) {
             s.richText = true;
         }), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LayoutResult inPlace = LayOutDrawnInPlace(*c.font, c.text, c.settings);
        // Gathered only if the text fits: a run in place that fails leaves a quad for every
        // character, which is what the usual run holds before gathering.
        const LayoutResult usual = LayOut(*c.font, c.text, c.settings, c.fitted);
        // Checks the case's own expectation first, since the comparisons below mean something only
        // when the right form of quads was asked for.
        ASSERT_EQ(usual.fitted, c.fitted);
        EXPECT_EQ(inPlace.fitted, usual.fitted);
        ASSERT_EQ(inPlace.vertices.size(), usual.vertices.size());
        for (size_t v = 0; v < usual.vertices.size(); ++v)
        {
            EXPECT_EQ(inPlace.vertices[v].position, usual.vertices[v].position) << v;
            EXPECT_EQ(inPlace.vertices[v].uv, usual.vertices[v].uv) << v;
            EXPECT_EQ(inPlace.vertices[v].color, usual.vertices[v].color) << v;
        }
        // Carets and advances cover every character, not just the drawn ones, so dropping the
        // quads of spaces must leave these lists whole.
        EXPECT_EQ(inPlace.carets, usual.carets);
        EXPECT_EQ(inPlace.advances, usual.advances);
        ASSERT_EQ(inPlace.lines.size(), usual.lines.size());
        for (size_t l = 0; l < usual.lines.size(); ++l)
        {
            EXPECT_EQ(inPlace.lines[l].startCharIdx, usual.lines[l].startCharIdx) << l;
            EXPECT_EQ(inPlace.lines[l].topY, usual.lines[l].topY) << l;
            EXPECT_EQ(inPlace.lines[l].leading, usual.lines[l].leading) << l;
        }
        EXPECT_EQ(inPlace.subMeshes, usual.subMeshes);
        EXPECT_EQ(inPlace.bounds, usual.bounds);
    }
}
