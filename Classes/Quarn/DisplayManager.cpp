/*
 * Keeps one DisplayConnection for each registered screen and manages the GLES surface that the
 * screen is drawn through. DisplayManager follows screen connect and disconnect notifications,
 * while a connection owns its surface and rebuilds it when sizes or settings change. A rebuild is
 * done at once by RecreateSurface, or recorded by a request and applied by a later Present or
 * ApplyPendingSurfaceChanges once it is armed. The mutex of a connection guards its surface work
 * and the recorded requests; methods ending in Locked expect it to be held. A rebuild only marks
 * the display sizes stale, and RefreshDisplaySizes passes that on afterwards.
 */
#include "Classes/Quarn/DisplayManager.h"

#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/Quarn/GlesHelper.h"
#include "Classes/UI/OSVersionFlags.h"
#include "PlatformDependent/PlatformDisplay/DisplayTable.h"
#include "PlatformDependent/PlatformDisplay/SurfaceSettings.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "StandIns/GLES/GLESFramebuffers.h"
#include "StandIns/GLES/RenderingAPISelection.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/NotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace DisplayManagerCpp
{
// Made by Initialize or by the first Instance call, and deleted by Destroy. An Instance call after
// Destroy makes a new manager.
DisplayManager* s_Instance = nullptr;

// Rounds the size in points before scaling: a width of 375.4 at scale 3 gives 375 * 3 = 1125, not
// 1126.2. A fractional scale can still leave a fraction, which callers cut off when they convert
// to integers.
CGSize LayerPixelSize(const UIView& view)
{
    const float scale = static_cast<float>(view.contentScaleFactor);
    return CGSize{std::round(static_cast<float>(view.bounds.size.width)) * scale,
                  std::round(static_cast<float>(view.bounds.size.height)) * scale};
}
} // namespace DisplayManagerCpp

DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen)
{
    const CGRect bounds = screen->Bounds();
    // Stands in as the pixel size until a view is attached; ViewPixelSize returns it while there
    // is none.
    m_ScreenSize = CGSize{bounds.size.width * screen->Scale(), bounds.size.height * screen->Scale()};
}

DisplayConnection::~DisplayConnection()
{
    // The main surface the graphics device still draws into stays with the device's provider.
    if (m_Surface && !RetireMainDisplaySurfaceGLES(m_Surface))
        DestroySurfaceGLES(*m_Surface);
    // A view handed in from outside through CreateWithWindowAndView is left in its window; one
    // made by CreateView is detached before it is destroyed.
    if (m_OwnView)
        m_OwnView->RemoveFromSuperview();
}

// Null until InitRendering has run. The manager's enumerations use this to skip displays that have
// no surface yet.
QuarnDisplaySurfaceBase* DisplayConnection::GetSurface() const
{
    return m_Surface.get();
}

// Stores plain pointers and takes no ownership, so a window and view from outside must outlive
// their use here. Those made by CreateView are held by m_OwnWindow and m_OwnView.
void DisplayConnection::CreateWithWindowAndView(UIWindow* window, UIView* view)
{
    m_Window = window;
    m_View = view;
    m_ScreenSize = DisplayManagerCpp::LayerPixelSize(*view);
    m_Layer.width = static_cast<int32_t>(m_ScreenSize.width);
    m_Layer.height = static_cast<int32_t>(m_ScreenSize.height);
}

