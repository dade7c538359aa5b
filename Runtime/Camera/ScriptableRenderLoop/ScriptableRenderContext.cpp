/*
 * Runs a script render pipeline over a set of cameras and owns what that run needs.
 * ExtractAndExecuteRenderPipeline finds the asset, RunRenderPipeline marks the global inside flag
 * and calls the invoker, and the script side gets the context's address to work through. Command
 * buffers, temporaries, culling records and frame pages pile up in the context during the call and
 * are given back together in its destructor. The invoker, the inside flag and the blit material
 * are globals shared by all contexts.
 */
#include "Runtime/Camera/ScriptableRenderLoop/ScriptableRenderContext.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecute.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

namespace ScriptableRenderContextCpp
{
// Null stands for InvokeScriptRenderPipeline, which RunRenderPipeline picks at the time of the
// call.
RenderPipelineInvoker s_Invoker = nullptr;
bool s_InsideRenderPipeline = false;
Material* s_BlitMaterial = nullptr;
constexpr uint32_t kBlitMaterialHideFlags = 61;
constexpr size_t kReservedEntries = 128;

// The asset's script object, the cameras' wrappers in a camera array and the context's address go to
// the core module's RenderPipelineManager.DoRenderLoop_Internal (an exception is logged there).
void InvokeScriptRenderPipeline(Object& asset, Camera* const* cameras, size_t count, ScriptableRenderContext& context)
{
    CoreScriptingClasses* classes = GetCoreScriptingClasses();
    // Without the core module's camera class no camera array can be typed, so the pipeline is not
    // called at all.
    if (classes == nullptr || classes->camera == nullptr)
        return;
    ScriptingArrayPtr array =
        ScriptingArrayNew(classes->camera, sizeof(ScriptingObjectPtr), static_cast<int32_t>(count));
    // Slot i holds the wrapper of cameras[i], so the script side sees the cameras in the caller's
    // order.
    for (size_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, static_cast<int32_t>(i), GetOrCreateScriptingWrapper(cameras[i]));
    Scripting::QuarnEngine::Rendering::RenderPipelineManagerProxy::DoRenderLoop_Internal(
        asset.GetScriptHandle().Resolve(), array, &context);
}
} // namespace ScriptableRenderContextCpp

RenderPipelineInvoker SetRenderPipelineInvoker(RenderPipelineInvoker invoker)
{
    // The previous invoker is returned so that a caller can put it back; it is null while the
    // default is in use.
    RenderPipelineInvoker previous = ScriptableRenderContextCpp::s_Invoker;
    ScriptableRenderContextCpp::s_Invoker = invoker;
    return previous;
}

void ClearCamerasIntermediateRenderers(Camera* const* cameras, size_t count)
{
    IntermediateRendererManager& manager = GetIntermediateRendererManager();
    // Null entries are skipped here, as the instance ID is read through the pointer.
    for (size_t i = 0; i < count; ++i)
        if (cameras[i] != nullptr)
            manager.ClearList(cameras[i]->GetInstanceID(), 0);
}

Object* ScriptableRenderContext::GetRenderPipelineAsset()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr || settings->GetCustomRenderPipeline() == 0)
        return nullptr;
    Object* asset = PPtr<Object>(settings->GetCustomRenderPipeline()).Resolve();
    // An asset that resolves but has no live script object is treated as no pipeline, since there
    // would be nothing to call.
    return asset != nullptr && asset->GetScriptHandle().HasTarget() ? asset : nullptr;
}

bool ScriptableRenderContext::ShouldUseRenderPipeline()
{
    return GetScriptingManagerPtr() != nullptr && GetRenderPipelineAsset() != nullptr;
}

bool ScriptableRenderContext::IsInsideRenderPipeline()
{
    return ScriptableRenderContextCpp::s_InsideRenderPipeline;
}

Material* ScriptableRenderContext::GetBlitMaterial()
{
    return ScriptableRenderContextCpp::s_BlitMaterial;
}

ScriptableRenderContext::ScriptableRenderContext()
{
    using namespace ScriptableRenderContextCpp;
    m_CommandBuffers.reserve(kReservedEntries);
    // The material is shared, so once one context has made it the later ones skip the shader
    // lookup.
    if (s_BlitMaterial != nullptr)
        return;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopyWithDepth") : nullptr;
    // The context stays usable without the blit material: it is null until a later context finds
    // the shader.
    QUARN_FAIL_RETURN_VOID_IF(shader == nullptr, "Unable to use Blit. Shader is not yet initialized!");
    s_BlitMaterial = Material::CreateMaterial("Hidden/BlitCopyWithDepth", shader);
    s_BlitMaterial->SetHideFlags(kBlitMaterialHideFlags);
}

