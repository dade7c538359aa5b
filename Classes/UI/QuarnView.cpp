/*
 * Keeps the engine informed of the view's pixel size, safe area and cut-outs, and rebuilds the
 * rendering surface when it no longer fits. A layout only marks the view when its size changed;
 * the rebuild comes later, from the per-frame check or at the end of a rotation. A rebuild clears
 * the mark and, once the app is ready, draws without presenting. Outside work goes through the
 * hooks, of which only the three reports get defaults, so the others are tested before use.
 */
#include "Classes/UI/QuarnView.h"

#include "Classes/UI/KeyCommands.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OSVersionFlags.h"
#include "Classes/UI/OrientationSupport.h"
#include "PlatformDependent/PlatformInput/PlatformKeyboard.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"

#include <utility>

ShellRenderFlags& GetShellRenderFlags()
{
    static ShellRenderFlags s_Flags;
    return s_Flags;
}

bool SurfaceServesWantedSettings(const RenderingSurfaceParams* built, const RenderingSurfaceParams& wanted,
                                 bool supportsMSAA)
{
    if (built == nullptr)
        return false;
    // Without multisampling support a differing sample count is ignored; otherwise the comparison
    // would fail on every frame and rebuild each time.
    if (supportsMSAA && built->msaaSamples != wanted.msaaSamples)
        return false;
    // metalFramebufferOnly and useTextureCache are not compared, so a change in those alone does
    // not cause a rebuild.
    return built->renderWidth == wanted.renderWidth && built->renderHeight == wanted.renderHeight &&
           built->disableDepthAndStencil == wanted.disableDepthAndStencil && built->srgb == wanted.srgb &&
           built->wideColor == wanted.wideColor && built->memorylessDepth == wanted.memorylessDepth;
}

SafeAreaPixels ComputeSafeArea(const UIView& view, bool systemHasSafeArea)
{
    const float scale = static_cast<float>(view.contentScaleFactor);
    const UIEdgeInsets insets = systemHasSafeArea ? view.SafeAreaInsets() : UIEdgeInsets{};
    SafeAreaPixels area;
    // Points become pixels and fractions are cut off. A 375 x 812 view at scale 3 with insets of
    // 44 at the top and 34 at the bottom gives y = 102, width 1125 and height (812 - 34 - 44) * 3
    // = 2202.
    area.x = static_cast<uint32_t>(insets.left * scale);
    area.y = static_cast<uint32_t>(insets.bottom * scale);
    area.width = static_cast<uint32_t>((view.bounds.size.width - insets.left - insets.right) * scale);
    area.height = static_cast<uint32_t>((view.bounds.size.height - insets.bottom - insets.top) * scale);
    return area;
}

uint32_t DisplayCutoutsForGeneration(int32_t generation, float& x, float& y, float& width, float& height)
{
    struct Cutout
    {
        int32_t firstGeneration;
        int32_t lastGeneration;
        float x, y, width, height;
    };
    // The sensor housings of the phones that have one.
    static constexpr Cutout kCutouts[] = {
        {39, 40, 250.0f, 2346.0f, 625.0f, 90.0f},
        {41, 41, 308.0f, 2598.0f, 626.0f, 90.0f},
        {42, 42, 184.0f, 1726.0f, 460.0f, 66.0f},
    };
    // Both ends of a row's range count, so 39 and 40 share the first row. The outputs are written
    // only on a match; with 0 returned they keep the caller's values.
    for (const Cutout& cutout : kCutouts)
        if (generation >= cutout.firstGeneration && generation <= cutout.lastGeneration)
        {
            x = cutout.x;
            y = cutout.y;
            width = cutout.width;
            height = cutout.height;
            return 1;
        }
    return 0;
}

namespace QuarnViewCpp
{
// Points at a string literal, so nobody frees it.
const char* s_LayerClass = nullptr;
} // namespace QuarnViewCpp

