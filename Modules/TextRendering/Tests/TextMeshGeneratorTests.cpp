/*
 * Exercises the cache of laid out texts: how requests find entries, how entries expire, what can
 * be asked of them and how they are drawn. A test changes the few Request fields it is about,
 * passes them through Ask, and compares the returned pointers to tell a hit from a new entry.
 * Entries are shared through one cache, so a pointer is good only until its entry is purged or
 * flushed. The drawing tests run on a recording device and inspect the draws and bytes that
 * reached it.
 */
#include "Modules/TextRendering/Tests/TextTestSupport.h"

#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/GfxDevice/GfxBuffer.h"

#include <cstring>
#include <functional>

using namespace TextRendering;
using namespace TextTests;

namespace TextMeshGeneratorTests
{
// The inputs a test may vary. The defaults ask for nothing special: size 0 and style 0 stand for
// the font's own, and a wrap width of 0 leaves the text on one line.
struct Request
{
    std::u16string text = u"abc";
    int32_t anchor = 0;
    int32_t alignment = 0;
    bool richText = false;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t fontSize = 0;
    float wrapWidth = 0.0f;
    int32_t style = 0;
    int32_t lifetime = 5;
};

// The inputs that Request does not hold are passed as the same constants each time, so they cannot
// be what separates two entries. The units live only for this call.
TextMeshGenerator* Ask(Font& font, const Request& r)
{
    const std::vector<uint16_t> units = Utf16(r.text);
    return GetTextMeshGenerator(units.data(), static_cast<int32_t>(units.size()), &font, r.anchor, r.alignment,
                                r.richText, false, r.color, r.fontSize, r.wrapWidth, 4.0f, 1.0f, 1.0f, r.style,
                                r.lifetime);
}

// Counts matches instead of stopping at the first, so that a test can tell a warning given once
// from one repeated on each request.
int CountWarnings(const LogCapture& log, const char* text)
{
    int count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        if (std::strstr(entry.message.c_str(), text) != nullptr)
            ++count;
    return count;
}
} // namespace TextMeshGeneratorTests
using namespace TextMeshGeneratorTests;

class TextMeshGeneratorCache : public TextCacheTest
{
};

