// QuarnEngine.Screen, Cursor and Display from script code over the headless screen manager and the
// display table: what the view reports reads back through script, and what script asks for reaches
// the screen manager.
#include "Runtime/Export/Tests/ScriptSceneFixture.h"

#include "PlatformDependent/PlatformDisplay/DisplayTable.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "ScriptAPI/Core/Screen.h"

#include <gtest/gtest.h>

namespace ScreenScriptTests
{
using QuarnEngine::Cursor;
using QuarnEngine::CursorLockMode;
using QuarnEngine::Display;
using QuarnEngine::FullScreenMode;
using QuarnEngine::Screen;
using QuarnEngine::ScreenOrientation;
using ScriptRuntime::Ref;

// Derives both sizes from the handle, so a number read through script shows which screen it came
// from: handle 7 gives 70 x 35 and handle 9 gives 90 x 45.
void QueryDisplaySize(PlatformScreen screen, int32_t& width, int32_t& height)
{
    width = static_cast<int32_t>(screen) * 10;
    height = static_cast<int32_t>(screen) * 5;
}

// Isolates each test from state that lives outside the fixture object. The screen state, display
// table, device facts and static Display fields are reached through free functions or statics, so
// what one test leaves in them would be seen by the next. They are therefore reset on the way out,
// and most of them on the way in as well.
class ScreenScriptTest : public ExportTests::ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        ScriptSceneFixture::SetUp();
        ResetScreenState();
        ResetDisplayTable();
        SetScreenDeviceFacts(ScreenDeviceFacts{});
        // A screen manager that is already there is reused and left alone at the end. The flag
        // records that this fixture made its own, so TearDown destroys no manager it did not
        // create.
        m_MadeScreenManager = GetScreenManagerPtr() == nullptr;
        if (m_MadeScreenManager)
            CreateScreenManager();
    }
    void TearDown() override
    {
        // These statics outlive the test. The delivery test leaves its handler on the update event
        // and two displays in the list, while the default-display test needs Display::get_main to
        // start again from nothing.
        Display::displays = nullptr;
        Display::_mainDisplay = nullptr;
        Display::onDisplaysUpdated = nullptr;
        SetDisplaySizeQuery(nullptr);
        ResetDisplayTable();
        if (m_MadeScreenManager)
            DestroyScreenManager();
        SetScreenDeviceFacts(ScreenDeviceFacts{});
        ResetScreenState();
        ScriptSceneFixture::TearDown();
    }
    bool m_MadeScreenManager = false;
};

