#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"

#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BlitterGLES.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"

namespace SetupPlatformGLESContextDetail
{
GLESContext* s_SelectionContext = nullptr;
GLESContext* s_MainContext = nullptr;
ResetCameraAspectsFunction s_ResetCameraAspects = nullptr;
} // namespace SetupPlatformGLESContextDetail

bool SetupPlatformGLESContext(int requestedMajorVersion)
{
    using namespace SetupPlatformGLESContextDetail;
    s_SelectionContext = GetSelectionGLESContext();

    GLESDisplay& display = GetMainDisplay();
    display.InitRendering(s_SelectionContext);
    // A null answer is asked for once more and the second answer kept, null or not: the platform's
    // surface record can lag the surface's creation by one query.
    s_MainContext = display.GetSurfaceContext();
    if (s_MainContext == nullptr)
        s_MainContext = display.GetSurfaceContext();

    // Also with a null context: the thread is then left without one, as the device expects.
    GLESContext::SetCurrentContext(s_MainContext);

    if (s_ResetCameraAspects != nullptr)
        s_ResetCameraAspects();

    // The old context's objects are not reachable from the new one: forgotten, not deleted.
    GetPlatformBlitterGLES().Forget();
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
    GLESContext::SetCurrentContext(GetMainDisplay().GetSurfaceContext());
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
    ++s_PresentedFrames;
    if (s_PresentHook != nullptr)
        s_PresentHook(statistics);
}

uint32_t GetPresentedFrameCountGLES()
{
    return SetupPlatformGLESContextDetail::s_PresentedFrames;
}
