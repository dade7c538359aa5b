/*
 * Drives the glyph atlas of a dynamic font through its growth, packing, overflow, size limit and
 * rebuild notices. Each test makes fonts from an embedded DejaVu Sans file, calls the atlas code
 * directly or caches a text, then reads the atlas fields, the glyph table and sometimes the
 * texture's pixels. The callbacks are plain functions that count into globals, so a test zeroes
 * its counters before it registers them. Callbacks in the rebuilt list are taken out again before
 * the test ends, since that list outlives the test.
 */
#include "Modules/TextRendering/Tests/FontTestSupport.h"

#include "Modules/TextRendering/TextRenderingNotifications.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Texture2D.h"

#include <cmath>
#include <string>

using namespace FontTests;
using namespace TextRendering;

namespace DynamicFontCacheTests
{
// Copied in iteration order into a std::vector, so that a test can compare the candidates with a
// literal list.
std::vector<AtlasPosition> Candidates(const FontImpl& impl)
{
    return std::vector<AtlasPosition>(impl.m_Candidates.begin(), impl.m_Candidates.end());
}

// Makes one unit of each byte, which is right for ASCII only; the tests pass nothing else.
std::vector<uint16_t> Utf16(const std::string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

// Global because the callback is a bare function pointer with no context argument. It carries over
// between tests, so a test sets it to 0 before counting.
int s_ScriptCallbacks = 0;
void CountScriptCallback(Font&)
{
    ++s_ScriptCallbacks;
}
} // namespace DynamicFontCacheTests

using namespace DynamicFontCacheTests;

class DynamicFontCache : public FontTest
{
protected:
    // The file is embedded in the font, so these tests need no font catalogue for their glyphs.
    Font& MakeDejaVu(int32_t size)
    {
        return MakeDynamicFont(size, {"DejaVu Sans"}, ReadBytes(DejaVuPath("DejaVuSans.ttf")));
    }
};

TEST_F(DynamicFontCache, NewFontHasFourBlocksAndGrowthDoublesOneSide)
{
    Font& font = MakeDejaVu(16);
    FontImpl& impl = font.GetImpl();
    EXPECT_EQ(impl.m_AtlasWidth, 256u);
    EXPECT_EQ(impl.m_AtlasHeight, 256u);
    // Blocks of 128 in a 256 x 256 atlas make two by two, the four blocks of the test's name.
    EXPECT_EQ(impl.m_BlockSize, 128u);
    EXPECT_EQ(impl.m_BlockIndex, 0u);
    Texture2D* texture = DynamicObjectCast<Texture2D>(InstanceIDToObject(font.GetTexture()));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetTextureFormat(), 1);
    EXPECT_TRUE(texture->GetIsReadable());

    struct Step
    {
        int32_t glyph;
        uint32_t width, height, block;
    };
    // The steps build on one another: the shorter side doubles, and the height goes first when the
    // sides are equal. Glyph 0 leaves the block at 128, 40 raises it to 256 and 400 to 1024, the
    // full side of the atlas by then.
    const Step steps[] = {{0, 256, 512, 128}, {0, 512, 512, 128}, {40, 512, 1024, 256}, {400, 1024, 1024, 1024}};
    for (const Step& step : steps)
    {
        impl.GrowTexture(step.glyph);
        EXPECT_EQ(impl.m_AtlasWidth, step.width);
        EXPECT_EQ(impl.m_AtlasHeight, step.height);
        EXPECT_EQ(impl.m_BlockSize, step.block) << "glyph " << step.glyph;
    }
}

