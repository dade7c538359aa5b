/*
 * Runs TextGenerator::Populate over small texts and checks its sizes, flags, characters, lines and
 * vertices, using DejaVu Sans where real glyph metrics matter and a box font where positions can
 * be worked out by hand. A hook installed by the fixture records each size a populate tries, so
 * the best-fit search can be checked step by step. The later tests keep one generator alive across
 * many populates and compare it with a fresh one given the same input, because kept vertices,
 * glyph answers and pending placements must not show in the result. Where both share a font, the
 * kept generator goes first.
 */
#include "Modules/TextRendering/Tests/TextTestSupport.h"

#include "Modules/TextRendering/TextGenerator.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace TextRendering;
using namespace TextTests;

namespace TextGeneratorTests
{
// Sizes tried since the last clear, in order. The hook is a plain function that can capture
// nothing, so the list lives at namespace scope and has to be emptied before each populate that is
// checked against it.
std::vector<int32_t> s_Attempts;
void RecordAttempt(int32_t size, bool)
{
    s_Attempts.push_back(size);
}
} // namespace TextGeneratorTests

using namespace TextGeneratorTests;

// Fixture for tests that may look at the attempted sizes: it installs the hook after the base
// set-up and removes it before the base tear-down.
class TextGeneratorPopulate : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        s_Attempts.clear();
        TextGenerator::SetAttemptHook(&RecordAttempt);
    }
    void TearDown() override
    {
        // The hook is global to TextGenerator, so leaving it set would keep recording populates
        // made by tests of other fixtures.
        TextGenerator::SetAttemptHook(nullptr);
        TextTest::TearDown();
    }
};

