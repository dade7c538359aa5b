#include "StandIns/GLES/GLESDisplay.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "StandIns/GLES/GLESContext.h"

GLESDisplay::~GLESDisplay()
{
    DestroyRendering();
}

void GLESDisplay::InitRendering(GLESContext* selectionContext)
{
    if (m_HasSurface || selectionContext == nullptr)
        return;
    GLESContext* context = GLESContext::Create(selectionContext->GetAPI(), selectionContext);
    if (context == nullptr)
        return; // logged by Create; the device start-up then finds no surface context
    m_Surface.context = context;
    m_Surface.width = m_Width;
    m_Surface.height = m_Height;
    m_HasSurface = true;
}

void GLESDisplay::DestroyRendering()
{
    if (!m_HasSurface)
        return;
    GLESContext::Release(m_Surface.context);
    m_Surface = GLESSurface();
    m_HasSurface = false;
}

GLESDisplay& GetMainDisplay()
{
    // Never destroyed: its context may be current on some thread at exit.
    static GLESDisplay* s_Main = QUARN_NEW_ARGS(GLESDisplay, kMemGfxDevice, 1280, 720);
    return *s_Main;
}
