// The main view: the size, orientation, safe area and cut-outs it reports, and when it rebuilds the
// rendering surface and runs frames.
#include "Classes/UI/QuarnView.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ShellViewTestsLocal
{
// What the view reported through its hooks, in order. A resize is kept as width, height and
// orientation, a safe area as x, y, width and height.
struct Reports
{
    std::vector<std::vector<float>> resizes, safeAreas;
    std::vector<uint32_t> cutoutCounts;
    int rebuilds = 0;
    // A frame run with skipPresent set adds 1 and one without it adds 1000, so an expected count
    // such as 2 also proves that neither frame was presented.
    int frames = 0;
    bool paused = false;
    int32_t generation = -1;
};

// The hooks hold a reference to the reports, so the Reports object has to be declared before the
// view that uses them and live longer.
QuarnViewHooks RecordingHooks(Reports& reports)
{
    QuarnViewHooks hooks;
    hooks.reportResizeView = [&reports](uint32_t w, uint32_t h, int32_t o) {
        reports.resizes.push_back({static_cast<float>(w), static_cast<float>(h), static_cast<float>(o)});
        return o;
    };
    hooks.reportSafeArea = [&reports](float x, float y, float w, float h) { reports.safeAreas.push_back({x, y, w, h}); };
    hooks.reportCutouts = [&reports](const float*, const float*, const float*, const float*, uint32_t count) {
        reports.cutoutCounts.push_back(count);
    };
    hooks.recreateSurface = [&reports](const RenderingSurfaceParams&) { ++reports.rebuilds; };
    // A frame the rebuild runs is drawn, not presented.
    hooks.runOneFrame = [&reports] { reports.frames += GetShellRenderFlags().skipPresent ? 1 : 1000; };
    hooks.isPlayerPaused = [&reports] { return reports.paused; };
    hooks.deviceGeneration = [&reports] { return reports.generation; };
    return hooks;
}

struct FlagsReset
{
    // The render flags are shared by the whole process. Resetting them in a destructor covers an
    // ASSERT that leaves the test early as well.
    ~FlagsReset() { GetShellRenderFlags() = ShellRenderFlags(); }
};
} // namespace ShellViewTestsLocal

using namespace ShellViewTestsLocal;

TEST(ShellView, SafeAreaIsTheInsetViewInPixelsFromSystem11)
{
    UIView view(CGRect{{0, 0}, {375, 812}});
    view.contentScaleFactor = 3.0;
    DeviceProfile profile;
    profile.safeAreaTop = 44;
    profile.safeAreaBottom = 34;
    SetDeviceProfile(profile);
    // At scale 3 the view is 1125 x 2436 pixels. The insets are 44 x 3 = 132 at the top and 34 x 3
    // = 102 at the bottom, leaving 2436 - 132 - 102 = 2202. The y of 102 is the bottom inset, so y
    // counts from the lower edge.
    const SafeAreaPixels inset = ComputeSafeArea(view, true);
    EXPECT_EQ(inset.x, 0u);
    EXPECT_EQ(inset.y, 102u);
    EXPECT_EQ(inset.width, 1125u);
    EXPECT_EQ(inset.height, 2202u);
    const SafeAreaPixels whole = ComputeSafeArea(view, false);
    EXPECT_EQ(whole.y, 0u);
    EXPECT_EQ(whole.height, 2436u);
    // The profile is shared by the whole process, so it is put back for the tests that follow.
    ResetDeviceProfile();
}