TEST_F(TextGeneratorPopulate, BestFitOverflowBoundsAndAnchorsFollowTheirSettings)
{
    Font& dejaVu = MakeDejaVu(16);
    Font& box = MakeBoxFont();
    // One line of DejaVu Sans fits exactly the sizes whose rounded ascent stays under the height.
    const auto bottomAt = [&dejaVu](int32_t size) { return std::floor(dejaVu.GetImpl().m_Ascent * size / 16.0f + 0.5f); };
    // Rounding could give two neighbouring sizes the same bottom, and then no height would let 18
    // in and keep 19 out. Stop here if the font's metrics ever make that so.
    ASSERT_LT(bottomAt(18), bottomAt(19));
    // Bottoms are whole numbers, so half a unit above the one for 18 still lies below the one for
    // 19. If the ascent at 16 were 15, size 18 would end at 17, size 19 at 18, and the limit would
    // be 17.5.
    const float fitsUpTo18 = bottomAt(18) + 0.5f;

    // Starts from default parameters with roomy extents, so each case states only what it changes.
    const auto with = [](Font& font, std::function<void(TextGenerationParameters&)> change) {
        TextGenerationParameters p;
        p.font = &font;
        p.extents = Vector2f(400.0f, 200.0f);
        change(p);
        return p;
    };
    struct Case
    {
        const char* name;
        TextGenerationParameters parameters;
        // The exact sequence of sizes is compared, so a search that reaches the right size by
        // other steps fails too.
        std::vector<int32_t> attempts;
        std::function<void(const TextGenerator&)> check;
    };
    const Case cases[] = {
        {"best fit 10 to 20 from 15, fits to 18",
         with(dejaVu,
              [&](TextGenerationParameters& p) {
                  p.fontSize = 15;
                  p.bestFit = true;
                  p.minSize = 10;
                  p.maxSize = 20;
                  // Size 15 fits, so the search goes up: 18 fits, 19 does not. The last attempt
                  // was then the one that failed, which is why 18 is laid out a second time and
                  // the list ends 18, 19, 18.
                  p.extents.y = fitsUpTo18;
              }),
         {15, 18, 19, 18}, [](const TextGenerator& g) { EXPECT_EQ(g.GetSizeUsed(), 18); }},
        {"best fit where nothing fits",
         with(dejaVu,
              [](TextGenerationParameters& p) {
                  p.fontSize = 15;
                  p.bestFit = true;
                  p.minSize = 10;
                  p.maxSize = 20;
                  // No size fits a height of one unit, so the search only goes down, from 15
                  // through 12 and 11 to the minimum. The minimum is used although it overflows,
                  // and Populate still returns true with no error flags.
                  p.extents.y = 1.0f;
              }),
         {15, 12, 11, 10}, [](const TextGenerator& g) { EXPECT_EQ(g.GetSizeUsed(), 10); }},
        {"minimum equal to maximum",
         with(dejaVu,
              [](TextGenerationParameters& p) {
                  p.fontSize = 15;
                  p.bestFit = true;
                  p.minSize = 12;
                  // With a range of one size there is nothing to search: the font size of 15 is
                  // brought to 12 before the first attempt, and 12 is tried once.
                  p.maxSize = 12;
              }),
         {12}, nullptr},
        {"both overflows 1: no search",
         with(dejaVu,
              [](TextGenerationParameters& p) {
                  p.fontSize = 15;
                  p.bestFit = true;
                  p.minSize = 10;
                  p.maxSize = 20;
                  p.extents.y = 1.0f;
                  // When text may overflow both ways every size fits, so best fit is skipped and
                  // 15 is used despite the height of 1. The count of 4 is the three characters of
                  // "Hi!" and the end position.
                  p.horizontalOverflow = p.verticalOverflow = kTextOverflowUnlimited;
              }),
         {15}, [](const TextGenerator& g) { EXPECT_EQ(g.GetCharacterCount(), 4); }},
        {"bounds from text", with(box, [](TextGenerationParameters& p) {
             p.horizontalOverflow = kTextOverflowUnlimited;
             // Only the width comes from the text, two advances of 10. The vertical overflow is
             // left at its default, so the height stays that of the extents, with the small margin
             // added to them.
             p.boundsFromText = true;
         }),
         {0}, [](const TextGenerator& g) { EXPECT_EQ(g.GetRectExtents(), Rectf(0.0f, 0.0f, 20.0f, 200.0001f)); }},
        {"extents without bounds from text", with(box, [](TextGenerationParameters& p) {
             p.horizontalOverflow = kTextOverflowUnlimited;
             // The extents are multiplied by the scale factor before the margin is added: 400 by
             // 200 becomes 800.0001 by 400.0001. The attempt of 0 is the default font size, passed
             // on as it is.
             p.scaleFactor = 2.0f;
         }),
         {0}, [](const TextGenerator& g) { EXPECT_EQ(g.GetRectExtents(), Rectf(0.0f, 0.0f, 800.0001f, 400.0001f)); }},
        {"anchor 4 with pivot (0.5, 0.5) centres a line", with(box, [](TextGenerationParameters& p) {
             p.anchor = 4;
             p.pivot = Vector2f(0.5f, 0.5f);
             p.extents = Vector2f(100.0f, 100.0f);
         }),
         {0},
         [](const TextGenerator& g) {
             ASSERT_EQ(g.GetCharacterCount(), 3);
             EXPECT_EQ(g.GetCharacters()[0].cursorPos, Vector2f(-10.0f, 5.0f));
             EXPECT_EQ(g.GetCharacters()[0].charWidth, 10.0f);
             EXPECT_EQ(g.GetCharacters()[1].cursorPos, Vector2f(0.0f, 5.0f));
             ASSERT_EQ(g.GetLineCount(), 1);
             EXPECT_EQ(g.GetLines()[0].topY, 5.0f);
             // Two quads only: the end position counts as a character but has no vertices.
             ASSERT_EQ(g.GetVertices().size(), 8u);
             // The glyph boxes (1 to 8 units into each 10-unit cell) sit symmetric about the origin.
             EXPECT_EQ(g.GetVertices()[0].position, Vector3f(-9.0f, 5.0f, 0.0f));
             // Vertex 6 is the third corner of the second quad, its bottom right: the cell of b
             // starts at 0 and its box ends 8 units in. The first box starts at -10 + 1 = -9.
             EXPECT_EQ(g.GetVertices()[6].position, Vector3f(8.0f, -5.0f, 0.0f));
             EXPECT_EQ(g.GetVertices()[0].normal, Vector3f(0.0f, 0.0f, -1.0f));
             EXPECT_EQ(g.GetVertices()[0].tangent, Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Attempts pile up across populates, so without this each case would also see the sizes of
        // those before it.
        s_Attempts.clear();
        TextGenerator generator;
        // A value no case expects, so the check for 0 passes only if Populate writes the flags
        // itself.
        uint32_t errors = 99;
        const core::string text = c.parameters.font == &box ? core::string("ab") : core::string("Hi!");
        EXPECT_TRUE(generator.Populate(text, c.parameters, errors));
        EXPECT_EQ(errors, 0u);
        EXPECT_EQ(s_Attempts, c.attempts);
        if (c.check)
            c.check(generator);
    }
}

TEST_F(TextGeneratorPopulate, ErrorFlagsReportAMissingFontAndRequestsAFixedFontCannotHonour)
{
    Font& box = MakeBoxFont();
    TextGenerator generator;
    TextGenerationParameters p;
    p.font = &box;
    p.extents = Vector2f(400.0f, 200.0f);
    uint32_t errors = 0;
    // A good populate first, so that the failing one below has an earlier result to leave behind.
    ASSERT_TRUE(generator.Populate(core::string("ab"), p, errors));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(generator.GetCharacterCount(), 3);

    // Without a font the call fails and both counts drop to 0, but the character list is not
    // emptied. Callers must go by the counts or the return value, not by the size of the list.
    p.font = nullptr;
    EXPECT_FALSE(generator.Populate(core::string("abc"), p, errors));
    EXPECT_EQ(errors, kTextGeneratorNoFont);
    EXPECT_EQ(generator.GetCharacterCount(), 0);
    EXPECT_EQ(generator.GetLineCount(), 0);
    EXPECT_EQ(generator.GetCharacters().size(), 3u); // the earlier result stays

    p.font = &box;
    p.fontSize = 20;
    // The box font can give neither another size nor a bold style. Both are reported as flags, yet
    // the text is laid out and the call returns true.
    p.fontStyle = kFontStyleBold;
    EXPECT_TRUE(generator.Populate(core::string("ab"), p, errors));
    EXPECT_EQ(errors, kTextGeneratorSizeUnavailable | kTextGeneratorStyleUnavailable);
    // Size 0 asks for the font's own size, which a fixed font can honour, so only the style flag
    // remains.
    p.fontSize = 0;
    EXPECT_TRUE(generator.Populate(core::string("ab"), p, errors));
    EXPECT_EQ(errors, kTextGeneratorStyleUnavailable);
}

TEST_F(TextGeneratorPopulate, TextThatDoesNotFitKeepsFourVerticesACharacterCutWhereTheLayoutStopped)
{
    Font& box = MakeBoxFont();
    TextGenerator generator;
    TextGenerationParameters p;
    p.font = &box;
    // Lines of the box font are 10 high and 12 apart, so the second would end at 22, over the
    // limit of 15.
    p.extents = Vector2f(400.0f, 15.0f);
    uint32_t errors = 0;
    ASSERT_TRUE(generator.Populate(core::string("a b\ncd"), p, errors));
    EXPECT_EQ(generator.GetLineCount(), 1);
    // The line feed that ends the first line is counted: a, space, b and the feed make 4
    // characters and 16 vertices. In a cut text the quads of characters that draw nothing stay in
    // the list.
    EXPECT_EQ(generator.GetCharacterCount(), 4);
    EXPECT_EQ(generator.GetVertices().size(), 16u);
    ASSERT_TRUE(generator.Populate(core::string("a b"), p, errors));
    EXPECT_EQ(generator.GetVertices().size(), 8u); // fitted: only the two glyph quads
}

// A generator that laid out other texts before gives the same result as a fresh one, whether the
// next text fits, is cut by the height or is shorter than the last.
TEST_F(TextGeneratorPopulate, APopulateAfterOthersMatchesAFreshGenerator)
{
    Font& box = MakeBoxFont();
    TextGenerationParameters p;
    p.font = &box;
    // Four letters take 40 units, so each word of the first text gets a line of its own. Lines end
    // at 10, 22 and 34, so three fit in 35 and the fourth is cut.
    p.extents = Vector2f(60.0f, 35.0f);
    const core::string texts[] = {core::string("aaaa bbbb cccc dddd eeee ffff gggg hhhh"), core::string("ab cd\nef gh ij"),
                                  core::string("a b\ncd\nef\ngh\nij"), core::string("xy"),
                                  core::string("aaaa bbbb cccc dddd eeee ffff gggg hhhh")};
    TextGenerator reused;
    uint32_t errors = 0;
    for (const core::string& text : texts)
    {
        SCOPED_TRACE(text.c_str());
        TextGenerator fresh;
        reused.Populate(text, p, errors);
        fresh.Populate(text, p, errors);
        // Stops before the loop if the sizes differ, as the loop indexes both lists by the fresh
        // one's size.
        ASSERT_EQ(reused.GetVertices().size(), fresh.GetVertices().size());
        for (size_t v = 0; v < fresh.GetVertices().size(); ++v)
        {
            const UIVertex& a = reused.GetVertices()[v];
            const UIVertex& b = fresh.GetVertices()[v];
            EXPECT_EQ(a.position, b.position) << v;
            EXPECT_EQ(a.uv0, b.uv0) << v;
            EXPECT_EQ(a.color, b.color) << v;
            // The fields every vertex shares, also in the records a longer text added after shorter ones.
            EXPECT_EQ(a.normal, Vector3f(0.0f, 0.0f, -1.0f)) << v;
            EXPECT_EQ(a.tangent, Vector4f(1.0f, 0.0f, 0.0f, -1.0f)) << v;
            EXPECT_EQ(a.uv1, Vector2f()) << v;
            EXPECT_EQ(a.uv2, Vector2f()) << v;
            EXPECT_EQ(a.uv3, Vector2f()) << v;
        }
        EXPECT_EQ(reused.GetLineCount(), fresh.GetLineCount());
        EXPECT_EQ(reused.GetCharacterCount(), fresh.GetCharacterCount());
    }
}

namespace TextGeneratorTests
{
// Compares positions, texture coordinates, characters and line count for exact equality. A failed
// ASSERT leaves only this helper, so the calling test goes on to its next step.
void ExpectSameLayout(const TextGenerator& kept, const TextGenerator& fresh)
{
    ASSERT_EQ(kept.GetVertices().size(), fresh.GetVertices().size());
    for (size_t v = 0; v < fresh.GetVertices().size(); ++v)
    {
        EXPECT_EQ(kept.GetVertices()[v].position, fresh.GetVertices()[v].position) << v;
        EXPECT_EQ(kept.GetVertices()[v].uv0, fresh.GetVertices()[v].uv0) << v;
    }
    ASSERT_EQ(kept.GetCharacters().size(), fresh.GetCharacters().size());
    for (size_t c = 0; c < fresh.GetCharacters().size(); ++c)
    {
        EXPECT_EQ(kept.GetCharacters()[c].cursorPos, fresh.GetCharacters()[c].cursorPos) << c;
        EXPECT_EQ(kept.GetCharacters()[c].charWidth, fresh.GetCharacters()[c].charWidth) << c;
    }
    EXPECT_EQ(kept.GetLineCount(), fresh.GetLineCount());
}

// Puts the characters into the font's atlas at the given size and style 0, without laying anything
// out. Tests use it to decide which glyphs are in the atlas, and in what order, before a generator
// asks for its own.
void CacheInto(Font& font, const std::u16string& text, int32_t size)
{
    const std::vector<uint16_t> units = Utf16(text);
    font.GetImpl().CacheFontForText(units.data(), static_cast<int32_t>(units.size()), size, 0, 1.0f);
}
} // namespace TextGeneratorTests

// A generator keeps the font's glyph answers from one populate to the next: after each change (other
// characters, another font, another size, the atlas rebuilt with the glyphs elsewhere, glyphs added
// before the text's in the font's lookup) it lays out what a fresh generator lays out.
TEST_F(TextGeneratorPopulate, KeptGlyphAnswersFollowTheTextFontSizeAndAtlas)
{
    Font& first = MakeDejaVu(16);
    Font& second = MakeDejaVu(16);
    CacheInto(second, u"0123456789 zyxwvutsrq", 16); // the same glyphs at other places of its atlas
    TextGenerationParameters p;
    p.font = &first;
    p.extents = Vector2f(120.0f, 400.0f);
    core::string text("Sphinx of black quartz");
    struct Step
    {
        const char* change;
        std::function<void()> make;
    };
    // Steps build on each other: each lambda changes the shared text, parameters or font, and what
    // earlier steps set stays. The atlas is therefore rebuilt at 24, the size chosen one step
    // before, and reordering the steps changes what they test.
    const Step steps[] = {
        {"first layout", [] {}},
        {"other characters", [&] { text = core::string("judge my vow, 1234 quartz"); }},
        {"another font", [&] { p.font = &second; }},
        {"another size", [&] { p.fontSize = 24; }},
        {"atlas rebuilt", [&] {
             ASSERT_TRUE(second.GetImpl().ResetCachedTexture());
             // Other glyphs go in first and in another order than before, so the text's glyphs
             // come to lie elsewhere and texture coordinates kept from before the reset would be
             // wrong.
             CacheInto(second, u"9876543210 qrstuvwxyz", 24);
         }},
        {"glyphs added before", [&] { CacheInto(second, u"ABCDEFGH", 24); }},
        {"the first font again", [&] {
             p.font = &first;
             // The font changes back together with its size, so answers kept for the second font
             // at 24 must not be used for the first at its own size.
             p.fontSize = 0;
         }},
    };
    TextGenerator kept;
    uint32_t errors = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.make();
        // The kept generator first: what it adds to the atlas the fresh one then finds there.
        ASSERT_TRUE(kept.Populate(text, p, errors));
        TextGenerator fresh;
        ASSERT_TRUE(fresh.Populate(text, p, errors));
        ExpectSameLayout(kept, fresh);
    }
}

// A text laid out again with the glyphs it kept marks their atlas entries used in the new frame
// without a caching pass, the entries the caching pass marks: those of its characters and the space,
// also after other glyphs moved them in the font's lookup.
TEST_F(TextCacheTest, AKeptTextMarksItsGlyphsUsedInTheFrame)
{
    Font& font = MakeDejaVu(16);
    TextGenerationParameters p;
    p.font = &font;
    p.extents = Vector2f(400.0f, 400.0f);
    const core::string text("quartz vow");
    // Each distinct character of the text once, with the space. It must be kept in step with the
    // text above, since it decides which entries are expected to be marked.
    const std::u16string characters = u"quartzvow ";
    TextGenerator kept;
    uint32_t errors = 0;
    // Letters that the text does not use, so the lookup also holds entries that must stay
    // unmarked.
    CacheInto(font, u"bcdefghijklmnpsxy", 16);
    const auto expectMarks = [&](const char* when) {
        SCOPED_TRACE(when);
        const FontImpl& impl = font.GetImpl();
        for (const CharacterInfo& entry : impl.GetCharacterLookup())
        {
            // The expectation runs both ways: entries of the text must carry the current frame,
            // and all others must not.
            const bool inText = entry.size == 16 && characters.find(static_cast<char16_t>(entry.index)) != std::u16string::npos;
            EXPECT_EQ(entry.lastUsedInFrame == Frame(), inText) << "index " << entry.index;
        }
    };
    // The first populate has no kept glyphs yet, so its marks are not checked. Those after it,
    // each in a new frame, are the ones under test.
    ASSERT_TRUE(kept.Populate(text, p, errors));
    for (const char* when : {"the next frame", "the frame after"})
    {
        NextFrame();
        ASSERT_TRUE(kept.Populate(text, p, errors));
        expectMarks(when);
    }
    CacheInto(font, u"ABCDEFGH", 16); // entries before the text's: every kept position moves
    // A new frame makes marks left by the caching call above out of date, so only what the next
    // populate marks can count.
    NextFrame();
    ASSERT_TRUE(kept.Populate(text, p, errors));
    expectMarks("after glyphs were added before the text's");
}

// A populate that leaves its placement to the first reader hands the vertices as they lie with the
// placement that GetPlacedVertices makes of them, bit for bit; a populate after it, read or not, is
// placed once, as a fresh generator's.
TEST_F(TextGeneratorPopulate, APlacementLeftToTheReaderIsMadeOnceAndAsThePopulateWouldMakeIt)
{
    Font& box = MakeBoxFont();
    // Copies the vertices out as raw bytes. Comparing floats by value would let 0.0 and -0.0 pass
    // as equal, and this test asks for the same bits.
    const auto bits = [](const TextLayoutVertexList& vertices) {
        std::vector<uint8_t> bytes(vertices.size() * sizeof(TextLayoutVertex));
        // An empty list may give a null pointer, which memcpy must not be handed even for zero
        // bytes.
        if (!vertices.empty())
            std::memcpy(bytes.data(), vertices.data(), bytes.size());
        return bytes;
    };
    struct Step
    {
        const char* what;
        const char* text;
        bool alignByGeometry;
        int32_t anchor;
        bool read;  // the vertices read before the next populate
    };
    // The order matters: an unread populate comes before one placed at once and before one whose
    // placement is pending, so a placement left over from the earlier text would show in the next
    // result.
    const Step steps[] = {
        {"plain, left unread", "ab cd ef", false, 4, false},
        {"aligned by geometry (placed at once)", "ab cd\nef", true, 4, true},
        {"plain, left unread again", "a b c d e f g h i j", false, 0, false},
        {"plain, upper left", "ab\ncd", false, 0, true},
        {"plain, lower right", "ab cd ef gh", false, 8, true},
    };
    TextGenerator kept;
    uint32_t errors = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        TextGenerationParameters p;
        p.font = &box;
        p.extents = Vector2f(60.0f, 50.0f);
        p.anchor = step.anchor;
        p.pivot = Vector2f(0.5f, 0.5f);
        p.alignByGeometry = step.alignByGeometry;
        const core::string text(step.text);
        kept.Populate(text, p, errors);
        TextGenerator fresh;
        fresh.Populate(text, p, errors);
        const std::vector<uint8_t> expected = bits(fresh.GetPlacedVertices());
        // The kept generator goes into the next populate with this placement still pending.
        if (!step.read)
            continue;
        const TextLayoutVertexList* lying = nullptr;
        TextLayoutPlacement placement;
        // Returns true while the vertices still need placing. The list pointer is set in either
        // case, as the copy below reads through it without asking.
        const bool pending = kept.GetVerticesToPlace(lying, placement);
        EXPECT_EQ(pending, !step.alignByGeometry);
        // A copy, because the pointer leads to the generator's own list: placing the vertices
        // there would have them moved a second time by GetPlacedVertices below.
        TextLayoutVertexList placedByReader = *lying;
        if (pending)
            for (TextLayoutVertex& vertex : placedByReader)
                vertex.position = placement.Placed(vertex.position);
        EXPECT_TRUE(bits(placedByReader) == expected);
        EXPECT_TRUE(bits(kept.GetPlacedVertices()) == expected);
        // The call above placed the generator's own vertices, so nothing is left pending, and
        // asking for them again must not move them further.
        EXPECT_FALSE(kept.GetVerticesToPlace(lying, placement)) << "placed once";
        EXPECT_TRUE(bits(kept.GetPlacedVertices()) == expected);
    }
}