void QuarnRenderingView::InitializeForAPI(int32_t api)
{
    constexpr int32_t kOpenGLES2 = 2, kOpenGLES3 = 3, kMetal = 4;
    QuarnViewCpp::s_LayerClass = api == kOpenGLES2 || api == kOpenGLES3 ? "CAEAGLLayer"
                                 : api == kMetal                        ? "CAMetalLayer"
                                                                        : nullptr;
}

const char* QuarnRenderingView::LayerClass()
{
    return QuarnViewCpp::s_LayerClass;
}

QuarnView::QuarnView(const CGRect& frameRect, double scale, QuarnViewHooks hooks) : m_Hooks(std::move(hooks))
{
    // The reports need their defaults before OnUpdateSurfaceSize below, which calls them without
    // testing them.
    if (!m_Hooks.reportResizeView)
        m_Hooks.reportResizeView = &ReportResizeView;
    if (!m_Hooks.reportSafeArea)
        m_Hooks.reportSafeArea = &ReportSafeArea;
    if (!m_Hooks.reportCutouts)
        m_Hooks.reportCutouts = &ReportDisplayCutouts;
    SetFrame(frameRect);
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    contentScaleFactor = scale;
    isAccessibilityElement = true;
    // Must come last: the first report reads the frame and the scale factor set above.
    OnUpdateSurfaceSize(frameRect.size);
}

QuarnView* QuarnView::CreateFromMainScreen(QuarnViewHooks hooks)
{
    const UIScreen& screen = UIScreen::Main();
    return new QuarnView(screen.Bounds(), screen.Scale(), std::move(hooks));
}

void QuarnView::OnUpdateSurfaceSize(CGSize size)
{
    // Remembered in points, as LayoutSubviews compares it with the bounds.
    m_SurfaceSize = size;
    const uint32_t pixelWidth = static_cast<uint32_t>(size.width * contentScaleFactor);
    const uint32_t pixelHeight = static_cast<uint32_t>(size.height * contentScaleFactor);
    // The report's answer replaces the content orientation, so the receiver may correct the one
    // passed in.
    m_CurOrientation = m_Hooks.reportResizeView(pixelWidth, pixelHeight, m_CurOrientation);
    ReportSafeAreaForView();
}

void QuarnView::ReportSafeAreaForView()
{
    const SafeAreaPixels area = ComputeSafeArea(*this, IsOSVersionAtLeast_11_0());
    m_Hooks.reportSafeArea(static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
                           static_cast<float>(area.height));
    // Zeros go out with a count of 0 when the generation has no cut-out; -1, used without a hook,
    // matches no row.
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    const int32_t generation = m_Hooks.deviceGeneration ? m_Hooks.deviceGeneration() : -1;
    const uint32_t count = DisplayCutoutsForGeneration(generation, x, y, width, height);
    m_Hooks.reportCutouts(&x, &y, &width, &height, count);
}

void QuarnView::LayoutSubviews()
{
    // Has to be compared before OnUpdateSurfaceSize stores the new size, or the change would go
    // unnoticed.
    if (m_SurfaceSize.width != bounds.size.width || m_SurfaceSize.height != bounds.size.height)
        m_ShouldRecreateView = true;
    OnUpdateSurfaceSize(bounds.size);
    // The loop walks a local list, so a subview that adds or removes views in its handler does not
    // disturb it.
    const dynamic_array<UIView*> subviews = Subviews();
    for (UIView* view : subviews)
        view->OnQuarnUpdateViewLayout();
    UIView::LayoutSubviews();
}

RenderingSurfaceParams QuarnView::WantedSurface() const
{
    return m_Hooks.wantedSurface ? m_Hooks.wantedSurface() : RenderingSurfaceParams();
}

void QuarnView::RecreateRenderingSurfaceIfNeeded()
{
    // Without a surface record to compare with, only a new size rebuilds.
    if (!m_ShouldRecreateView && !m_Hooks.currentSurface)
        return;
    // Past the first test, an unmarked view is known to have the currentSurface hook, so the call
    // below cannot reach an empty function. A marked view skips the comparison.
    const bool supportsMSAA = m_Hooks.supportsMSAA && m_Hooks.supportsMSAA();
    if (!m_ShouldRecreateView &&
        SurfaceServesWantedSettings(m_Hooks.currentSurface(), WantedSurface(), supportsMSAA))
        return;
    RecreateRenderingSurface();
}

