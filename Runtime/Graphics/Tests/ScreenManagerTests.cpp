#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Graphics/ScreenManagerIPhone.h"

#include <gtest/gtest.h>

TEST(ScreenManager, StoresRequestAndEnabledOrientationsWhenAsked)
{
    ScreenManager manager;
    manager.RequestResolution(800, 600, kFullscreenModeWindowed, 75);
    EXPECT_EQ(manager.GetRequestedWidth(), 800);
    EXPECT_EQ(manager.GetRequestedHeight(), 600);
    EXPECT_EQ(manager.GetRequestedFullscreenMode(), kFullscreenModeWindowed);
    EXPECT_EQ(manager.GetRequestedRefreshRate(), 75);
    EXPECT_FALSE(manager.IsResolutionDecidedByPlatform());

    manager.SetIsOrientationEnabled(kEnabledOrientationLandscapeLeft | kEnabledOrientationLandscapeRight, false);
    EXPECT_EQ(manager.GetEnabledOrientations(), kEnabledOrientationPortrait | kEnabledOrientationPortraitUpsideDown);
    manager.SetIsOrientationEnabled(kEnabledOrientationLandscapeRight, true);
    EXPECT_TRUE(manager.IsOrientationEnabled(kEnabledOrientationLandscapeRight));
    EXPECT_FALSE(manager.IsOrientationEnabled(kEnabledOrientationLandscapeLeft));
}

TEST(ScreenManager, ChoosesPendingFullscreenModeWhenScriptTogglesFullScreen)
{
    struct Case { int32_t current; int32_t defaultMode; bool fullscreen; bool pending; int32_t mode; };
    const Case cases[] = {
        {kFullscreenModeWindowed, kFullscreenModeExclusive, true, true, kFullscreenModeExclusive},
        {kFullscreenModeWindowed, kFullscreenModeWindowed, true, true, kFullscreenModeFullScreenWindow},
        {kFullscreenModeWindowed, 17, true, true, kFullscreenModeFullScreenWindow},
        {kFullscreenModeWindowed, kFullscreenModeExclusive, false, false, 0},
        {kFullscreenModeMaximizedWindow, kFullscreenModeExclusive, false, true, kFullscreenModeWindowed},
        {kFullscreenModeFullScreenWindow, kFullscreenModeExclusive, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " default " << c.defaultMode << " on " << c.fullscreen);
        ScreenManager manager;
        manager.SetFullscreenMode(c.current);
        manager.SetDefaultFullscreenMode(c.defaultMode);
        manager.RequestSetFullscreenFromScript(c.fullscreen);
        int32_t mode = -100;
        EXPECT_EQ(manager.GetPendingFullscreenModeFromScript(mode), c.pending);
        if (c.pending)
        {
            EXPECT_EQ(mode, c.mode);
        }
    }
    // A pending request counts over the current mode: off then on again goes back to full screen.
    ScreenManager manager;
    manager.RequestSetFullscreenFromScript(false);
    manager.RequestSetFullscreenFromScript(true);
    int32_t mode = -100;
    ASSERT_TRUE(manager.GetPendingFullscreenModeFromScript(mode));
    EXPECT_EQ(mode, kFullscreenModeFullScreenWindow);
}

TEST(ScreenManager, CountsModesMinusOneToTwoAsFullscreen)
{
    ScreenManager manager;
    for (int32_t mode : {-2, -1, 0, 1, 2, 3})
    {
        manager.SetFullscreenMode(mode);
        EXPECT_EQ(manager.IsFullscreen(), mode >= -1 && mode <= 2) << mode;
    }
}

TEST(ScreenManager, KeepsCursorUnlockedWhenInBatchMode)
{
    ScreenManager manager;
    manager.SetCursorLockMode(kCursorLockConfined);
    EXPECT_EQ(manager.GetCursorLockMode(), kCursorLockConfined);
    manager.SetBatchMode(true);
    manager.SetCursorLockMode(kCursorLockLocked);
    EXPECT_EQ(manager.GetCursorLockMode(), kCursorLockNone);
    manager.SetCursorVisible(false);
    EXPECT_TRUE(manager.GetCursorVisible()) << "a touch screen has no pointer to hide";
}

TEST(ScreenManager, FeedsInputScreenHeightWhenGlobalManagerExists)
{
    ResetScreenState();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(GetScreenHeightForInputFromScreenManager(), 0.0f);
    CreateScreenManager();
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    ReportResizeView(1125, 2436, kScreenOrientationPortrait);
    EXPECT_EQ(GetScreenHeightForInputFromScreenManager(), 2436.0f);
    EXPECT_EQ(GetScreenManager().GetDPI(), GetScreenDeviceFacts().dpi);
    dynamic_array<ScreenResolution> resolutions;
    GetScreenManager().GetResolutions(resolutions);
    ASSERT_EQ(resolutions.size(), 1u);
    EXPECT_EQ(resolutions[0], (ScreenResolution{1125, 2436, 60}));
    DestroyScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    ResetScreenState();
}
