/*
 * Feeds view sizes, safe areas and cutouts to the iPhone screen state and checks what
 * ScreenManagerIPhone answers from them. The reports are free functions writing shared state, so a
 * report that never names m_Manager still shows in its getters. Cutouts differ: a report hands
 * them to the global manager. An orientation request waits as pending until
 * OrientationRequestWasCommitted. The fixture resets the shared state around a test and collects
 * console output in s_Printed.
 */
#include "Runtime/Graphics/ScreenManagerIPhone.h"

#include "Runtime/Logging/ConsolePrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// Grows with each print until SetUp clears it, so comparing it with one message also shows that
// nothing else was printed in that test.
std::string s_Printed;

bool CapturePrint(LogType, const char* format, va_list args)
{
    char text[512];
    vsnprintf(text, sizeof(text), format, args);
    s_Printed += text;
    return false;
}

} // namespace

// A fresh screen state and manager per test, console prints captured.
class ScreenManagerIPhoneTests : public testing::Test
{
protected:
    // GoogleTest builds the fixture, m_Manager included, before calling this, so the reset comes
    // after the manager's constructor has run.
    void SetUp() override
    {
        ResetScreenState();
        s_Printed.clear();
        SetConsolePrintHook(&CapturePrint);
    }
    void TearDown() override
    {
        SetConsolePrintHook(nullptr);
        ResetScreenState();
    }
    ScreenManagerIPhone m_Manager;
};

TEST_F(ScreenManagerIPhoneTests, CorrectsOrientationWhenItContradictsTheViewShape)
{
    struct Case { uint32_t w, h; int32_t reported, kept; };
    // A contradicted orientation moves one step along a cycle: Portrait, LandscapeLeft,
    // PortraitUpsideDown, LandscapeRight, Portrait. The correction is therefore not its own
    // inverse: Portrait becomes LandscapeLeft, but LandscapeLeft becomes PortraitUpsideDown.
    const Case cases[] = {
        {2436, 1125, kScreenOrientationPortrait, kScreenOrientationLandscapeLeft},
        {2436, 1125, kScreenOrientationPortraitUpsideDown, kScreenOrientationLandscapeRight},
        {1125, 2436, kScreenOrientationLandscapeLeft, kScreenOrientationPortraitUpsideDown},
        {1125, 2436, kScreenOrientationLandscapeRight, kScreenOrientationPortrait},
        {1125, 2436, kScreenOrientationPortrait, kScreenOrientationPortrait},
        {2436, 1125, kScreenOrientationLandscapeRight, kScreenOrientationLandscapeRight},
        {1000, 1000, kScreenOrientationLandscapeLeft, kScreenOrientationLandscapeLeft}, // square: either fits
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " reported " << c.reported);
        EXPECT_EQ(ReportResizeView(c.w, c.h, c.reported), c.kept);
        EXPECT_EQ(m_Manager.GetScreenOrientation(), c.kept);
        EXPECT_EQ(m_Manager.GetWidth(), static_cast<int32_t>(c.w));
        EXPECT_EQ(m_Manager.GetHeight(), static_cast<int32_t>(c.h));
    }
}

TEST_F(ScreenManagerIPhoneTests, KeepsCurrentResolutionWhenResizeReportsUnknownOrientation)
{
    ReportResizeView(1125, 2436, kScreenOrientationPortrait);
    // An unknown orientation is answered with 0 and separates two sizes that otherwise move
    // together: rendering stays at 1125x2436 while the display size becomes 2436 wide.
    EXPECT_EQ(ReportResizeView(2436, 1125, kScreenOrientationUnknown), 0);
    EXPECT_EQ(m_Manager.GetWidth(), 1125);
    EXPECT_EQ(m_Manager.GetHeight(), 2436);
    // The view size itself is recorded.
    EXPECT_EQ(m_Manager.GetDisplayResolution().width, 2436);
}

