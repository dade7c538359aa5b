#pragma once
// The switch between the built-in render loops and a render pipeline of script code, and the
// context the pipeline renders its cameras through: one per pipeline call, on the caller's stack.
// The context holds command buffers (one reference each) and the temporary render textures its
// buffers leave for it, and gives them back when it goes; the cameras' one-frame renderers are
// cleared after the call.
//
// Threads: main thread; the inside-pipeline flag is a plain global.
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Camera;
class CullResults;
class Material;
class Object;
class ScriptableRenderContext;

// The pipeline asset's script side, called with the asset, the cameras and the context: by default
// (and after null is set) the core script module's
// "QuarnEngine.Rendering.RenderPipelineManager"."DoRenderLoop_Internal"; tests put their own.
using RenderPipelineInvoker = void (*)(Object& asset, Camera* const* cameras, size_t count,
                                       ScriptableRenderContext& context);
RenderPipelineInvoker SetRenderPipelineInvoker(RenderPipelineInvoker invoker);

// The per-camera callback a caller of the pipeline may pass.
using RenderPipelineCameraCallback = void (*)(Camera& camera, uint64_t data);

class ScriptableRenderContext
{
public:
    ScriptableRenderContext();
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    // A scripting manager exists and the graphics settings name a render-pipeline asset that has a
    // script object.
    static bool ShouldUseRenderPipeline();
    // The asset the graphics settings name, when it has a script object; else null.
    static Object* GetRenderPipelineAsset();
    static bool IsInsideRenderPipeline();
    // "Hidden/BlitCopyWithDepth" as a material, made by the first context that finds the shader.
    static Material* GetBlitMaterial();

    // Runs the pipeline for the cameras, then clears their one-frame renderers.
    void ExtractAndExecuteRenderPipeline(Camera* const* cameras, size_t count, RenderPipelineCameraCallback callback,
                                         uint64_t callbackData);
    void ExecuteRenderPipeline(Camera* const* cameras, size_t count, RenderPipelineCameraCallback callback,
                               uint64_t callbackData);
    // The call into the asset's script side itself (a nested call is reported once and still runs).
    void RunRenderPipeline(Object& asset, Camera* const* cameras, size_t count, RenderPipelineCameraCallback callback,
                           uint64_t callbackData);

    // The pipeline's operations: a buffer run now (its temporaries left for the context), and one
    // kept until the context goes.
    void ExecuteCommandBuffer(RenderingCommandBuffer& buffer);
    void HoldCommandBuffer(RenderingCommandBuffer& buffer);
    dynamic_array<TempRTPair>& GetTemporaries() { return m_Temporaries; }
    // A culling record of the camera, kept until the context goes, when the camera's one-frame
    // renderers are cleared with it.
    CullResults& AddCullResults(const Camera& camera);
    size_t GetCullResultsCount() const { return m_CullResults.size(); }
    // Per-frame bytes (8-byte aligned) from the context's pages, freed when it goes; null when size
    // is above one page or the pages ran out (reported by the allocator).
    void* AllocateFrameData(size_t size);
    const PageAllocator& GetPageAllocator() const { return m_Pages; }
    RenderPipelineCameraCallback GetCameraCallback() const { return m_Callback; }
    uint64_t GetCameraCallbackData() const { return m_CallbackData; }

private:
    void ReleaseCommandBuffers();

    struct CameraCull
    {
        int32_t cameraID;
        CullResults* results;
    };

    PageAllocator m_Pages{"ScriptableRenderContext", kMemTempAlloc};
    PageAllocatedArray m_FrameData;
    dynamic_array<TempRTPair> m_Temporaries{kMemTempAlloc};
    dynamic_array<CameraCull> m_CullResults{kMemTempAlloc};
    dynamic_array<RenderingCommandBuffer*> m_CommandBuffers{kMemTempAlloc};
    RenderPipelineCameraCallback m_Callback = nullptr;
    uint64_t m_CallbackData = 0;
};

// The cameras' one-frame renderers, from index 0.
void ClearCamerasIntermediateRenderers(Camera* const* cameras, size_t count);
