#pragma once
// Every screen the device drives is one DisplayConnection (the screen, a window and a view on it, and the
// rendering surface the engine draws that display into); DisplayManager is the one table of them, keyed by
// screen, kept in step with connect and disconnect notifications, which starts, ends and presents every
// display's frame and hands the engine's display list its screens. Surfaces are OpenGL ES ones
// (GlesHelper.h). Threads: main thread, but for the main display, presented by the thread owning the
// graphics device (PresentMainDisplayGLES), where its present and the rebuilds asked since run; the
// connection's lock keeps its surface record whole for readers on other threads.
#include "Classes/Quarn/GlesContext.h"
#include "Classes/UI/QuarnView.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The API-independent part of a display's surface record.
struct QuarnDisplaySurfaceBase
{
    uint32_t targetWidth = 0; // the size the engine renders at
    uint32_t targetHeight = 0;
    uint32_t systemWidth = 0; // the presented buffer's size
    uint32_t systemHeight = 0;
    int32_t msaaSamples = 0; // 0 or 1: none
    int32_t useTextureCache = 0;
    int32_t srgb = 0;
    int32_t wideColor = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t allowScreenshot = 0;
    int32_t memorylessDepth = 0;
    int32_t api = 0; // 2 or 3 (OpenGL ES), 4 (Metal); set when the surface is made
};

struct QuarnDisplaySurfaceGLES;

class DisplayConnection
{
public:
    explicit DisplayConnection(UIScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main display's window and view (not owned), or a connection's own.
    void CreateWithWindowAndView(UIWindow* window, UIView* view);
    // An external screen's window and view, made once (an error for the main screen).
    void CreateView(bool useForRendering, bool showRightAway = true);
    // Makes the surface record with a context sharing the main context's objects, once.
    void InitRendering();
    // Rebuilds what the new settings or the view's size need (see DisplayManager.cpp), at once.
    void RecreateSurface(const RenderingSurfaceParams& params);
    // The same rebuild left to the thread that presents the display: carried out after its next
    // present (the view's size is read now, on the main thread). A later request replaces it.
    void RequestSurfaceRebuild(const RenderingSurfaceParams& params);
    // Takes effect after the next present.
    void RequestRenderingResolution(CGSize size);
    // Resolves, copies and presents the frame, then carries out the pending rebuilds; true when the
    // surface was rebuilt.
    bool Present();
    // The pending rebuilds without a present (a frame drawn and not shown); true when one ran.
    bool ApplyPendingSurfaceChanges();
    // A display presented on another thread applies a request only once armed there (in step with
    // the frames it presents); `armRequest` is run on the requesting thread after each request, out of
    // the lock. Without one (the default) a request is armed as it is made.
    void SetRequestArming(std::function<void()> armRequest);
    void ArmPendingSurfaceChanges();
    // Before a size is read: the view and a built surface.
    void EnsureDisplayRendering();

    UIScreen* GetScreen() const { return m_Screen; }
    UIView* GetView() const { return m_View; }
    CGSize GetScreenSize() const;
    CGSize GetRequestedRenderingSize() const;
    bool NeedsRecreateSurface() const;
    // The sizes of a built surface, read under the connection's lock; false without one.
    bool GetSurfaceSizes(uint32_t& targetWidth, uint32_t& targetHeight, uint32_t& systemWidth,
                         uint32_t& systemHeight) const;
    // Screen captures may read a built surface from now on (the present reads the flag on the
    // device's thread, so it is set under the lock); false without one.
    bool AllowScreenshots();
    // Whether a built surface lets screen captures read it.
    bool SurfaceAllowsScreenshot() const;
    // Runs `read` on the surface under the connection's lock (nothing without one).
    void ReadSurface(const std::function<void(const QuarnDisplaySurfaceGLES&)>& read) const;
    // Main thread: the display list told of sizes a rebuild on another thread changed.
    void RefreshDisplaySizes();
    QuarnDisplaySurfaceBase* GetSurface() const;
    QuarnDisplaySurfaceGLES* GetSurfaceGLES() const { return m_Surface.get(); }

private:
    // The view's layer size in pixels (main thread).
    CGSize ViewPixelSize() const;
    // RecreateSurface's work for a system size read before; the lock is held.
    void RebuildLocked(const RenderingSurfaceParams& params, CGSize systemSize);
    bool ApplyPendingLocked();

    mutable std::mutex m_Mutex; // the surface record, the layer's size and the pending rebuilds
    UIScreen* m_Screen;
    UIWindow* m_Window = nullptr;
    UIView* m_View = nullptr;
    std::unique_ptr<UIWindow> m_OwnWindow; // an external screen's
    std::unique_ptr<UIView> m_OwnView;
    GLESLayer m_Layer;
    CGSize m_ScreenSize;
    CGSize m_RequestedRenderingSize{-1.0, -1.0};
    CGSize m_RequestedSystemSize; // the view's size when the resolution was requested
    bool m_NeedRecreateSurface = false;
    bool m_RebuildPending = false;
    bool m_Armed = false;
    std::function<void()> m_ArmRequest;
    RenderingSurfaceParams m_PendingParams;
    CGSize m_PendingSystemSize;
    std::atomic<bool> m_SizesStale{false};
    std::unique_ptr<QuarnDisplaySurfaceGLES> m_Surface;
};

class DisplayManager
{
public:
    // The instance, made by the controller at launch (a second call reports and keeps the first).
    static void Initialize();
    static DisplayManager& Instance();
    // Gone with every connection (the player's end, tests); the next Instance makes a new one.
    static void Destroy();

