/*
 * Checks that rich text markup becomes paired format records and link ranges, and that a layout
 * colours link text and can be asked for its rectangles. The first test is a table: each text goes
 * through Parse, the number of records is asserted, and then the row's own check may index into
 * them. Rows that expect no records expect no links either. The second test runs a whole
 * TextLayout over a box font and derives the link's rectangle from the carets and advances it
 * leaves behind.
 */
#include "Modules/TextRendering/Tests/TextTestSupport.h"

#include "Modules/TextRendering/TextMarkup.h"

#include <functional>

using namespace TextRendering;
using namespace TextTests;

namespace TextMarkupTests
{
struct Parsed
{
    std::vector<FormatChange> formats;
    std::vector<LinkRange> links;
};

// Copies both results into standard vectors, because the temp-allocated lists the parser fills end
// with this call.
Parsed Parse(const std::u16string& text)
{
    const std::vector<uint16_t> units = Utf16(text);
    FormatChangeList formats(kMemTempAlloc);
    LinkRangeList links(kMemTempAlloc);
    ParseMarkup(units.data(), static_cast<int32_t>(units.size()), formats, links);
    Parsed parsed;
    parsed.formats.assign(formats.begin(), formats.end());
    parsed.links.assign(links.begin(), links.end());
    return parsed;
}
} // namespace TextMarkupTests

using namespace TextMarkupTests;

TEST(TextMarkup, TagsBecomeRecordsOrAreRejectedAsTheTableSays)
{
    struct Case
    {
        const char16_t* text;
        // Opening and closing records both count, so one matched pair makes 2.
        size_t records;
        // Null where the count alone decides the row. It is tested before use, as calling an empty
        // std::function throws.
        std::function<void(const Parsed&)> check;
    };
    const Case cases[] = {
        {u"<b>bold</b> rest", 2,
         [](const Parsed& p) {
             EXPECT_EQ(p.formats[0].flags, kFormatBold);
             // Positions count source units, tags included: the opening tag takes 0 to 2 and the
             // word 3 to 6, so the closing tag starts at 7 and is 4 long with its slash.
             EXPECT_EQ(p.formats[0].startIndex, 0);
             EXPECT_EQ(p.formats[0].length, 3);
             EXPECT_EQ(p.formats[1].flags, kFormatBold | kFormatClosing);
             EXPECT_EQ(p.formats[1].startIndex, 7);
             EXPECT_EQ(p.formats[1].length, 4);
             EXPECT_EQ(p.formats[0].style, 0);
         }},
        {u"<B>x</I>", 0, nullptr},
        {u"<I>x</I><SiZe=20>y</sIzE>", 4,
         [](const Parsed& p) {
             // Tag names match in either case. Records follow the text, so italic opens and closes
             // at 0 and 1, and size opens at 2.
             EXPECT_EQ(p.formats[0].flags, kFormatItalic);
             EXPECT_EQ(p.formats[2].flags, kFormatSize);
             EXPECT_EQ(p.formats[2].size, 20);
         }},
        {u"<b>x</i>", 0, nullptr},
        {u"<b><i>x</b></i>", 0, nullptr},
        {u"<b>x", 0, nullptr},
        {u"<color=#FF000080>r</color>", 2,
         [](const Parsed& p) {
             EXPECT_EQ(p.formats[0].flags, kFormatColor);
             // The fourth pair of hex digits is alpha: 80 is 128. The length below is the whole
             // tag, 7 + 9 + 1 = 17 units.
             EXPECT_EQ(p.formats[0].color, ColorRGBA32(255, 0, 0, 128));
             EXPECT_EQ(p.formats[0].length, 17);
         }},
        {u"<color='red'>r</color>", 2, [](const Parsed& p) { EXPECT_EQ(p.formats[0].color, ColorRGBA32(255, 0, 0, 255)); }},
        {u"<color=\"blue\">r</color>", 2, [](const Parsed& p) { EXPECT_EQ(p.formats[0].color, ColorRGBA32(0, 0, 255, 255)); }},
        {u"<color=nonsense>r</color>", 2, [](const Parsed& p) { EXPECT_EQ(p.formats[0].color, ColorRGBA32(255, 255, 255, 255)); }},
        {u"<size=abc>r</size>", 2, [](const Parsed& p) { EXPECT_EQ(p.formats[0].size, 0); }},
        {u"ab<quad material=1 size=20 x=0.1 y=0.2 width=0.5 height=0.25>cd", 2,
         [](const Parsed& p) {
             const FormatChange& quad = p.formats[0];
             EXPECT_EQ(quad.flags, kFormatImage | kFormatSize | kFormatMaterial);
             EXPECT_EQ(quad.startIndex, 2);
             EXPECT_EQ(quad.length, 59);
             EXPECT_EQ(quad.material, 1);
             EXPECT_EQ(quad.size, 20);
             EXPECT_FLOAT_EQ(quad.imageX, 0.1f);
             EXPECT_FLOAT_EQ(quad.imageY, 0.2f);
             EXPECT_FLOAT_EQ(quad.imageWidth, 0.5f);
             EXPECT_FLOAT_EQ(quad.imageHeight, 0.25f);
             // A quad has no closing tag in the text, so its closing record has length 0 and
             // shares the start index 2, right after "ab".
             EXPECT_EQ(p.formats[1].flags, quad.flags | kFormatClosing);
             EXPECT_EQ(p.formats[1].length, 0);
             EXPECT_EQ(p.formats[1].startIndex, 2);
         }},
        {u"<quad x=bad>", 2, [](const Parsed& p) { EXPECT_EQ(p.formats[0].imageX, 0.0f); }},
        {u"go <a href=\"x\">here</a>!", 2,
         [](const Parsed& p) {
             ASSERT_EQ(p.links.size(), 1u);
             // The range takes in both tags and its end is inclusive: 3 is the opening bracket, 22
             // the last bracket of the closing tag, and the exclamation mark is at 23.
             EXPECT_EQ(p.links[0].start, 3);
             EXPECT_EQ(p.links[0].end, 22);
             // A link is recorded as a change of colour to blue, with the same flag as a colour
             // tag.
             EXPECT_EQ(p.formats[0].color, ColorRGBA32(0, 0, 255, 255));
             EXPECT_EQ(p.formats[0].flags, kFormatColor);
             EXPECT_EQ(p.formats[0].length, 12);
         }},
        {u"<a>x</color>", 2, nullptr}, // matched by flag value
        {u"text<", 0, nullptr},
        {u"<bogus>x</bogus>", 0, nullptr},
        {u"<x>y", 0, nullptr},
        {u"<width=3>y</width>", 0, nullptr},
        {u"</>", 0, nullptr},
        {u"<b=1>x</b>", 2, nullptr},
        {u"<color=red", 0, nullptr}, // runs out of text: an opening record nothing closes
    };
    for (const Case& c : cases)
    {
        // Narrowing unit by unit keeps the trace readable because the table's texts are plain
        // ASCII.
        const std::u16string wide(c.text);
        SCOPED_TRACE(testing::Message() << std::string(wide.begin(), wide.end()));
        const Parsed parsed = Parse(c.text);
        // Fatal on purpose: the checks below index the records without testing the size
        // themselves.
        ASSERT_EQ(parsed.formats.size(), c.records);
        if (c.records == 0)
            EXPECT_TRUE(parsed.links.empty());
        if (c.check)
            c.check(parsed);
    }
}

