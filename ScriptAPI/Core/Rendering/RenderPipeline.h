#pragma once
// QuarnEngine.Rendering.RenderPipelineAsset, RenderPipeline and RenderPipelineManager: a render
// pipeline of script code that the graphics settings may name in place of the built-in loops. The
// engine calls RenderPipelineManager.DoRenderLoop_Internal with the asset, the cameras to render and
// its context; the manager keeps the pipeline the asset made until another asset comes or the
// pipeline is cleaned up, and hands it the cameras. Main thread.
#include "ScriptAPI/Core/ScriptableObject.h"

namespace QuarnEngine
{
class Camera;

namespace Rendering
{
// The engine's context of one pipeline call, by address: valid only during that call.
struct ScriptableRenderContext
{
    SCRIPT_STRUCT(ScriptableRenderContext)
    void* m_Ptr;
};

// What an asset makes: renders the cameras it is handed through the call's context.
class RenderPipeline : public System::Object
{
    SCRIPT_CLASS(RenderPipeline, System::Object)

public:
    // Renders nothing: a pipeline class says what it draws.
    virtual void Render(ScriptableRenderContext context, ScriptRuntime::Ref<System::Array<Camera>> cameras);
    bool get_disposed() { return m_Disposed; }
    void Dispose();

private:
    bool m_Disposed = false;
};

class RenderPipelineAsset : public ScriptableObject
{
    SCRIPT_CLASS(RenderPipelineAsset, ScriptableObject)

public:
    // The pipeline this asset stands for; null makes no pipeline (nothing renders).
    virtual ScriptRuntime::Ref<RenderPipeline> InternalCreatePipeline();
};

class RenderPipelineManager final : public System::Object
{
    SCRIPT_CLASS(RenderPipelineManager, System::Object)

public:
    static ScriptRuntime::Ref<RenderPipeline> get_currentPipeline() { return s_CurrentPipeline; }
    // Disposes of the current pipeline, forgets its asset and puts the default supported features back.
    static void CleanupRenderPipeline();
    // The engine's entry: makes the asset's pipeline when the asset changed or its pipeline was
    // disposed of, then renders the cameras with it.
    static void DoRenderLoop_Internal(ScriptRuntime::Ref<RenderPipelineAsset> pipe,
                                      ScriptRuntime::Ref<System::Array<Camera>> cameras, void* loopPtr);

private:
    static inline ScriptRuntime::Ref<RenderPipelineAsset> s_CurrentPipelineAsset;
    static inline ScriptRuntime::Ref<RenderPipeline> s_CurrentPipeline;
};
} // namespace Rendering
} // namespace QuarnEngine