TEST_F(DynamicFontCache, CandidatesOrderBySumThenXAndTheCursorWraps)
{
    // The sums decide first: 5 comes before 6. The next two lines have equal sums of 5, so the
    // smaller x goes first, and the order must not hold both ways.
    EXPECT_TRUE((AtlasPosition{0, 5} < AtlasPosition{3, 3}));
    EXPECT_TRUE((AtlasPosition{1, 4} < AtlasPosition{4, 1}));
    EXPECT_FALSE((AtlasPosition{4, 1} < AtlasPosition{1, 4}));

    Font& font = MakeDejaVu(16);
    FontImpl& impl = font.GetImpl();
    int32_t x = -1, y = -1;
    ASSERT_TRUE(impl.PlaceRectangle(12, 12, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The placed square leaves its lower left and upper right corners as candidates. Both sum to
    // 12, so x 0 comes first.
    EXPECT_EQ(Candidates(impl), (std::vector<AtlasPosition>{{0, 12}, {12, 0}}));
    EXPECT_EQ(impl.m_Cursor, impl.m_Candidates.size());
    // The cursor stood at the end, so this search wraps to the first candidate, (0, 12). That one
    // is used up, and the new corners (0, 24) and (12, 12) sort behind (12, 0).
    ASSERT_TRUE(impl.PlaceRectangle(12, 12, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 12);
    EXPECT_EQ(Candidates(impl), (std::vector<AtlasPosition>{{12, 0}, {0, 24}, {12, 12}}));
    ASSERT_LT(impl.m_Cursor, impl.m_Candidates.size());
    EXPECT_EQ(impl.m_Candidates[impl.m_Cursor], (AtlasPosition{12, 0}));

    // A rectangle no block holds moves through the blocks and then fails.
    EXPECT_FALSE(impl.PlaceRectangle(200, 12, x, y));
    // A width of 200 exceeds the 128 block, so blocks 0 to 3 all refuse it and the index stays on
    // the last.
    EXPECT_EQ(impl.m_BlockIndex, 3u);
}

// Each rectangle goes to the first free corner from the cursor, then slides left to the nearest edge in
// its rows and up to the nearest edge in its columns: the last one, tried at the corner below the
// square, ends in the gap beside the tall one.
TEST_F(DynamicFontCache, PlacementsSlideLeftThenUpToTheRectanglesTheyMeet)
{
    Font& font = MakeDejaVu(16);
    FontImpl& impl = font.GetImpl();
    struct Placement
    {
        int32_t width, height, x, y;
    };
    // The last 2 x 2 starts at (20, 8), below the square. It slides left along rows 8 and 9 to the
    // tall one's right edge at x 4, then up columns 4 and 5 to the wide one's lower edge at y 4.
    const Placement placements[] = {
        {20, 4, 0, 0}, {4, 20, 0, 4}, {8, 8, 20, 0}, {2, 2, 0, 24}, {2, 2, 4, 4},
    };
    for (const Placement& p : placements)
    {
        SCOPED_TRACE(testing::Message() << p.width << " x " << p.height);
        // Starts at -1, so a position the call failed to write cannot pass for a 0.
        int32_t x = -1, y = -1;
        ASSERT_TRUE(impl.PlaceRectangle(p.width, p.height, x, y));
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
    }
}

TEST_F(DynamicFontCache, ControlCharactersAreNeverRendered)
{
    Font& font = MakeDejaVu(16);
    // Three of the five units are control characters, so two glyphs are left. The request still
    // succeeds: a skipped character is no failure.
    const std::vector<uint16_t> text = Utf16("a\tb\n\x1f");
    // Size 0 asks for the font's own size, which is why the glyphs are looked up under 16
    // afterwards.
    ASSERT_TRUE(font.GetImpl().CacheFontForText(text.data(), static_cast<int32_t>(text.size()), 0, 0, 1.0f));
    EXPECT_EQ(font.GetImpl().m_CharacterRects.size(), 2u);
    EXPECT_EQ(Find(font, '\t', 16), nullptr);
    EXPECT_NE(Find(font, 'b', 16), nullptr);
}

TEST_F(DynamicFontCache, OverflowGrowsTheAtlasAndKeepsThisFramesGlyphs)
{
    Font& font = MakeDejaVu(48);
    s_ScriptCallbacks = 0;
    SetFontTextureRebuiltScriptCallback(&CountScriptCallback);
    const std::vector<uint16_t> first = Utf16("Hello");
    ASSERT_TRUE(font.GetImpl().CacheFontForText(first.data(), 5, 0, 0, 1.0f));
    // The few glyphs of the first text fit the new atlas, so nothing was rebuilt and no script
    // call is due.
    EXPECT_EQ(s_ScriptCallbacks, 0);
    std::string many;
    // From '!' to '~' are the 94 visible ASCII characters. The space is left out.
    for (char c = '!'; c <= '~'; ++c)
        many += c;
    const std::vector<uint16_t> second = Utf16(many);
    ASSERT_TRUE(font.GetImpl().CacheFontForText(second.data(), static_cast<int32_t>(second.size()), 0, 0, 1.0f));
    EXPECT_GT(uint64_t(font.GetImpl().m_AtlasWidth) * font.GetImpl().m_AtlasHeight, 256u * 256u);
    // The script hears once for the whole request, after the atlas has taken its new size.
    EXPECT_EQ(s_ScriptCallbacks, 1);
    for (uint16_t c : second)
        EXPECT_NE(Find(font, c, 48), nullptr) << char(c);
    for (uint16_t c : first)
        EXPECT_NE(Find(font, c, 48), nullptr) << char(c);
    // No two placed glyphs share a pixel of the atlas.
    const auto& rects = font.GetImpl().m_CharacterRects;
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
        {
            const Rectf &a = rects[i].uv, &b = rects[j].uv;
            // A glyph's uv height is negative: y 0.5 with height -0.1 covers 0.4 to 0.5, so y +
            // height is the lower bound here. The strict comparisons let neighbours share an edge.
            const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y + a.height < b.y &&
                                 b.y + b.height < a.y;
            ASSERT_FALSE(overlap) << i << " " << j;
        }
}

// A pass that grows the atlas writes the rest of its glyphs into the grown texture's pixels, none
// into the ones it had before the growth.
TEST_F(DynamicFontCache, GlyphsCachedAcrossAGrowthLandInTheGrownAtlasPixels)
{
    Font& font = MakeDejaVu(48);
    std::string many;
    for (char c = '!'; c <= '~'; ++c)
        many += c;
    const std::vector<uint16_t> text = Utf16(many);
    ASSERT_TRUE(font.GetImpl().CacheFontForText(text.data(), static_cast<int32_t>(text.size()), 0, 0, 1.0f));
    // Without a growth inside this one pass the pixel checks below would prove nothing, so the
    // test stops here.
    ASSERT_GT(uint64_t(font.GetImpl().m_AtlasWidth) * font.GetImpl().m_AtlasHeight, 256u * 256u);
    Texture2D* texture = DynamicObjectCast<Texture2D>(InstanceIDToObject(font.GetTexture()));
    ASSERT_NE(texture, nullptr);
    ImageReference image;
    ASSERT_TRUE(texture->GetImageReference(0, 0, image));
    const float aw = static_cast<float>(font.GetImpl().m_AtlasWidth), ah = static_cast<float>(font.GetImpl().m_AtlasHeight);
    // The uv values are fractions of the atlas, so they only lead to the right pixels if the
    // texture has the atlas's size.
    ASSERT_EQ(image.width, static_cast<int32_t>(aw));
    for (uint16_t c : text)
    {
        const CharacterInfo* glyph = Find(font, c, 48);
        ASSERT_NE(glyph, nullptr) << char(c);
        const Rectf& uv = glyph->uv;
        // Rounds instead of truncating, because the product of a fraction and the size can fall
        // just under the whole pixel: 2.9999 has to give 3.
        const int32_t x0 = static_cast<int32_t>(std::lround(uv.x * aw));
        const int32_t x1 = static_cast<int32_t>(std::lround((uv.x + uv.width) * aw));
        const int32_t y0 = static_cast<int32_t>(std::lround((uv.y + uv.height) * ah));
        const int32_t y1 = static_cast<int32_t>(std::lround(uv.y * ah));
        // Sums the coverage bytes of the glyph's rectangle. Each character asked for has a visible
        // shape, so a sum of 0 means its pixels went somewhere else.
        uint64_t ink = 0;
        for (int32_t y = std::min(y0, y1); y < std::max(y0, y1); ++y)
            for (int32_t x = std::min(x0, x1); x < std::max(x0, x1); ++x)
                ink += image.data[size_t(y) * image.rowPitch + x];
        EXPECT_GT(ink, 0u) << char(c);
    }
}

TEST_F(DynamicFontCache, AtlasLimitReportsAndKeepsTheTable)
{
    Font& font = MakeDejaVu(16);
    const std::vector<uint16_t> text = Utf16("abc");
    ASSERT_TRUE(font.GetImpl().CacheFontForText(text.data(), 3, 0, 0, 1.0f));
    font.SetName("Limited");
    FontImpl& impl = font.GetImpl();
    // Only the recorded size changes here, not the texture. It puts the atlas past its limit, so
    // the reset has to fail; the height then comes back to 4096 and the three glyphs stay.
    impl.m_AtlasWidth = 4096;
    impl.m_AtlasHeight = 8192;
    EXPECT_FALSE(impl.ResetCachedTexture());
    EXPECT_TRUE(m_Log.HasEntryContaining("Failed to update dynamic font (Limited) texture; all the needed characters "
                                         "do not fit onto a single texture (max size 4096). Try using less text or a "
                                         "smaller font size."));
    EXPECT_EQ(impl.m_AtlasWidth, 4096u);
    EXPECT_EQ(impl.m_AtlasHeight, 4096u);
    EXPECT_EQ(impl.m_CharacterRects.size(), 3u);
    EXPECT_NE(Find(font, 'a', 16), nullptr);

    // A request that cannot fit under a device limit of 256 fails with the same report.
    GetGraphicsCaps().m_MaxTextureSize = 256;
    // Twenty-six capitals at size 100 need more room than 256 x 256 pixels, and the limit leaves
    // the atlas no way to grow.
    Font& big = MakeDejaVu(100);
    std::string many;
    for (char c = 'A'; c <= 'Z'; ++c)
        many += c;
    const std::vector<uint16_t> letters = Utf16(many);
    // Drops the first report, so the entry found below comes from this request.
    m_Log.Clear();
    EXPECT_FALSE(big.GetImpl().CacheFontForText(letters.data(), static_cast<int32_t>(letters.size()), 0, 0, 1.0f));
    EXPECT_TRUE(m_Log.HasEntryContaining("(max size 256)"));
    EXPECT_EQ(big.GetImpl().m_AtlasWidth, 256u);
    // Glyphs placed before the room ran out are kept, though the request as a whole fails.
    EXPECT_FALSE(big.GetImpl().m_CharacterRects.empty());
}

namespace DynamicFontCacheTests
{
// The font that RebuildInside asks for more glyphs; null turns the nested request off.
Font* s_Nested = nullptr;
int s_Notifications = 0;
void RebuildInside()
{
    // Counted before the guard, so the notice caused by the nested request is counted too and then
    // returns. That ends the recursion at the second level.
    ++s_Notifications;
    if (s_Nested == nullptr || s_Notifications > 1)
        return;
    // A text user rebuilt inside the notice asks for more than fits: another reset.
    std::string many;
    for (char c = '0'; c <= 'z'; ++c)
        many += c;
    const std::vector<uint16_t> text(many.begin(), many.end());
    // The result is ignored, since only the further reset matters. Seventy-five characters at size
    // 90 are asked for while the outer request is still giving its notice.
    s_Nested->GetImpl().CacheFontForText(text.data(), static_cast<int32_t>(text.size()), 90, 0, 1.0f);
}
} // namespace DynamicFontCacheTests

TEST_F(DynamicFontCache, NestedRebuildsCallTheScriptOnce)
{
    Font& font = MakeDejaVu(40);
    s_ScriptCallbacks = 0;
    s_Notifications = 0;
    s_Nested = &font;
    SetFontTextureRebuiltScriptCallback(&CountScriptCallback);
    GetFontTextureRebuiltCallbacks().Register(&RebuildInside);
    std::string many;
    for (char c = 'A'; c <= 'Z'; ++c)
        many += c;
    const std::vector<uint16_t> text = Utf16(many);
    // Size 64 overrides the font's own 40, so these glyphs are separate from any of the default
    // size.
    EXPECT_TRUE(font.GetImpl().CacheFontForText(text.data(), static_cast<int32_t>(text.size()), 64, 0, 1.0f));
    GetFontTextureRebuiltCallbacks().Unregister(&RebuildInside);
    s_Nested = nullptr;
    // One notice comes from the outer request and one from the nested one, yet the script is
    // called a single time for both.
    EXPECT_EQ(s_Notifications, 2);
    EXPECT_EQ(s_ScriptCallbacks, 1);
}

TEST_F(DynamicFontCache, SubImageUploadsWithoutTheCPUImageCapability)
{
    // Cleared before the font is made, so that creating the atlas and uploading to it both run
    // without the capability.
    GetGraphicsCaps().m_UpdatesTexturesThroughImage = false;
    Font& font = MakeDejaVu(16);
    Texture2D* texture = DynamicObjectCast<Texture2D>(InstanceIDToObject(font.GetTexture()));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->GetRuntimeUpdate());
    EXPECT_FALSE(texture->IsReloadable());
    const std::vector<uint16_t> text = Utf16("Q");
    ASSERT_TRUE(font.GetImpl().CacheFontForText(text.data(), 1, 0, 0, 1.0f));
    EXPECT_NE(Find(font, 'Q', 16), nullptr);
}

namespace DynamicFontCacheTests
{
int s_RebuildNotices = 0;
void CountRebuildNotice()
{
    ++s_RebuildNotices;
}
} // namespace DynamicFontCacheTests

TEST_F(DynamicFontCache, RecreatedGraphicsResourcesEmptyEveryDynamicAtlasAndNotifyOnce)
{
    Font& first = MakeDejaVu(16);
    Font& second = MakeDejaVu(20);
    const std::vector<uint16_t> text = Utf16("ab");
    ASSERT_TRUE(first.GetImpl().CacheFontForText(text.data(), 2, 0, 0, 1.0f));
    ASSERT_TRUE(second.GetImpl().CacheFontForText(text.data(), 2, 0, 0, 1.0f));
    s_RebuildNotices = 0;
    GetFontTextureRebuiltCallbacks().Register(&CountRebuildNotice);
    // Both fonts are emptied under one notice. Their glyphs are not drawn again by this call, so a
    // lookup finds nothing until a text is cached anew.
    RebuildAllDynamicFonts();
    GetFontTextureRebuiltCallbacks().Unregister(&CountRebuildNotice);
    EXPECT_EQ(s_RebuildNotices, 1);
    EXPECT_TRUE(first.GetImpl().m_CharacterRects.empty());
    EXPECT_TRUE(second.GetImpl().m_CharacterRects.empty());
    EXPECT_EQ(Find(first, 'a', 16), nullptr);
}