TEST_F(TextMeshGeneratorCache, RequestsMatchOnEveryInputAndTheirEntriesExpireAfterTheirLifetime)
{
    Font& box = MakeBoxFont();
    struct Case
    {
        const char* name;
        Request first;
        Request second;
        bool sameEntry;
        // Runs on the entry the first request returned, so for a shared entry it shows that the
        // first request's values were kept.
        std::function<void(const TextMeshGenerator&)> check;
    };
    Request red;
    red.color = ColorRGBA32(255, 0, 0, 255);
    Request middle;
    middle.anchor = 4;
    middle.alignment = 1;
    Request any;
    any.anchor = kTextAnchorAny;
    // Unlike the alignment 1 of the request it is paired with, which shows that an any-anchor
    // request ignores alignment too.
    any.alignment = 2;
    Request fromAnchor;
    fromAnchor.anchor = 5;
    // Anchors are numbered by rows of three, so the column of anchor 5 is 5 % 3 = 2, the alignment
    // that the request paired with this one states outright.
    fromAnchor.alignment = kTextAlignFromAnchor;
    Request rightOfRow;
    rightOfRow.anchor = 5;
    rightOfRow.alignment = 2;
    Request oneUnitOff;
    oneUnitOff.text = u"abd";
    Request shorter;
    shorter.text = u"ab";
    Request wrapped;
    wrapped.wrapWidth = 15.0f;
    Request minusZero;
    // Equal to 0 when compared as a float but different in its sign bit, so a hash over the raw
    // bits would miss the entry.
    minusZero.wrapWidth = -0.0f;
    // Texts whose length is not a multiple of the four units the hash takes at a time.
    Request nineUnits;
    nineUnits.text = u"abcdefghi";
    Request nineUnitsLastOff;
    // Nine units are two groups of four and one left over. The texts differ in that last unit
    // alone, so a hash or comparison that dropped the remainder would take them for equal.
    nineUnitsLastOff.text = u"abcdefghj";
    const std::vector<Case> cases = {
        {"only the colour differs", Request(), red, false, nullptr},
        {"anchor 9 matches any anchor and alignment", middle, any, true,
         [](const TextMeshGenerator& e) {
             EXPECT_EQ(e.anchor, 4);
             EXPECT_EQ(e.alignment, 1);
         }},
        {"alignment 3 is the anchor's column", fromAnchor, rightOfRow, true,
         [](const TextMeshGenerator& e) { EXPECT_EQ(e.alignment, 2); }},
        {"one differing unit", Request(), oneUnitOff, false, nullptr},
        {"equal prefix, another length", Request(), shorter, false, nullptr},
        {"another wrap width", Request(), wrapped, false, nullptr},
        {"the same request", Request(), Request(), true, nullptr},
        {"a wrap width of minus zero is zero's", Request(), minusZero, true, nullptr},
        {"the same nine units", nineUnits, nineUnits, true, nullptr},
        {"nine units, the last differing", nineUnits, nineUnitsLastOff, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Several rows start from the default request, so an entry left by an earlier row would be
        // found again and spoil the counts.
        FlushTextMeshGenerators();
        TextMeshGenerator* a = Ask(box, c.first);
        TextMeshGenerator* b = Ask(box, c.second);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a == b, c.sameEntry);
        EXPECT_EQ(GetTextMeshGeneratorCount(), c.sameEntry ? 1u : 2u);
        if (c.check)
            c.check(*a);
    }

    // Asked on frame f with lifetime 5: kept by the purges of f + 1 to f + 5, gone at f + 6.
    FlushTextMeshGenerators();
    Request kept;
    kept.text = u"kept";
    Ask(box, kept);
    Request anchor9;
    anchor9.text = u"anchored";
    anchor9.anchor = kTextAnchorAny;
    // No entry has this text yet, so there is nothing for the any-anchor request to match and a
    // new entry is made.
    TextMeshGenerator* stored = Ask(box, anchor9);
    EXPECT_EQ(stored->anchor, 0) << "anchor 9 is stored as 0";
    for (int32_t frame = 1; frame <= 5; ++frame)
    {
        NextFrame();
        PurgeExpiredTextMeshGenerators();
        EXPECT_EQ(GetTextMeshGeneratorCount(), 2u) << "frame f + " << frame;
    }
    Ask(box, kept); // touched on f + 5
    NextFrame();
    PurgeExpiredTextMeshGenerators();
    // The other entry was last used on f and goes on f + 6, while the touch on f + 5 keeps this
    // one until f + 10.
    ASSERT_EQ(GetTextMeshGeneratorCount(), 1u);
    // A hit moves the entry's last used frame forward, so entries expire by disuse and not by age.
    EXPECT_EQ(Ask(box, kept)->lastUsedFrame, Frame());
    EXPECT_EQ(GetTextMeshGeneratorCount(), 1u) << "the survivor is still the cached one";
}

// Requests find their entries by a hash of their inputs: a purged or flushed entry is found no more
// (asked again, it is made anew), and of the entries an any-anchor request matches, it gets the first
// in the list's order.
TEST_F(TextMeshGeneratorCache, LookupsFollowPurgesFlushesAndTheListsOrder)
{
    Font& box = MakeBoxFont();
    FlushTextMeshGenerators();
    Request first;
    first.anchor = 4;
    first.alignment = 1;
    // With no frames to spare, this entry goes at the next frame's purge, while the second keeps
    // the default 5 and stays.
    first.lifetime = 0;
    Request second;
    second.anchor = 5;
    second.alignment = 2;
    Request any;
    any.anchor = kTextAnchorAny;
    TextMeshGenerator* a = Ask(box, first);
    // Same text but another explicit anchor, so it is a separate entry. Both entries match the
    // any-anchor request.
    TextMeshGenerator* b = Ask(box, second);
    ASSERT_NE(a, b);
    EXPECT_EQ(Ask(box, any), a) << "the first of two matches";
    NextFrame();
    PurgeExpiredTextMeshGenerators();
    ASSERT_EQ(GetTextMeshGeneratorCount(), 1u) << "the first expired";
    EXPECT_EQ(Ask(box, any), b);
    EXPECT_EQ(Ask(box, second), b);
    // The first pointer has been dead since the purge and must not be read, so the new entry is
    // checked by its count and fields.
    TextMeshGenerator* again = Ask(box, first);
    EXPECT_EQ(GetTextMeshGeneratorCount(), 2u) << "the purged request made anew";
    EXPECT_EQ(again->anchor, 4);
    // The remade entry stands behind the survivor in the list, although its request was the first
    // one made.
    EXPECT_EQ(Ask(box, any), b) << "now the first in the list";
    FlushTextMeshGenerators();
    Ask(box, second);
    EXPECT_EQ(GetTextMeshGeneratorCount(), 1u) << "a flushed request made anew";
}

