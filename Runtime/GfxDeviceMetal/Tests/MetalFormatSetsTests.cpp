/*
 * Checks that render target setups with equal formats share one small index and that an index
 * leads back to the same bytes. Each setup is turned into a set by MakeMetalFormatSet and looked
 * up in one MetalFormatSets, so later cases depend on the sets earlier ones added. The last part
 * checks how a surface's flags change the sample count.
 */
#include "Runtime/GfxDeviceMetal/MetalFormatSets.h"

#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <gtest/gtest.h>

using MetalFormatSetTest = MetalFrameTest;

TEST_F(MetalFormatSetTest, IndicesAreDenseAndSharedAcrossSurfacesOfEqualFormats)
{
    RenderSurfaceMetal* colorA = MakeSurface("a", true);
    RenderSurfaceMetal* colorB = MakeSurface("b", true);
    RenderSurfaceMetal* depth = MakeSurface("depth", false);
    RenderSurfaceMetal* msaa = MakeSurface("msaa", true, 64, 64, 4);
    MetalFormatSets sets;
    struct Case
    {
        const char* name;
        RenderTargetSetup setup;
        uint16_t index;
    };
    RenderTargetSetup twoColors = Set(colorA, depth);
    twoColors.color[1] = colorB;
    twoColors.colorCount = 2;
    // New sets are numbered by first appearance, so the order of the cases matters: the last case
    // must find index 0 again after 1, 2 and 3 were given out.
    const Case cases[] = {
        {"first set", Set(colorA, depth), 0},
        {"other surfaces, same formats", Set(colorB, depth), 0},
        {"no depth", Set(colorA, nullptr), 1},
        {"more samples", Set(msaa, depth), 2},
        {"one more colour", twoColors, 3},
        {"the first again", Set(colorB, depth), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MetalFormatSet set = MakeMetalFormatSet(c.setup, true);
        const uint16_t index = sets.GetFormatSetIndex(set);
        EXPECT_EQ(index, c.index);
        // Compares whole structs, padding included.
        EXPECT_EQ(std::memcmp(&sets.GetFormatSet(index), &set, sizeof(set)), 0);
    }
    EXPECT_EQ(sets.GetCount(), 4u);
    const MetalFormatSet first = sets.GetFormatSet(0);
    EXPECT_EQ(first.colorFormats[0], MTLPixelFormatRGBA8Unorm);
    EXPECT_EQ(first.colorFormats[1], 0);
    EXPECT_EQ(first.depthFormat, MTLPixelFormatDepth32Float);
    EXPECT_EQ(first.sampleCount, 1);
    EXPECT_EQ(sets.GetFormatSet(2).sampleCount, 4);

    // With this flag the second argument decides: false gives 1 sample, true keeps the surface's
    // 4.
    msaa->renderFlags = kRenderFlagSingleSampledMain;
    EXPECT_EQ(MakeMetalFormatSet(Set(msaa, depth), false).sampleCount, 1);
    EXPECT_EQ(MakeMetalFormatSet(Set(msaa, depth), true).sampleCount, 4);
}
