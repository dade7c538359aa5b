#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"

#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BlitterGLES.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <atomic>

namespace SetupPlatformGLESContextDetail
{
GLESContext* s_SelectionContext = nullptr;
GLESContext* s_MainContext = nullptr;
ResetCameraAspectsFunction s_ResetCameraAspects = nullptr;

// The stand-in's own surface, for a device that runs without the shell.
class StandInMainDisplay final : public MainDisplayProviderGLES
{
public:
    void InitRendering(GLESContext* selectionContext) override { GetMainDisplay().InitRendering(selectionContext); }
    bool GetSurface(MainDisplaySurfaceGLES& out) const override
    {
        const GLESSurface* surface = GetMainDisplay().GetSurfaceGLES();
        if (surface == nullptr)
            return false;
        out.context = surface->context;
        out.framebuffer = surface->framebuffer;
        out.width = surface->width;
        out.height = surface->height;
        return true;
    }
};
StandInMainDisplay s_StandInMainDisplay;
MainDisplayProviderGLES* s_Provider = nullptr;
// The count is unsigned and wraps to 0 after 4294967295, so a change shows as a different value,
// not necessarily a larger one.
std::atomic<uint32_t> s_SurfaceChanges{0};
} // namespace SetupPlatformGLESContextDetail

void SetMainDisplayProviderGLES(MainDisplayProviderGLES* provider)
{
    SetupPlatformGLESContextDetail::s_Provider = provider;
}

MainDisplayProviderGLES& GetMainDisplayProviderGLES()
{
    using namespace SetupPlatformGLESContextDetail;
    return s_Provider != nullptr ? *s_Provider : static_cast<MainDisplayProviderGLES&>(s_StandInMainDisplay);
}

MainDisplaySurfaceGLES GetMainDisplaySurfaceGLES()
{
    MainDisplaySurfaceGLES surface;
    // A provider may have filled some fields before it answered false; the fresh record drops
    // them, so the caller sees a null context and a size of 0 by 0.
    if (!GetMainDisplayProviderGLES().GetSurface(surface))
        surface = MainDisplaySurfaceGLES();
    return surface;
}

void NotifyMainDisplaySurfaceChangedGLES()
{
    ++SetupPlatformGLESContextDetail::s_SurfaceChanges;
}

uint32_t GetMainDisplaySurfaceChangeCountGLES()
{
    return SetupPlatformGLESContextDetail::s_SurfaceChanges.load();
}

bool SetupPlatformGLESContext(int requestedMajorVersion)
{
    using namespace SetupPlatformGLESContextDetail;
    s_SelectionContext = GetSelectionGLESContext();

    // Has to come before the surface is asked for, since the surface's context is built in the
    // selection context's share group.
    GetMainDisplayProviderGLES().InitRendering(s_SelectionContext);
    // A null answer is asked for once more and the second answer kept, null or not: the platform's
    // surface record can lag the surface's creation by one query.
    s_MainContext = GetMainDisplaySurfaceGLES().context;
    if (s_MainContext == nullptr)
        s_MainContext = GetMainDisplaySurfaceGLES().context;

    // Also with a null context: the thread is then left without one, as the device expects.
    GLESContext::SetCurrentContext(s_MainContext);

    if (s_ResetCameraAspects != nullptr)
        s_ResetCameraAspects();

    // The old context's objects are not reachable from the new one: forgotten, not deleted.
    GetPlatformBlitterGLES().Forget();
    // Says nothing about the main context: with a selection context but no surface, setup still
    // answers true.
    return s_SelectionContext != nullptr;
}

GLESContext* GetPlatformSelectionContext()
{
    return SetupPlatformGLESContextDetail::s_SelectionContext;
}

GLESContext* GetPlatformMainContext()
{
    return SetupPlatformGLESContextDetail::s_MainContext;
}

void SetResetCameraAspectsHook(ResetCameraAspectsFunction function)
{
    SetupPlatformGLESContextDetail::s_ResetCameraAspects = function;
}

namespace SetupPlatformGLESContextDetail
{
PresentFrameHookGLES s_PresentHook = nullptr;
uint32_t s_PresentedFrames = 0;
} // namespace SetupPlatformGLESContextDetail

bool MakeMainContextCurrentGLES()
{
    // Asks the provider again instead of using s_MainContext, so a surface that got another
    // context since setup is followed.
    GLESContext::SetCurrentContext(GetMainDisplaySurfaceGLES().context);
    return true;
}

void ClearCurrentContextGLES()
{
    GLESContext::SetCurrentContext(nullptr);
}

bool IsPlatformDeviceValidGLES()
{
    return true;
}

bool CheckContextLostGLES(bool& lost)
{
    lost = false;
    return true;
}

void ReleasePlatformObjectsGLES()
{
    BlitterGLES& blit = GetPlatformBlitterGLES();
    // Deleting needs the GL entry points and a prepared blitter. Forget runs either way, so the
    // record is cleared even when there was nothing to delete.
    if (gApiGLES != nullptr && blit.IsPrepared())
        blit.Destroy(*gApiGLES);
    blit.Forget();
}

void SetPresentFrameHookGLES(PresentFrameHookGLES hook)
{
    SetupPlatformGLESContextDetail::s_PresentHook = hook;
}

void PresentFrameGLES(const GLESFrameStatistics& statistics)
{
    using namespace SetupPlatformGLESContextDetail;
    // Counted before the hook runs: a hook that reads GetPresentedFrameCountGLES during the first
    // present gets 1, not 0.
    ++s_PresentedFrames;
    if (s_PresentHook != nullptr)
        s_PresentHook(statistics);
}

uint32_t GetPresentedFrameCountGLES()
{
    return SetupPlatformGLESContextDetail::s_PresentedFrames;
}
