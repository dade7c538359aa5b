// The worker's replay of each command: read the payload as GfxCommands.h lays it out, call the real
// device, then release, answer or end the run as the command asks. A command whose replay needs a
// client-side object of its own family (client render surfaces, compute programs, readback requests,
// display lists, the dynamic vertex buffer's chunks), shared objects with their reference counts
// (property sheets, mesh data, GPU fences), an argument record the device interface leaves opaque
// (render-target and render-pass setups, sampling parameters, batch setups) or arguments that the
// interface's operation does not take as the stream carries them has no handler: it is reported as
// not handled.
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/ClientDeviceStates.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

namespace GfxDeviceWorkerCommandsCpp
{
constexpr const char* kWorkerSourceFile = "./Runtime/GfxDevice/threaded/GfxDeviceWorker";
constexpr int kBufferWriteRangeLine = 1983;
// Region arrays up to this count are built on the worker's stack.
constexpr uint32_t kStackRegions = 124;

template <class Payload> Payload Read(ThreadedStreamBuffer& queue)
{
    return GfxReadPayload<Payload>(queue);
}

template <class T> const T* ReadArray(ThreadedStreamBuffer& queue, size_t count)
{
    constexpr uint32_t alignment = alignof(T) >= 8 ? 8u : 4u;
    return static_cast<const T*>(GfxReadArray(queue, count, sizeof(T), alignment));
}

const char* ReadText(ThreadedStreamBuffer& queue, uint32_t length)
{
    return static_cast<const char*>(GfxReadArray(queue, length, 1, 4));
}

uint64_t JoinWords(uint32_t low, uint32_t high)
{
    return static_cast<uint64_t>(low) | (static_cast<uint64_t>(high) << 32);
}

template <class T> T* PointerFrom(uint64_t value)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
}
} // namespace GfxDeviceWorkerCommandsCpp

void GfxDeviceWorker::EndBufferWrite(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerCommandsCpp;
    const GfxCmdEndBufferWrite::Rec record = Read<GfxCmdEndBufferWrite>(queue).record;
    // The block is read whatever the range says, so that the reader stays in step.
    const void* data = ReadDataBlock(queue, record.size, false);
    const uint64_t capacity = record.buffer != nullptr ? record.buffer->GetSize() : 0;
    if (capacity < record.offset + record.size || capacity < record.offset || capacity < record.size)
    {
        LogWithMode(kModeError, "Illegal offset/size in BeginBufferWrite()", kWorkerSourceFile, kBufferWriteRangeLine);
    }
    else if (void* target = m_RealDevice->BeginBufferWrite(record.buffer, record.offset, record.size))
    {
        if (record.size != 0)
            memcpy(target, data, record.size);
        m_RealDevice->EndBufferWrite(record.buffer, record.size);
    }
    ReleaseDataBlock(queue);
}

void GfxDeviceWorker::UpdateBufferRegions(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerCommandsCpp;
    const GfxCmdUpdateBufferRegions::Rec record = Read<GfxCmdUpdateBufferRegions>(queue).record;
    GfxBuffer* buffer = PointerFrom<GfxBuffer>(record.buffer);
    if (record.count == 0)
    {
        m_RealDevice->UpdateBufferRegions(buffer, nullptr, 0, record.rangeStart, record.rangeEnd);
        return;
    }
    if ((record.flags & kGfxDataByAddress) != 0)
    {
        const void* regions = ReadDataBlock(queue, static_cast<size_t>(record.count) * sizeof(GfxBufferRegion), true);
        m_RealDevice->UpdateBufferRegions(buffer, static_cast<const GfxBufferRegion*>(regions),
                                          static_cast<int32_t>(record.count), record.rangeStart, record.rangeEnd);
        ReleaseDataBlock(queue);
        return;
    }
    // The block: count {offset, size} pairs, then the regions' bytes one after another.
    const uint64_t total = Read<GfxCmdUInt64>(queue).value;
    const uint8_t* block = static_cast<const uint8_t*>(ReadDataBlock(queue, total, false));
    GfxBufferRegion stackRegions[kStackRegions];
    GfxBufferRegion* regions = stackRegions;
    if (record.count > kStackRegions)
        regions = static_cast<GfxBufferRegion*>(
            QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(GfxBufferRegion) * record.count, alignof(GfxBufferRegion)));
    const uint8_t* bytes = block + static_cast<size_t>(record.count) * 8;
    for (uint32_t i = 0; i < record.count; ++i)
    {
        uint32_t pair[2];
        memcpy(pair, block + static_cast<size_t>(i) * 8, sizeof(pair));
        regions[i].offset = pair[0];
        regions[i].size = pair[1];
        regions[i].data = bytes;
        bytes += pair[1];
    }
    m_RealDevice->UpdateBufferRegions(buffer, regions, static_cast<int32_t>(record.count), record.rangeStart,
                                      record.rangeEnd);
    if (regions != stackRegions)
        QUARN_FREE(kMemTempAlloc, regions);
    ReleaseDataBlock(queue);
}