void DisplayConnection::CreateView(bool useForRendering, bool showRightAway)
{
    QUARN_ASSERT(!m_Screen->IsMain() && "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    // A second call changes nothing once a view is attached, and the main screen is turned away
    // here as well as in the assertion.
    if (m_Screen->IsMain() || m_View != nullptr)
        return;
    const CGRect bounds = m_Screen->Bounds();
    m_OwnWindow = std::make_unique<UIWindow>(bounds);
    m_OwnView = useForRendering ? std::make_unique<QuarnRenderingView>(bounds) : std::make_unique<UIView>(bounds);
    // Must be set before CreateWithWindowAndView, which multiplies the view's bounds by this
    // factor to get the layer's pixel size.
    m_OwnView->contentScaleFactor = GetScreenScaleFactor(*m_Screen);
    CreateWithWindowAndView(m_OwnWindow.get(), m_OwnView.get());
    if (showRightAway)
    {
        m_OwnWindow->AddSubview(m_OwnView.get());
        m_OwnWindow->MakeKeyAndVisible();
    }
}

// Creates the surface object and its context once; the framebuffers come later, in RebuildLocked.
// Without a main context to take the API from, GLES3 is used.
void DisplayConnection::InitRendering()
{
    if (m_Surface)
        return;
    m_Surface = std::make_unique<QuarnDisplaySurfaceGLES>();
    // The surface points into this connection, so the connection must stay at one address for as
    // long as the surface lives.
    m_Surface->layer = &m_Layer;
    GLESContext* main = DisplayManager::Instance().GetMainContext();
    m_Surface->context = CreateContextGLES(main, main != nullptr ? main->GetAPI() : kRenderingAPIOpenGLES3);
    m_Surface->api = main != nullptr ? main->GetAPI() : kRenderingAPIOpenGLES3;
}

// Locks m_Mutex when there is no view. The mutex is not recursive, so callers must ask for the
// size before they take the lock themselves, as the methods below do.
CGSize DisplayConnection::ViewPixelSize() const
{
    if (m_View != nullptr)
        return DisplayManagerCpp::LayerPixelSize(*m_View);
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ScreenSize;
}

// Rebuilds at once on the calling thread, without arming, and then reports the new size.
// RequestSurfaceRebuild is the deferred way.
void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& params)
{
    const CGSize systemSize = ViewPixelSize();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        RebuildLocked(params, systemSize);
    }
    RefreshDisplaySizes();
}

// Records the request and builds nothing. There is room for one, so a second request before the
// first is applied replaces its parameters and size.
void DisplayConnection::RequestSurfaceRebuild(const RenderingSurfaceParams& params)
{
    const CGSize systemSize = ViewPixelSize();
    std::function<void()> arm;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_PendingParams = params;
        m_PendingSystemSize = systemSize;
        m_RebuildPending = true;
        // With no arming callback the request is ready for the next Present. With one it waits for
        // ArmPendingSurfaceChanges, but a state that is already armed is not taken back.
        m_Armed = m_Armed || !m_ArmRequest;
        arm = m_ArmRequest;
    }
    // Called on a copy after the lock is released, so the callback may itself call
    // ArmPendingSurfaceChanges, which takes the same mutex.
    if (arm)
        arm();
}

void DisplayConnection::SetRequestArming(std::function<void()> armRequest)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ArmRequest = std::move(armRequest);
}

// Releases both kinds of recorded request for the next Present or ApplyPendingSurfaceChanges. With
// nothing recorded it leaves the connection disarmed.
void DisplayConnection::ArmPendingSurfaceChanges()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Armed = m_RebuildPending || m_NeedRecreateSurface;
}

