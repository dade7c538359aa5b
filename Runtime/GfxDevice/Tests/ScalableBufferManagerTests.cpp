// Dynamic resolution: registered surfaces follow the scale factors through the device, and the
// texture size rules uploads use (mips skipped to fit the maximum size, their bytes, the format
// fallback).
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ScalableBufferManager.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"

#include <gtest/gtest.h>

#include <vector>

namespace ScalableBufferManagerTestsLocal
{
// The scale calls a device receives.
class ScaleRecordingDevice : public GfxDeviceNull
{
public:
    struct Scaled
    {
        RenderSurfaceBase* surface;
        float x;
        float y;
    };
    void SetRenderSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY) override
    {
        // Only records and does not forward, so the surfaces in these tests can be empty objects
        // with no texture behind them.
        scaled.push_back({surface, scaleX, scaleY});
    }
    void SetBackBufferScale(const GfxBackBufferScale& scale) override { backBuffer.push_back(scale); }
    std::vector<Scaled> scaled;
    std::vector<GfxBackBufferScale> backBuffer;
};

// The manager is shared by the whole process while the device and both surfaces belong to one
// test, so each test must leave the manager with factors of 1 and without these surfaces.
class ScalableBufferTest : public testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&device); }
    void TearDown() override
    {
        // Done while the test's device is still set, because resizing calls into it. The surfaces
        // leave next, before the fixture frees them, and the device is unset last.
        GetScalableBufferManager().ResizeBuffers(1.0f, 1.0f);
        for (RenderSurfaceBase* surface : {&a, &b})
            GetScalableBufferManager().UnregisterSurface(surface, false);
        SetGfxDevice(nullptr);
    }
    ScaleRecordingDevice device;
    RenderSurfaceBase a{};
    RenderSurfaceBase b{};
};

TEST_F(ScalableBufferTest, RegisteredSurfacesFollowTheFactorsAndFactorsOfOneResizeNothing)
{
    ScalableBufferManager& manager = GetScalableBufferManager();
    manager.RegisterSurface(&a);
    EXPECT_TRUE(device.scaled.empty()) << "factors 1 leave a surface as it is";
    EXPECT_TRUE(manager.IsRegistered(&a));
    EXPECT_FALSE(manager.UnregisterSurface(&b, true)) << "never registered";
    EXPECT_TRUE(device.scaled.empty());

    manager.ResizeBuffers(0.5f, 0.25f);
    // An assertion and not an expectation, as the next lines index the list and must not run if it
    // is empty.
    ASSERT_EQ(device.scaled.size(), 1u);
    EXPECT_EQ(device.scaled[0].surface, &a);
    EXPECT_EQ(device.scaled[0].x, 0.5f);
    EXPECT_EQ(device.scaled[0].y, 0.25f);
    ASSERT_FALSE(device.backBuffer.empty());
    EXPECT_EQ(device.backBuffer.back().widthScale, 0.5f);
    EXPECT_EQ(device.backBuffer.back().heightScale, 0.25f);

    manager.RegisterSurface(&b);
    ASSERT_EQ(device.scaled.size(), 2u) << "a surface joining a scaled set is resized at once";
    EXPECT_EQ(device.scaled[1].surface, &b);
    EXPECT_TRUE(manager.UnregisterSurface(&b, true));
    // The third record is the restoring call made by unregistering with true; the first two came
    // from the resize and from b joining.
    ASSERT_EQ(device.scaled.size(), 3u);
    EXPECT_EQ(device.scaled[2].x, 1.0f) << "restored before it leaves";
    EXPECT_FALSE(manager.IsRegistered(&b));

    // The hook is global, so it is set for this one resize and cleared before the checks, keeping
    // it out of later tests.
    GetGfxDeviceServiceHooks().getSyncInterval = [] { return 2; };
    manager.ResizeBuffers(0.0f, 2.0f);
    GetGfxDeviceServiceHooks().getSyncInterval = nullptr;
    EXPECT_EQ(device.backBuffer.back().syncInterval, 2) << "the quality level's vertical blanks";
    EXPECT_EQ(manager.GetWidthScaleFactor(), 1.0f) << "factors outside (0, 1] are 1";
    EXPECT_EQ(manager.GetHeightScaleFactor(), 1.0f);
    float x = 0.0f;
    float y = 0.0f;
    GetDynamicResolutionScale(x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
}

TEST(TextureSizeRules, SkipMipsToFitTheMaximumSizeAndCountTheirBytes)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global as well. The test uses only expectations, which carry on after a
    // failure, so the line that restores the maximum is reached.
    const int32_t savedMax = caps.m_MaxTextureSize;
    caps.m_MaxTextureSize = 4096;
    struct Case
    {
        const char* name;
        int32_t skip;
        int32_t mips;
        int32_t size;
        bool keepOneLess;
        int32_t expected;
    };
    // Skipping 3 mips of 64 leaves 8, so the 5 asked for become 3. Halving 8192 once gives 4096,
    // so one mip goes although none was asked for. Keeping one less turns 2 into 1.
    const Case cases[] = {
        {"1024 with 11 mips, skip 2", 2, 11, 1024, false, 2},
        {"64 with 7 mips, skip 5 stops above 8 pixels", 5, 7, 64, false, 3},
        {"8192 at a maximum of 4096", 0, 14, 8192, false, 1},
        {"keep one less", 2, 11, 1024, true, 1},
        {"a single mip never skips", 3, 1, 1024, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputeMipsToSkip(c.skip, c.mips, c.size, c.size, c.keepOneLess), c.expected);
    }
    const int32_t format = 4; // four bytes a pixel
    uint64_t bytes = 0;
    int32_t width = 1024;
    int32_t height = 1024;
    int32_t skipped = -1;
    EXPECT_TRUE(ComputeSkippedMipsSize(2, format, 11, bytes, width, height, skipped, false));
    EXPECT_EQ(skipped, 2);
    // The skipped levels are 1024 and 512 pixels wide: 4194304 plus 1048576 bytes at four bytes a
    // pixel. The 64-bit first term makes the sum 64-bit too.
    EXPECT_EQ(bytes, uint64_t{ComputeImageSize(1024, 1024, format)} + ComputeImageSize(512, 512, format));
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    caps.m_MaxTextureSize = 128;
    bytes = 0;
    width = height = 1024;
    // The three mips are 1024, 512 and 256 wide. Skipping two leaves the last, still above 128, so
    // the result is false while skipped reports 2.
    EXPECT_FALSE(ComputeSkippedMipsSize(0, format, 3, bytes, width, height, skipped, false))
        << "three mips cannot bring 1024 under 128";
    EXPECT_EQ(skipped, 2);
    caps.m_MaxTextureSize = savedMax;
}
} // namespace ScalableBufferManagerTestsLocal