void QuarnView::RecreateRenderingSurface()
{
    ShellRenderFlags& flags = GetShellRenderFlags();
    if (flags.renderingInited)
    {
        // One params object passes through both hooks, so the rebuild uses whatever beforeRecreate
        // changed.
        RenderingSurfaceParams params = WantedSurface();
        if (m_Hooks.beforeRecreate)
            m_Hooks.beforeRecreate(params);
        if (m_Hooks.recreateSurface)
            m_Hooks.recreateSurface(params);
        if (m_Hooks.afterRecreate)
            m_Hooks.afterRecreate();
        if (flags.appReady)
        {
            // The rebuilt surface gets a drawn image before anything is presented again.
            flags.skipPresent = true;
            const bool paused = m_Hooks.isPlayerPaused && m_Hooks.isPlayerPaused();
            if (!paused && m_Hooks.runOneFrame)
            {
                // A paused player draws nothing here. During a rotation two frames are run;
                // DidRotate therefore clears m_ViewIsRotating only after its rebuild.
                m_Hooks.runOneFrame();
                if (m_ViewIsRotating)
                    m_Hooks.runOneFrame();
            }
            flags.skipPresent = false;
        }
    }
    // Cleared even when rendering is not initialised and nothing was rebuilt.
    m_ShouldRecreateView = false;
}

void QuarnView::WillRotateToOrientation(int32_t to, int32_t from)
{
    to = ClampOrientation(to);
    from = ClampOrientation(from);
    // With no known start the target is taken as it is. Otherwise the content is turned by the
    // same amount as the interface, since the two may differ: content at 3 with an interface going
    // from 1 to 4 turns by -90 degrees and ends at 1.
    if (from == kScreenOrientationUnknown)
        m_CurOrientation = to;
    else
        m_CurOrientation = OrientationAfterTransform(m_CurOrientation, RotationBetweenOrientations(from, to));
    m_ViewIsRotating = true;
    KeyboardDelegate::StartReorientation();
}

void QuarnView::DidRotate()
{
    // A rebuild still pending from the rotation's layout is done now, without waiting for the next
    // per-frame check.
    if (m_ShouldRecreateView)
        RecreateRenderingSurface();
    m_ViewIsRotating = false;
    KeyboardDelegate::FinishReorientation();
}

void QuarnView::ProcessKeyboard()
{
    if (TakeKeyboardShowRequest())
        ShellKeyboardCalls::KeyboardShow();
    // Looked up after the show call; without a delegate there are no delayed calls to run.
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->RunDelayedCalls();
    HardwareKeyCommands::Instance().ProcessKeyboard();
}

const dynamic_array<UIKeyCommand>* QuarnView::KeyCommands()
{
    return HardwareKeyCommands::Instance().KeyCommands();
}

void QuarnView::HandleCommand(const UIKeyCommand& command)
{
    HardwareKeyCommands::Instance().HandleCommand(command);
}

void QuarnView::TouchesBegan(const PlatformTouch* touches, uint32_t count, const PlatformTouch* all, uint32_t allCount)
{
    QuarnTouchesBegan(touches, count, all, allCount);
}

void QuarnView::TouchesMoved(const PlatformTouch* touches, uint32_t count, const PlatformTouch* all, uint32_t allCount)
{
    QuarnTouchesMoved(touches, count, all, allCount);
}

void QuarnView::TouchesEnded(const PlatformTouch* touches, uint32_t count, const PlatformTouch* all, uint32_t allCount)
{
    QuarnTouchesEnded(touches, count, all, allCount);
}

void QuarnView::TouchesCancelled(const PlatformTouch* touches, uint32_t count, const PlatformTouch* all,
                                 uint32_t allCount)
{
    QuarnTouchesCancelled(touches, count, all, allCount);
}