TEST_F(ScreenScriptTest, SizeSafeAreaAndResolutionReadBackAsTheScreenManagerReportsThem)
{
    struct Case
    {
        const char* what;
        uint32_t viewWidth, viewHeight;
        int32_t orientation;
        float safeX, safeY, safeWidth, safeHeight;
    };
    // The insets are uneven, so a mixed-up edge or axis shows. In portrait, 102 + 2271 = 2373
    // leaves 159 of the 2532 pixels beyond the far edge, and a flipped y would read 159 instead of
    // 102. In landscape the sides match at 141 each, but 63 + 1107 = 1170 reaches the far edge
    // vertically.
    const Case cases[] = {
        {"portrait phone with a notch", 1170, 2532, kScreenOrientationPortrait, 0, 102, 1170, 2271},
        {"landscape", 2532, 1170, kScreenOrientationLandscapeLeft, 141, 63, 2250, 1107},
        {"no safe-area insets", 1280, 720, kScreenOrientationLandscapeRight, 0, 0, 1280, 720},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReportResizeView(c.viewWidth, c.viewHeight, c.orientation);
        // Keeps the resolution equal to the view, so the reported safe area can be compared with
        // the raw case values further down. A different resolution would bring a scale factor into
        // those comparisons.
        SetCurrentResolution(static_cast<int32_t>(c.viewWidth), static_cast<int32_t>(c.viewHeight));
        ReportSafeArea(c.safeX, c.safeY, c.safeWidth, c.safeHeight);
        ScreenManager& screen = GetScreenManager();

        // Script is compared with the manager first and then with the reported numbers. The first
        // pair finds a binding that reads the wrong thing, the second finds a manager and script
        // that agree on a wrong value.
        EXPECT_EQ(Screen::get_width(), screen.GetWidth());
        EXPECT_EQ(Screen::get_height(), screen.GetHeight());
        EXPECT_EQ(Screen::get_width(), static_cast<int32_t>(c.viewWidth));
        EXPECT_EQ(Screen::get_height(), static_cast<int32_t>(c.viewHeight));
        EXPECT_EQ(screen.GetScreenOrientation(), c.orientation);

        const ScreenRectInt area = screen.GetSafeArea();
        const QuarnEngine::Rect safe = Screen::get_safeArea();
        EXPECT_EQ(safe.m_XMin, static_cast<float>(area.x));
        EXPECT_EQ(safe.m_YMin, static_cast<float>(area.y));
        EXPECT_EQ(safe.m_Width, static_cast<float>(area.width));
        EXPECT_EQ(safe.m_Height, static_cast<float>(area.height));
        EXPECT_EQ(safe.m_YMin, c.safeY) << "current resolution equals the view: no scaling";
        EXPECT_EQ(safe.m_Height, c.safeHeight);

        const ScreenResolution current = screen.GetCurrentResolution();
        const QuarnEngine::Resolution read = Screen::get_currentResolution();
        EXPECT_EQ(read.get_width(), current.width);
        EXPECT_EQ(read.get_height(), current.height);
        EXPECT_EQ(read.get_refreshRate(), current.refreshRate);
        // No case reports a refresh rate, so 60 is what the manager answers by itself.
        EXPECT_EQ(read.get_refreshRate(), 60);

        Ref<System::Array<QuarnEngine::Resolution>> all = Screen::get_resolutions();
        ASSERT_FALSE(all.IsNull());
        dynamic_array<ScreenResolution> expected;
        screen.GetResolutions(expected);
        // Asserted rather than expected, because the loop indexes both lists with the same i and a
        // shorter expected list would be read past its end.
        ASSERT_EQ(all->Length(), static_cast<int32_t>(expected.size()));
        for (int32_t i = 0; i < all->Length(); ++i)
        {
            EXPECT_EQ((*all)[i].get_width(), expected[i].width);
            EXPECT_EQ((*all)[i].get_height(), expected[i].height);
        }
    }
    // Stands outside the loop because the value comes from the device facts, which SetUp put at
    // their defaults, and not from the view reports.
    EXPECT_EQ(Screen::get_dpi(), GetScreenDeviceFacts().dpi);
}

TEST_F(ScreenScriptTest, OrientationRequestsReachTheScreenManagerAndUnknownBecomesAutoRotation)
{
    ReportResizeView(1170, 2532, kScreenOrientationPortrait);
    Screen::set_orientation(ScreenOrientation::LandscapeLeft);
    EXPECT_TRUE(IsOrientationRequestPending());
    EXPECT_EQ(GetRequestedOrientation(), kScreenOrientationLandscapeLeft);
    EXPECT_FALSE(IsAutoRotationRequested());
    // Has to come before the Unknown request, which does put a deprecation entry in the log.
    EXPECT_FALSE(m_Log.HasEntryContaining("deprecated"));

    // Sent while the landscape request is still pending. Unknown is neither refused nor ignored:
    // it logs the warning and takes the place of the earlier request as auto-rotation.
    Screen::set_orientation(ScreenOrientation::Unknown);
    EXPECT_TRUE(m_Log.HasEntryContaining("ScreenOrientation.Unknown is deprecated"));
    EXPECT_TRUE(IsAutoRotationRequested());
    EXPECT_EQ(GetScreenManager().GetStoredRequestedOrientation(), kScreenOrientationAutoRotation);

    // The view commits the request; its report is what the screen manager then answers.
    OrientationRequestWasCommitted();
    // The view settles on landscape right, which script did not ask for by name. The manager has
    // to answer with this report and not with a remembered request, and the size turns from 1170 x
    // 2532 to 2532 x 1170.
    ReportResizeView(2532, 1170, kScreenOrientationLandscapeRight);
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kScreenOrientationLandscapeRight);
    EXPECT_EQ(Screen::get_width(), 2532);
    EXPECT_EQ(Screen::get_height(), 1170);
}

TEST_F(ScreenScriptTest, AutorotateSettersKeepTheirOrientationBitInStep)
{
    const struct
    {
        void (*set)(bool);
        uint32_t bit;
    } cases[] = {
        {&Screen::set_autorotateToPortrait, kEnabledOrientationPortrait},
        {&Screen::set_autorotateToPortraitUpsideDown, kEnabledOrientationPortraitUpsideDown},
        {&Screen::set_autorotateToLandscapeLeft, kEnabledOrientationLandscapeLeft},
        {&Screen::set_autorotateToLandscapeRight, kEnabledOrientationLandscapeRight},
    };
    ScreenManager& screen = GetScreenManager();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bit);
        c.set(false);
        EXPECT_FALSE(screen.IsOrientationEnabled(c.bit));
        // The OR equals the sum exactly when the bit is absent from the mask. With a bit of 4, a
        // mask of 11 gives 15 both ways, while a mask of 15 that still held the bit would give 15
        // against 19.
        EXPECT_EQ(screen.GetEnabledOrientations() | c.bit, screen.GetEnabledOrientations() + c.bit)
            << "only that bit cleared";
        c.set(true);
        EXPECT_TRUE(screen.IsOrientationEnabled(c.bit));
    }
    // Each case switches its bit back on before the next one starts, so a setter that also dropped
    // a bit restored earlier would leave the mask short here.
    EXPECT_EQ(screen.GetEnabledOrientations(), kEnabledOrientationAll);
}