// The caller holds m_Mutex. Works out what differs from the present surface, stores the new
// settings, and then rebuilds the system buffers, the colour target and the depth buffer in that
// order, as far as the differences call for it.
void DisplayConnection::RebuildLocked(const RenderingSurfaceParams& params, CGSize systemSize)
{
    InitRendering();
    QuarnDisplaySurfaceGLES& s = *m_Surface;
    const bool msaaSupported = GetGLESSurfaceSupport().msaa;
    m_ScreenSize = systemSize;
    m_Layer.width = static_cast<int32_t>(m_ScreenSize.width);
    m_Layer.height = static_cast<int32_t>(m_ScreenSize.height);
    const uint32_t systemWidth = static_cast<uint32_t>(m_ScreenSize.width);
    const uint32_t systemHeight = static_cast<uint32_t>(m_ScreenSize.height);

    // These comparisons need the surface's old values, so they must stay ahead of the assignments
    // below.
    const bool systemSizeChanged = systemWidth != s.systemWidth || systemHeight != s.systemHeight;
    // Where multisampling is not supported the sample count is stored as 0, and a differing
    // request does not count as a change.
    const bool msaaChanged = msaaSupported && params.msaaSamples != s.msaaSamples;
    // A render size of 0 or less means follow the system size. With a target width of 1280 on a
    // system width of 1920, a request of -1 counts as a change and brings the target back to 1920.
    // If the target already follows and the system grows to 2048, this stays false and
    // systemSizeChanged causes the rebuild.
    const bool targetSizeChanged =
        (params.renderWidth > 0 && static_cast<uint32_t>(params.renderWidth) != s.targetWidth) ||
        (params.renderHeight > 0 && static_cast<uint32_t>(params.renderHeight) != s.targetHeight) ||
        (params.renderWidth <= 0 && s.targetWidth != s.systemWidth) ||
        (params.renderHeight <= 0 && s.targetHeight != s.systemHeight);
    const bool textureCacheChanged = params.useTextureCache != s.useTextureCache;
    const bool depthSettingsChanged =
        params.disableDepthAndStencil != s.disableDepthAndStencil || params.memorylessDepth != s.memorylessDepth;

    s.disableDepthAndStencil = params.disableDepthAndStencil;
    s.systemWidth = systemWidth;
    s.systemHeight = systemHeight;
    s.targetWidth = params.renderWidth > 0 ? static_cast<uint32_t>(params.renderWidth) : systemWidth;
    s.targetHeight = params.renderHeight > 0 ? static_cast<uint32_t>(params.renderHeight) : systemHeight;
    s.msaaSamples = msaaSupported ? params.msaaSamples : 0;
    s.srgb = params.srgb;
    s.wideColor = params.wideColor;
    s.useTextureCache = params.useTextureCache;
    s.memorylessDepth = params.memorylessDepth;

    // A graphics device drawing with the surface's context keeps its bindings.
    ScopedContextGLES scope(s);
    GLESBindingScope bindings;
    // The zero test covers the first build, when there is no framebuffer yet whatever the sizes
    // say.
    if (systemSizeChanged || s.systemFramebuffer == 0)
        CreateSystemRenderingSurfaceGLES(s);
    // The colour target depends on the system size as well as on its own settings, so a system
    // rebuild is followed by a colour rebuild.
    const bool colorChanged = systemSizeChanged || targetSizeChanged || msaaChanged || textureCacheChanged;
    if (colorChanged)
        CreateRenderingSurfaceGLES(s);
    // The system rebuild may have taken the depth buffer with it (it hangs on the system framebuffer
    // when no other exists).
    if (depthSettingsChanged || colorChanged || (s.depthRenderbuffer == 0 && s.disableDepthAndStencil == 0))
        CreateSharedDepthbufferGLES(s);
    // The display list is the main thread's: it is told there.
    m_SizesStale = true;
}

void DisplayConnection::RefreshDisplaySizes()
{
    // The exchange reads and clears the mark in one step, so several rebuilds before this call
    // lead to a single invalidation, and a call with no rebuild behind it does nothing.
    if (m_SizesStale.exchange(false))
        InvalidateDisplaySize(reinterpret_cast<PlatformScreen>(m_Screen));
}

// Kept apart from a full rebuild request, so both can wait at the same time. A width or height of
// 0 or less goes back to following the system size when the request is applied.
void DisplayConnection::RequestRenderingResolution(CGSize size)
{
    const CGSize systemSize = ViewPixelSize();
    std::function<void()> arm;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_RequestedRenderingSize = size;
        m_RequestedSystemSize = systemSize;
        m_NeedRecreateSurface = true;
        m_Armed = m_Armed || !m_ArmRequest;
        arm = m_ArmRequest;
    }
    if (arm)
        arm();
}

// Shows the finished frame first and changes the surface afterwards, so the frame is presented
// from the buffers it was drawn into. The result says whether the surface was rebuilt, not whether
// something was presented.
bool DisplayConnection::Present()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Surface)
        return false;
    PreparePresentGLES(*m_Surface);
    PresentGLES(*m_Surface);
    return ApplyPendingLocked();
}

// Does the second half of Present without showing a frame. Answers false when there is no surface
// or nothing was armed.
bool DisplayConnection::ApplyPendingSurfaceChanges()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Surface && ApplyPendingLocked();
}

