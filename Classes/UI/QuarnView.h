#pragma once
// The main view the engine renders into: it tells the engine its size in pixels, its content
// orientation, its safe area and the screen's cut-outs on every layout, decides when the main
// display's rendering surface must be rebuilt and takes part in interface rotation. The rebuild and
// the frame it runs are hooks (QuarnViewHooks) that the shell sets; the player run's own headless view
// (HeadlessView.h) still reports the run's screen.
//
// Threads: main thread.
#include "StandIns/UIKit/UIKitViews.h"

#include <cstdint>
#include <functional>

// The shell's process-wide flags the view reads and writes (the application controller owns them).
struct ShellRenderFlags
{
    bool renderingInited = false; // the graphics device and the main display's surface exist
    bool appReady = false;        // the game UI is shown
    bool skipPresent = false;     // frames are drawn, not presented
};
ShellRenderFlags& GetShellRenderFlags();

struct QuarnViewHooks
{
    std::function<void()> recreateSurface; // the main display's surface with the current settings
    std::function<void()> runOneFrame;
    std::function<bool()> isPlayerPaused;
    // Reports; the screen manager's by default.
    std::function<int32_t(uint32_t, uint32_t, int32_t)> reportResizeView;
    std::function<void(float, float, float, float)> reportSafeArea;
    std::function<void(const float*, const float*, const float*, const float*, uint32_t)> reportCutouts;
    // The device generation (the cut-outs' table); -1 while device information is not known.
    std::function<int32_t()> deviceGeneration;
};

struct SafeAreaPixels
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};
// The view's safe area in pixels, origin bottom-left; the whole view before system version 11.0.
SafeAreaPixels ComputeSafeArea(const UIView& view, bool systemHasSafeArea);
// The cut-outs of a device generation, portrait pixels from the bottom left: one for 39 to 42, else
// none. Answers the count written (at most one).
uint32_t DisplayCutoutsForGeneration(int32_t generation, float& x, float& y, float& width, float& height);

class QuarnRenderingView : public UIView
{
public:
    using UIView::UIView;
};

class QuarnView : public QuarnRenderingView
{
public:
    QuarnView(const CGRect& frame, double scale, QuarnViewHooks hooks);
    // The main screen's bounds and scale.
    static QuarnView* CreateFromMainScreen(QuarnViewHooks hooks);

    void OnUpdateSurfaceSize(CGSize size);
    void LayoutSubviews() override;
    void SafeAreaInsetsDidChange() { ReportSafeAreaForView(); }
    // Rebuilds when the layout marked the view (the size changed); the per-frame check of the wanted
    // settings against the surface is the display manager's.
    void RecreateRenderingSurfaceIfNeeded();
    void RecreateRenderingSurface();
    void WillRotateToOrientation(int32_t to, int32_t from);
    void DidRotate();

    int32_t ContentOrientation() const { return m_CurOrientation; }
    bool ShouldRecreateView() const { return m_ShouldRecreateView; }
    bool IsRotating() const { return m_ViewIsRotating; }

private:
    void ReportSafeAreaForView();

    QuarnViewHooks m_Hooks;
    int32_t m_CurOrientation = 0;
    bool m_ShouldRecreateView = false;
    bool m_ViewIsRotating = false;
    CGSize m_SurfaceSize;
};
