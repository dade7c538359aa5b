// The screen manager's rendering size against the display's (the view's 1280 x 720, the main
// display's surface size on this host): a resolution request that lowers it makes the
// LowerResBlitTexture at that size, undoing the request releases it, and each change is announced
// once to the screen-size listeners (the cameras' aspect reset).
#include "Runtime/Graphics/LowerResBlitTexture.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"

#include <cstring>

namespace LowerResBlitTextureTestsCpp
{
int s_SizeChanges = 0;
void CountSizeChange()
{
    ++s_SizeChanges;
}
} // namespace LowerResBlitTextureTestsCpp

using namespace LowerResBlitTextureTestsCpp;

class LowerResBlitTextureTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        ResetScreenState();
        CreateScreenManager();
        s_SizeChanges = 0;
        GetGlobalCallbacks().screenSizeChanged.Register(&CountSizeChange);
        ReportResizeView(1280, 720, kScreenOrientationLandscapeLeft);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().screenSizeChanged.Unregister(&CountSizeChange);
        DestroyScreenManager();
        ResetScreenState();
        GraphicsObjectTest::TearDown();
    }
    // The request applied, then the view's next layout at the display's size.
    void RequestAndLayOut(int32_t width, int32_t height)
    {
        ScreenManager& screen = GetScreenManager();
        screen.RequestResolution(width, height, kFullscreenModeFullScreenWindow, 0);
        EXPECT_TRUE(screen.ApplyPendingResolution());
        ReportResizeView(1280, 720, kScreenOrientationLandscapeLeft);
    }
};

TEST_F(LowerResBlitTextureTest, LowerRequestMakesTheTextureAndUndoingReleasesIt)
{
    ScreenManager& screen = GetScreenManager();
    EXPECT_EQ(screen.FindLowerResBlitTexture(), nullptr) << "rendering at the display's size";
    s_SizeChanges = 0;

    screen.RequestResolution(640, 360, kFullscreenModeFullScreenWindow, 0);
    EXPECT_EQ(s_SizeChanges, 0) << "a request alone changes nothing";
    EXPECT_EQ(screen.GetWidth(), 1280);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    ReportResizeView(1280, 720, kScreenOrientationLandscapeLeft);
    EXPECT_EQ(s_SizeChanges, 1);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 360);
    EXPECT_EQ(screen.GetDisplayResolution().width, 1280);

    LowerResBlitTexture* texture = screen.FindLowerResBlitTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetTypeRecord()->name, "LowerResBlitTexture");
    EXPECT_EQ(texture->GetDataWidth(), 640);
    EXPECT_EQ(texture->GetDataHeight(), 360);
    EXPECT_EQ(texture->GetDimension(), kTexDim2D);
    EXPECT_EQ(texture->GetHideFlags(), kHideFlagsHideAndDontSave);
    EXPECT_EQ(screen.GetLowerResBlitTexture(), texture) << "made once";

    // The platform's surface under the texture's ID goes with the texture.
    const int32_t instanceID = texture->GetInstanceID();
    const uint32_t textureID = texture->GetTextureID().m_ID;
    int surface = 0;
    GetGfxResourceIDMap().SetResource(textureID, &surface);

    RequestAndLayOut(1280, 720);
    EXPECT_EQ(s_SizeChanges, 2);
    EXPECT_EQ(screen.FindLowerResBlitTexture(), nullptr);
    EXPECT_EQ(FindLiveObject(instanceID), nullptr) << "destroyed";
    EXPECT_EQ(GetGfxResourceIDMap().GetResource(textureID), nullptr);
}

TEST_F(LowerResBlitTextureTest, TextureFollowsEachLowerSizeAndGoesWithTheScreenManager)
{
    RequestAndLayOut(640, 360);
    LowerResBlitTexture* texture = GetScreenManager().FindLowerResBlitTexture();
    ASSERT_NE(texture, nullptr);
    RequestAndLayOut(1280, 360); // lower in one dimension only
    EXPECT_EQ(GetScreenManager().FindLowerResBlitTexture(), texture);
    EXPECT_EQ(texture->GetDataWidth(), 1280);
    EXPECT_EQ(texture->GetDataHeight(), 360);
    const int32_t instanceID = texture->GetInstanceID();
    DestroyScreenManager();
    EXPECT_EQ(FindLiveObject(instanceID), nullptr);
    CreateScreenManager();
}
