/*
 * Checks the platform-independent screen manager through two subclasses with a fixed 1024x768
 * rendering size, and the global manager with the iPhone screen state behind it. A resolution or
 * cursor lock is first stored, then handed to a platform override when it is applied;
 * FixedScreenManager records those calls and lets a test set the platform's answers. Tests of the
 * global manager create and destroy it themselves, and reset the shared screen state when they are
 * done.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <vector>

#include <gtest/gtest.h>

namespace ScreenManagerTestsCpp
{
// The base class as it is, at a fixed rendering size.
class BareScreenManager : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1024; }
    int32_t GetHeight() const override { return 768; }
};

// The same, recording what reaches the platform.
class FixedScreenManager : public BareScreenManager
{
public:
    bool SetResolutionImmediate(int32_t w, int32_t h, int32_t mode, int32_t rate) override
    {
        // Entry n here and entry n of immediateModes come from the same call; a test has to read
        // the two lists together.
        immediate.push_back(ScreenResolution{w, h, rate});
        immediateModes.push_back(mode);
        return true;
    }
    bool IsResolutionChangeAllowed() const override { return allowed; }
    bool KeepsCursorLock() const override { return keepsLock; }
    void ApplyCursorLock(int32_t mode) override { applied.push_back(mode); }
    bool GetShowCursor() const override { return shown; }
    // Stores the wish, unlike the base class, whose cursor stays shown, so a test can see a lock
    // hide the cursor.
    void SetShowCursor(bool show) override { shown = show; }

    std::vector<ScreenResolution> immediate;
    std::vector<int32_t> immediateModes;
    std::vector<int32_t> applied;
    bool allowed = true;
    bool keepsLock = false;
    bool shown = true;
};
} // namespace ScreenManagerTestsCpp

using ScreenManagerTestsCpp::BareScreenManager;
using ScreenManagerTestsCpp::FixedScreenManager;

TEST(ScreenManager, StoresRequestAndEnabledOrientationsWhenAsked)
{
    FixedScreenManager manager;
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
    // Switching on takes the default mode if it is a full-screen one; Windowed or the unknown 17
    // gives FullScreenWindow instead. Switching off asks for Windowed, from a maximized window
    // too. A switch to the state already held leaves nothing pending.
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
        FixedScreenManager manager;
        manager.SetFullscreenMode(c.current);
        manager.SetDefaultFullscreenMode(c.defaultMode);
        manager.RequestSetFullscreenFromScript(c.fullscreen);
        // None of the expected modes is -100, so a call that reports a pending mode without
        // writing it fails the comparison.
        int32_t mode = -100;
        EXPECT_EQ(manager.GetPendingFullscreenModeFromScript(mode), c.pending);
        if (c.pending)
        {
            EXPECT_EQ(mode, c.mode);
        }
    }
    // A pending request counts over the current mode: off then on again goes back to full screen.
    FixedScreenManager manager;
    manager.RequestSetFullscreenFromScript(false);
    manager.RequestSetFullscreenFromScript(true);
    int32_t mode = -100;
    ASSERT_TRUE(manager.GetPendingFullscreenModeFromScript(mode));
    EXPECT_EQ(mode, kFullscreenModeFullScreenWindow);
}

TEST(ScreenManager, CountsModesMinusOneToTwoAsFullscreen)
{
    FixedScreenManager manager;
    for (int32_t mode : {-2, -1, 0, 1, 2, 3})
    {
        manager.SetFullscreenMode(mode);
        EXPECT_EQ(manager.IsFullscreen(), mode >= -1 && mode <= 2) << mode;
    }
}

TEST(ScreenManager, KeepsCursorUnlockedWhenInBatchMode)
{
    // The bare class is needed here: FixedScreenManager overrides the cursor visibility and would
    // report false at the end.
    BareScreenManager manager;
    manager.SetCursorLockMode(kCursorLockConfined);
    EXPECT_EQ(manager.GetCursorLockMode(), kCursorLockConfined);
    manager.SetBatchMode(true);
    // Batch mode turns this request into None; neither Locked nor the earlier Confined is left.
    manager.SetCursorLockMode(kCursorLockLocked);
    EXPECT_EQ(manager.GetCursorLockMode(), kCursorLockNone);
    manager.SetShowCursor(false);
    EXPECT_TRUE(manager.GetShowCursor()) << "a touch screen has no pointer to hide";
}

TEST(ScreenManager, FeedsInputScreenHeightWhenGlobalManagerExists)
{
    ResetScreenState();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    // Without a manager the height is 0 rather than a failure, so it can be asked for before
    // creation.
    EXPECT_EQ(GetScreenHeightForInputFromScreenManager(), 0.0f);
    CreateScreenManager();
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    ReportResizeView(1125, 2436, kScreenOrientationPortrait);
    EXPECT_EQ(GetScreenHeightForInputFromScreenManager(), 2436.0f);
    EXPECT_EQ(GetScreenManager().GetDPI(), GetScreenDeviceFacts().dpi);
    dynamic_array<ScreenResolution> resolutions;
    GetScreenManager().GetResolutions(resolutions);
    ASSERT_EQ(resolutions.size(), 1u);
    // The list holds the current size at 60 as its one entry, where the base class offers an empty
    // list.
    EXPECT_EQ(resolutions[0], (ScreenResolution{1125, 2436, 60}));
    DestroyScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    ResetScreenState();
}

TEST(ScreenManager, StartsInTheDeviceProfilesFullScreenModeAndAWindowForAModeOutOfRange)
{
    struct Case
    {
        int32_t profileMode;
        int32_t expected;
    };
    const Case cases[] = {{kFullscreenModeFullScreenWindow, kFullscreenModeFullScreenWindow},
                          {kFullscreenModeWindowed, kFullscreenModeWindowed},
                          {kFullscreenModeExclusive, kFullscreenModeExclusive},
                          {7, kFullscreenModeFullScreenWindow},
                          {-1, kFullscreenModeFullScreenWindow}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.profileMode);
        DeviceProfile profile;
        profile.fullScreenMode = c.profileMode;
        SetDeviceProfile(profile);
        // The mode is taken from the profile at creation, so the profile has to be set first and a
        // new manager made for each case. A profile mode of -1 falls back to FullScreenWindow,
        // although IsFullscreen counts -1 as full screen.
        CreateScreenManager();
        EXPECT_EQ(GetScreenManager().GetFullscreenMode(), c.expected);
        DestroyScreenManager();
    }
    ResetDeviceProfile();
    ResetScreenState();
}

TEST(ScreenManager, AppliesPendingRequestOnceWithCurrentValuesForTheUnset)
{
    FixedScreenManager manager;
    EXPECT_FALSE(manager.ApplyPendingResolution()) << "nothing pending";
    manager.RequestResolution(800, 600, kFullscreenModeWindowed, 60);
    EXPECT_TRUE(manager.ApplyPendingResolution());
    EXPECT_FALSE(manager.ApplyPendingResolution()) << "the request is cleared";
    // A mode alone is enough to make a request pending. The values left at -1 are filled in when
    // it is applied: 1024x768 from the manager's size, and 0 for the rate.
    manager.RequestResolution(-1, -1, kFullscreenModeFullScreenWindow, -1);
    EXPECT_TRUE(manager.ApplyPendingResolution());
    ASSERT_EQ(manager.immediate.size(), 2u);
    EXPECT_EQ(manager.immediate[0], (ScreenResolution{800, 600, 60}));
    EXPECT_EQ(manager.immediateModes[0], kFullscreenModeWindowed);
    EXPECT_EQ(manager.immediate[1], (ScreenResolution{1024, 768, 0})) << "current size, refresh rate 0";
    EXPECT_EQ(manager.GetRequestedWidth(), -1);

    // A platform that allows no change gets no call: the number of recorded calls stays at 2 and
    // the apply answers false.
    manager.allowed = false;
    manager.RequestResolution(640, 480, -1, -1);
    EXPECT_FALSE(manager.ApplyPendingResolution());
    EXPECT_EQ(manager.immediate.size(), 2u);
    EXPECT_EQ(manager.GetCurrentResolution(), (ScreenResolution{1024, 768, 0}));
    EXPECT_EQ(manager.GetDisplayResolution(), manager.GetCurrentResolution());
    dynamic_array<ScreenResolution> resolutions;
    // The entry put in beforehand shows that the list is emptied, not just left without additions.
    resolutions.push_back(ScreenResolution{1, 1, 1});
    manager.GetResolutions(resolutions);
    EXPECT_TRUE(resolutions.empty()) << "the base offers none";
}

TEST(ScreenManager, CursorLockWaitsWhileABlockerIsSet)
{
    FixedScreenManager manager;
    // The first argument reads as permission: false sets the blocker bits given in the second,
    // true clears them. With blocker 4 set, the Locked request is stored but the applied mode
    // stays None.
    manager.SetCursorLockBlocked(false, 4u);
    manager.SetCursorLockMode(kCursorLockLocked);
    EXPECT_EQ(manager.GetAppliedCursorLockMode(), kCursorLockNone);
    EXPECT_TRUE(manager.applied.empty()) << "none was applied already";
    // Clearing the last blocker applies the stored mode at once, with no second SetCursorLockMode.
    manager.SetCursorLockBlocked(true, 4u);
    EXPECT_EQ(manager.applied, std::vector<int32_t>{kCursorLockLocked});
    // Blocker 1 works like blocker 4, this time with a lock already applied: the release reaches
    // the platform as a None.
    manager.SetCursorLockBlocked(false, 1u);
    EXPECT_EQ(manager.applied, (std::vector<int32_t>{kCursorLockLocked, kCursorLockNone}));

    // A platform that keeps its lock changes nothing while unblocked and locked.
    FixedScreenManager keeping;
    keeping.keepsLock = true;
    keeping.SetCursorLockMode(kCursorLockConfined);
    EXPECT_TRUE(keeping.applied.empty());

    // Inside the window a locked cursor is hidden.
    manager.SetCursorLockBlocked(true, 1u);
    manager.UpdateCursorInsideWindow(10.0f, 10.0f);
    EXPECT_TRUE(manager.GetCursorInsideWindow());
    EXPECT_FALSE(manager.shown);
    manager.UpdateCursorInsideWindow(1024.0f, 10.0f);
    EXPECT_FALSE(manager.GetCursorInsideWindow()) << "x at the width is outside";
}

TEST(ScreenManager, OrientationsAndDisplayRectsFollowTheirTables)
{
    FixedScreenManager manager;
    // The third argument stands for LandscapeRight, ahead of LandscapeLeft. The platform codes
    // below keep the same order: 2 is right and 3 is left, easy to swap by mistake.
    manager.ApplyAutorotationSettings(true, false, true, false);
    EXPECT_EQ(manager.GetEnabledOrientations(), kEnabledOrientationPortrait | kEnabledOrientationLandscapeRight);
    const int32_t expected[] = {kScreenOrientationPortrait, kScreenOrientationPortraitUpsideDown,
                                kScreenOrientationLandscapeRight, kScreenOrientationLandscapeLeft};
    for (int32_t code = 0; code < 4; ++code)
    {
        manager.RequestPlatformOrientation(code);
        EXPECT_EQ(manager.GetStoredRequestedOrientation(), expected[code]) << code;
    }
    manager.RequestPlatformOrientation(4);
    EXPECT_EQ(manager.GetStoredRequestedOrientation(), kScreenOrientationLandscapeLeft) << "ignored";
    // The requests above were stored without turning anything: the current orientation of the base
    // class is still Portrait.
    EXPECT_EQ(manager.GetScreenOrientation(), kScreenOrientationPortrait);

    EXPECT_EQ(manager.GetDisplayRect(0), Rectf(0, 0, 1024, 768));
    EXPECT_EQ(manager.GetDisplayRect(1), Rectf(0, 0, 0, 0)) << "no query";
    // Display 0 takes the manager's own size; the others ask this query. For index 3 it writes
    // 900x200 but returns false, and the written size must then be ignored.
    SetOtherDisplaySizeQuery([](int32_t index, int32_t& w, int32_t& h) {
        w = 300 * index;
        h = 200;
        return index < 3;
    });
    EXPECT_EQ(manager.GetDisplayRect(2), Rectf(0, 0, 600, 200));
    EXPECT_EQ(manager.GetDisplayRect(3), Rectf(0, 0, 0, 0));
    // The query is set through a free function and outlives this manager; left in place, it would
    // give display 1 a size of 300x200 in a later test.
    SetOtherDisplaySizeQuery(nullptr);
}