ScriptableRenderContext::~ScriptableRenderContext()
{
    IntermediateRendererManager& intermediates = GetIntermediateRendererManager();
    for (const CameraCull& cull : m_CullResults)
    {
        // The camera was stored by ID, so no Camera pointer is needed here, even if the camera has
        // gone in the meantime.
        intermediates.ClearList(cull.cameraID, 0);
        // Must name the same allocation label as the QUARN_NEW in AddCullResults.
        QUARN_DELETE(cull.results, kMemTempAlloc);
    }
    m_CullResults.clear();
    ReleaseCommandBuffers();
    ReleaseTempRTPairs(m_Temporaries);
    // Pages are freed last; pointers from AllocateFrameData are dead from here on.
    m_Pages.FreeAllPages();
}

CullResults& ScriptableRenderContext::AddCullResults(const Camera& camera)
{
    CullResults* results = QUARN_NEW(CullResults, kMemTempAlloc);
    // Each call adds a record, also for a camera that already has one. The list stores pointers,
    // so returned references survive its growth.
    m_CullResults.push_back(CameraCull{camera.GetInstanceID(), results});
    return *results;
}

void* ScriptableRenderContext::AllocateFrameData(size_t size)
{
    constexpr size_t kAlignment = 8;
    // Rounds up to a multiple of 8: 3 becomes (3 + 7) & ~7 = 8, and 16 stays 16.
    const size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
    // A block has to fit in one page, so a larger one is refused before the current page is given
    // up.
    if (rounded > PageAllocator::kDefaultPageSize)
        return nullptr;
    // No allocator is set until the first Begin, so the first request goes straight to a new page.
    if (m_FrameData.GetAllocator() != nullptr)
        if (void* memory = m_FrameData.Append(rounded))
            return memory;
    // The current page is missing or too full, so a new one is begun. What was left of the old
    // page is not used again, but its blocks stay valid until the context goes.
    m_FrameData.Begin(m_Pages);
    return m_FrameData.GetData() != nullptr ? m_FrameData.Append(rounded) : nullptr;
}

void ScriptableRenderContext::ReleaseCommandBuffers()
{
    // One release for each HoldCommandBuffer: a buffer held twice is listed twice and released
    // twice.
    for (RenderingCommandBuffer* buffer : m_CommandBuffers)
        buffer->Release();
    m_CommandBuffers.clear();
}

void ScriptableRenderContext::HoldCommandBuffer(RenderingCommandBuffer& buffer)
{
    // The reference is taken before the pointer is stored, so the caller may release its own at
    // once.
    buffer.AddRef();
    m_CommandBuffers.push_back(&buffer);
}

void ScriptableRenderContext::ExecuteCommandBuffer(RenderingCommandBuffer& buffer)
{
    // The global function of the same name does the work, with an empty node queue. Passing
    // m_Temporaries lets textures the buffer has not released outlive this call.
    RenderNodeQueue queue(kMemTempAlloc);
    ::ExecuteCommandBuffer(buffer, GetShaderPassContextOrFallback(), queue, false, &m_Temporaries,
                           kCommandBufferQueueGraphics, nullptr);
}

void ScriptableRenderContext::ExecuteRenderPipeline(Camera* const* cameras, size_t count,
                                                    RenderPipelineCameraCallback callback, uint64_t callbackData)
{
    if (GetScriptingManagerPtr() == nullptr)
        return;
    if (Object* asset = GetRenderPipelineAsset())
        RunRenderPipeline(*asset, cameras, count, callback, callbackData);
}

void ScriptableRenderContext::RunRenderPipeline(Object& asset, Camera* const* cameras, size_t count,
                                                RenderPipelineCameraCallback callback, uint64_t callbackData)
{
    using namespace ScriptableRenderContextCpp;
    // Only reports: the nested call goes on and reaches the invoker like the outer one.
    if (s_InsideRenderPipeline)
        ReportLogEntryOnce("Recursive rendering is not supported in SRP (are you calling Camera.Render from within a "
                           "render pipeline?).",
                           kLogScriptingError);
    s_InsideRenderPipeline = true;
    // Stored before the invoker runs, so the pipeline can read the callback and its data from the
    // context during the call.
    m_Callback = callback;
    m_CallbackData = callbackData;
    (s_Invoker != nullptr ? s_Invoker : &InvokeScriptRenderPipeline)(asset, cameras, count, *this);
    s_InsideRenderPipeline = false;
}

void ScriptableRenderContext::ExtractAndExecuteRenderPipeline(Camera* const* cameras, size_t count,
                                                              RenderPipelineCameraCallback callback,
                                                              uint64_t callbackData)
{
    ExecuteRenderPipeline(cameras, count, callback, callbackData);
    // Runs even when no pipeline was called, so one-frame renderers do not carry over to the next
    // frame. It must follow the call, which may still draw them.
    ClearCamerasIntermediateRenderers(cameras, count);
}