TEST_F(TextMeshGeneratorCache, SizeAndStyleOfAFixedFontWarnOnceAndTheDynamicFontKeepsThem)
{
    Font& box = MakeBoxFont();
    const char* kWarning = "Font size and style overrides are only supported for dynamic fonts.";
    Request sized;
    sized.fontSize = 20;
    sized.style = 1;
    TextMeshGenerator* first = Ask(box, sized);
    TextMeshGenerator* second = Ask(box, sized);
    EXPECT_EQ(first, second);
    // The overrides are dropped before the entry is stored, which is why the repeated request and
    // the plain one both find it.
    EXPECT_EQ(first->fontSize, 0);
    EXPECT_EQ(first->style, 0);
    EXPECT_EQ(first, Ask(box, Request())) << "the font's own size and style: the plain request's entry";
    // Two requests carried overrides, yet there is one warning.
    EXPECT_EQ(CountWarnings(m_Log, kWarning), 1);
    // Three letters at four vertices each. Vertex 4 starts the second quad, so the distance below
    // is one unscaled advance, despite the requested size of 20.
    EXPECT_EQ(first->vertices.size(), 12u);
    EXPECT_FLOAT_EQ(first->vertices[4].position.x - first->vertices[0].position.x, kBoxAdvance);

    Font& dejaVu = MakeDejaVu(16);
    Request big;
    big.fontSize = 900;
    big.style = 1;
    TextMeshGenerator* dynamic = Ask(dejaVu, big);
    // A dynamic font accepts both overrides, but the size of 900 is cut to the maximum.
    EXPECT_EQ(dynamic->fontSize, kMaxFontSize);
    EXPECT_EQ(dynamic->style, 1);
    EXPECT_EQ(CountWarnings(m_Log, kWarning), 1);
}

class TextMeshGeneratorQueries : public TextCacheTest
{
};

