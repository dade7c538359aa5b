#pragma once
// Stands in for the platform's OpenGL ES rendering context (EAGLContext): a real OpenGL ES
// context made through Mesa's EGL on the surfaceless platform, rendered by llvmpipe, so no window
// system or GPU is needed. Contexts made with a share context share its objects (its "share
// group"). A context has no drawable of its own: a thread that makes it current renders into
// framebuffer objects. Left out: drawables, renderbuffer storage from a layer, presentation.
// Contexts are made and released on any thread; each thread has its own current context. At the
// process's exit (or at ReleasePlatform) the display is let go, and with it every context no other
// thread holds.
#include <cstdint>

class GLESContext
{
public:
    // A context for OpenGL ES major version 2 or 3, sharing objects with shareWith when given (of
    // the same version); null (and a logged warning naming the EGL error) when it cannot be made.
    // Shared objects live while any context of the group does.
    static GLESContext* Create(int apiVersion, GLESContext* shareWith = nullptr);
    // Releases the context; when it is current on this thread, the thread is left without one.
    static void Release(GLESContext* context);

    // Makes context current on the calling thread; null leaves the thread without a current
    // context. False (with a logged error) when the platform refuses.
    static bool SetCurrentContext(GLESContext* context);
    static GLESContext* GetCurrentContext();

    int GetAPI() const { return m_API; }
    // The EGL context, for code of this stand-in's tests and the device's platform glue.
    void* GetNativeContext() const { return m_Native; }

    // Whether the EGL display could be opened at all (the surfaceless platform is present).
    static bool IsPlatformAvailable();
    // Lets go of the display for the rest of the process, as its exit does: every context goes, and
    // Mesa's threads are joined and gone when it returns. No context can be made afterwards.
    static void ReleasePlatform();

    // Made only through Create (public for the labelled allocation).
    GLESContext(int api, void* native) : m_API(api), m_Native(native) {}

private:
    int m_API;
    void* m_Native;
};
