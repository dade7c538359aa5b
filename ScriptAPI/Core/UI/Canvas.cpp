/*
 * Stores the canvas scale and raises the will-render event; a forced update raises it at once,
 * inside the caller's call.
 */
#include "ScriptAPI/Core/UI/Canvas.h"

namespace QuarnEngine::UI
{
void Canvas::set_scaleFactor(float value)
{
    m_ScaleFactor = value;
}

void Canvas::SendWillRenderCanvases()
{
    // Loaded once into a local, so the null test and the call see the same delegate.
    ScriptRuntime::Ref<WillRenderCanvases> subscribers = s_WillRenderCanvases.LoadAtomic();
    if (subscribers)
        subscribers->Invoke();
}

void Canvas::ForceUpdateCanvases()
{
    SendWillRenderCanvases();
}
} // namespace QuarnEngine::UI
