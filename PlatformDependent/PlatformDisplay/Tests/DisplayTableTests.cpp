/*
 * Checks the display table's record keeping and the surface answers, with made-up screens instead
 * of real ones. Each display test builds a local Table, which empties the table and installs a
 * size query whose answers follow from the screen number, then passes screen lists to
 * UpdateDisplayList and reads the records back by index. The last test needs no table, only a
 * process without player settings.
 */
#include "PlatformDependent/PlatformDisplay/DisplayTable.h"

#include "PlatformDependent/PlatformDisplay/SurfaceSettings.h"

#include <gtest/gtest.h>

namespace DisplayTableTests
{
int g_SizeQueries = 0;

// Gives each screen its own size, so a mixed-up record shows: screen 2 answers 200 by 20.
void AnswerSize(PlatformScreen screen, int32_t& width, int32_t& height)
{
    ++g_SizeQueries;
    width = static_cast<int32_t>(screen) * 100;
    height = static_cast<int32_t>(screen) * 10;
}

// A plain local object, so that a test can also build a fresh one for each case of a loop; its
// destructor runs even when an ASSERT leaves the test early.
struct Table
{
    Table()
    {
        ResetDisplayTable();
        g_SizeQueries = 0;
        SetDisplaySizeQuery(&AnswerSize);
    }
    ~Table()
    {
        ResetDisplayTable();
        SetDisplaySizeQuery(nullptr);
    }
};
} // namespace DisplayTableTests

TEST(DisplayTable, GivesAReconnectingScreenTheFirstFreeRecord)
{
    using namespace DisplayTableTests;
    Table table;
    const PlatformScreen three[] = {1, 2, 3};
    UpdateDisplayList(three, 3);
    EXPECT_TRUE(IsDisplayListChanged());
    const PlatformScreen secondGone[] = {1, 3};
    UpdateDisplayList(secondGone, 2);
    EXPECT_EQ(GetDisplayInfo(1), nullptr) << "a freed record";
    ASSERT_NE(GetDisplayInfo(2), nullptr);
    EXPECT_EQ(GetDisplayInfo(2)->m_Screen, 3u) << "connected screens keep their record";
    // Screens 1 and 3 hold records 0 and 2, so screen 4 has to land in record 1, the gap screen 2
    // left.
    const PlatformScreen newcomer[] = {1, 3, 4};
    UpdateDisplayList(newcomer, 3);
    ASSERT_NE(GetDisplayInfo(1), nullptr);
    EXPECT_EQ(GetDisplayInfo(1)->m_Screen, 4u);
    EXPECT_EQ(GetDisplayCount(), 3u);
}

TEST(DisplayTable, NeverListsANinthScreen)
{
    using namespace DisplayTableTests;
    Table table;
    const PlatformScreen nine[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    UpdateDisplayList(nine, 9);
    EXPECT_EQ(GetDisplayCount(), kMaxDisplays);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NE(GetDisplayInfo(i)->m_Screen, 9u);
}

TEST(DisplayTable, FetchesASizeOnceUntilItIsInvalidated)
{
    using namespace DisplayTableTests;
    Table table;
    const PlatformScreen two[] = {1, 2};
    UpdateDisplayList(two, 2);
    EXPECT_EQ(GetDisplayInfo(-1), nullptr);
    EXPECT_EQ(GetDisplayInfo(2), nullptr) << "the count itself";
    ASSERT_NE(GetDisplayInfo(1), nullptr);
    EXPECT_EQ(GetDisplayInfo(1)->m_RenderingWidth, 200);
    // The lookup in the ASSERT made this one query; neither the update, the two null lookups nor
    // the repeated lookup added to it.
    EXPECT_EQ(g_SizeQueries, 1);
    GetDisplayInfo(1);
    EXPECT_EQ(g_SizeQueries, 1);
    // The argument is the screen, not the index: screen 2 sits in record 1.
    InvalidateDisplaySize(2);
    GetDisplayInfo(1);
    EXPECT_EQ(g_SizeQueries, 2);
    EXPECT_TRUE(IsDisplayRendered(0));
    EXPECT_FALSE(IsDisplayRendered(1));
}

TEST(DisplayTable, FetchesTheRefreshRateWithTheSize)
{
    using namespace DisplayTableTests;
    struct Case
    {
        const char* what;
        DisplayRefreshRateQuery query;
        float first, second;
    };
    const Case cases[] = {
        {"no query: not told", nullptr, 0.0f, 0.0f},
        {"each screen's own", [](PlatformScreen screen) { return 60.0f * static_cast<float>(screen); }, 60.0f, 120.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Table table;
        // Installed before the first GetDisplayInfo, because that lookup is what fetches the rate.
        SetDisplayRefreshRateQuery(c.query);
        const PlatformScreen two[] = {1, 2};
        UpdateDisplayList(two, 2);
        ASSERT_NE(GetDisplayInfo(1), nullptr);
        EXPECT_EQ(GetDisplayInfo(0)->m_RefreshRate, c.first);
        EXPECT_EQ(GetDisplayInfo(1)->m_RefreshRate, c.second);
        // Table's destructor clears just the size query by name, so the rate query is taken out
        // here.
        SetDisplayRefreshRateQuery(nullptr);
    }
}

TEST(DisplayTable, SkipsTheScriptCallsWhileTheDisplayClassIsMissing)
{
    using namespace DisplayTableTests;
    Table table;
    const PlatformScreen one[] = {1};
    UpdateDisplayList(one, 1);
    EXPECT_FALSE(SendDisplayListToScripts());
    EXPECT_FALSE(DeliverDisplayListChange());
}

TEST(SurfaceSettings, ClampsSampleCountsAndAnswersWithoutSettings)
{
    struct Case
    {
        int32_t in;
        int32_t out;
    };
    // 3 stays 3: the clamp bounds the count and does not round it to a power of two.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{8, 4}, Case{-5, 1}})
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SurfaceMsaaSampleCount(c.in), c.out);
    }
    EXPECT_TRUE(IsColorGamutSupported(0));
    EXPECT_FALSE(IsColorGamutSupported(3)) << "no P3 screen here";
    EXPECT_EQ(SurfaceContentScale(2.0f, 326.0f), -1.0f) << "no player settings: scaling mode 0";
    EXPECT_EQ(GetTargetFrameRate(0), 30);
    EXPECT_EQ(GetTargetFrameRate(-1), 30);
    EXPECT_EQ(GetTargetFrameRate(60), 60);
}
