#pragma once
// The shell's OpenGL ES context operations over the stand-in's contexts (StandIns/GLES): making a
// context that shares another's objects, making one current, giving a renderbuffer its storage from a
// layer, and a scope that switches the current context for a block of work and back. Every switch is
// reported to the engine's record of the current context (SetCurrentContextGLES).
//
// Threads: any; each thread has its own current context.
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"

#include <cstdint>

struct QuarnDisplaySurfaceBase;

// With shareWith, its API is taken (api is ignored) and the new context shares its objects.
GLESContext* CreateContextGLES(GLESContext* shareWith, int api);
bool MakeContextCurrentGLES(GLESContext* context);
GLESContext* GetCurrentContextGLES();
// On the renderbuffer bound in the current context: storage of the layer's size, or none.
bool AllocateRenderbufferStorage(GLESContext* context, const GLESLayer* layer);
void ReleaseRenderbufferStorage(GLESContext* context);

// The engine's record of the current context, and how many switches were reported (tests).
void SetCurrentContextGLES(GLESContext* context);
GLESContext* GetReportedContextGLES();
uint32_t GetReportedContextSwitchCount();

class ScopedContextGLES
{
public:
    explicit ScopedContextGLES(GLESContext* context);
    // The surface's own context; a Metal surface switches nothing.
    explicit ScopedContextGLES(const QuarnDisplaySurfaceBase& surface);
    ~ScopedContextGLES();
    ScopedContextGLES(const ScopedContextGLES&) = delete;
    ScopedContextGLES& operator=(const ScopedContextGLES&) = delete;

private:
    void Begin();

    GLESContext* m_Previous = nullptr;
    GLESContext* m_New = nullptr;
};
