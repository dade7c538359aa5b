/*
 * Drops the references and the interrupt flag between frames, and asks the camera afresh on every
 * G-buffer query, so a camera must be set before that.
 */
#include "Packages/PostProcessing/PostProcessingContext.h"

namespace PostProcessing
{
void PostProcessingContext::Reset()
{
    profile = nullptr;
    camera = nullptr;
    materialFactory = nullptr;
    renderTextureFactory = nullptr;
    m_Interrupted = false;
}

bool PostProcessingContext::get_isGBufferAvailable()
{
    return camera->get_actualRenderingPath() == QuarnEngine::RenderingPath::DeferredShading;
}
} // namespace PostProcessing