TEST_F(TextMeshGeneratorQueries, CaretsHitsSelectionsAndLinksFollowTheLayout)
{
    Font& box = MakeBoxFont();
    Request twenty;
    twenty.text = u"abcdefghijklmnopqrst";
    TextMeshGenerator& line = *Ask(box, twenty);
    // Placed away from the origin, so that a query which forgot to add the rectangle's position
    // would fail.
    const Rectf rect(100.0f, 50.0f, 400.0f, 100.0f);
    const Vector2f origin = GetTextAnchorPoint(line, rect);
    // Indices are clamped to 0 to 20 for twenty characters: 100000 acts as 20, the caret after the
    // last letter, and -3 acts as 0. At 10 a letter that last caret is 200 from the origin.
    EXPECT_EQ(GetCursorPosition(line, rect, 100000), GetCursorPosition(line, rect, 20));
    EXPECT_FLOAT_EQ(GetCursorPosition(line, rect, 20).x, origin.x + 200.0f);
    EXPECT_EQ(GetCursorPosition(line, rect, -3), GetCursorPosition(line, rect, 0));

    // Two lines: "abc " and "def".
    Request wrapped;
    wrapped.text = u"abc def";
    // The first word and its space take 35, and the second word needs 30 more, so it goes to a new
    // line at 45.
    wrapped.wrapWidth = 45.0f;
    TextMeshGenerator& two = *Ask(box, wrapped);
    const Vector2f o = GetTextAnchorPoint(two, rect);
    // Caret 4 stands before the "d", after three letters and the space.
    const Vector2f secondLine = two.carets[4];
    ASSERT_GT(secondLine.y, two.carets[0].y) << "the text wraps after the space";
    const float inSecond = o.y + secondLine.y + 1.0f;
    struct Hit
    {
        const char* name;
        Vector2f point;
        int32_t index;
    };
    // The nearest caret wins: at 10 a letter, x = 6 is closer to caret 1 at 10 than to caret 0,
    // and 12 into the second line is closer to its caret at 10 than to the one at 20. Below the
    // text gives the end, 7, and above it gives 0, whatever x is.
    const Hit hits[] = {
        {"left of the first line", Vector2f(o.x - 30.0f, o.y + two.carets[0].y + 1.0f), 0},
        {"left of the second line", Vector2f(o.x - 30.0f, inSecond), 4},
        {"on the second line's second character", Vector2f(o.x + secondLine.x + 12.0f, inSecond), 5},
        {"nearer the second caret than the first", Vector2f(o.x + 6.0f, o.y + two.carets[0].y + 1.0f), 1},
        {"below the last line", Vector2f(o.x + 5.0f, o.y + 1000.0f), 7},
        {"above the text", Vector2f(o.x + 5.0f, o.y - 1000.0f), 0},
    };
    for (const Hit& hit : hits)
        EXPECT_EQ(GetCursorIndex(two, rect, hit.point), hit.index) << hit.name;

    Request rich;
    rich.text = u"a<b>b</b>c";
    rich.richText = true;
    TextMeshGenerator& markup = *Ask(box, rich);
    // Indices count source units, tags included: the letters sit at 0, 4 and 9 of 10 units. The
    // tags are left out of the result, and the ends may come in either order, so 10 and 4 select
    // the last two letters.
    EXPECT_EQ(std::string(GetSelectedText(markup, 0, 10).c_str()), "abc");
    EXPECT_EQ(std::string(GetSelectedText(markup, 10, 4).c_str()), "bc");
    EXPECT_EQ(std::string(GetSelectedText(markup, 3, 3).c_str()), "");

    Request link;
    link.text = u"go <a>abc def</a>";
    link.richText = true;
    // The text up to the second space takes 25 + 35 = 60 and fits; the last word would bring it to
    // 90, so the line breaks inside the link.
    link.wrapWidth = 65.0f;
    TextMeshGenerator& linked = *Ask(box, link);
    const dynamic_array<Rectf> here = GetLinkRects(linked, Rectf(0.0f, 0.0f, 100.0f, 100.0f));
    ASSERT_EQ(here.size(), 2u) << "one rectangle a line of the wrapped link";
    EXPECT_GT(here[1].y, here[0].y);
    // The size is unchanged, so the anchor point moves by exactly 30 and 20, and the rectangles
    // have to follow.
    const dynamic_array<Rectf> moved = GetLinkRects(linked, Rectf(30.0f, 20.0f, 100.0f, 100.0f));
    ASSERT_EQ(moved.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(moved[i].x, here[i].x + 30.0f);
        EXPECT_FLOAT_EQ(moved[i].y, here[i].y + 20.0f);
        EXPECT_FLOAT_EQ(moved[i].width, here[i].width);
    }
}

class TextMeshGeneratorDrawing : public TextCacheTest
{
};