// The caller holds m_Mutex and has checked that m_Surface exists. When both requests wait, the
// full rebuild goes first and the resolution change is laid over its result, so the requested
// resolution wins.
bool DisplayConnection::ApplyPendingLocked()
{
    if (!m_Armed)
        return false;
    m_Armed = false;
    bool rebuilt = false;
    if (m_RebuildPending)
    {
        m_RebuildPending = false;
        RebuildLocked(m_PendingParams, m_PendingSystemSize);
        rebuilt = true;
    }
    if (!m_NeedRecreateSurface)
        return rebuilt;
    RenderingSurfaceParams params;
    // The settings are read from the surface as it is now, including what a rebuild just above may
    // have changed.
    params.msaaSamples = m_Surface->msaaSamples;
    params.srgb = m_Surface->srgb;
    params.wideColor = m_Surface->wideColor;
    params.disableDepthAndStencil = m_Surface->disableDepthAndStencil;
    params.renderWidth = static_cast<int32_t>(m_RequestedRenderingSize.width);
    params.renderHeight = static_cast<int32_t>(m_RequestedRenderingSize.height);
    // A target drawn through the video texture cache stays so.
    params.useTextureCache = m_Surface->textureCache != nullptr ? 1 : 0;
    RebuildLocked(params, m_RequestedSystemSize);
    m_NeedRecreateSurface = false;
    // Replaces the request by the size really in use: after a request of -1 by -1 on a 1920 by
    // 1080 system, GetRequestedRenderingSize answers 1920 by 1080.
    m_RequestedRenderingSize = CGSize{static_cast<double>(m_Surface->targetWidth),
                                      static_cast<double>(m_Surface->targetHeight)};
    return true;
}

CGSize DisplayConnection::GetScreenSize() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ScreenSize;
}

CGSize DisplayConnection::GetRequestedRenderingSize() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_RequestedRenderingSize;
}

// Tells of a waiting resolution request; a waiting RequestSurfaceRebuild does not show here.
bool DisplayConnection::NeedsRecreateSurface() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_NeedRecreateSurface;
}

// Copies the four sizes under one lock, so they belong to the same build of the surface. On false
// the arguments are left as they were.
bool DisplayConnection::GetSurfaceSizes(uint32_t& targetWidth, uint32_t& targetHeight, uint32_t& systemWidth,
                                        uint32_t& systemHeight) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Surface)
        return false;
    targetWidth = m_Surface->targetWidth;
    targetHeight = m_Surface->targetHeight;
    systemWidth = m_Surface->systemWidth;
    systemHeight = m_Surface->systemHeight;
    return true;
}

bool DisplayConnection::AllowScreenshots()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Surface)
        return false;
    m_Surface->allowScreenshot = 1;
    return true;
}

// Needs both the permission set by AllowScreenshots and a built system framebuffer, since a
// surface object can exist before its buffers do.
bool DisplayConnection::SurfaceAllowsScreenshot() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Surface && m_Surface->allowScreenshot != 0 && m_Surface->systemFramebuffer != 0;
}

// The callback runs with m_Mutex held, so it must not call methods of this connection that lock
// it, such as GetScreenSize. Without a surface it is not called.
void DisplayConnection::ReadSurface(const std::function<void(const QuarnDisplaySurfaceGLES&)>& read) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Surface)
        read(*m_Surface);
}

// Gives the display a view and built buffers if it lacks them, and is cheap to repeat: once the
// system framebuffer exists it returns early.
void DisplayConnection::EnsureDisplayRendering()
{
    if (m_View == nullptr)
        CreateView(true);
    {
        // The lock ends with this block because RecreateSurface takes the same mutex.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Surface && m_Surface->systemFramebuffer != 0)
            return;
    }
    RenderingSurfaceParams params;
    params.msaaSamples = SurfaceMsaaSampleCount(1);
    // Negative sizes make the render target follow the system size.
    params.renderWidth = -1;
    params.renderHeight = -1;
    params.srgb = SurfaceWantsLinear() ? 1 : 0;
    params.metalFramebufferOnly = SurfaceFramebufferOnly() ? 1 : 0;
    params.disableDepthAndStencil = SurfaceDepthDisabled() ? 1 : 0;
    RecreateSurface(params);
}

void DisplayManager::Initialize()
{
    QUARN_ASSERT(DisplayManagerCpp::s_Instance == nullptr && "[DisplayManager Initialize] called after creating handler");
    if (DisplayManagerCpp::s_Instance == nullptr)
        DisplayManagerCpp::s_Instance = new DisplayManager();
}

DisplayManager& DisplayManager::Instance()
{
    if (DisplayManagerCpp::s_Instance == nullptr)
        DisplayManagerCpp::s_Instance = new DisplayManager();
    return *DisplayManagerCpp::s_Instance;
}

