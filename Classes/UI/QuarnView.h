#pragma once
// The main view the engine renders into: it tells the engine its size in pixels, its content
// orientation, its safe area and the screen's cut-outs on every layout, decides when the main
// display's rendering surface must be rebuilt, takes part in interface rotation and hands every touch
// to the engine's touch recorder. The surface, its wanted settings and the frame a rebuild runs are
// hooks (QuarnViewHooks) that the shell sets.
//
// Threads: main thread; the flags are also read by the graphics device's present, which may run on the
// graphics worker thread.
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "StandIns/UIKit/TextEditors.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <atomic>
#include <cstdint>
#include <functional>

// The shell's process-wide flags the view reads and writes (the application controller owns them).
struct ShellRenderFlags
{
    ShellRenderFlags() = default;
    ShellRenderFlags(bool inited, bool ready, bool skip) : renderingInited(inited), appReady(ready), skipPresent(skip) {}
    ShellRenderFlags& operator=(const ShellRenderFlags& other)
    {
        renderingInited = other.renderingInited.load();
        appReady = other.appReady.load();
        skipPresent = other.skipPresent.load();
        return *this;
    }

    std::atomic<bool> renderingInited{false}; // the graphics device and the main display's surface exist
    std::atomic<bool> appReady{false};        // the game UI is shown
    std::atomic<bool> skipPresent{false};     // frames are drawn, not presented
};
ShellRenderFlags& GetShellRenderFlags();

// The settings a rendering surface is built with, in the display code's order.
struct RenderingSurfaceParams
{
    int32_t msaaSamples = 1;
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    int32_t srgb = 0;
    int32_t wideColor = 0;
    int32_t metalFramebufferOnly = 0;
    int32_t memorylessDepth = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t useTextureCache = 0;
};
// Whether a surface built with `built` still serves the wanted settings: the target size, depth, sRGB,
// wide colour and memoryless depth must agree, the sample count only where multisampling is
// supported. No surface (null) never serves.
bool SurfaceServesWantedSettings(const RenderingSurfaceParams* built, const RenderingSurfaceParams& wanted,
                                 bool supportsMSAA);

struct QuarnViewHooks
{
    // The settings the engine wants now, the main display's surface as built (null before the first) and
    // whether it multisamples; the rebuild of that surface with the given settings.
    std::function<RenderingSurfaceParams()> wantedSurface;
    std::function<const RenderingSurfaceParams*()> currentSurface;
    std::function<bool()> supportsMSAA;
    std::function<void(const RenderingSurfaceParams&)> recreateSurface;
    // The render plug-in's calls around a rebuild (it may change the settings).
    std::function<void(RenderingSurfaceParams&)> beforeRecreate;
    std::function<void()> afterRecreate;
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
    // The layer class of the graphics API, for the process: "CAEAGLLayer" for OpenGL ES (2 and 3),
    // "CAMetalLayer" for Metal (4); before the call, or for no API, none (null).
    static void InitializeForAPI(int32_t api);
    static const char* LayerClass();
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
    // Before every frame: rebuilds when the layout marked the view (the size changed) or the surface no
    // longer serves the wanted settings.
    void RecreateRenderingSurfaceIfNeeded();
    void RecreateRenderingSurface();
    // The keyboard's per-frame work before the player frame: shows the on-screen keyboard an open asked
    // for, runs its delayed hide and releases the hardware keys no longer repeated.
    void ProcessKeyboard();
    // The hardware keyboard's commands (null while the on-screen keyboard edits) and their handler.
    const dynamic_array<UIKeyCommand>* KeyCommands();
    void HandleCommand(const UIKeyCommand& command);
    // The platform's four touch callbacks: the touches and the event's whole set to the recorder.
    void TouchesBegan(const PlatformTouch* touches, uint32_t count, const PlatformTouch* all, uint32_t allCount);
    void TouchesMoved(const PlatformTouch* touches, uint32_t count, const PlatformTouch* all, uint32_t allCount);
    void TouchesEnded(const PlatformTouch* touches, uint32_t count, const PlatformTouch* all, uint32_t allCount);
    void TouchesCancelled(const PlatformTouch* touches, uint32_t count, const PlatformTouch* all, uint32_t allCount);
    void WillRotateToOrientation(int32_t to, int32_t from);
    void DidRotate();

    int32_t ContentOrientation() const { return m_CurOrientation; }
    bool ShouldRecreateView() const { return m_ShouldRecreateView; }
    bool IsRotating() const { return m_ViewIsRotating; }

private:
    void ReportSafeAreaForView();
    RenderingSurfaceParams WantedSurface() const;

    QuarnViewHooks m_Hooks;
    int32_t m_CurOrientation = 0;
    bool m_ShouldRecreateView = false;
    bool m_ViewIsRotating = false;
    CGSize m_SurfaceSize;
};
