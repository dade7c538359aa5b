// The client's asynchronous-upload requests, GPU fences and render-surface wrappers. Upload requests
// and fences go to the worker in order with the commands around them; the upload settings are read
// when the request is recorded (the caller may change them at once). A recorded fence command holds
// one reference on its fence, dropped by the worker after the real device ran it, so the fence
// outlives the command; a display list around one runs once and is not kept (a replay would drop a
// reference nobody took). Wrappers are the client's own surfaces over a real device's surface: made,
// filled and freed here, never recorded.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/AsyncUploadHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/ClientRenderSurface.h"

#include <cstring>

namespace GfxDeviceClientUploadsAndFencesCpp
{
static_assert(sizeof(AsyncUploadSettings) == sizeof(GfxCmdTwoWords::Rec) && sizeof(AsyncUploadSettings) == 8,
              "the upload settings travel as 8 bytes");

GfxCmdTwoWords::Rec SettingsWords(const AsyncUploadSettings& settings)
{
    GfxCmdTwoWords::Rec words;
    std::memcpy(static_cast<void*>(&words), &settings, sizeof(words));
    return words;
}

uint64_t SettingsValue(const AsyncUploadSettings& settings)
{
    uint64_t value = 0;
    std::memcpy(&value, static_cast<const void*>(&settings), sizeof(value));
    return value;
}

void AddFenceReference(GPUFence* fence)
{
    if (void (*hook)(GPUFence*) = GetGfxDeviceServiceHooks().addGPUFenceReference)
        hook(fence);
}
} // namespace GfxDeviceClientUploadsAndFencesCpp

void GfxDeviceClient::ProcessAsyncUploads(int32_t timeSliceMilliseconds, const AsyncUploadSettings& settings)
{
    if (!m_Serialize)
        return m_RealDevice->ProcessAsyncUploads(timeSliceMilliseconds, settings);
    WriteCommand(GfxCommand::ProcessAsyncUploads);
    WritePayload(GfxCmdProcessAsyncUploads{timeSliceMilliseconds,
                                           GfxDeviceClientUploadsAndFencesCpp::SettingsWords(settings)});
    SubmitCommands();
}

// The caller reads the request's state when this returns (a mesh then takes its uploaded
// buffers): with a worker, the client waits until the worker has run the wait.
void GfxDeviceClient::WaitForAsyncUpload(uint64_t requestFirst, uint64_t requestSecond,
                                         const AsyncUploadSettings& settings)
{
    if (!RecordsAndWaits())
        return m_RealDevice->WaitForAsyncUpload(requestFirst, requestSecond, settings);
    GfxCmdWaitForAsyncUpload command;
    command.record.first = requestFirst;
    command.record.second = reinterpret_cast<const void*>(static_cast<uintptr_t>(requestSecond));
    command.settings = GfxDeviceClientUploadsAndFencesCpp::SettingsValue(settings);
    RecordAndWait(
        [&]
        {
            WriteCommand(GfxCommand::WaitForAsyncUpload, command);
        });
}

void GfxDeviceClient::InsertGPUFence(GPUFence* fence, int32_t a, uint32_t b)
{
    if (!m_Serialize)
        return m_RealDevice->InsertGPUFence(fence, a, b);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::InsertGPUFence, GfxCmdInsertGPUFence{fence, a, b});
    GfxDeviceClientUploadsAndFencesCpp::AddFenceReference(fence);
    SubmitCommands();
}

void GfxDeviceClient::WaitOnGPUFence(GPUFence* fence, uint32_t stage)
{
    if (!m_Serialize)
        return m_RealDevice->WaitOnGPUFence(fence, stage);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::WaitOnGPUFence, GfxCmdWaitOnGPUFence{fence, stage});
    GfxDeviceClientUploadsAndFencesCpp::AddFenceReference(fence);
}

void* GfxDeviceClient::AllocRenderSurfaceWrapper()
{
    ClientRenderSurface* wrapper = NewClientSurface(false, kMemGfxDevice);
    return wrapper;
}

void GfxDeviceClient::InitRenderSurfaceWrapper(void** out, RenderSurfaceBase* surface, int32_t value)
{
    if (out == nullptr || *out == nullptr)
        return;
    ClientRenderSurface* wrapper = static_cast<ClientRenderSurface*>(*out);
    if (surface != nullptr)
        std::memcpy(static_cast<RenderSurfaceBase*>(wrapper), surface, sizeof(RenderSurfaceBase));
    wrapper->realSurface = surface;
    wrapper->reserved = static_cast<uint32_t>(value);
    wrapper->contentsState = SurfaceContentsState::Unknown;
}

void GfxDeviceClient::FreeRenderSurfaceWrapper(void*& wrapper)
{
    if (wrapper != nullptr)
        FreeClientSurface(static_cast<ClientRenderSurface*>(wrapper), kMemGfxDevice);
    wrapper = nullptr;
}
