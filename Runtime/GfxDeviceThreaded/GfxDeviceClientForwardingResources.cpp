// The client's GfxDevice operations of the second half of the interface that it does not record:
// plug-in event ids, compute, procedural draws, built-in state hand-overs. Each forwards to the real
// device (Forward), except the render jobs, which run with the client. Texture creation off the main
// thread, the reserved slots, the surfaces' texture IDs, compute uniforms, the real device's thread
// and fence releases keep the device defaults (nothing, 0 or null) without taking the device from
// the worker; the first reserved query asks the real device directly. Frames, presents, CPU fences
// and the native pointers are in GfxDeviceClientFrames.cpp; upload requests, GPU fences and surface
// wrappers in GfxDeviceClientUploadsAndFences.cpp.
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

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset)
{
    QUARN_CLIENT_FORWARD(SetComputeBufferData(buffer, data, size, offset));
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID* buffer, void* destination, size_t size, size_t offset)
{
    QUARN_CLIENT_FORWARD(GetComputeBufferData(buffer, destination, size, offset));
}

void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID* buffer, uint32_t value)
{
    QUARN_CLIENT_FORWARD(SetComputeBufferCounterValue(buffer, value));
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID* source, ComputeBufferID* destination,
                                             uint32_t destinationOffset)
{
    QUARN_CLIENT_FORWARD(CopyComputeBufferCount(source, destination, destinationOffset));
}

void GfxDeviceClient::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    QUARN_CLIENT_FORWARD(CopyBuffer(source, destination));
}

AsyncReadbackData* GfxDeviceClient::CreateAsyncReadbackData()
{
    QUARN_CLIENT_FORWARD(CreateAsyncReadbackData());
}

void GfxDeviceClient::DeleteAsyncReadbackData(AsyncReadbackData*& data)
{
    QUARN_CLIENT_FORWARD(DeleteAsyncReadbackData(data));
}

void GfxDeviceClient::RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    QUARN_CLIENT_FORWARD(RequestAsyncReadback(data, request));
}

void GfxDeviceClient::UpdateAsyncReadback(AsyncReadbackData* data, bool wait)
{
    QUARN_CLIENT_FORWARD(UpdateAsyncReadback(data, wait));
}

// The client keeps whether random-write targets are set (HasRandomWriteTargets answers from it).
void GfxDeviceClient::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    m_RandomWriteTargets = true;
    QUARN_CLIENT_FORWARD(SetRandomWriteTargetTexture(index, texture));
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID* buffer)
{
    m_RandomWriteTargets = true;
    QUARN_CLIENT_FORWARD(SetRandomWriteTargetBuffer(index, buffer));
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTargets = false;
    QUARN_CLIENT_FORWARD(ClearRandomWriteTargets());
}

ComputeProgram* GfxDeviceClient::CreateComputeProgram(const void* code, size_t size, const char* name)
{
    QUARN_CLIENT_FORWARD(CreateComputeProgram(code, size, name));
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgram*& program)
{
    QUARN_CLIENT_FORWARD(DestroyComputeProgram(program));
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgram* program, ComputeProgramResources* resources)
{
    QUARN_CLIENT_FORWARD(ResolveComputeProgramResources(program, resources));
}

void GfxDeviceClient::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, uint64_t* outIDs)
{
    QUARN_CLIENT_FORWARD(CreateComputeConstantBuffers(count, sizes, outIDs));
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int32_t count, const uint64_t* ids)
{
    QUARN_CLIENT_FORWARD(DestroyComputeConstantBuffers(count, ids));
}

void GfxDeviceClient::SetComputeUniform(ComputeProgram* program, int32_t parameter, size_t size, const void* data)
{
}

void GfxDeviceClient::UploadComputeConstants(int32_t count, const uint64_t* ids, const void* data)
{
    QUARN_CLIENT_FORWARD(UploadComputeConstants(count, ids, data));
}

void GfxDeviceClient::SetComputeResources(const ComputeProgramResources& resources)
{
    QUARN_CLIENT_FORWARD(SetComputeResources(resources));
}

void GfxDeviceClient::SetComputeProgram(ComputeProgram* program)
{
    QUARN_CLIENT_FORWARD(SetComputeProgram(program));
}

void GfxDeviceClient::DispatchCompute(ComputeProgram* program, int32_t groupsX, int32_t groupsY, int32_t groupsZ)
{
    QUARN_CLIENT_FORWARD(DispatchCompute(program, groupsX, groupsY, groupsZ));
}

void GfxDeviceClient::DispatchComputeIndirect(ComputeProgram* program, ComputeBufferID* arguments, uint32_t offset)
{
    QUARN_CLIENT_FORWARD(DispatchComputeIndirect(program, arguments, offset));
}

void GfxDeviceClient::ExecuteAsyncComputeCommandBuffer(void* commandBuffer)
{
    QUARN_CLIENT_FORWARD(ExecuteAsyncComputeCommandBuffer(commandBuffer));
}

void GfxDeviceClient::DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, uint32_t instanceCount)
{
    QUARN_CLIENT_FORWARD(DrawProceduralNullGeometry(topology, vertexCount, instanceCount));
}

void GfxDeviceClient::DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID* arguments, uint32_t offset)
{
    QUARN_CLIENT_FORWARD(DrawProceduralIndirect(topology, arguments, offset));
}

void GfxDeviceClient::DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                                            uint32_t instanceCount)
{
    QUARN_CLIENT_FORWARD(DrawProceduralIndexed(indexBuffer, topology, indexCount, instanceCount));
}

void GfxDeviceClient::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                                    ComputeBufferID* arguments, uint32_t offset)
{
    QUARN_CLIENT_FORWARD(DrawProceduralIndexedIndirect(indexBuffer, topology, arguments, offset));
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