void DisplayManager::Destroy()
{
    delete DisplayManagerCpp::s_Instance;
    DisplayManagerCpp::s_Instance = nullptr;
    // The video texture caches' context goes with the table unless a cache outlives it.
    ReleaseVideoTextureCacheContextGLES();
}

// The instance pointer is not yet set while this runs, so nothing called from here may go through
// Instance, which would start building a second manager.
DisplayManager::DisplayManager()
{
    NotificationCenter& center = NotificationCenter::Default();
    m_ConnectObserver = center.AddObserver(kUIScreenDidConnectNotification, [this](const Notification& n) {
        ScreenDidConnect(static_cast<UIScreen*>(const_cast<void*>(n.object)));
    });
    m_DisconnectObserver = center.AddObserver(kUIScreenDidDisconnectNotification, [this](const Notification& n) {
        ScreenDidDisconnect(static_cast<UIScreen*>(const_cast<void*>(n.object)));
    });
    for (UIScreen* screen : UIScreen::Screens())
        RegisterScreen(screen);
    // Looked up after the loop, since the main screen's connection must be registered before it
    // can be found.
    m_MainDisplay = Display(&UIScreen::Main());
}

DisplayManager::~DisplayManager()
{
    // The observers capture this object, so they are removed before the connections are destroyed
    // and no notification can reach a manager that is going away.
    NotificationCenter::Default().RemoveObserver(m_ConnectObserver);
    NotificationCenter::Default().RemoveObserver(m_DisconnectObserver);
}

void DisplayManager::RegisterScreen(UIScreen* screen)
{
    // The connection is held by pointer, so its address stays the same as the list grows;
    // m_MainDisplay and the surface's layer pointer depend on that.
    m_Connections.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
}

DisplayConnection* DisplayManager::Display(const UIScreen* screen) const
{
    for (const auto& entry : m_Connections)
        if (entry.first == screen)
            return entry.second.get();
    return nullptr;
}

// The main screen is put first, which matches the index 0 that GetMainDisplayIndex answers.
// Screens beyond kMaxDisplays are left out of this list but keep their connections.
void DisplayManager::UpdateDisplayListCacheInQuarn()
{
    PlatformScreen screens[kMaxDisplays];
    uint32_t count = 0;
    screens[count++] = reinterpret_cast<PlatformScreen>(&UIScreen::Main());
    for (const auto& entry : m_Connections)
        if (entry.first != &UIScreen::Main() && count < kMaxDisplays)
            screens[count++] = reinterpret_cast<PlatformScreen>(entry.first);
    UpdateDisplayList(screens, count);
}

// The block runs while m_Connections is being walked, so it must not register or remove screens.
void DisplayManager::EnumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block)
{
    for (const auto& entry : m_Connections)
        if (entry.second->GetSurface() != nullptr)
            block(*entry.second);
}

void DisplayManager::EnumerateNonMainDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block)
{
    for (const auto& entry : m_Connections)
        if (entry.second.get() != m_MainDisplay && entry.second->GetSurface() != nullptr)
            block(*entry.second);
}

void DisplayManager::Present()
{
    // The rebuild result is dropped here. A rebuilt display keeps its stale mark until
    // RefreshDisplaySizes is called.
    EnumerateDisplaysWithBlock([](DisplayConnection& display) { display.Present(); });
}

void DisplayManager::RefreshDisplaySizes()
{
    for (const auto& entry : m_Connections)
        entry.second->RefreshDisplaySizes();
}

void DisplayManager::PresentNonMainDisplays()
{
    EnumerateNonMainDisplaysWithBlock([](DisplayConnection& display) { display.Present(); });
}

void DisplayManager::ScreenDidConnect(UIScreen* screen)
{
    // The new connection has no surface yet, so Present passes over it until something such as
    // EnsureDisplayRendering builds one.
    RegisterScreen(screen);
    UpdateDisplayListCacheInQuarn();
}

void DisplayManager::ScreenDidDisconnect(UIScreen* screen)
{
    const auto found = std::find_if(m_Connections.begin(), m_Connections.end(),
                                    [screen](const auto& entry) { return entry.first == screen; });
    if (found == m_Connections.end())
        return;
    // The GPU is done with the surface before its buffers go.
    if (found->second->GetSurface() != nullptr)
    {
        // The inner block ends the context scope before the erase below destroys the connection
        // and its surface.
        ScopedContextGLES scope(*found->second->GetSurface());
        GLESFinish();
    }
    m_Connections.erase(found);
    UpdateDisplayListCacheInQuarn();
}