TEST_F(ScreenManagerIPhoneTests, StoresRequestedResolutionInShapeOfOrientationWhenRequested)
{
    ReportResizeView(1125, 2436, kScreenOrientationPortrait);
    // The request is wide but the device is upright, so the shared state stores it turned, as
    // 1080x1920. The layout uses that copy; the base class keeps the unturned one.
    m_Manager.RequestResolution(1920, 1080, kFullscreenModeFullScreenWindow, 60);
    EXPECT_EQ(GetScreenStateView().requestedWidth, 1080);
    EXPECT_EQ(GetScreenStateView().requestedHeight, 1920);
    EXPECT_EQ(m_Manager.GetRequestedWidth(), 1920) << "the base fields keep the request as given";

    // The next layout renders at the request, turned with the device.
    EXPECT_EQ(ReportResizeView(2436, 1125, kScreenOrientationLandscapeLeft), kScreenOrientationLandscapeLeft);
    EXPECT_EQ(m_Manager.GetCurrentResolution(), (ScreenResolution{1920, 1080, 60}));
}

TEST_F(ScreenManagerIPhoneTests, RendersAtViewSizeWhenNothingIsRequested)
{
    // Asked before the view has reported, so it takes effect at the layout: the width of 0 falls
    // back to the view's 1125, and 720 stands as the height.
    m_Manager.RequestResolution(0, 720, kFullscreenModeFullScreenWindow, 0);
    ReportResizeView(1125, 2436, kScreenOrientationPortrait);
    // A dimension of 0 or less is no request: only the other one is taken.
    EXPECT_EQ(m_Manager.GetWidth(), 1125);
    EXPECT_EQ(m_Manager.GetHeight(), 720);
}

TEST_F(ScreenManagerIPhoneTests, RequestsPortraitWhenDeviceHasNoUpsideDown)
{
    ScreenDeviceFacts facts;
    facts.supportsPortraitUpsideDown = false;
    SetScreenDeviceFacts(facts);
    // Starting in landscape tells the answers apart: a refused request returns the current
    // orientation, so Portrait below has to come from the substitution.
    ReportResizeView(2436, 1125, kScreenOrientationLandscapeLeft);

    EXPECT_EQ(m_Manager.RequestOrientation(kScreenOrientationPortraitUpsideDown), kScreenOrientationPortrait);
    EXPECT_EQ(s_Printed, "This device does not support UpsideDown orientation, so we use Portrait instead.\n");
    EXPECT_TRUE(IsOrientationRequestPending());
    EXPECT_FALSE(IsAutoRotationRequested());
    EXPECT_EQ(GetRequestedOrientation(), kScreenOrientationPortrait);
}

TEST_F(ScreenManagerIPhoneTests, RequestsNothingWhenDeviceMaskLacksOrientation)
{
    ScreenDeviceFacts facts;
    // The mask holds one bit per orientation, at the position of its enum value; here Portrait
    // alone is supported.
    facts.orientationMask = 1u << kScreenOrientationPortrait;
    SetScreenDeviceFacts(facts);
    ReportResizeView(1125, 2436, kScreenOrientationPortrait);

    // LandscapeLeft is an orientation missing from the mask; the others are raw numbers. Shifting
    // a 32-bit 1 by -3 or 40 is undefined in C++, so these cannot simply be looked up in the mask.
    for (int32_t asked : {kScreenOrientationLandscapeLeft, 0, -3, 40})
    {
        SCOPED_TRACE(asked);
        EXPECT_EQ(m_Manager.RequestOrientation(asked), kScreenOrientationPortrait);
        EXPECT_FALSE(IsOrientationRequestPending());
    }
    // A waiting request is the answer while it waits.
    m_Manager.RequestOrientation(kScreenOrientationAutoRotation);
    // Auto-rotation was accepted although the mask holds Portrait alone. The refused
    // LandscapeRight leaves it waiting and gets it back as the answer.
    EXPECT_EQ(m_Manager.RequestOrientation(kScreenOrientationLandscapeRight), kScreenOrientationAutoRotation);
}