TEST_F(TextMeshGeneratorDrawing, TheFirstDrawStreamsAndLaterDrawsUseTheEntrysOwnBuffers)
{
    Font& box = MakeBoxFont();
    Request twoMaterials;
    twoMaterials.text = u"ab<material=1>cde</material>";
    twoMaterials.richText = true;
    TextMeshGenerator& entry = *Ask(box, twoMaterials);
    // One count for each material: two quads before the tag and three inside it.
    ASSERT_EQ(entry.glyphCounts.size(), 2u);
    ASSERT_EQ(entry.glyphCounts[0], 2);
    ASSERT_EQ(entry.glyphCounts[1], 3);
    const uint32_t mask = 0x19; // position, colour, first texture coordinate

    // Draws the second sub-mesh, since for the first one a missing offset would go unnoticed.
    RenderTextMeshGenerator(entry, m_Device, mask, 1);
    ASSERT_EQ(m_Device.drawnChunks.size(), 1u);
    const RecordingGfxDevice::DrawnChunk& chunk = m_Device.drawnChunks[0];
    EXPECT_EQ(chunk.renderMode, static_cast<int32_t>(GfxPrimitiveType::Quads));
    // Position takes 12 bytes, colour 4 and the texture coordinate 8, the same layout as the
    // entry's vertices, so they can be compared as raw memory.
    EXPECT_EQ(chunk.vertexStride, 24u);
    ASSERT_EQ(chunk.vertexCount, 12u);
    EXPECT_EQ(std::memcmp(chunk.vertices.data(), entry.vertices.data() + 8, 12 * 24), 0)
        << "the sub-mesh's quads, from vertex 4 x first";
    EXPECT_EQ(m_Device.created, 0);

    // The same call again: the count of streamed chunks stays at 1 and the draw arrives through
    // buffers instead.
    RenderTextMeshGenerator(entry, m_Device, mask, 1);
    EXPECT_EQ(m_Device.drawnChunks.size(), 1u);
    EXPECT_EQ(m_Device.created, 2) << "a vertex and an index buffer";
    ASSERT_EQ(m_Device.bufferDraws.size(), 1u);
    const RecordingGfxDevice::BufferDraw& draw = m_Device.bufferDraws[0];
    EXPECT_EQ(draw.indexBuffer, entry.staticIndexBuffer);
    ASSERT_EQ(draw.vertexBuffers.size(), 1u);
    EXPECT_EQ(draw.vertexBuffers[0], entry.staticVertexBuffer);
    ASSERT_EQ(draw.ranges.size(), 1u);
    // Two quads come first, with six indices of two bytes each, so the range starts at byte 24.
    // Its three quads make 18 indices and 12 vertices, from vertex 8 on.
    EXPECT_EQ(draw.ranges[0].firstIndexByte, 6u * 2u * sizeof(uint16_t)) << "first index 6 x first";
    EXPECT_EQ(draw.ranges[0].indexCount, 18u);
    EXPECT_EQ(draw.ranges[0].firstVertex, 8u);
    EXPECT_EQ(draw.ranges[0].vertexCount, 12u);
    const auto* indexBuffer = static_cast<const RecordingGfxDevice::Buffer*>(entry.staticIndexBuffer);
    const auto* vertexBuffer = static_cast<const RecordingGfxDevice::Buffer*>(entry.staticVertexBuffer);
    // The buffers hold all five quads, although only the second sub-mesh has been drawn.
    ASSERT_EQ(indexBuffer->bytes.size(), 5u * 6u * sizeof(uint16_t));
    EXPECT_EQ(vertexBuffer->bytes.size(), entry.vertices.size() * 24u);
    uint16_t second[6];
    std::memcpy(second, indexBuffer->bytes.data() + 6 * sizeof(uint16_t), sizeof(second));
    // The second quad has c = 4. Index values count from the start of the whole vertex buffer, not
    // from the start of a sub-mesh.
    const uint16_t expected[6] = {5, 6, 4, 6, 7, 4};
    EXPECT_EQ(std::memcmp(second, expected, sizeof(second)), 0) << "c + 1, c + 2, c, c + 2, c + 3, c";

    // The valid sub-meshes are 0 and 1, so these two calls lie just past either end.
    RenderTextMeshGenerator(entry, m_Device, mask, 2);
    RenderTextMeshGenerator(entry, m_Device, mask, -1);
    EXPECT_EQ(m_Device.bufferDraws.size(), 1u) << "no such sub-mesh: nothing drawn";

    // Flushing gives back both buffers and ends the entry, so the reference to it must not be used
    // after this.
    FlushTextMeshGenerators();
    EXPECT_EQ(m_Device.released, 2);
    EXPECT_EQ(m_Device.LiveCount(), 0u);
}

TEST_F(TextMeshGeneratorDrawing, AnEntryOverSixteenBitIndicesKeepsStreaming)
{
    Font& box = MakeBoxFont();
    Request huge;
    // 16385 quads make 65540 vertices, while a 16-bit index reaches 65536. One quad fewer would
    // come to exactly that number.
    huge.text = std::u16string(16385, u'a');
    TextMeshGenerator& entry = *Ask(box, huge);
    ASSERT_EQ(entry.vertices.size(), 65540u);
    RenderTextMeshGenerator(entry, m_Device, 0x19, 0);
    RenderTextMeshGenerator(entry, m_Device, 0x19, 0);
    EXPECT_EQ(m_Device.drawnChunks.size(), 2u);
    EXPECT_EQ(m_Device.created, 0);
    EXPECT_TRUE(m_Device.bufferDraws.empty());

    dynamic_array<uint16_t> indices(kMemTempAlloc);
    // The refusal is total: no partial list is left for a caller to draw from.
    EXPECT_FALSE(FillQuadIndices(entry, indices, 0));
    EXPECT_TRUE(indices.empty());
    EXPECT_TRUE(m_Log.HasEntryContaining("Text mesh generation is limited to 64K vertices!"));
}