class TextMarkupLayout : public TextTest
{
};

TEST_F(TextMarkupLayout, LinkTextIsBlueAndItsRectangleSpansItsCharacters)
{
    Font& font = MakeBoxFont();
    TextLayoutSettings settings;
    settings.richText = true;
    const std::u16string text = u"go <a>here</a>";
    const std::vector<uint16_t> units = Utf16(text);
    // The layout writes its quads here, and the test reads them after Run, so the list is declared
    // first and outlives the layout.
    TextLayoutVertexList vertices(kMemTempAlloc);
    TextLayout layout(units.data(), static_cast<int32_t>(units.size()), font, settings, vertices, kMemTempAlloc);
    layout.SetUp();
    EXPECT_TRUE(layout.Run());
    // Four vertices make a quad, so this is the first corner of quad 6, which lies in the link;
    // vertex 0 belongs to the "g" before it.
    EXPECT_EQ(vertices[6 * 4].color, ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(vertices[0].color, ColorRGBA32(255, 255, 255, 255));
    ASSERT_EQ(layout.GetLinks().size(), 1u);
    const dynamic_array<Rectf> rectangles =
        GetLinkRectangles(font, layout.GetCaretPositions().data(), layout.GetAdvances().data(),
                          static_cast<int32_t>(layout.GetCaretPositions().size()), layout.GetLinks(), kMemTempAlloc);
    ASSERT_EQ(rectangles.size(), 1u);
    // The four letters of the link are 10 wide each, which gives 40. The 25 to their left is two
    // letters and a space of 5; the tags take up no width.
    EXPECT_EQ(rectangles[0], Rectf(25.0f, 0.0f, 40.0f, 12.0f));
}