TEST_F(ScreenScriptTest, OnlyMinusOneKeepsTheScreenAwake)
{
    // Values other than -1 are not stored as written: 300 and 0 both read back as 15, and so does
    // the negative -2. The closing -1 covers the way back from 15.
    const struct
    {
        int32_t written;
        int32_t read;
    } cases[] = {{-1, -1}, {0, 15}, {-2, 15}, {300, 15}, {-1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        Screen::set_sleepTimeout(c.written);
        EXPECT_EQ(Screen::get_sleepTimeout(), c.read);
        EXPECT_EQ(IsIdleTimerEnabled(), c.written != -1);
    }
}

TEST_F(ScreenScriptTest, FullScreenAndResolutionRequestsAreRecordedForTheScreenManager)
{
    ScreenManager& screen = GetScreenManager();
    EXPECT_TRUE(Screen::get_fullScreen());
    EXPECT_EQ(Screen::get_fullScreenMode(), FullScreenMode::FullScreenWindow);
    // Receives the mode when a request is waiting. The later check is asserted because its value
    // means nothing unless the call returned true.
    int32_t pending = -1;
    Screen::set_fullScreen(true); // already full screen: nothing changes
    EXPECT_FALSE(screen.GetPendingFullscreenModeFromScript(pending));
    Screen::set_fullScreen(false);
    ASSERT_TRUE(screen.GetPendingFullscreenModeFromScript(pending));
    EXPECT_EQ(pending, kFullscreenModeWindowed);
    screen.ClearPendingFullscreenModeFromScript();

    // The overloads' modes: a flag gives the full-screen window (1) or windowed (3), refresh rate 0.
    ReportResizeView(1280, 720, kScreenOrientationLandscapeLeft);
    Screen::SetResolution(640, 360, false);
    EXPECT_EQ(screen.GetRequestedFullscreenMode(), kFullscreenModeWindowed);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 0);
    Screen::SetResolution(640, 360, true, 30);
    EXPECT_EQ(screen.GetRequestedFullscreenMode(), kFullscreenModeFullScreenWindow);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 30);
    // A flag can express two modes, so MaximizedWindow shows that this overload hands the enum on
    // unmapped. The rate differs from the 30 before it, so a stale value would be noticed.
    Screen::SetResolution(640, 360, FullScreenMode::MaximizedWindow, 60);
    EXPECT_EQ(screen.GetRequestedFullscreenMode(), kFullscreenModeMaximizedWindow);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 60);
}

// The view of these tests: 2000 x 1000 pixels, held in landscape.
void LayOutTestView()
{
    // Takes no arguments so that it can serve both as a direct layout and as the layout-on-request
    // hook.
    ReportResizeView(2000, 1000, kScreenOrientationLandscapeLeft);
}

void CountSizeChange(void* count)
{
    ++*static_cast<int32_t*>(count);
}

TEST_F(ScreenScriptTest, AResolutionRequestAppliesAtOnceWhenTheViewLaysOutOnRequest)
{
    LayOutTestView();
    int32_t sizeChanges = 0;
    // The counter is a local, so the listener has to be unregistered with the same function and
    // pointer before the test returns; a later size change would otherwise write to a dead stack
    // slot.
    GetGlobalCallbacks().screenSizeChanged.Register(&CountSizeChange, &sizeChanges);
    Screen::SetResolution(1280, 720, true);
    EXPECT_EQ(Screen::get_width(), 2000) << "without a layout on request the view's next layout applies it";
    // The view reports 2000 x 1000 again, yet the width becomes 1280: the layout is the moment at
    // which the waiting resolution replaces the view's own size.
    LayOutTestView();
    EXPECT_EQ(Screen::get_width(), 1280);

    SetViewLayoutOnRequest(&LayOutTestView);
    // Drops what the layouts above may have counted, so the 1 expected below belongs to this one
    // request.
    sizeChanges = 0;
    Screen::SetResolution(1600, 800, true);
    EXPECT_EQ(Screen::get_width(), 1600);
    EXPECT_EQ(Screen::get_height(), 800);
    EXPECT_EQ(sizeChanges, 1) << "size listeners (canvases, cameras) hear of it once";
    SetViewLayoutOnRequest(nullptr);
    GetGlobalCallbacks().screenSizeChanged.Unregister(&CountSizeChange, &sizeChanges);
}

