// The client's operations where the main thread and the worker meet: frame begin and end with the
// wait for the previous present, presents, running a function on the render thread, flush and
// finish, the lost-device recovery, CPU fences, the calls that need the real device's answer at
// once, and display-list recording.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/XRDeviceModule.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <atomic>

namespace GfxDeviceClientFramesCpp
{
std::atomic<GfxDeviceClient::FrameEventHook> s_FrameEventHook{nullptr};
ProfilerMarker s_WaitForPresentMarker;
bool s_MarkerCreated = false;

ProfilerMarker& WaitForPresentMarker()
{
    // Main thread only (the one that records), so a plain flag keeps the marker linked once.
    if (!s_MarkerCreated)
    {
        s_MarkerCreated = true;
        ProfilerMarker::Create(s_WaitForPresentMarker, kProfilerCategoryRender, GfxDeviceClient::kPresentWaitMarkerName,
                               0);
    }
    return s_WaitForPresentMarker;
}

void NotifyFrameTiming(int32_t event)
{
    if (GfxDeviceClient::FrameEventHook hook = s_FrameEventHook.load(std::memory_order_acquire))
        hook(event);
}

// The next fence id after last: 0 is never handed out, also across the wrap.
uint32_t NextFence(uint32_t last)
{
    const uint32_t next = last + 1;
    return next == 0 ? 1 : next;
}
} // namespace GfxDeviceClientFramesCpp

ProfilerMarker& GfxDeviceClient::GetPresentWaitMarker()
{
    return GfxDeviceClientFramesCpp::WaitForPresentMarker();
}

void GfxDeviceClient::SetLastCPUFenceForTests(uint32_t fence)
{
    m_LastCPUFence = fence;
    m_DeviceWorker->SetPassedFencesForTests(fence);
}

void GfxDeviceClient::SetFrameEventHook(FrameEventHook hook)
{
    GfxDeviceClientFramesCpp::s_FrameEventHook.store(hook, std::memory_order_release);
}

// --- frames and presents ---

void GfxDeviceClient::WaitForPreviousPresent()
{
    using namespace GfxDeviceClientFramesCpp;
    if (IXRDeviceModule* xr = GetXRDeviceModule(); xr != nullptr && xr->WaitForPresent())
        return;
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::WaitForPresent);
    if (!m_PresentPending)
        return;
    const ProfilerMarkerScope marker(WaitForPresentMarker());
    NotifyFrameTiming(kFrameEventPresentWaitBegin);
    m_DeviceWorker->WaitForPresent();
    NotifyFrameTiming(kFrameEventPresentWaitEnd);
    m_PresentPending = false;
    FollowPresentedBackBuffer();
}

void GfxDeviceClient::BeginFrame()
{
    SetInsideFrame(true);
    MarkStateChanged();
    if (m_Serialize)
    {
        if (GetPresentWaitMode() == 0)
            WaitForPreviousPresent();
        WriteCommand(GfxCommand::BeginFrame);
    }
    else
    {
        m_RealDevice->BeginFrame();
    }
    // The real device answers this from any thread; the copy spares callers the worker.
    m_RenderTargetCacheKey = m_RealDevice->GetRenderTargetCacheKey();
}

void GfxDeviceClient::EndFrame()
{
    if (!IsInsideFrame())
        return;
    SetInsideFrame(false);
    MarkStateChanged();
    if (!m_Serialize)
    {
        m_RealDevice->EndFrame();
        return;
    }
    if (GetPresentWaitMode() == 1)
        WaitForPreviousPresent();
    WriteCommand(GfxCommand::EndFrame);
}

void GfxDeviceClient::PresentFrame()
{
    PresentFrameWithParam(-1);
}

void GfxDeviceClient::PresentFrameWithParam(int32_t value)
{
    // A presented back buffer's contents are gone.
    m_BackBufferColor->contentsState = SurfaceContentsState::Unknown;
    m_BackBufferDepth->contentsState = SurfaceContentsState::Unknown;
    if (!m_Serialize)
    {
        const uint32_t backBufferChanges = m_RealDevice->GetBackBufferChangeCount();
        if (value == -1)
            m_RealDevice->PresentFrame();
        else
            m_RealDevice->PresentFrameWithParam(value);
        const RenderSurfaceBase* color = m_RealDevice->GetBackBufferColorSurface().object;
        const RenderSurfaceBase* depth = m_RealDevice->GetBackBufferDepthSurface().object;
        if (m_RealDevice->GetBackBufferChangeCount() != backBufferChanges && color != nullptr && depth != nullptr)
            TakeBackBufferSizes(*color, *depth);
        return;
    }
    // Only a present recorded while none is pending makes the worker signal, so each wait at a
    // frame boundary consumes exactly one signal.
    GfxCmdPresentFrame present;
    present.record.signal = m_PresentPending ? 0 : 1;
    present.record.argument = value;
    m_PresentPending = true;
    present.record.presentCount = ++m_PresentCount;
    WriteCommand(GfxCommand::PresentFrame, present);
    SubmitCommands();
}

void GfxDeviceClient::RunOnRenderThread(GfxRenderThreadCallback callback)
{
    if (!m_Serialize)
    {
        callback(*this, true);
        return;
    }
    callback(*this, false);
    WriteCommand(GfxCommand::RunOnRenderThread, GfxCmdCallbackList{1});
    WriteArray(&callback, 1, sizeof(callback), 8);
    SubmitCommands();
}

