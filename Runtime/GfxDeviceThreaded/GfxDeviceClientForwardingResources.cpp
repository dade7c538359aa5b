// The client's GfxDevice operations of the second half of the interface that it does not record:
// plug-in event ids, built-in state hand-overs. Each forwards to the real device (Forward), except
// the render jobs, which run with the client. Texture creation off the main thread, the reserved
// slots, the surfaces' texture IDs, the real device's thread and fence releases keep the device
// defaults (nothing, 0 or null) without taking the device from the worker; the first reserved query
// asks the real device directly. Frames, presents, CPU fences and native pointers: ...Frames.cpp;
// upload requests, GPU fences, surface wrappers: ...UploadsAndFences.cpp; compute, procedural draws
// and asynchronous readback: GfxDeviceClientCompute.cpp.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

// Const operations forward too: taking the device is not a change callers can see.
#define QUARN_CLIENT_FORWARD(expression)                                                                               \
    return const_cast<GfxDeviceClient*>(this)->Forward(GfxClientFamily::Other,                                         \
                                                       [&](GfxDevice& real) -> decltype(auto)                          \
                                                       { return real.expression; })

void GfxDeviceClient::EnsureRenderSurfaceTextureID(RenderSurfaceBase* surface)
{
}

void GfxDeviceClient::ReplaceTexture(TextureID oldTexture, TextureID newTexture)
{
    QUARN_CLIENT_FORWARD(ReplaceTexture(oldTexture, newTexture));
}

bool GfxDeviceClient::SupportsThreadedTextureCreation(TextureID texture, TextureDimension dim, int32_t width,
                                                      int32_t height, int32_t format, bool* idInUse, bool* supported)
{
    return false;
}

TextureCreationDesc* GfxDeviceClient::CreateTextureCreationDesc(TextureID texture, TextureDimension dim,
                                                                const void* data, int32_t width, int32_t height,
                                                                int32_t format)
{
    return nullptr;
}

bool GfxDeviceClient::CreateTextureFromDesc(TextureCreationDesc* desc, PreparedTexture** out)
{
    return GfxDevice::CreateTextureFromDesc(desc, out);
}

void GfxDeviceClient::DestroyTextureCreationDesc(TextureCreationDesc* desc)
{
}

void GfxDeviceClient::DestroyPreparedTexture(PreparedTexture*& texture)
{
}

void GfxDeviceClient::IntegratePreparedTexture(PreparedTexture* texture)
{
}

void GfxDeviceClient::ReservedOperation1()
{
}

void GfxDeviceClient::ReservedOperation2()
{
}

int32_t GfxDeviceClient::ReservedOperation3()
{
    return 0;
}

void GfxDeviceClient::ReservedOperation4()
{
}

void GfxDeviceClient::ReservedOperation5()
{
}

void GfxDeviceClient::ReservedOperation6()
{
}

int32_t GfxDeviceClient::ReservedOperation7()
{
    return 0;
}

int32_t GfxDeviceClient::NextPluginEventID()
{
    QUARN_CLIENT_FORWARD(NextPluginEventID());
}

void GfxDeviceClient::OnBufferReleased(void* bufferData)
{
    QUARN_CLIENT_FORWARD(OnBufferReleased(bufferData));
}

bool GfxDeviceClient::ReservedQuery1()
{
    return m_RealDevice != nullptr && m_RealDevice->ReservedQuery1();
}

intptr_t GfxDeviceClient::ReservedQuery2()
{
    return 0;
}

void GfxDeviceClient::SaveBuiltinParamState(BuiltinParamState& state) const
{
    QUARN_CLIENT_FORWARD(SaveBuiltinParamState(state));
}

void GfxDeviceClient::RestoreBuiltinParamState(const BuiltinParamState& state)
{
    QUARN_CLIENT_FORWARD(RestoreBuiltinParamState(state));
}

void GfxDeviceClient::SetRealDeviceThread(ThreadId thread)
{
}

// The jobs draw through the client itself, as the main thread does: what they are given (state
// objects, buffers' mappings, prepared values) is the client's, never the real device's.
void GfxDeviceClient::ExecuteRenderJobs(int32_t count, GfxRenderJobFunc function, GfxRenderJob* jobs, void* userData,
                                        JobFence& fence)
{
    GfxDevice::ExecuteRenderJobs(count, function, jobs, userData, fence);
}

intptr_t GfxDeviceClient::ReservedQuery3()
{
    QUARN_CLIENT_FORWARD(ReservedQuery3());
}

GfxDeviceClient* GfxDeviceClient::GetPreparedThreadedDeviceClient()
{
    QUARN_CLIENT_FORWARD(GetPreparedThreadedDeviceClient());
}

void GfxDeviceClient::CreateGPUFence(GPUFence* fence)
{
    QUARN_CLIENT_FORWARD(CreateGPUFence(fence));
}

void GfxDeviceClient::ReleaseGPUFence(uint64_t fence)
{
}

#undef QUARN_CLIENT_FORWARD