TEST(ShellView, CutoutsOnlyForGenerations39To42)
{
    struct Case
    {
        int32_t generation;
        uint32_t count;
        float y;
    };
    // Both neighbours of the range, 38 and 43, and the unknown generation -1 must give no cut-out
    // and leave y at 0. Within the range y depends on the generation.
    const Case cases[] = {{38, 0, 0}, {39, 1, 2346}, {40, 1, 2346}, {41, 1, 2598}, {42, 1, 1726}, {43, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases)
    {
        float x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(DisplayCutoutsForGeneration(c.generation, x, y, w, h), c.count) << c.generation;
        EXPECT_EQ(y, c.y) << c.generation;
    }
}

TEST(ShellView, LayoutReportsEveryTimeAndRebuildsOnlyForANewSize)
{
    Reports reports;
    QuarnView view(CGRect{{0, 0}, {320, 480}}, 2.0, RecordingHooks(reports));
    // The constructor already reports once, in pixels: 320 x 480 points at scale 2 make 640 x 960.
    // The counts of 2 below are this report plus one layout.
    ASSERT_EQ(reports.resizes.size(), 1u);
    EXPECT_EQ(reports.resizes[0], (std::vector<float>{640, 960, 0}));
    view.LayoutSubviews();
    EXPECT_EQ(reports.resizes.size(), 2u);
    EXPECT_EQ(reports.safeAreas.size(), 2u);
    EXPECT_EQ(reports.cutoutCounts, (std::vector<uint32_t>{0, 0}));
    EXPECT_FALSE(view.ShouldRecreateView());
    // Turning the bounds changes the pixel size, and the layout pass after it notices. It only
    // marks the view for a rebuild; the rebuild itself waits for RecreateRenderingSurfaceIfNeeded.
    view.SetBounds(CGRect{{0, 0}, {480, 320}});
    view.LayoutSubviews();
    EXPECT_TRUE(view.ShouldRecreateView());
    EXPECT_EQ(reports.resizes.back(), (std::vector<float>{960, 640, 0}));
}

TEST(ShellView, RotationFromNoOrientationTakesTheTargetElseTurnsTheContent)
{
    Reports reports;
    QuarnView view(CGRect{{0, 0}, {320, 480}}, 1.0, RecordingHooks(reports));
    // The arguments are the new orientation and then the old one. An old orientation of 0 gives
    // nothing to turn from, so the content takes the target directly.
    view.WillRotateToOrientation(3, 0);
    EXPECT_EQ(view.ContentOrientation(), 3);
    EXPECT_TRUE(view.IsRotating());
    view.DidRotate();
    EXPECT_FALSE(view.IsRotating());
    view.WillRotateToOrientation(1, 3); // a quarter turn back
    EXPECT_EQ(view.ContentOrientation(), 1);
    view.WillRotateToOrientation(6, 0); // face down reads as portrait
    EXPECT_EQ(view.ContentOrientation(), 1);
}

TEST(ShellView, RebuildRunsFramesOnlyOnceReadyAndNotWhilePaused)
{
    FlagsReset reset;
    struct Case
    {
        bool renderingInited, appReady, paused, rotating;
        int rebuilds, frames;
    };
    // No rebuild happens before rendering is initialised, and no frame before the application is
    // ready or while it is paused. A rebuild in mid-rotation runs two frames instead of one.
    const Case cases[] = {
        {false, false, false, false, 0, 0}, {true, false, false, false, 1, 0}, {true, true, false, false, 1, 1},
        {true, true, true, false, 1, 0},    {true, true, false, true, 1, 2},
    };
    for (const Case& c : cases)
    {
        Reports reports;
        reports.paused = c.paused;
        QuarnView view(CGRect{{0, 0}, {320, 480}}, 1.0, RecordingHooks(reports));
        GetShellRenderFlags() = ShellRenderFlags{c.renderingInited, c.appReady, false};
        view.SetBounds(CGRect{{0, 0}, {480, 320}});
        view.LayoutSubviews();
        if (c.rotating)
            view.WillRotateToOrientation(3, 0);
        view.RecreateRenderingSurfaceIfNeeded();
        EXPECT_EQ(reports.rebuilds, c.rebuilds);
        EXPECT_EQ(reports.frames, c.frames);
        // The mark is cleared in every case, even in the first, where nothing was rebuilt.
        // skipPresent must be off again as well, or later frames would never be shown.
        EXPECT_FALSE(view.ShouldRecreateView());
        EXPECT_FALSE(GetShellRenderFlags().skipPresent);
    }
}

TEST(ShellView, TheSurfaceServesTheWantedSettingsOnlyWhenEveryComparedOneAgrees)
{
    RenderingSurfaceParams built;
    built.renderWidth = 1280;
    built.renderHeight = 720;
    struct Case
    {
        const char* what;
        void (*change)(RenderingSurfaceParams&);
        bool msaa;
        bool serves;
    };
    // Each case changes one setting of an otherwise equal copy. The sample count matters only with
    // multisampling: the same 4 samples ask for a rebuild when it is on and are ignored when it is
    // off.
    const Case cases[] = {
        {"the same", [](RenderingSurfaceParams&) {}, true, true},
        {"a new width", [](RenderingSurfaceParams& p) { p.renderWidth = 640; }, false, false},
        {"a new height", [](RenderingSurfaceParams& p) { p.renderHeight = 360; }, false, false},
        {"depth off", [](RenderingSurfaceParams& p) { p.disableDepthAndStencil = 1; }, false, false},
        {"sRGB", [](RenderingSurfaceParams& p) { p.srgb = 1; }, false, false},
        {"wide colour", [](RenderingSurfaceParams& p) { p.wideColor = 1; }, false, false},
        {"memoryless depth", [](RenderingSurfaceParams& p) { p.memorylessDepth = 1; }, false, false},
        {"4 samples, multisampling", [](RenderingSurfaceParams& p) { p.msaaSamples = 4; }, true, false},
        {"4 samples, no multisampling", [](RenderingSurfaceParams& p) { p.msaaSamples = 4; }, false, true},
        {"framebuffer-only is not compared", [](RenderingSurfaceParams& p) { p.metalFramebufferOnly = 1; }, true, true},
    };
    for (const Case& c : cases)
    {
        RenderingSurfaceParams wanted = built;
        c.change(wanted);
        EXPECT_EQ(SurfaceServesWantedSettings(&built, wanted, c.msaa), c.serves) << c.what;
    }
    EXPECT_FALSE(SurfaceServesWantedSettings(nullptr, built, false)) << "no surface yet";
}

TEST(ShellView, TheFrameCheckRebuildsWithTheWantedSettingsAsThePlugInChangesThem)
{
    FlagsReset reset;
    Reports reports;
    // The recorder's recreateSurface is replaced below, so rebuilds are counted in builds here
    // while reports still counts the frames.
    QuarnViewHooks hooks = RecordingHooks(reports);
    RenderingSurfaceParams wanted;
    wanted.renderWidth = 320;
    wanted.renderHeight = 480;
    std::vector<RenderingSurfaceParams> builds;
    std::vector<std::string> calls;
    RenderingSurfaceParams surface;
    bool hasSurface = false;
    hooks.wantedSurface = [&wanted] { return wanted; };
    // Returns null until the first build, which the view takes as a reason to build whatever the
    // wanted settings are.
    hooks.currentSurface = [&]() -> const RenderingSurfaceParams* { return hasSurface ? &surface : nullptr; };
    hooks.recreateSurface = [&](const RenderingSurfaceParams& p) {
        calls.push_back("rebuild");
        surface = p;
        hasSurface = true;
        builds.push_back(p);
    };
    // The plug-in sees the settings first and may change them; it hears of the end.
    hooks.beforeRecreate = [&calls](RenderingSurfaceParams& p) {
        calls.push_back("before");
        p.useTextureCache = 1;
    };
    hooks.afterRecreate = [&calls] { calls.push_back("after"); };
    QuarnView view(CGRect{{0, 0}, {320, 480}}, 1.0, hooks);
    GetShellRenderFlags() = ShellRenderFlags{true, true, false};
    view.RecreateRenderingSurfaceIfNeeded(); // no surface: built
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "rebuild", "after"}));
    EXPECT_EQ(builds[0].useTextureCache, 1);
    EXPECT_EQ(reports.frames, 1) << "one frame drawn, not presented";
    // The built surface has useTextureCache at 1 from the plug-in while the wanted settings still
    // say 0. That difference must not count, or the surface would be rebuilt at each check.
    view.RecreateRenderingSurfaceIfNeeded(); // served: nothing
    EXPECT_EQ(builds.size(), 1u);
    wanted.renderWidth = 160; // the game asked for a lower resolution
    view.RecreateRenderingSurfaceIfNeeded();
    ASSERT_EQ(builds.size(), 2u);
    EXPECT_EQ(builds[1].renderWidth, 160);
    // Before the device exists only the mark is cleared.
    GetShellRenderFlags() = ShellRenderFlags{false, false, false};
    // This change would call for a rebuild if rendering were initialised; with the flag off, the
    // number of builds has to stay at 2.
    wanted.srgb = 1;
    view.RecreateRenderingSurfaceIfNeeded();
    EXPECT_EQ(builds.size(), 2u);
}