void GfxDeviceClient::Flush()
{
    if (!m_Serialize)
    {
        m_RealDevice->Flush();
        return;
    }
    WriteCommand(GfxCommand::Flush);
    SubmitCommands();
}

void GfxDeviceClient::FinishRendering()
{
    // Only the worker's thread answers the wait: a display list recorded in mode 1 has none, so
    // there the real device finishes at once.
    if (!m_Threaded || !m_Serialize)
    {
        m_RealDevice->FinishRendering();
        return;
    }
    WriteQueueCommandAndWait(GfxCommand::FinishRendering);
}

void GfxDeviceClient::SubmitCommandBuffer()
{
    if (!m_Serialize)
    {
        m_RealDevice->SubmitCommandBuffer();
        return;
    }
    WriteCommand(GfxCommand::SubmitCommandBuffer);
    SubmitCommands();
}

// --- a lost device ---

bool GfxDeviceClient::IsValid() const
{
    return m_RealDevice == nullptr || m_RealDevice->IsValid();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValid())
        return true;
    EndGeometryJobsFrameWork(*this);
    const bool frameWasOpen = IsInsideFrame();
    if (frameWasOpen)
        EndFrame();
    bool handled = false;
    {
        const OwnershipScope scope(*this);
        handled = m_RealDevice->HandleInvalidState();
    }
    if (frameWasOpen && handled)
    {
        BeginFrame();
        return true;
    }
    return handled;
}

// --- CPU fences ---

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    // Always the command queue: the worker's count must follow the fences in the order handed out,
    // which a display list replayed later (or twice) would break.
    ThreadedStreamBuffer& queue = *m_RecordingContexts[0].queue;
    GfxWriteItem(queue, static_cast<uint32_t>(GfxCommand::InsertCPUFence), 4);
    queue.SubmitWrite();
    m_LastCPUFence = GfxDeviceClientFramesCpp::NextFence(m_LastCPUFence);
    return m_LastCPUFence;
}

bool GfxDeviceClient::IsFenceDone(uint32_t fence)
{
    if (!m_Threaded)
        return true;
    return m_DeviceWorker->IsFenceDone(fence);
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // A fence never handed out would never pass: waiting for it would block for good.
    QUARN_LOG_RETURN_VOID_IF(static_cast<int32_t>(fence - m_LastCPUFence) > 0, kModeError,
                             "CPU fence is invalid or very old!", "Runtime/GfxDevice/threaded/GfxDeviceClient", 0);
    m_DeviceWorker->WaitOnCPUFence(fence);
}

// --- the real device's answers, on the calling thread ---

void* GfxDeviceClient::GetNativeGfxDevice()
{
    return Forward(GfxClientFamily::Other, [](GfxDevice& real) { return real.GetNativeGfxDevice(); });
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    return Forward(GfxClientFamily::Other,
                   [texture](GfxDevice& real) { return real.GetNativeTexturePointer(texture); });
}

void* GfxDeviceClient::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    return Forward(GfxClientFamily::Other, [buffer](GfxDevice& real) { return real.GetNativeBufferPointer(buffer); });
}

uint32_t GfxDeviceClient::GetRenderTargetCacheKey()
{
    return m_RenderTargetCacheKey;
}

// --- display-list recording ---

bool GfxDeviceClient::BeginRecording()
{
    QUARN_FAIL_RETURN_IF(m_RecordingDepth != 0, false, "BeginRecording inside a recording");
    const ClientRecordingContext& parent = *m_CurrentContext;
    SetCurrentRecordingContext(1);
    ClientRecordingContext& context = *m_CurrentContext;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        context.activeStages[stage] = parent.activeStages[stage];
    context.shadersSet = false;
    // A list that never sets the bits gives back, when called, those it started with.
    context.stencilRefBits = parent.stencilRefBits;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** out, const ShaderPropertySheet* properties)
{
    if (out != nullptr)
        *out = nullptr;
    QUARN_FAIL_RETURN_IF(m_RecordingDepth == 0, false, "EndRecording without BeginRecording");
    WriteCommand(GfxCommand::DisplayListEnd);
    ClientRecordingContext& context = *m_CurrentContext;
    const bool notCacheable = context.notCacheable;
    ThreadedStreamBuffer& recorded = *context.queue;
    ThreadedDisplayList* list = QUARN_NEW_ARGS(ThreadedDisplayList, kMemGfxDevice, kMemGfxDevice, *this,
                                               recorded.GetReadBuffer(), recorded.GetDataSize(), context);
    // The context is empty for the next list.
    recorded.ResetWriter();
    for (int32_t kind = 0; kind < kDisplayListPatchKindCount; ++kind)
    {
        context.patches[kind].clear();
        context.patchTotals[kind] = 0;
    }
    context.notCacheable = false;
    context.shadersSet = false;
    context.stencilRefBits = 0;
    SetCurrentRecordingContext(0);
    // The recorded work is performed now, once.
    list->Call(properties);
    if (notCacheable || out == nullptr)
    {
        // Released after its one call: a call in flight holds it until the worker replayed it.
        list->Release();
        return !notCacheable;
    }
    *out = list;
    return true;
}
