#pragma once
// The record the camera behaviour refills before every frame and every effect reads: the profile, the
// camera, the shared factories, and whether a debug view has replaced this frame's output. Main thread.
#include "Packages/PostProcessing/PostProcessingFactories.h"
#include "Packages/PostProcessing/PostProcessingProfile.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Rect.h"

namespace PostProcessing
{
class PostProcessingContext final : public System::Object
{
    SCRIPT_CLASS(PostProcessingContext, System::Object)

public:
    bool get_interrupted() { return m_Interrupted; }
    void set_interrupted(bool value) { m_Interrupted = value; }
    void Interrupt() { m_Interrupted = true; }
    void Reset();
    bool get_isGBufferAvailable();
    bool get_isHdr() { return camera->get_allowHDR(); }
    int32_t get_width() { return camera->get_pixelWidth(); }
    int32_t get_height() { return camera->get_pixelHeight(); }
    QuarnEngine::Rect get_viewport() { return camera->get_rect(); }

    Ref<PostProcessingProfile> profile;
    Ref<QuarnEngine::Camera> camera;
    Ref<MaterialFactory> materialFactory;
    Ref<RenderTextureFactory> renderTextureFactory;

private:
    bool m_Interrupted = false;
};
} // namespace PostProcessing