TEST_F(ScreenManagerIPhoneTests, WaitsForControllerWhenAutoRotationIsRequested)
{
    EXPECT_EQ(m_Manager.RequestOrientation(kScreenOrientationAutoRotation), kScreenOrientationAutoRotation);
    EXPECT_TRUE(IsOrientationRequestPending());
    EXPECT_TRUE(IsAutoRotationRequested());
    EXPECT_EQ(m_Manager.GetStoredRequestedOrientation(), kScreenOrientationAutoRotation);
    OrientationRequestWasCommitted();
    EXPECT_FALSE(IsOrientationRequestPending());
}

TEST_F(ScreenManagerIPhoneTests, TurnsRequestedResolutionWhenOrientationIsRequested)
{
    ReportResizeView(1125, 2436, kScreenOrientationPortrait);
    m_Manager.RequestResolution(1080, 1920, kFullscreenModeFullScreenWindow, 0);
    // The stored resolution turns at the request, without a new layout: 1080x1920 becomes
    // 1920x1080 while the view is still reported as portrait.
    m_Manager.RequestOrientation(kScreenOrientationLandscapeRight);
    EXPECT_EQ(GetScreenStateView().requestedWidth, 1920);
    EXPECT_EQ(GetScreenStateView().requestedHeight, 1080);
}

TEST_F(ScreenManagerIPhoneTests, ScalesSafeAreaToRenderResolutionRoundingHalvesAwayFromZero)
{
    ReportResizeView(1000, 2000, kScreenOrientationPortrait);
    ReportSafeArea(3.0f, 5.0f, 995.0f, 1901.0f);
    // Has to follow ReportResizeView, which sets the rendering size to the view's when no
    // resolution is requested. Both axes now scale by 0.5. Rounding halves to even would give 2
    // for 2.5 and 950 for 950.5, so those two values pin the rule.
    SetCurrentResolution(500, 1000);
    // 1.5 -> 2, 2.5 -> 3, 497.5 -> 498, 950.5 -> 951
    EXPECT_EQ(m_Manager.GetSafeArea(), (ScreenRectInt{2, 3, 498, 951}));
}

TEST_F(ScreenManagerIPhoneTests, ScalesCutoutsTruncatedWhenRenderingAtHalfViewSize)
{
    ReportResizeView(1000, 2000, kScreenOrientationPortrait);
    const float x[] = {3.0f, 101.0f};
    const float y[] = {1901.0f, 0.0f};
    const float w[] = {995.0f, 7.0f};
    const float h[] = {99.0f, 9.0f};
    ReportDisplayCutouts(x, y, w, h, 2); // no global manager: nothing to hand them to
    m_Manager.SetCutouts(dynamic_array<Rectf>{Rectf(3, 1901, 995, 99), Rectf(101, 0, 7, 9)});
    // The scale is 0.5 again, but cutouts drop the fraction where the safe area rounds it: 1901
    // becomes 950 rather than 951, and 7 becomes 3 rather than 4.
    SetCurrentResolution(500, 1000);

    // Starts with a stray rectangle, so a size of 2 shows that GetCutouts replaces the list and
    // does not append to it.
    dynamic_array<Rectf> cutouts{Rectf(9, 9, 9, 9)};
    m_Manager.GetCutouts(cutouts);
    ASSERT_EQ(cutouts.size(), 2u);
    EXPECT_EQ(cutouts[0], Rectf(1, 950, 497, 49));
    EXPECT_EQ(cutouts[1], Rectf(50, 0, 3, 4));
}

