#pragma once
// The platform hook the OpenGL ES device runs first when it starts: it takes the context made when
// the rendering API was chosen, has the main display make its OpenGL ES surface (a context in that
// context's share group), makes the surface's context current on the calling thread, refreshes the
// aspect of the cameras that follow their viewport, and clears the device's blit program record so
// its next use builds it in the new context. On the thread that initialises the device.
//
// The main display is whoever provides it: the shell's main display connection once the shell installed
// its provider, else the stand-in's own surface (StandIns/GLES/GLESDisplay.h: device tests, benchmarks).
#include <cstdint>

class GLESContext;

// What the device draws the main display's frames into: the surface's context, the framebuffer the
// engine renders into in that context, and its size in pixels.
struct MainDisplaySurfaceGLES
{
    GLESContext* context = nullptr;
    uint32_t framebuffer = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class MainDisplayProviderGLES
{
public:
    virtual ~MainDisplayProviderGLES() = default;
    // Builds the surface once, its context in the selection context's share group; nothing without a
    // selection context (Metal, no API).
    virtual void InitRendering(GLESContext* selectionContext) = 0;
    // False while there is no surface.
    virtual bool GetSurface(MainDisplaySurfaceGLES& surface) const = 0;
};
// Null puts the stand-in's surface back. The provider outlives every device that started on it.
void SetMainDisplayProviderGLES(MainDisplayProviderGLES* provider);
MainDisplayProviderGLES& GetMainDisplayProviderGLES();
// The provider's surface; a cleared record when there is none.
MainDisplaySurfaceGLES GetMainDisplaySurfaceGLES();
// The provider rebuilt the surface (another framebuffer or size) on the thread that owns the device,
// during the device's present: the device takes the new record before it draws again. The count
// rises by one each time.
void NotifyMainDisplaySurfaceChangedGLES();
uint32_t GetMainDisplaySurfaceChangeCountGLES();

// requestedMajorVersion is what the device asks for (2 or 3); the contexts already have their API,
// so it changes nothing. True when a selection context exists.
bool SetupPlatformGLESContext(int requestedMajorVersion);

// What the hook kept: the selection context and the main display's surface context.
GLESContext* GetPlatformSelectionContext();
GLESContext* GetPlatformMainContext();

// Installed by the render manager (above this library): recomputes the aspect of every camera
// whose aspect is automatic. Null (nothing to refresh) until it is installed.
using ResetCameraAspectsFunction = void (*)();
void SetResetCameraAspectsHook(ResetCameraAspectsFunction function);

// --- the platform services the device calls after its start ---
// Makes the main display's context current on the calling thread; true.
bool MakeMainContextCurrentGLES();
// Leaves the calling thread without a current context.
void ClearCurrentContextGLES();
// The platform's device is always usable here.
bool IsPlatformDeviceValidGLES();
// A context of this host is never lost: lost becomes false and the answer is true.
bool CheckContextLostGLES(bool& lost);
// Deletes the device's blit program objects in the current context and clears the record.
void ReleasePlatformObjectsGLES();

// What a presented frame hands the application controller.
struct GLESFrameStatistics
{
    uint32_t frame = 0; // frames presented before this one
    uint32_t drawCalls = 0;
    uint32_t batches = 0;
    uint32_t primitives = 0;
    uint32_t vertices = 0;
};
// The headless display shows nothing: presenting passes the statistics to the present hook (frame
// capture may install one); without a hook the frame is only counted.
using PresentFrameHookGLES = void (*)(const GLESFrameStatistics& statistics);
void SetPresentFrameHookGLES(PresentFrameHookGLES hook);
void PresentFrameGLES(const GLESFrameStatistics& statistics);
uint32_t GetPresentedFrameCountGLES();