TEST(ShellView, TouchesReachTheTouchRecorder)
{
    StartInput(false);
    Reports reports;
    QuarnView view(CGRect{{0, 0}, {320, 480}}, 1.0, RecordingHooks(reports));
    PlatformTouch touch;
    touch.identity = 7;
    touch.locationX = 10.0f;
    touch.locationY = 20.0f;
    view.TouchesBegan(&touch, 1, &touch, 1);
    // Touches are only queued by the view; they show up in GetTouchCount and GetTouch after the
    // table has been processed.
    ProcessTouchTable();
    ASSERT_EQ(GetTouchCount(), 1u);
    Touch seen;
    ASSERT_TRUE(GetTouch(0, seen));
    EXPECT_EQ(seen.phase, TouchPhase::Began);
    EXPECT_EQ(seen.rawPositionX, 10.0f);
    touch.phase = TouchPhase::Ended;
    view.TouchesEnded(&touch, 1, &touch, 1);
    // An ended touch stays in the table for the processing step that ends it, so its last phase
    // can still be read at index 0.
    ProcessTouchTable();
    ASSERT_TRUE(GetTouch(0, seen));
    EXPECT_EQ(seen.phase, TouchPhase::Ended);
    StopInput();
}

TEST(ShellView, TheRenderingViewsLayerClassFollowsTheAPI)
{
    const struct
    {
        int32_t api;
        const char* layer;
    } cases[] = {{2, "CAEAGLLayer"}, {3, "CAEAGLLayer"}, {4, "CAMetalLayer"}, {0, nullptr}};
    for (const auto& c : cases)
    {
        // The API choice is static state of the class, so LayerClass answers for the most recent
        // call. 2 and 3 share a layer class, and 0 has none.
        QuarnRenderingView::InitializeForAPI(c.api);
        const char* layer = QuarnRenderingView::LayerClass();
        // Building a std::string from a null pointer is undefined, so null is turned into an empty
        // string on both sides before they are compared.
        EXPECT_EQ(layer != nullptr ? std::string(layer) : std::string(), c.layer != nullptr ? c.layer : "") << c.api;
    }
}