TEST_F(ScreenManagerIPhoneTests, TurnsPortraitCutoutsIntoCurrentOrientation)
{
    CreateScreenManager();
    ScreenManager& manager = GetScreenManager();
    // One cutout in portrait coordinates serves all four cases. A quarter turn swaps its sides,
    // 100x30 becoming 30x100: LandscapeLeft puts it at x = 2000 - 20 - 30 = 1950, y = 10, and
    // LandscapeRight at x = 20, y = 1000 - 10 - 100 = 890.
    const float x[] = {10.0f};
    const float y[] = {20.0f};
    const float w[] = {100.0f};
    const float h[] = {30.0f};
    struct Case { uint32_t W, H; int32_t o; Rectf expected; };
    const Case cases[] = {
        {1000, 2000, kScreenOrientationPortrait, Rectf(10, 20, 100, 30)},
        {1000, 2000, kScreenOrientationPortraitUpsideDown, Rectf(1000 - 10 - 100, 2000 - 20 - 30, 100, 30)},
        {2000, 1000, kScreenOrientationLandscapeLeft, Rectf(2000 - 20 - 30, 10, 30, 100)},
        {2000, 1000, kScreenOrientationLandscapeRight, Rectf(20, 1000 - 10 - 100, 30, 100)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.o);
        ReportResizeView(c.W, c.H, c.o);
        ReportDisplayCutouts(x, y, w, h, 1);
        dynamic_array<Rectf> cutouts;
        manager.GetCutouts(cutouts);
        ASSERT_EQ(cutouts.size(), 1u);
        EXPECT_EQ(cutouts[0], c.expected); // rendering at view size: unscaled
    }
    ReportDisplayCutouts(nullptr, nullptr, nullptr, nullptr, 0);
    dynamic_array<Rectf> cutouts;
    manager.GetCutouts(cutouts);
    EXPECT_TRUE(cutouts.empty()) << "a report of none clears the list";
    DestroyScreenManager();
}

TEST_F(ScreenManagerIPhoneTests, AnswersZeroAreasWhenViewHasNotReported)
{
    ReportSafeArea(1, 2, 3, 4);
    // A rendering size is set but no view size, so the scale between them would have zero as its
    // divisor; the answer is an empty rectangle instead.
    SetCurrentResolution(100, 100);
    EXPECT_EQ(m_Manager.GetSafeArea(), (ScreenRectInt{0, 0, 0, 0}));
}

TEST_F(ScreenManagerIPhoneTests, MapsSleepTimeoutToIdleTimer)
{
    EXPECT_EQ(m_Manager.GetSleepTimeout(), 15);
    m_Manager.SetSleepTimeout(-1);
    EXPECT_FALSE(IsIdleTimerEnabled());
    EXPECT_EQ(m_Manager.GetSleepTimeout(), -1);
    // The value 300 is not kept: after -1 it brings back the same 15 the manager started with.
    m_Manager.SetSleepTimeout(300);
    EXPECT_EQ(m_Manager.GetSleepTimeout(), 15);
}

TEST_F(ScreenManagerIPhoneTests, MarksAllowedChangedWhenOrientationIsEnabledOrDisabled)
{
    m_Manager.SetIsOrientationEnabled(kEnabledOrientationPortraitUpsideDown, false);
    EXPECT_EQ(m_Manager.GetEnabledOrientations(), kEnabledOrientationAll & ~kEnabledOrientationPortraitUpsideDown);
    EXPECT_TRUE(HaveAllowedOrientationsChanged());
    // The commit that ends a waiting orientation request also clears this mark.
    OrientationRequestWasCommitted();
    EXPECT_FALSE(HaveAllowedOrientationsChanged());
}

TEST_F(ScreenManagerIPhoneTests, ChangesNothingWhenScriptSetsOrientationDirectly)
{
    ReportResizeView(1125, 2436, kScreenOrientationPortrait);
    m_Manager.SetScreenOrientation(kScreenOrientationLandscapeLeft);
    EXPECT_EQ(s_Printed, "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(m_Manager.GetScreenOrientation(), kScreenOrientationPortrait);
}

TEST_F(ScreenManagerIPhoneTests, ClampsBrightnessWhenOutOfRange)
{
    struct Case { float set, kept; };
    for (const Case& c : {Case{-1.0f, 0.0f}, Case{2.0f, 1.0f}, Case{0.25f, 0.25f}})
    {
        m_Manager.SetBrightness(c.set);
        EXPECT_FLOAT_EQ(m_Manager.GetBrightness(), c.kept) << c.set;
    }
    EXPECT_FLOAT_EQ(m_Manager.GetBrightness(), 0.25f);
    // Comparisons with NaN are false, so a plain pair of range checks would let it through. It is
    // stored as 0, not ignored: the brightness before was 0.25.
    m_Manager.SetBrightness(std::nanf(""));
    EXPECT_EQ(m_Manager.GetBrightness(), 0.0f);
}