void GfxDeviceWorker::UpdateConstantBuffers(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerCommandsCpp;
    GfxCmdUpdateConstantBuffers::Rec record = Read<GfxCmdUpdateConstantBuffers>(queue).record;
    void* const* data = ReadArray<void*>(queue, record.count);
    const uint64_t* ids = ReadArray<uint64_t>(queue, record.count);
    const uint64_t* sizes = ReadArray<uint64_t>(queue, record.count);
    // Jobs fill the blocks: they must be done before the device reads them.
    if (record.fence.HasJob())
        SyncFence(record.fence);
    for (uint64_t i = 0; i < record.count; ++i)
    {
        m_RealDevice->UpdateConstantBuffer(ids[i], data[i], sizes[i]);
        QUARN_FREE(kMemTempJobAlloc, data[i]);
    }
}

void GfxDeviceWorker::RunCallbackList(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerCommandsCpp;
    const uint64_t count = Read<GfxCmdCallbackList>(queue).value;
    const GfxRenderThreadCallback* callbacks = ReadArray<GfxRenderThreadCallback>(queue, count);
    for (uint64_t i = 0; i < count; ++i)
        callbacks[i](*m_RealDevice, true);
}

bool GfxDeviceWorker::ExecuteCommand(uint32_t commandId, ThreadedStreamBuffer& queue, int& result)
{
    using namespace GfxDeviceWorkerCommandsCpp;
    GfxDevice& device = *m_RealDevice;
    switch (static_cast<GfxCommand>(commandId))
    {
    // --- render state ---
    case GfxCommand::InvalidateState:
        device.InvalidateState();
        return true;
    case GfxCommand::SetMaxBufferedFrames:
        device.SetMaxBufferedFrames(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::Clear:
    {
        const GfxCmdClear::Rec clear = Read<GfxCmdClear>(queue).record;
        device.Clear(clear.flags, clear.color, clear.depth, clear.stencil);
        return true;
    }
    case GfxCommand::SetUserBackfaceMode:
        device.SetUserBackfaceMode(Read<GfxCmdBool>(queue).value != 0);
        return true;
    case GfxCommand::SetForceCullMode:
        device.SetForceCullMode(static_cast<CullMode>(Read<GfxCmdInt>(queue).value));
        return true;
    case GfxCommand::SetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(Read<GfxCmdBool>(queue).value != 0);
        return true;
    case GfxCommand::BlendBarrier:
        device.BlendBarrier();
        return true;
    case GfxCommand::CreateBlendState:
    {
        ClientBlendState* state = Read<GfxCmdBlendState>(queue).state;
        state->realState = device.CreateBlendState(state->sourceState);
        return true;
    }
    case GfxCommand::CreateDepthState:
    {
        ClientDepthState* state = Read<GfxCmdDepthState>(queue).state;
        state->realState = device.CreateDepthState(state->sourceState);
        return true;
    }
    case GfxCommand::CreateStencilState:
    {
        ClientStencilState* state = Read<GfxCmdStencilStateObject>(queue).state;
        state->realState = device.CreateStencilState(state->sourceState);
        return true;
    }
    case GfxCommand::CreateRasterState:
    {
        ClientRasterState* state = Read<GfxCmdRasterState>(queue).state;
        state->realState = device.CreateRasterState(state->sourceState);
        return true;
    }
    case GfxCommand::SetBlendState:
        device.SetBlendState(Read<GfxCmdBlendState>(queue).state->realState);
        return true;
    case GfxCommand::SetDepthState:
        device.SetDepthState(Read<GfxCmdDepthState>(queue).state->realState);
        return true;
    case GfxCommand::SetStencilState:
    {
        const GfxCmdSetStencilState stencil = Read<GfxCmdSetStencilState>(queue);
        device.SetStencilState(stencil.state->realState, static_cast<int32_t>(stencil.reference));
        return true;
    }
    case GfxCommand::SetRasterState:
        device.SetRasterState(Read<GfxCmdRasterState>(queue).state->realState);
        return true;
    case GfxCommand::SetSRGBWrite:
        device.SetSRGBWrite(Read<GfxCmdBool>(queue).value != 0);
        return true;
    case GfxCommand::SetWorldMatrix:
        device.SetWorldMatrix(Read<GfxCmdMatrix>(queue).matrix);
        return true;
    case GfxCommand::SetViewMatrix:
        device.SetViewMatrix(Read<GfxCmdMatrix>(queue).matrix);
        return true;
    case GfxCommand::SetProjectionMatrix:
        device.SetProjectionMatrix(Read<GfxCmdMatrix>(queue).matrix);
        return true;
    case GfxCommand::UpdateViewProjectionMatrix:
        device.UpdateViewProjectionMatrix();
        return true;
    case GfxCommand::SetStereoMatrix:
    {
        const GfxCmdSetStereoMatrix stereo = Read<GfxCmdSetStereoMatrix>(queue);
        device.SetStereoMatrix(static_cast<int32_t>(stereo.eye), static_cast<int32_t>(stereo.matrixType),
                               stereo.matrix);
        return true;
    }
    case GfxCommand::GetStereoViewProjectionMatrix:
        device.GetStereoViewProjectionMatrix(static_cast<int32_t>(Read<GfxCmdUInt>(queue).value));
        return true;
    case GfxCommand::SetSinglePassStereo:
        device.SetSinglePassStereo(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::PushStereoState:
        device.PushStereoState();
        return true;
    case GfxCommand::PopStereoState:
        device.PopStereoState();
        return true;
    case GfxCommand::SetNegativeScaleFlip:
        device.SetNegativeScaleFlip(Read<GfxCmdByte>(queue).value != 0);
        return true;
    case GfxCommand::SetViewport:
        device.SetViewport(Read<GfxCmdRect>(queue).rect);
        return true;
    case GfxCommand::SetStereoScissorRects:
        device.SetStereoScissorRects(Read<GfxCmdSetStereoScissorRects>(queue).rects);
        return true;
    case GfxCommand::SetScissorRect:
        device.SetScissorRect(Read<GfxCmdRect>(queue).rect);
        return true;
    case GfxCommand::DisableScissor:
        device.DisableScissor();
        return true;
    case GfxCommand::SetGlobalDepthBias:
    {
        const GfxCmdSetGlobalDepthBias bias = Read<GfxCmdSetGlobalDepthBias>(queue);
        device.SetGlobalDepthBias(bias.bias, bias.slopeBias);
        return true;
    }
    case GfxCommand::SetWireframe:
        device.SetWireframe(Read<GfxCmdBool>(queue).value != 0);
        return true;

    // --- textures, properties and programs ---
    case GfxCommand::SetTextures:
    {
        const GfxCmdBindings::Rec head = Read<GfxCmdBindings>(queue).record;
        const GfxTextureBinding* bindings = ReadArray<GfxTextureBinding>(queue, head.count);
        device.SetTextures(static_cast<ShaderStage>(head.stage), static_cast<int32_t>(head.count), bindings);
        return true;
    }
    case GfxCommand::SetShaderBuffers:
    {
        const GfxCmdBindings::Rec head = Read<GfxCmdBindings>(queue).record;
        const GfxShaderBufferBinding* bindings = ReadArray<GfxShaderBufferBinding>(queue, head.count);
        device.SetShaderBuffers(static_cast<ShaderStage>(head.stage), static_cast<int32_t>(head.count), bindings);
        return true;
    }
    case GfxCommand::DestroyGpuProgram:
        device.DestroyGpuProgram(static_cast<GpuProgram*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::DestroyGpuProgramParams:
        device.DestroyGpuProgramParams(
            static_cast<GpuProgramParameters*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::UpdateConstantBuffer:
    {
        const GfxCmdUpdateConstantBuffer::Rec update = Read<GfxCmdUpdateConstantBuffer>(queue).record;
        const void* data = update.size > 0 ? ReadDataBlock(queue, update.size, false) : nullptr;
        device.UpdateConstantBuffer(update.bufferID, data, update.size);
        if (update.size > 0)
            ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::SetConstantBuffers:
    {
        const uint64_t count = Read<GfxCmdSetConstantBuffers>(queue).count;
        const uint64_t* ids = ReadArray<uint64_t>(queue, count);
        const uint64_t* bindings = ReadArray<uint64_t>(queue, count);
        const int32_t stage = Read<GfxCmdInt>(queue).value;
        device.SetConstantBuffers(ids, bindings, static_cast<int32_t>(count), static_cast<ShaderStage>(stage));
        return true;
    }
    case GfxCommand::UpdateConstantBuffers:
        UpdateConstantBuffers(queue);
        return true;
    case GfxCommand::SetStereoConstantBuffers:
    {
        const GfxCmdSetStereoConstantBuffers::Rec stereo = Read<GfxCmdSetStereoConstantBuffers>(queue).record;
        device.SetStereoConstantBuffers(stereo.left, stereo.right, stereo.combined, stereo.size);
        return true;
    }
    case GfxCommand::CreateGpuProgram:
        ServeProgramRequests();
        return true;
    case GfxCommand::SetGpuProgramName:
    {
        const GfxCmdSetObjectName::Rec name = Read<GfxCmdSetObjectName>(queue).record;
        device.SetGpuProgramName(PointerFrom<GpuProgram>(name.object), ReadText(queue, name.length));
        return true;
    }

    // --- buffers and drawing ---
    case GfxCommand::SetBufferData:
    {
        const GfxCmdSetBufferData set = Read<GfxCmdSetBufferData>(queue);
        const size_t size = set.buffer != nullptr ? set.buffer->GetSize() : 0;
        const void* data =
            set.hasData != 0 ? ReadDataBlock(queue, size, (set.flags & kGfxDataByAddress) != 0) : nullptr;
        device.SetBufferData(set.buffer, data, size);
        if (set.hasData != 0)
            ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::ReleaseBuffer:
        device.ReleaseBuffer(static_cast<GfxBuffer*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::UpdateBuffer:
    {
        const GfxCmdUpdateBuffer::Rec update = Read<GfxCmdUpdateBuffer>(queue).record;
        const size_t size = update.buffer != nullptr ? update.buffer->GetSize() : 0;
        const void* data =
            update.hasData != 0 ? ReadDataBlock(queue, size, (update.flags & kGfxDataByAddress) != 0) : nullptr;
        device.UpdateBuffer(update.buffer, data);
        if (update.hasData != 0)
            ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::EndBufferWrite:
        EndBufferWrite(queue);
        return true;
    case GfxCommand::UpdateBufferRegions:
        UpdateBufferRegions(queue);
        return true;
    case GfxCommand::DrawBuffers:
    {
        const GfxCmdDrawBuffers::Rec draw = Read<GfxCmdDrawBuffers>(queue).record;
        GfxBuffer* const* streams = ReadArray<GfxBuffer*>(queue, draw.streamCount);
        const uint32_t* strides = draw.hasStrides != 0 ? ReadArray<uint32_t>(queue, draw.streamCount) : nullptr;
        const DrawBuffersRange* ranges = ReadArray<DrawBuffersRange>(queue, draw.drawCount);
        device.DrawBuffers(draw.indexBuffer, static_cast<GfxPrimitiveType>(draw.topology), streams, strides,
                           draw.streamCount, ranges, static_cast<int32_t>(draw.drawCount), draw.declaration);
        return true;
    }
    case GfxCommand::SetBufferName:
    {
        const GfxCmdSetObjectName::Rec name = Read<GfxCmdSetObjectName>(queue).record;
        device.SetBufferName(PointerFrom<GfxBuffer>(name.object), ReadText(queue, name.length));
        return true;
    }
    case GfxCommand::DrawProceduralNullGeometry:
    {
        const GfxCmdDrawProceduralNullGeometry draw = Read<GfxCmdDrawProceduralNullGeometry>(queue);
        device.DrawProceduralNullGeometry(static_cast<GfxPrimitiveType>(draw.topology), draw.vertexCount,
                                          draw.instanceCount);
        return true;
    }
    case GfxCommand::SetDrawBuffers:
        device.SetDrawBuffers(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::SetStereoRenderMode:
        device.SetStereoRenderMode(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::NotifyXRDevice:
    {
        const GfxCmdTwoWords::Rec words = Read<GfxCmdTwoWords>(queue).record;
        device.NotifyXRDevice(words.first, words.second);
        return true;
    }

    // --- geometry jobs and batches ---
    case GfxCommand::ExecuteGeometryJobs:
        device.ExecuteGeometryJobs(Read<GfxCmdUInt>(queue).value);
        return true;
    case GfxCommand::WaitGeometryJob:
    {
        GeometryJobFence fence = Read<GfxCmdUInt>(queue).value;
        device.WaitGeometryJob(fence);
        return true;
    }
    case GfxCommand::BeginDynamicGeometry:
    {
        const GfxCmdBeginDynamicGeometry::Rec begin = Read<GfxCmdBeginDynamicGeometry>(queue).record;
        device.BeginDynamicGeometry(begin.kind, begin.count, begin.elementSize);
        return true;
    }
    case GfxCommand::ScheduleGeometryJobs:
    {
        const GfxCmdScheduleGeometryJobs::Rec jobs = Read<GfxCmdScheduleGeometryJobs>(queue).record;
        const GeometryJobInstruction* instructions = ReadArray<GeometryJobInstruction>(queue, jobs.count);
        device.ScheduleGeometryJobs(jobs.function, instructions, jobs.count);
        return true;
    }
    case GfxCommand::BeginDynamicBatch:
    {
        const GfxCmdBeginDynamicBatch::Rec batch = Read<GfxCmdBeginDynamicBatch>(queue).record;
        device.BeginDynamicBatch(batch.shaderChannels, batch.channelMask, batch.vertexStride, batch.declaration,
                                 batch.vertexCount, batch.indexCount, static_cast<GfxPrimitiveType>(batch.topology));
        return true;
    }
    case GfxCommand::DynamicBatchMesh:
    {
        const GfxCmdDynamicBatchMesh::Rec mesh = Read<GfxCmdDynamicBatchMesh>(queue).record;
        device.DynamicBatchMesh(mesh.matrix, mesh.vertices, mesh.firstVertex, mesh.vertexCount, mesh.indices,
                                mesh.indexCount, JoinWords(mesh.sourceLayout[0], mesh.sourceLayout[1]),
                                JoinWords(mesh.transformFlags[0], mesh.transformFlags[1]));
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::EndDynamicBatch:
        device.EndDynamicBatch(Read<GfxCmdUInt>(queue).value);
        return true;
    case GfxCommand::IncrementDrawCounter:
        device.IncrementDrawCounter();
        return true;

    // --- skinning ---
    case GfxCommand::InitGPUSkinPoseBuffer:
        device.InitGPUSkinPoseBuffer(
            static_cast<GPUSkinPoseBuffer*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::DeleteGPUSkinPoseBuffer:
        device.DeleteGPUSkinPoseBuffer(
            static_cast<GPUSkinPoseBuffer*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::UpdateGPUSkinPoseBuffer:
    {
        const GfxCmdUpdatePoseBuffer update = Read<GfxCmdUpdatePoseBuffer>(queue);
        device.UpdateGPUSkinPoseBuffer(PointerFrom<GPUSkinPoseBuffer>(update.buffer), update.poses);
        return true;
    }
    case GfxCommand::UpdateComputeSkinPoseBuffer:
    {
        const GfxCmdUpdatePoseBuffer update = Read<GfxCmdUpdatePoseBuffer>(queue);
        device.UpdateComputeSkinPoseBuffer(PointerFrom<ComputeBufferID>(update.buffer), update.poses);
        return true;
    }

    // --- render surfaces ---
    case GfxCommand::SetBackBufferScale:
        device.SetBackBufferScale(*static_cast<const GfxBackBufferScale*>(Read<GfxCmdAddress>(queue).address));
        queue.ReleaseRead();
        return true;

    // --- textures ---
    case GfxCommand::UnregisterNativeTexture:
        device.UnregisterNativeTexture(TextureID(Read<GfxCmdUInt>(queue).value));
        return true;
    case GfxCommand::UploadTexture2D:
    {
        const auto words = Read<GfxCmdUploadTexture2D>(queue).record;
        const uint32_t* w = words.w;
        const void* data = ReadDataBlock(queue, w[2], (w[7] & kGfxDataByAddress) != 0);
        // The 64-bit value of w6 and w7 carries the mip count (w6) and the upload flags (w7), which the
        // device takes as two arguments.
        device.UploadTexture2D(TextureID(w[0]), static_cast<int32_t>(w[1]), data, w[2], static_cast<int32_t>(w[3]),
                               static_cast<int32_t>(w[4]), static_cast<int32_t>(w[5]), static_cast<int32_t>(w[6]), w[7],
                               static_cast<int32_t>(w[8]));
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTextureCube:
    {
        const auto words = Read<GfxCmdUploadTextureCube>(queue).record;
        const uint32_t* w = words.w;
        const void* data = ReadDataBlock(queue, w[1], (w[6] & kGfxDataByAddress) != 0);
        device.UploadTextureCube(TextureID(w[0]), data, w[1], w[2], static_cast<int32_t>(w[3]),
                                 static_cast<int32_t>(w[4]), static_cast<int32_t>(w[5]), w[6]);
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTexture3D:
    {
        const auto words = Read<GfxCmdUploadTexture3D>(queue).record;
        const uint32_t* w = words.w;
        const void* data = ReadDataBlock(queue, w[1], (w[7] & kGfxDataByAddress) != 0);
        device.UploadTexture3D(TextureID(w[0]), data, w[1], static_cast<int32_t>(w[2]), static_cast<int32_t>(w[3]),
                               static_cast<int32_t>(w[4]), static_cast<int32_t>(w[5]), JoinWords(w[6], w[7]));
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTexture2DArray:
    {
        const GfxCmdUploadTexture2DArray::Rec upload = Read<GfxCmdUploadTexture2DArray>(queue).record;
        const void* data =
            ReadDataBlock(queue, upload.sliceSize * upload.sliceCount, (upload.flags & kGfxDataByAddress) != 0);
        device.UploadTexture2DArray(TextureID(upload.texture), data, upload.sliceSize,
                                    static_cast<int32_t>(upload.width), static_cast<int32_t>(upload.height),
                                    static_cast<int32_t>(upload.sliceCount), static_cast<int32_t>(upload.format),
                                    static_cast<int32_t>(upload.mipCount), upload.flags);
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTextureCubeArray:
    {
        const GfxCmdUploadTextureCubeArray::Rec upload = Read<GfxCmdUploadTextureCubeArray>(queue).record;
        const void* data =
            ReadDataBlock(queue, upload.faceSize * upload.cubeCount * 6, (upload.flags & kGfxDataByAddress) != 0);
        device.UploadTextureCubeArray(TextureID(upload.texture), data, upload.faceSize,
                                      static_cast<int32_t>(upload.size), static_cast<int32_t>(upload.cubeCount),
                                      static_cast<int32_t>(upload.format), static_cast<int32_t>(upload.mipCount),
                                      upload.flags);
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::DeleteTexture:
        device.DeleteTexture(TextureID(Read<GfxCmdUInt>(queue).value));
        return true;
    case GfxCommand::CreateSparseTexture:
    {
        const GfxCmdCreateSparseTexture::Rec sparse = Read<GfxCmdCreateSparseTexture>(queue).record;
        const uint32_t* v = sparse.values;
        device.CreateSparseTexture(TextureID(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                                   static_cast<int32_t>(v[3]), static_cast<int32_t>(v[4]), sparse.result[0],
                                   sparse.result[1]);
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::UploadSparseTextureTile:
    {
        const auto words = Read<GfxCmdUploadSparseTextureTile>(queue).record;
        const uint32_t* w = words.w;
        const void* data = w[4] > 0 ? ReadDataBlock(queue, w[4], false) : nullptr;
        device.UploadSparseTextureTile(TextureID(w[0]), static_cast<int32_t>(w[1]), static_cast<int32_t>(w[2]),
                                       static_cast<int32_t>(w[3]), data, static_cast<int32_t>(w[4]),
                                       static_cast<int32_t>(w[5]));
        if (w[4] > 0)
            ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::CopyTexture:
    {
        const auto words = Read<GfxCmdCopyTexture>(queue).record;
        const uint32_t* w = words.w;
        device.CopyTexture(TextureID(w[0]), TextureID(w[1]));
        return true;
    }
    case GfxCommand::SetTextureName:
    {
        const GfxCmdTwoWords::Rec name = Read<GfxCmdSetTextureName>(queue).record;
        device.SetTextureName(TextureID(name.first), ReadText(queue, name.second));
        return true;
    }
    case GfxCommand::ProcessUploadCommand:
        device.ProcessUploadCommand(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::IssuePluginCustomTextureUpdate:
    {
        GfxCmdIssuePluginCustomTextureUpdate update = Read<GfxCmdIssuePluginCustomTextureUpdate>(queue);
        device.IssuePluginCustomTextureUpdate(update.callback, update.record.bytes);
        return true;
    }

    // --- frames, presentation, synchronisation ---
    case GfxCommand::SubmitCommandBuffer:
        device.SubmitCommandBuffer();
        return true;
    case GfxCommand::BeginFrame:
        device.BeginFrame();
        return true;
    case GfxCommand::EndFrame:
        device.EndFrame();
        return true;
    case GfxCommand::RunOnRenderThread:
    case GfxCommand::FlushPendingCallbacks:
        RunCallbackList(queue);
        return true;
    case GfxCommand::PresentFrame:
    {
        const GfxCmdPresentFrame::Rec present = Read<GfxCmdPresentFrame>(queue).record;
        if (present.argument == -1)
            device.PresentFrame();
        else
            device.PresentFrameWithParam(present.argument);
        if (present.signal != 0)
            m_PresentSemaphore.Signal();
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::Flush:
        device.Flush();
        queue.ReleaseRead();
        return true;
    case GfxCommand::FinishRendering:
        device.FinishRendering();
        queue.ReleaseRead();
        m_SignalSemaphore.Signal();
        return true;
    case GfxCommand::InsertCPUFence:
        PassCPUFence();
        return true;
    case GfxCommand::ReleaseThreadOwnership:
        device.AcquireThreadOwnership();
        m_OwnsDevice = true;
        SetRealGfxDeviceThread(CurrentThread::GetID());
        m_SignalSemaphore.Signal();
        return true;
    case GfxCommand::AcquireThreadOwnership:
        device.ReleaseThreadOwnership();
        m_OwnsDevice = false;
        m_SignalSemaphore.Signal();
        return true;
    case GfxCommand::SetFrameTimingManager:
    {
        const GfxCmdTwoWords::Rec words = Read<GfxCmdSetFrameTimingManager>(queue).record;
        device.SetFrameTimingManager(PointerFrom<FrameTimingManager>(JoinWords(words.first, words.second)));
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::BeginGpuProfileSample:
        device.BeginGpuProfileSample(static_cast<const ProfilerMarker*>(Read<GfxCmdAddress>(queue).address));
        return true;
    case GfxCommand::EndGpuProfileSample:
        device.EndGpuProfileSample(static_cast<const ProfilerMarker*>(Read<GfxCmdAddress>(queue).address));
        return true;
    case GfxCommand::Quit:
        m_SignalSemaphore.Signal();
        result = 1;
        return true;

    // --- immediate mode ---
    case GfxCommand::ImmediateVertex:
    {
        const GfxCmdVector3::Rec v = Read<GfxCmdVector3>(queue).record;
        device.ImmediateVertex(v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateNormal:
    {
        const GfxCmdVector3::Rec v = Read<GfxCmdVector3>(queue).record;
        device.ImmediateNormal(v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateColor:
    {
        const ColorRGBAf c = Read<GfxCmdColor>(queue).color;
        device.ImmediateColor(c.r, c.g, c.b, c.a);
        return true;
    }
    case GfxCommand::ImmediateTexCoord:
    {
        const GfxCmdVector3::Rec v = Read<GfxCmdVector3>(queue).record;
        device.ImmediateTexCoord(v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateTexCoordIndexed:
    {
        const GfxCmdTexCoordIndexed::Rec v = Read<GfxCmdTexCoordIndexed>(queue).record;
        device.ImmediateTexCoordIndexed(static_cast<int32_t>(v.unit), v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateBegin:
    {
        const GfxCmdTwoWords::Rec begin = Read<GfxCmdTwoWords>(queue).record;
        device.ImmediateBegin(static_cast<GfxPrimitiveType>(begin.first), begin.second);
        return true;
    }
    case GfxCommand::ImmediateEnd:
        device.ImmediateEnd();
        return true;

    // --- readback and statistics ---
    case GfxCommand::ReadbackImage:
    {
        const GfxCmdReadbackImage::Rec readback = Read<GfxCmdReadbackImage>(queue).record;
        const int32_t* r = readback.rect;
        *readback.result = device.ReadbackImage(r[0], r[1], r[2], r[3], *readback.image) ? 1 : 0;
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::ReadPixels:
    {
        const GfxCmdReadPixels::Rec read = Read<GfxCmdReadPixels>(queue).record;
        const int32_t* v = read.values;
        *read.result = device.ReadPixels(*read.image, v[0], v[1], v[2], v[3], v[4], v[5]) ? 1 : 0;
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::BeginStats:
        device.BeginStats();
        return true;
    case GfxCommand::BeginStatsTiming:
        BeginStatsTiming();
        return true;
    case GfxCommand::EndStatsTiming:
        EndStatsTiming();
        return true;
    case GfxCommand::SaveStats:
        device.SaveStats();
        return true;
    case GfxCommand::RestoreStats:
        device.RestoreStats();
        return true;
    case GfxCommand::SynchronizeStats:
        SynchronizeStats();
        return true;

    // --- compute buffers and plug-in events ---
    case GfxCommand::IssuePluginEventAndData:
    {
        const GfxCmdIssuePluginEventAndData event = Read<GfxCmdIssuePluginEventAndData>(queue);
        void* data = event.size > 0 ? const_cast<void*>(GfxReadArray(queue, event.size, 1, 4))
                                    : const_cast<void*>(Read<GfxCmdAddress>(queue).address);
        device.IssuePluginEventAndData(event.callback, event.eventID, data, 0);
        return true;
    }
    case GfxCommand::IssuePluginEvent:
    {
        const GfxCmdIssuePluginEvent event = Read<GfxCmdIssuePluginEvent>(queue);
        device.IssuePluginEvent(event.callback, event.eventID);
        return true;
    }
    case GfxCommand::SetComputeBufferData:
    {
        const GfxCmdComputeBufferData set = Read<GfxCmdComputeBufferData>(queue);
        const void* data = ReadDataBlock(queue, set.size, false);
        device.SetComputeBufferData(set.buffer, data, set.size, static_cast<uint32_t>(set.offset));
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::GetComputeBufferData:
    {
        const GfxCmdGetComputeBufferData get = Read<GfxCmdGetComputeBufferData>(queue);
        device.GetComputeBufferData(get.buffer, get.destination, get.size, static_cast<uint32_t>(get.offset));
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::SetComputeBufferCounterValue:
    {
        const GfxCmdSetComputeBufferCounterValue set = Read<GfxCmdSetComputeBufferCounterValue>(queue);
        device.SetComputeBufferCounterValue(set.buffer, static_cast<uint32_t>(set.value));
        return true;
    }
    case GfxCommand::CopyComputeBufferCount:
    {
        const GfxCmdCopyComputeBufferCount copy = Read<GfxCmdCopyComputeBufferCount>(queue);
        device.CopyComputeBufferCount(copy.source, copy.destination, static_cast<uint32_t>(copy.offset));
        return true;
    }
    case GfxCommand::CopyBuffer:
    {
        const GfxCmdCopyBuffer copy = Read<GfxCmdCopyBuffer>(queue);
        device.CopyBuffer(copy.source, copy.destination);
        return true;
    }
    case GfxCommand::SetRandomWriteTargetTexture:
    {
        const GfxCmdSetRandomWriteTarget target = Read<GfxCmdSetRandomWriteTarget>(queue);
        device.SetRandomWriteTargetTexture(target.index, TextureID(target.target));
        return true;
    }
    case GfxCommand::ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        return true;

    // --- recorded lists ---
    case GfxCommand::DisplayListEnd:
        queue.ReleaseRead();
        result = 1;
        return true;

    default:
        return false;
    }
}
