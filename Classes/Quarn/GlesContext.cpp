/*
 * Makes contexts current and lets ScopedContextGLES switch to one for a block of work, then put
 * the previous one back. A scope switches and reports only when its context differs from the
 * current one, so scopes nested on one context add nothing. The reported context is one record
 * shared by all threads, while each thread has its own current context.
 */
#include "Classes/Quarn/GlesContext.h"

#include "Classes/Quarn/GlesHelper.h"
#include "StandIns/GLES/GLESFramebuffers.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <atomic>

namespace GlesContextCpp
{
std::atomic<GLESContext*> s_Reported{nullptr};
std::atomic<uint32_t> s_Switches{0};
} // namespace GlesContextCpp

GLESContext* CreateContextGLES(GLESContext* shareWith, int api)
{
    return GLESContext::Create(shareWith != nullptr ? shareWith->GetAPI() : api, shareWith);
}

bool MakeContextCurrentGLES(GLESContext* context)
{
    return GLESContext::SetCurrentContext(context);
}

GLESContext* GetCurrentContextGLES()
{
    return GLESContext::GetCurrentContext();
}

bool AllocateRenderbufferStorage(GLESContext* context, const GLESLayer* layer)
{
    // Storage goes to the renderbuffer bound in the current context, so under another context this
    // would reach the wrong one.
    if (context == nullptr || GLESContext::GetCurrentContext() != context)
        return false;
    GLESAllocateLayerStorage(layer);
    return true;
}

void ReleaseRenderbufferStorage(GLESContext* context)
{
    AllocateRenderbufferStorage(context, nullptr);
}

void SetCurrentContextGLES(GLESContext* context)
{
    GlesContextCpp::s_Reported = context;
    ++GlesContextCpp::s_Switches;
}

GLESContext* GetReportedContextGLES()
{
    return GlesContextCpp::s_Reported;
}

uint32_t GetReportedContextSwitchCount()
{
    return GlesContextCpp::s_Switches;
}

ScopedContextGLES::ScopedContextGLES(GLESContext* context) : m_Previous(GetCurrentContextGLES()), m_New(context)
{
    Begin();
}

ScopedContextGLES::ScopedContextGLES(const QuarnDisplaySurfaceBase& surface)
{
    // Both members stay null here, so the destructor finds them equal and leaves the current
    // context alone.
    if (surface.api == kRenderingAPIMetal)
        return;
    m_Previous = GetCurrentContextGLES();
    m_New = static_cast<const QuarnDisplaySurfaceGLES&>(surface).context;
    Begin();
}

void ScopedContextGLES::Begin()
{
    if (m_New == m_Previous)
        return;
    MakeContextCurrentGLES(m_New);
    SetCurrentContextGLES(m_New);
}

ScopedContextGLES::~ScopedContextGLES()
{
    if (m_New == m_Previous)
        return;
    MakeContextCurrentGLES(m_Previous);
    if (m_Previous != nullptr)
        SetCurrentContextGLES(m_Previous);
}
