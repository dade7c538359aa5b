/*
 * While listeners are registered, lends the camera a texture for one render: the pre-render step
 * attaches it, and the post-render step detaches it, hands it to the listeners and copies it to
 * the screen.
 */
#include "Game/Screens/CameraFrameCapture.h"

#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Object.h"

namespace Brenvik
{
void CameraFrameCapture::Awake()
{
    capturedCamera = GetComponent<QuarnEngine::Camera>();
    if (!sharedTarget) // engine null: a destroyed texture is made again
        sharedTarget = ScriptRuntime::New<QuarnEngine::RenderTexture>(
            capturedCamera->get_pixelWidth(), capturedCamera->get_pixelHeight(), kDepthBits);
}

void CameraFrameCapture::OnPreRender()
{
    if (FrameRendered && !capturedCamera->get_targetTexture())
        capturedCamera->set_targetTexture(sharedTarget);
}

void CameraFrameCapture::OnPostRender()
{
    Ref<FrameListener> listeners = FrameRendered;
    if (!listeners)
        return;
    Ref<QuarnEngine::RenderTexture> target = capturedCamera->get_targetTexture();
    // Detached before the listeners run, so the next OnPreRender finds the camera free and
    // attaches the shared texture again.
    capturedCamera->set_targetTexture(Ref<QuarnEngine::RenderTexture>());
    listeners->Invoke(target);
    QuarnEngine::Graphics::Blit(target, Ref<QuarnEngine::RenderTexture>());
}
} // namespace Brenvik