    DisplayManager();
    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    DisplayConnection* Display(const UIScreen* screen) const;
    bool DisplayAvailable(const UIScreen* screen) const { return Display(screen) != nullptr; }
    uint32_t DisplayCount() const { return static_cast<uint32_t>(m_Connections.size()); }

    // The main screen first, then the others in map order, at most 8, to the engine's display list.
    void UpdateDisplayListCacheInQuarn();
    void EnumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block);
    void EnumerateNonMainDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block);
    // Frame start and end do nothing for OpenGL ES surfaces.
    void StartFrameRendering() {}
    void EndFrameRendering() {}
    void Present();
    // Main thread: every display whose sizes a rebuild on another thread changed, to the display list.
    void RefreshDisplaySizes();
    // Every display but the main one, which the device's thread presents (PresentMainDisplayGLES).
    void PresentNonMainDisplays();

    void ScreenDidConnect(UIScreen* screen);
    void ScreenDidDisconnect(UIScreen* screen);

    // The context every display's context shares objects with (the engine's main one) and its API.
    void SetMainContext(GLESContext* context) { m_MainContext = context; }
    GLESContext* GetMainContext() const { return m_MainContext; }

private:
    void RegisterScreen(UIScreen* screen);

    std::vector<std::pair<UIScreen*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
    GLESContext* m_MainContext = nullptr;
    int32_t m_ConnectObserver = 0;
    int32_t m_DisconnectObserver = 0;
};

// The engine's plain functions over the table.
// The connections (the engine's display list, GetDisplayCount, holds at most 8 of them).
uint32_t GetConnectedDisplayCount();
void GetDisplaySystemSize(UIScreen* screen, int32_t& width, int32_t& height);
void GetDisplayRenderingSize(UIScreen* screen, int32_t& width, int32_t& height);
int32_t GetMainDisplayIndex();
GLESContext* GetMainDisplayContextGLES();
int32_t GetScreenMaximumFramesPerSecond();
void StartDisplayFrameRendering();
// The main screen's brightness, clamped to 0 to 1 (the screen manager's brightness has its own name).
void SetMainScreenBrightness(float brightness);
float GetMainScreenBrightness();
// 1 for a native scale of 0 or NaN, the fixed-density scale when there is one, else the native scale.
float GetScreenScaleFactor(const UIScreen& screen);
