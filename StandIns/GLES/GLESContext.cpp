#include "StandIns/GLES/GLESContext.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

namespace GLESContextDetail
{
// The process's one EGL display on the surfaceless platform, opened on first use and kept until
// the process ends (contexts of any thread refer to it).
struct Display
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    bool tried = false;
};

Mutex s_DisplayMutex;
Display s_Display; // guarded by s_DisplayMutex until tried is set, read-only afterwards

thread_local GLESContext* t_Current = nullptr;

const Display& GetDisplay()
{
    Mutex::AutoLock lock(s_DisplayMutex);
    if (s_Display.tried)
        return s_Display;
    s_Display.tried = true;
    // Mesa's software rasteriser (llvmpipe) on every machine, GPU or not, so frames are the same
    // everywhere; a caller that set the variable itself keeps its choice.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    QUARN_FAIL_RETURN_IF(getPlatformDisplay == nullptr, s_Display,
                         "OpenGL ES: EGL has no eglGetPlatformDisplayEXT; the surfaceless platform cannot be opened");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    QUARN_FAIL_RETURN_IF(
        display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor), s_Display,
        Format("OpenGL ES: the EGL surfaceless display could not be initialised (EGL error 0x%x)", eglGetError())
            .c_str());
    QUARN_FAIL_RETURN_IF(!eglBindAPI(EGL_OPENGL_ES_API), s_Display,
                         Format("OpenGL ES: EGL refused the OpenGL ES API (EGL error 0x%x)", eglGetError()).c_str());
    // One config for every context, so any two can share objects. ES 2 contexts take it too. The
    // surfaceless platform offers only off-screen (pbuffer) configs; the default asks for windows.
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    QUARN_FAIL_RETURN_IF(
        !eglChooseConfig(display, attributes, &config, 1, &count) || count == 0, s_Display,
        Format("OpenGL ES: no EGL config renders OpenGL ES 2 and 3 (EGL error 0x%x)", eglGetError()).c_str());
    s_Display.display = display;
    s_Display.config = config;
    return s_Display;
}
} // namespace GLESContextDetail

bool GLESContext::IsPlatformAvailable()
{
    return GLESContextDetail::GetDisplay().display != EGL_NO_DISPLAY;
}

GLESContext* GLESContext::Create(int apiVersion, GLESContext* shareWith)
{
    using namespace GLESContextDetail;
    const Display& display = GetDisplay();
    if (display.display == EGL_NO_DISPLAY)
        return nullptr;
    QUARN_WARN_RETURN_IF(apiVersion != 2 && apiVersion != 3, nullptr,
                         Format("OpenGL ES: no context for API version %d (only 2 and 3 exist)", apiVersion).c_str());
    // Objects are shared only within one API version, as the platform's share groups are.
    QUARN_WARN_RETURN_IF(shareWith != nullptr && shareWith->m_API != apiVersion, nullptr,
                         Format("OpenGL ES: an OpenGL ES %d context cannot share the objects of an OpenGL ES %d one",
                                apiVersion, shareWith->m_API)
                             .c_str());
    eglBindAPI(EGL_OPENGL_ES_API); // the bound API is per thread
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, apiVersion, EGL_NONE};
    EGLContext share = shareWith != nullptr ? static_cast<EGLContext>(shareWith->m_Native) : EGL_NO_CONTEXT;
    EGLContext native = eglCreateContext(display.display, display.config, share, attributes);
    QUARN_WARN_RETURN_IF(
        native == EGL_NO_CONTEXT, nullptr,
        Format("OpenGL ES: an OpenGL ES %d context could not be created (EGL error 0x%x)", apiVersion, eglGetError())
            .c_str());
    return QUARN_NEW_ARGS(GLESContext, kMemGfxDevice, apiVersion, static_cast<void*>(native));
}

void GLESContext::Release(GLESContext* context)
{
    using namespace GLESContextDetail;
    if (context == nullptr)
        return;
    if (t_Current == context)
        SetCurrentContext(nullptr);
    // EGL keeps a context current on another thread alive until that thread lets go of it.
    eglDestroyContext(GetDisplay().display, static_cast<EGLContext>(context->m_Native));
    QUARN_DELETE(context, kMemGfxDevice);
}

bool GLESContext::SetCurrentContext(GLESContext* context)
{
    using namespace GLESContextDetail;
    const Display& display = GetDisplay();
    if (display.display == EGL_NO_DISPLAY)
    {
        t_Current = nullptr;
        return context == nullptr;
    }
    EGLContext native = context != nullptr ? static_cast<EGLContext>(context->m_Native) : EGL_NO_CONTEXT;
    QUARN_FAIL_RETURN_IF(
        !eglMakeCurrent(display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, native), false,
        Format("OpenGL ES: the context could not be made current (EGL error 0x%x)", eglGetError()).c_str());
    t_Current = context;
    return true;
}

GLESContext* GLESContext::GetCurrentContext()
{
    return GLESContextDetail::t_Current;
}
