#include "StandIns/GLES/GLESContext.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Threads/ProcessThreads.h"
#include "StandIns/GLES/MesaShaderCacheFolder.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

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
Display s_Display; // guarded by s_DisplayMutex until tried is set, read-only afterwards until the exit

thread_local GLESContext* t_Current = nullptr;

pid_t s_DisplayProcess = 0; // the process that opened the display

// How long the display's end waits for the threads it joined to be gone: far longer than a busy
// processor takes to finish them, short enough that a stuck one does not hold up the exit.
constexpr double kExitingThreadsWaitSeconds = 2.0;

// Mesa unloads its driver, and the LLVM it brought, when the display goes: kept loaded until the process
// ends, what the driver still holds through its globals stays reachable and its frames named in a report.
void KeepDriverLoaded()
{
    char driver[PATH_MAX] = {};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "_dri.so") == nullptr)
                return 0;
            std::strncpy(static_cast<char*>(found), info->dlpi_name, PATH_MAX - 1);
            return 1;
        },
        driver);
    // Outside the walk, which holds the loader's lock. The flag stays once the handle is closed.
    if (void* handle = driver[0] != 0 ? dlopen(driver, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) : nullptr)
        dlclose(handle);
}

// Lets go of the display, so Mesa destroys its screen and every context no thread holds, joining their
// threads (llvmpipe's rasterisers and compute pool, the shader cache's writer) while the process still
// runs. Left running, each is one more thread the exit-time leak check must stop and whose stack its
// tracer must read, and what they point to counts as reachable; joined, each still has to leave the
// system's list of threads, which on a busy processor takes a while after the join returned. A forked
// child has none of the parent's threads: joining them would wait forever, so it leaves the display alone.
void TerminateDisplay()
{
    {
        Mutex::AutoLock lock(s_DisplayMutex);
        if (getpid() != s_DisplayProcess || s_Display.display == EGL_NO_DISPLAY)
            return;
        eglMakeCurrent(s_Display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        t_Current = nullptr;
        eglTerminate(s_Display.display);
        eglReleaseThread();
        s_Display.display = EGL_NO_DISPLAY; // a later call finds no platform
    }
    WaitForExitingThreads(kExitingThreadsWaitSeconds);
}

// Registered with atexit once the display is open, so it runs before the leak check, which the
// sanitizer's runtime registered first.
void TerminateDisplayAtExit()
{
    TerminateDisplay();
}

const Display& GetDisplay()
{
    Mutex::AutoLock lock(s_DisplayMutex);
    if (s_Display.tried)
        return s_Display;
    s_Display.tried = true;
    // Mesa's software rasteriser (llvmpipe) on every machine, GPU or not, so frames are the same
    // everywhere; a caller that set the variable itself keeps its choice.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // Mesa reads its cache's variables as the display opens.
    KeepMesaShaderCacheInAFolderThatHoldsIt();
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
    KeepDriverLoaded();
    s_DisplayProcess = getpid();
    std::atexit(&TerminateDisplayAtExit);
    return s_Display;
}
} // namespace GLESContextDetail

void GLESContext::ReleasePlatform()
{
    GLESContextDetail::TerminateDisplay();
}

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
