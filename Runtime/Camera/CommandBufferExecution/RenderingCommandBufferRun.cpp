// A buffer's run (the per-execution state set up around its commands) and an event list's run: its
// buffers whose mask meets the caller's, each run in list order.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecute.h"

#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferState.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/Profiler/ProfilerMarker.h"

void ExecuteCommandBuffer(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
                          bool keepState, dynamic_array<TempRTPair>* externalTemporaries, int32_t queueType,
                          RenderTexture* cameraTargetOverride)
{
    buffer.CountExecution();
    RenderingCommandBufferState state;
    state.SetupForExecution(buffer, queue, externalTemporaries, cameraTargetOverride);
    ExecuteCommands(buffer, passContext, queue, state, keepState, queueType);
    state.Cleanup();
}

void ExecuteEventCommandBuffers(const RenderingEvents& events, int32_t event, uint32_t mask,
                                ShaderPassContext& passContext, RenderNodeQueue& queue, const ProfilerMarker* markers)
{
    if (event < 0 || event >= events.GetEventCount() || events.GetCommandBuffers(event).empty())
        return;
    GfxDevice& device = GetGfxDevice();
    ProfilerMarkerScope cpuScope(markers[event]);
    GfxProfileScope gpuScope(device, markers[event]);
    // A copy with references: a buffer may leave the list (or be released by its script) while it runs.
    dynamic_array<RenderingCommandBuffer*> buffers(events.GetCommandBuffers(event), kMemTempAlloc);
    dynamic_array<uint32_t> masks(events.GetMasks(event), kMemTempAlloc);
    for (RenderingCommandBuffer* buffer : buffers)
        buffer->AddRef();
    for (size_t i = 0; i < buffers.size(); ++i)
        if ((masks[i] & mask) != 0)
            ExecuteCommandBuffer(*buffers[i], passContext, queue, false, nullptr, buffers[i]->GetQueueType(), nullptr);
    for (RenderingCommandBuffer* buffer : buffers)
        buffer->Release();
}

void ExecuteLightEventCommandBuffers(const RenderingEvents& events, LightEvent event, uint32_t mask,
                                     ShaderPassContext& passContext)
{
    if (events.GetCommandBuffers(event).empty())
        return;
    RenderNodeQueue queue(kMemTempAlloc);
    ExecuteEventCommandBuffers(events, event, mask, passContext, queue, GetLightEventMarkers());
}
