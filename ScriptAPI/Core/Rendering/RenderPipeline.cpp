/*
 * Drives a scripted render pipeline from two statics, the current pipeline and the asset it was
 * made from. DoRenderLoop_Internal cleans up when the asset changes, makes a pipeline if none is
 * live and hands it the cameras; CleanupRenderPipeline clears both statics and resets the
 * supported features.
 */
#include "ScriptAPI/Core/Rendering/RenderPipeline.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Rendering/SupportedRenderingFeatures.h"

namespace QuarnEngine::Rendering
{
void RenderPipeline::Render(ScriptableRenderContext, ScriptRuntime::Ref<System::Array<Camera>>)
{
}

void RenderPipeline::Dispose()
{
    m_Disposed = true;
}

ScriptRuntime::Ref<RenderPipeline> RenderPipelineAsset::InternalCreatePipeline()
{
    return nullptr;
}

void RenderPipelineManager::CleanupRenderPipeline()
{
    if (s_CurrentPipeline != nullptr && !s_CurrentPipeline->get_disposed())
        s_CurrentPipeline->Dispose();
    s_CurrentPipeline = nullptr;
    s_CurrentPipelineAsset = nullptr;
    // What the pipeline supported leaves with it.
    SupportedRenderingFeatures::set_active(nullptr);
}

void RenderPipelineManager::DoRenderLoop_Internal(ScriptRuntime::Ref<RenderPipelineAsset> pipe,
                                                  ScriptRuntime::Ref<System::Array<Camera>> cameras, void* loopPtr)
{
    // A null asset after a real one also lands here, so the old pipeline is disposed of before the
    // early return below.
    if (s_CurrentPipelineAsset.Get() != pipe.Get())
    {
        CleanupRenderPipeline();
        s_CurrentPipelineAsset = pipe;
    }
    if (pipe == nullptr)
        return;
    if (s_CurrentPipeline == nullptr || s_CurrentPipeline->get_disposed())
        s_CurrentPipeline = pipe->InternalCreatePipeline();
    // The asset stays stored, so creation is tried again on the next call.
    if (s_CurrentPipeline == nullptr)
        return;
    ScriptableRenderContext context;
    context.m_Ptr = loopPtr;
    s_CurrentPipeline->Render(context, cameras);
}
} // namespace QuarnEngine::Rendering