uint32_t GetConnectedDisplayCount()
{
    return DisplayManager::Instance().DisplayCount();
}

namespace DisplayManagerCpp
{
// Finds the screen's connection and builds its rendering on demand, so a mere size query can
// create a window and surface. Answers null for a null screen, a screen without a connection, or a
// display still without a surface.
DisplayConnection* EnsuredDisplay(UIScreen* screen)
{
    if (screen == nullptr)
        return nullptr;
    DisplayConnection* display = DisplayManager::Instance().Display(screen);
    if (display == nullptr)
        return nullptr;
    // Building a display's surface leaves the thread's context as it was: the main display's where the
    // thread draws with it, none on a thread whose device runs on the graphics worker (which holds the
    // main display's context, so it cannot be current here too).
    GLESContext* const before = GetCurrentContextGLES();
    display->EnsureDisplayRendering();
    if (GetCurrentContextGLES() != before)
        MakeContextCurrentGLES(before);
    return display->GetSurface() != nullptr ? display : nullptr;
}
} // namespace DisplayManagerCpp

// Width and height are left untouched when the display cannot be had, so the caller should set
// them beforehand.
void GetDisplaySystemSize(UIScreen* screen, int32_t& width, int32_t& height)
{
    uint32_t targetWidth = 0, targetHeight = 0, systemWidth = 0, systemHeight = 0;
    if (DisplayConnection* display = DisplayManagerCpp::EnsuredDisplay(screen);
        display != nullptr && display->GetSurfaceSizes(targetWidth, targetHeight, systemWidth, systemHeight))
    {
        width = static_cast<int32_t>(systemWidth);
        height = static_cast<int32_t>(systemHeight);
    }
}

// Differs from the system size when a render resolution was set: with 1280 by 720 on a 1920 by
// 1080 screen this gives 1280 by 720 and GetDisplaySystemSize gives 1920 by 1080. Failure leaves
// the arguments as they were.
void GetDisplayRenderingSize(UIScreen* screen, int32_t& width, int32_t& height)
{
    uint32_t targetWidth = 0, targetHeight = 0, systemWidth = 0, systemHeight = 0;
    if (DisplayConnection* display = DisplayManagerCpp::EnsuredDisplay(screen);
        display != nullptr && display->GetSurfaceSizes(targetWidth, targetHeight, systemWidth, systemHeight))
    {
        width = static_cast<int32_t>(targetWidth);
        height = static_cast<int32_t>(targetHeight);
    }
}

int32_t GetMainDisplayIndex()
{
    return 0;
}

// Null while the main display has no connection or no surface, so callers must allow for that
// early on.
GLESContext* GetMainDisplayContextGLES()
{
    const DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    return main != nullptr && main->GetSurfaceGLES() != nullptr ? main->GetSurfaceGLES()->context : nullptr;
}

int32_t GetScreenMaximumFramesPerSecond()
{
    // The screen is asked from system version 10.3 on, where UIScreen first offers this property;
    // earlier systems get 30.
    return GetOSVersionFlags()[OSVersion::V10_3] ? UIScreen::Main().MaximumFramesPerSecond() : 30;
}

void StartDisplayFrameRendering()
{
    DisplayManager::Instance().StartFrameRendering();
}

void SetMainScreenBrightness(float brightness)
{
    // Values outside the range are pulled to its nearer end: 1.7 becomes 1 and -0.2 becomes 0.
    UIScreen::Main().brightness = std::clamp(brightness, 0.0f, 1.0f);
}

float GetMainScreenBrightness()
{
    return UIScreen::Main().brightness;
}

float GetScreenScaleFactor(const UIScreen& screen)
{
    const double native = screen.NativeScale();
    // A scale that is not a number or is 0 would spoil the pixel sizes computed from it, so 1 is
    // used instead.
    if (std::isnan(native) || native == 0.0)
        return 1.0f;
    const float fixed = SurfaceContentScale(static_cast<float>(native), GetDeviceProfile().screenDpi);
    // A result of 0 or less from SurfaceContentScale means no override, and the native scale is
    // used as it is.
    return fixed > 0.0f ? fixed : static_cast<float>(native);
}