TEST_F(ScreenScriptTest, CursorLockStateReadsTheLastModeSetAndNoneInBatchMode)
{
    Cursor::set_visible(false); // nothing to hide on a touch screen
    EXPECT_TRUE(GetScreenManager().GetShowCursor());
    Cursor::set_lockState(CursorLockMode::Confined);
    EXPECT_EQ(Cursor::get_lockState(), CursorLockMode::Confined);
    GetScreenManager().SetBatchMode(true);
    Cursor::set_lockState(CursorLockMode::Locked);
    EXPECT_EQ(Cursor::get_lockState(), CursorLockMode::None);
    // The screen manager may be one the fixture did not make and will not destroy, so batch mode
    // and the lock state are put back by hand.
    GetScreenManager().SetBatchMode(false);
    Cursor::set_lockState(CursorLockMode::None);
}

TEST_F(ScreenScriptTest, DisplayListStartsWithOneDefaultDisplayThatReportsNoSize)
{
    Ref<Display> main = Display::get_main();
    ASSERT_FALSE(main.IsNull());
    ASSERT_EQ(Display::get_displays()->Length(), 1);
    EXPECT_EQ((*Display::get_displays())[0], main);
    EXPECT_EQ(main->m_NativeDisplay, nullptr);
    EXPECT_EQ(main->get_renderingWidth(), 0);
    EXPECT_EQ(main->get_systemHeight(), 0);
    // The input is non-zero on purpose, so zeros in the result cannot be the mouse position passed
    // through.
    const QuarnEngine::Vector3 relative = Display::RelativeMouseAt(QuarnEngine::Vector3{120.7f, 33.2f, 0});
    EXPECT_EQ(relative.x, 0.0f);
    EXPECT_EQ(relative.y, 0.0f);
    EXPECT_EQ(relative.z, 0.0f);
}

// The display table's delivery fills the two engine-called slots: the list is rebuilt from the
// platform screens and the update event fires.
int32_t s_Updates = 0;
// The delegate takes the function as a template argument and carries no data pointer, so the count
// has to live at namespace scope.
void CountUpdate()
{
    ++s_Updates;
}

TEST_F(ScreenScriptTest, DisplayListFollowsTheDisplayTableWhenTheEngineDeliversIt)
{
    // Reading the main display first makes the default one exist, giving the rebuilt list
    // something to differ from.
    Ref<Display> before = Display::get_main();
    SetDisplaySizeQuery(&QueryDisplaySize);
    const PlatformScreen screens[] = {7, 9};
    UpdateDisplayList(screens, 2);
    // The count is cleared and the handler added after the table update, so the single call
    // counted is the one made by the delivery.
    s_Updates = 0;
    Display::onDisplaysUpdated += System::Action<>::Static<&CountUpdate>();
    EXPECT_TRUE(DeliverDisplayListChange());
    EXPECT_EQ(s_Updates, 1);

    Ref<System::Array<Display>> displays = Display::get_displays();
    ASSERT_EQ(displays->Length(), 2);
    EXPECT_EQ(Display::get_main(), (*displays)[0]);
    EXPECT_NE(Display::get_main(), before) << "new objects, not the old ones";
    // The platform handle travels as a pointer value: screen 7 becomes the address 7, which serves
    // as an identifier and is not dereferenced here.
    EXPECT_EQ((*displays)[0]->m_NativeDisplay, reinterpret_cast<void*>(7));
    EXPECT_EQ((*displays)[0]->get_renderingWidth(), 70);
    EXPECT_EQ((*displays)[0]->get_renderingHeight(), 35);
    EXPECT_EQ((*displays)[1]->get_systemWidth(), 90);
    EXPECT_EQ((*displays)[1]->get_systemHeight(), 45);

    // An empty list keeps the displays.
    Display::RecreateDisplayList(System::Array<void*>::New(0));
    // Compares references, so the same array object has to survive and not just one with equal
    // contents.
    EXPECT_EQ(Display::get_displays(), displays);
    EXPECT_EQ(Display::get_main(), (*displays)[0]);
}
} // namespace ScreenScriptTests
