// The client's GPU programs and their parameters, constant buffers, GPU buffers, draws, dynamic
// batches, geometry jobs, the draw counter and the releases of shared objects; and the worker's replay
// of their commands (GPU skinning's in GfxDeviceClientSkinning.cpp). Programs are made on the thread that owns the real device (the
// worker, through the GPU program queue); a program's parameter values are prepared on the main
// thread straight into the queue; buffers are made directly on the real device, and their data
// moves through the queue, staged in the client's own memory while a buffer is mapped.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace GfxDeviceClientProgramsCpp
{
// mappedData while the real device maps the buffer directly.
void* const kMappedDirectly = reinterpret_cast<void*>(~uintptr_t{0});
// Region blocks up to this size are built on the stack.
constexpr size_t kRegionBlockOnStack = 1999;
constexpr int32_t kProgramTypeTessellation = 6;
constexpr int32_t kWorkerBufferWriteLine = 1983;
constexpr const char* kWorkerSourceFile = "./Runtime/GfxDevice/threaded/GfxDeviceWorker";

template <class Payload> Payload Read(ThreadedStreamBuffer& queue)
{
    return GfxReadPayload<Payload>(queue);
}

template <class T> const T* ReadArray(ThreadedStreamBuffer& queue, size_t count)
{
    constexpr uint32_t alignment = alignof(T) >= 8 ? 8u : 4u;
    return static_cast<const T*>(GfxReadArray(queue, count, sizeof(T), alignment));
}

template <class T> T* PointerFrom(uint64_t value)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
}

uint64_t JoinWords(uint32_t low, uint32_t high)
{
    return static_cast<uint64_t>(low) | (static_cast<uint64_t>(high) << 32);
}

// A buffer reference of the current dynamic vertex or index buffer, which names no buffer of its own,
// as the worker's device has it now; other references as they are.
DynamicVBOChunk ResolveChunk(GfxDevice& device, const DynamicVBOChunk& chunk)
{
    if (chunk.buffer != nullptr || (chunk.kind != kDynamicVBOChunkVertices && chunk.kind != kDynamicVBOChunkIndices))
        return chunk;
    const DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return chunk;
    const DynamicVBOChunkRecord& last = vbo->GetLastChunk();
    return chunk.kind == kDynamicVBOChunkVertices ? last.vertexChunk : last.indexChunk;
}

void FreeStaging(GfxBufferClientRecord& record)
{
    if (record.mappedData != nullptr && record.mappedData != kMappedDirectly)
        QUARN_FREE(kMemGfxThread, record.mappedData);
    record.mappedData = nullptr;
    record.mappedOffset = 0;
    record.mappedSize = 0;
}
} // namespace GfxDeviceClientProgramsCpp

// --- GPU programs and their parameters ---

GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t programType, const dynamic_array<uint8_t>& source,
                                              CreateGpuProgramOutput& output)
{
    if (!m_Threaded || IsRealGfxDeviceThread())
        return m_RealDevice->CreateGpuProgram(programType, source, output);
    // Only the thread that owns the real device may make the program: the worker, on 10203, which
    // always goes to the command queue (a display list being recorded would run it too late).
    void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(GfxCreateGpuProgramRequest), 8);
    GfxCreateGpuProgramRequest* request = new (memory) GfxCreateGpuProgramRequest();
    request->programType = programType;
    request->code.assign(source.begin(), source.end());
    request->output = &output;
    GpuProgram* program = nullptr;
    request->result = &program;
    m_DeviceWorker->GetProgramQueue().Push(request);
    ThreadedStreamBuffer& queue = *m_RecordingContexts[0].queue;
    GfxWriteItem(queue, static_cast<uint32_t>(GfxCommand::CreateGpuProgram), 4);
    queue.SubmitWrite();
    request->semaphore.WaitForSignal(-1);
    request->~GfxCreateGpuProgramRequest();
    QUARN_FREE(kMemTempJobAlloc, memory);
    return program;
}

void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParameters* const parameters[kShaderStageCount],
                                           const ShaderPropertyLookup* localProperties,
                                           const ShaderPropertyLookup* globalProperties)
{
    using namespace GfxDeviceClientProgramsCpp;
    ClientRecordingContext& context = *m_CurrentContext;
    std::fill(std::begin(context.activeStages), std::end(context.activeStages), false);
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        context.activeStages[stage] = true;
        // A tessellation program also occupies the fragment and geometry stages.
        if (programs[stage]->m_ProgramType == kProgramTypeTessellation)
            context.activeStages[1] = context.activeStages[2] = true;
    }
    context.shadersSet = true;

    if (!m_Serialize)
    {
        if (m_RealDevice->IsThreadable())
        {
            dynamic_array<uint8_t> prepared[kShaderStageCount] = {
                dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
                dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
                dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc)};
            const uint8_t* values[kShaderStageCount] = {};
            for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
            {
                if (programs[stage] == nullptr || parameters[stage] == nullptr)
                    continue;
                bool perDrawValues = false;
                parameters[stage]->PrepareValues(localProperties, globalProperties, prepared[stage],
                                                 static_cast<ShaderStage>(stage), nullptr, perDrawValues);
                values[stage] = prepared[stage].empty() ? nullptr : prepared[stage].data();
            }
            static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersWorker(programs, parameters, values);
        }
        else
        {
            m_RealDevice->SetShadersMainThread(programs, parameters, localProperties, globalProperties);
        }
        m_RealDevice->ClearBuiltinParamsChanged();
        return;
    }

    WriteCommand(GfxCommand::SetShadersMainThread);
    GfxCmdSetShaders set;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        set.record.programs[stage] = programs[stage];
        set.record.parameters[stage] = parameters[stage];
    }
    WritePayload(set);
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        if (parameters[stage] == nullptr)
        {
            WriteValue(uint32_t{0});
            continue;
        }
        WritePreparedValues(*parameters[stage], localProperties, globalProperties, static_cast<ShaderStage>(stage));
    }
    SubmitCommands();
}

void GfxDeviceClient::WritePreparedValues(const GpuProgramParameters& parameters,
                                          const ShaderPropertyLookup* localProperties,
                                          const ShaderPropertyLookup* globalProperties, ShaderStage stage)
{
    using namespace GfxDeviceClientProgramsCpp;
    const uint32_t size = static_cast<uint32_t>(parameters.GetPreparedSizeBound());
    WriteValue(size);
    ThreadedStreamBuffer& queue = *m_CurrentQueue;
    uint8_t* reserved = static_cast<uint8_t*>(queue.GetWriteDataPointer(size, 4));
    // Prepared in place: the array uses the reserved bytes and never outgrows them (the bound).
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    prepared.wrap_external(reserved, reserved + size);
    prepared.clear();
    bool perDrawValues = false;
    if (IsRecordingDisplayList())
    {
        // Positions relative to the recording's start: a list patches them at each call.
        const uint64_t base = static_cast<uint64_t>(reserved - static_cast<const uint8_t*>(queue.GetReadBuffer()));
        GpuProgramPatchContext patch;
        patch.base = base;
        parameters.PrepareValues(localProperties, globalProperties, prepared, stage, &patch,
                                 perDrawValues);
        if (perDrawValues)
            m_CurrentContext->notCacheable = true;
        KeepPatches(patch, reserved, base);
    }
    else
    {
        parameters.PrepareValues(localProperties, globalProperties, prepared, stage, nullptr,
                                 perDrawValues);
    }
    if (prepared.data() != reserved)
    {
        // Parameters whose size bound is stale (not finalized): what fits is kept.
        ErrorString("SetShadersMainThread: the prepared values outgrew their parameters' size");
        std::memcpy(reserved, prepared.data(), std::min<size_t>(prepared.size(), size));
    }
}

void GfxDeviceClient::KeepPatches(const GpuProgramPatchContext& patch, const uint8_t* prepared, uint64_t base)
{
    ClientRecordingContext& context = *m_CurrentContext;
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        for (const GpuProgramPatchRecord& record : patch.plainValues[kind])
        {
            DisplayListPatch& kept = context.patches[kind].emplace_back();
            kept.offset = record.position;
            kept.nameID = record.key;
            kept.sheetOffset = record.sheetOffset;
            kept.values.arraySize = static_cast<uint16_t>(record.sizes & 0xFFFF);
            kept.values.sheetCount = static_cast<uint16_t>(record.sizes >> 16);
            context.patchTotals[kind] += kept.values.arraySize;
        }
    }
    const int32_t textures = static_cast<int32_t>(DisplayListPatchKind::Texture);
    for (const GpuProgramPatchRecord& record : patch.values)
    {
        // A built-in texture has no table on the client: its binding stays as recorded.
        if (static_cast<uint32_t>(record.key) >= GpuProgramParams::kFirstBuiltinNameID)
            continue;
        GfxTextureBinding binding;
        std::memcpy(&binding, prepared + (record.position - base), sizeof(binding));
        DisplayListPatch& kept = context.patches[textures].emplace_back();
        kept.offset = record.position;
        kept.nameID = record.key;
        kept.sheetOffset = record.sheetOffset;
        kept.texture.textureArg0 = binding.nameIndex;
        kept.texture.textureArg1 = binding.dimension;
        ++context.patchTotals[textures];
    }
    const int32_t integers = static_cast<int32_t>(DisplayListPatchKind::Integer);
    for (const GpuProgramPatchRecord& record : patch.randomWrites)
    {
        DisplayListPatch& kept = context.patches[integers].emplace_back();
        kept.offset = record.position;
        kept.nameID = record.key;
        kept.sheetOffset = record.sheetOffset;
        ++context.patchTotals[integers];
    }
}

bool GfxDeviceClient::HasActiveProgramStage(ShaderStage stage)
{
    const int32_t index = static_cast<int32_t>(stage);
    return index >= 0 && index < kShaderStageCount && m_CurrentContext->activeStages[index];
}

// Destruction is one-shot work: a list recorded around it runs once and is not kept.
void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    m_CurrentContext->notCacheable = true;
    if (!m_Serialize)
        return m_RealDevice->DestroyGpuProgram(program);
    WriteCommand(GfxCommand::DestroyGpuProgram, GfxCmdAddress{program});
    SubmitCommands();
}

void GfxDeviceClient::DestroyGpuProgramParams(GpuProgramParameters* parameters)
{
    m_CurrentContext->notCacheable = true;
    if (!m_Threaded || IsRealGfxDeviceThread())
        return m_RealDevice->DestroyGpuProgramParams(parameters);
    WriteCommand(GfxCommand::DestroyGpuProgramParams, GfxCmdAddress{parameters});
    SubmitCommands();
}

// --- constant buffers ---

void GfxDeviceClient::UpdateConstantBuffer(uint64_t bufferID, const void* data, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateConstantBuffer(bufferID, data, size);
    WriteCommand(GfxCommand::UpdateConstantBuffer);
    const uint64_t written = data != nullptr ? size : 0;
    GfxCmdUpdateConstantBuffer update;
    update.record = {bufferID, written};
    WritePayload(update);
    if (written > 0)
        WriteBufferData(data, static_cast<size_t>(written), false);
    SubmitCommands();
}

void GfxDeviceClient::SetConstantBuffers(const uint64_t* bufferIDs, const uint64_t* bindings, int32_t count,
                                         ShaderStage stage)
{
    if (!m_Serialize)
        return m_RealDevice->SetConstantBuffers(bufferIDs, bindings, count, stage);
    const uint64_t written = count > 0 ? static_cast<uint64_t>(count) : 0;
    WriteCommand(GfxCommand::SetConstantBuffers, GfxCmdSetConstantBuffers{written});
    WriteArray(bufferIDs, written, sizeof(uint64_t), 8);
    WriteArray(bindings, written, sizeof(uint64_t), 8);
    WritePayload(GfxCmdInt{static_cast<int32_t>(stage)});
}

// The blocks are the client's: the worker frees them once it updated the buffers.
void GfxDeviceClient::CreateConstantBuffers(void** out, int32_t count, const uint32_t* sizes)
{
    if (!m_Serialize)
        return m_RealDevice->CreateConstantBuffers(out, count, sizes);
    GfxDevice::CreateConstantBuffers(out, count, sizes);
}

void GfxDeviceClient::UpdateConstantBuffers(JobFence& pendingJobs, void* const* data, const uint64_t* bufferIDs,
                                            const uint32_t* sizes, int32_t count)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateConstantBuffers(pendingJobs, data, bufferIDs, sizes, count);
    const uint64_t written = count > 0 ? static_cast<uint64_t>(count) : 0;
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::UpdateConstantBuffers);
    GfxCmdUpdateConstantBuffers update;
    // The jobs' fence moves into the command: the worker waits for it, the caller no longer does.
    update.record.fence = pendingJobs;
    update.record.count = written;
    pendingJobs.Clear();
    WritePayload(update);
    WriteArray(data, written, sizeof(void*), 8);
    WriteArray(bufferIDs, written, sizeof(uint64_t), 8);
    if (written == 0)
        return;
    uint64_t* wideSizes = static_cast<uint64_t*>(
        m_CurrentQueue->GetWriteDataPointer(static_cast<uint32_t>(written * sizeof(uint64_t)), 8));
    for (uint64_t i = 0; i < written; ++i)
        wideSizes[i] = sizes[i];
}

// --- buffers ---

// The buffer's side record (its mapping) lives in the buffer, clear until it is mapped.
GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc)
{
    return m_RealDevice->CreateBuffer(desc);
}

void GfxDeviceClient::SetBufferData(GfxBuffer* buffer, const void* data, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->SetBufferData(buffer, data, size);
    const size_t bufferSize = buffer != nullptr ? buffer->GetSize() : 0;
    WriteCommand(GfxCommand::SetBufferData);
    GfxCmdSetBufferData set;
    set.buffer = buffer;
    set.hasData = data != nullptr ? 1 : 0;
    WritePayload(set);
    if (data == nullptr)
        return SubmitCommands();
    // The command carries the buffer's whole size: a shorter source is sent with a zero tail.
    if (size >= bufferSize)
        return WriteBufferData(data, bufferSize, false);
    dynamic_array<uint8_t> whole(kMemTempAlloc);
    whole.resize_initialized(bufferSize, 0);
    std::memcpy(whole.data(), data, size);
    WriteBufferData(whole.data(), bufferSize, false);
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBuffer(buffer, data);
    WriteCommand(GfxCommand::UpdateBuffer);
    GfxCmdUpdateBuffer update;
    update.record = {buffer, 0, data != nullptr ? 1u : 0u};
    WritePayload(update);
    if (data == nullptr || buffer == nullptr)
        return SubmitCommands();
    WriteBufferData(data, buffer->GetSize(), false);
}

void GfxDeviceClient::UpdateBufferRegions(GfxBuffer* buffer, const GfxBufferRegion* regions, int32_t regionCount,
                                          size_t rangeStart, size_t rangeEnd)
{
    using namespace GfxDeviceClientProgramsCpp;
    if (!m_Serialize)
        return m_RealDevice->UpdateBufferRegions(buffer, regions, regionCount, rangeStart, rangeEnd);
    const uint32_t count = regionCount > 0 ? static_cast<uint32_t>(regionCount) : 0u;
    WriteCommand(GfxCommand::UpdateBufferRegions);
    GfxCmdUpdateBufferRegions head;
    head.record = {reinterpret_cast<uintptr_t>(buffer), 0, count, rangeStart, rangeEnd};
    WritePayload(head);
    if (count == 0)
        return SubmitCommands();
    // One block: the (offset, size) pairs, then the regions' bytes one after another.
    size_t total = static_cast<size_t>(count) * 8;
    for (uint32_t i = 0; i < count; ++i)
        total += regions[i].size;
    alignas(8) uint8_t onStack[kRegionBlockOnStack];
    uint8_t* block = total <= kRegionBlockOnStack ? onStack : static_cast<uint8_t*>(QUARN_MALLOC(kMemTempAlloc, total));
    uint8_t* bytes = block + static_cast<size_t>(count) * 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t pair[2] = {regions[i].offset, regions[i].size};
        std::memcpy(block + static_cast<size_t>(i) * 8, pair, sizeof(pair));
        if (regions[i].size != 0)
            std::memcpy(bytes, regions[i].data, regions[i].size);
        bytes += regions[i].size;
    }
    WritePayload(GfxCmdUInt64{total});
    WriteBufferData(block, total, false);
    if (block != onStack)
        QUARN_FREE(kMemTempAlloc, block);
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    using namespace GfxDeviceClientProgramsCpp;
    if (!m_Serialize)
        return m_RealDevice->BeginBufferWrite(buffer, offset, size);
    if (buffer == nullptr)
        return nullptr;
    GfxBufferClientRecord* record = &buffer->GetClientRecord();
    FreeStaging(*record);
    // A device that lets the main thread write its buffers while the worker owns it.
    if (m_RealDevice->IsThreadable())
    {
        if (void* direct = static_cast<GfxThreadableDevice*>(m_RealDevice)->MapBufferRangeDirect(buffer, offset, size))
        {
            record->mappedData = kMappedDirectly;
            return direct;
        }
    }
    if (offset == 0 && size == 0)
        size = buffer->GetSize();
    if (size == 0)
        return nullptr;
    record->mappedData = QUARN_MALLOC_ALIGNED(kMemGfxThread, size, 32);
    record->mappedOffset = offset;
    record->mappedSize = size;
    return record->mappedData;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    using namespace GfxDeviceClientProgramsCpp;
    if (!m_Serialize)
        return m_RealDevice->EndBufferWrite(buffer, bytesWritten);
    GfxBufferClientRecord* record = buffer != nullptr ? &buffer->GetClientRecord() : nullptr;
    if (record == nullptr || record->mappedData == nullptr)
        return;
    if (record->mappedData == kMappedDirectly)
    {
        static_cast<GfxThreadableDevice*>(m_RealDevice)->UnmapBufferDirect(buffer, bytesWritten);
        record->mappedData = nullptr;
    }
    else
    {
        // Never more than was staged.
        const uint64_t written = std::min<uint64_t>(bytesWritten, record->mappedSize);
        if (written != 0)
        {
            WriteCommand(GfxCommand::EndBufferWrite);
            GfxCmdEndBufferWrite write;
            write.record = {buffer, record->mappedOffset, written};
            WritePayload(write);
            WriteBufferData(record->mappedData, static_cast<size_t>(written), false);
        }
        FreeStaging(*record);
    }
}

void GfxDeviceClient::ReleaseBuffer(GfxBuffer* buffer)
{
    using namespace GfxDeviceClientProgramsCpp;
    // The side record first: a mapping left open loses its staging memory with the buffer.
    if (buffer != nullptr)
        GfxDeviceClientProgramsCpp::FreeStaging(buffer->GetClientRecord());
    if (!m_Serialize)
        return m_RealDevice->ReleaseBuffer(buffer);
    WriteCommand(GfxCommand::ReleaseBuffer, GfxCmdAddress{buffer});
    SubmitCommands();
}

GfxBuffer* GfxDeviceClient::CreateDynamicGeometryBuffer(DynamicGeometryBufferCompanion** companion, size_t size,
                                                        uint32_t kind)
{
    return m_RealDevice->CreateDynamicGeometryBuffer(companion, size, kind);
}

void GfxDeviceClient::ReallocDynamicGeometryBuffer(DynamicGeometryBufferCompanion* companion, GfxBuffer* buffer,
                                                   size_t size)
{
    m_RealDevice->ReallocDynamicGeometryBuffer(companion, buffer, size);
}

void* GfxDeviceClient::MapDynamicGeometryBuffer(GfxBuffer* buffer)
{
    return m_RealDevice->MapDynamicGeometryBuffer(buffer);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_RealDevice->GetVertexDeclaration(channels);
}

// --- draws and batches ---

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                          GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                                          GfxBuffer* argumentsBuffer, uint32_t argumentsOffset,
                                          VertexDeclaration* declaration)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->DrawBuffersIndirect(indexBuffer, topology, vertexBuffers, strides, streamCount,
                                                 argumentsBuffer, argumentsOffset, declaration);
    const uint32_t streams = streamCount > 0 ? static_cast<uint32_t>(streamCount) : 0u;
    WriteCommand(GfxCommand::DrawBuffersIndirect);
    GfxCmdDrawBuffersIndirect draw;
    draw.record.indexBuffer = indexBuffer;
    draw.record.topology = static_cast<uint8_t>(topology);
    draw.record.hasStrides = strides != nullptr ? 1 : 0;
    draw.record.streamCount = static_cast<uint16_t>(streams);
    draw.record.argumentsBuffer = argumentsBuffer;
    draw.record.argumentsOffset = argumentsOffset;
    draw.record.declaration = declaration;
    WritePayload(draw);
    WriteArray(vertexBuffers, streams, sizeof(GfxBuffer*), 8);
    if (strides != nullptr)
        WriteArray(strides, streams, sizeof(uint32_t));
    SubmitCommands();
}

// The per-instance data the setup points to is not copied: it stays the caller's until drawn.
void GfxDeviceClient::DrawBuffersBatched(const GfxDrawBuffersBatchDesc& batch)
{
    if (!m_Serialize)
        return m_RealDevice->DrawBuffersBatched(batch);
    WriteCommand(GfxCommand::DrawBuffersBatched, GfxCmdDrawBuffersBatched{batch});
    SubmitCommands();
}

// The chunk comes from the worker's device: the caller gets a reference of that kind naming no
// buffer, which stands for the worker's current dynamic buffer.
DynamicVBOChunk GfxDeviceClient::BeginDynamicGeometry(uint32_t kind, size_t count, uint32_t elementSize)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->BeginDynamicGeometry(kind, count, elementSize);
    WriteCommand(GfxCommand::BeginDynamicGeometry);
    GfxCmdBeginDynamicGeometry begin;
    begin.record = {kind, count, elementSize};
    WritePayload(begin);
    SubmitCommands();
    DynamicVBOChunk chunk;
    if (kind == kDynamicVBOChunkVertices || kind == kDynamicVBOChunkIndices)
    {
        chunk.kind = kind;
        chunk.size = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{count} * elementSize, UINT32_MAX));
    }
    return chunk;
}

void GfxDeviceClient::DrawDynamicGeometry(const DynamicVBOChunk& vertices, uint32_t vertexStride,
                                          const DynamicVBOChunk& indices, uint32_t indexSize, GeometryJobFence& fence,
                                          const DrawBuffersRange* draws, size_t drawCount,
                                          VertexDeclaration* declaration)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->DrawDynamicGeometry(vertices, vertexStride, indices, indexSize, fence, draws, drawCount,
                                                 declaration);
    if (fence != kNoGeometryJob)
        MarkRecordingOneShot();
    WriteCommand(GfxCommand::DrawDynamicGeometry);
    GfxCmdDrawDynamicGeometry draw;
    draw.record = {vertices, indices, vertexStride, indexSize, fence, drawCount, declaration};
    WritePayload(draw);
    WriteArray(draws, drawCount, sizeof(DrawBuffersRange));
    SubmitCommands();
    // The worker waits for the job before it draws; the caller's slot is done with.
    fence = kNoGeometryJob;
}

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                           uint32_t count)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->ScheduleGeometryJobs(function, instructions, count);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::ScheduleGeometryJobs);
    GfxCmdScheduleGeometryJobs schedule;
    schedule.record = {function, count};
    WritePayload(schedule);
    WriteArray(instructions, count, sizeof(GeometryJobInstruction), 8);
    SubmitCommands();
}

// Recorded when a chunk still has to be mapped (its final word, the mapped memory, is 0): mapping
// belongs to the worker's device. Chunks mapped on this thread already go direct.
int32_t GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFence fence, DynamicVBOGeometryJobFunc function,
                                                        DynamicVBOGeometryJobCompletion completion,
                                                        DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count,
                                                        const DynamicVBOChunk* vertexChunk,
                                                        const DynamicVBOChunk* indexChunk)
{
    const bool unmapped = (vertexChunk != nullptr && vertexChunk->mapped == nullptr) ||
                          (indexChunk != nullptr && indexChunk->mapped == nullptr);
    if (!RecordsWorkerTimeline() || !unmapped)
        return m_RealDevice->ScheduleDynamicVBOGeometryJobs(fence, function, completion, descriptors, count,
                                                            vertexChunk, indexChunk);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::ScheduleDynamicVBOGeometryJobs);
    GfxCmdScheduleDynamicVBOGeometryJobs schedule;
    schedule.record.fence = fence;
    schedule.record.function = function;
    schedule.record.completion = completion;
    schedule.record.jobData = descriptors;
    schedule.record.jobCount = count;
    if (vertexChunk != nullptr)
        schedule.record.vertices = *vertexChunk;
    if (indexChunk != nullptr)
        schedule.record.indices = *indexChunk;
    WritePayload(schedule);
    SubmitCommands();
    return 1;
}

void GfxDeviceClient::WaitGeometryJob(GeometryJobFence& fence)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->WaitGeometryJob(fence);
    if (fence == kNoGeometryJob)
        return;
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::WaitGeometryJob, GfxCmdUInt{fence});
    fence = kNoGeometryJob;
}

void GfxDeviceClient::ExecuteGeometryJobs(uint32_t count)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->ExecuteGeometryJobs(count);
    WriteCommand(GfxCommand::ExecuteGeometryJobs, GfxCmdUInt{count});
    SubmitCommands();
}

void GfxDeviceClient::BeginDynamicBatch(uint32_t shaderChannels, uint32_t channelMask, uint32_t vertexStride,
                                        VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                        GfxPrimitiveType topology)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->BeginDynamicBatch(shaderChannels, channelMask, vertexStride, declaration, vertexCount,
                                               indexCount, topology);
    WriteCommand(GfxCommand::BeginDynamicBatch);
    GfxCmdBeginDynamicBatch begin;
    begin.record = {shaderChannels,
                    channelMask,
                    vertexStride,
                    declaration,
                    vertexCount,
                    indexCount,
                    static_cast<uint32_t>(topology)};
    WritePayload(begin);
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                       uint64_t sourceLayout, uint64_t transformFlags)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount,
                                              sourceLayout, transformFlags);
    WriteCommand(GfxCommand::DynamicBatchMesh);
    GfxCmdDynamicBatchMesh mesh;
    mesh.record.matrix = matrix;
    mesh.record.vertices = vertices;
    mesh.record.firstVertex = firstVertex;
    mesh.record.vertexCount = vertexCount;
    mesh.record.indices = indices;
    mesh.record.indexCount = indexCount;
    mesh.record.sourceLayout[0] = static_cast<uint32_t>(sourceLayout);
    mesh.record.sourceLayout[1] = static_cast<uint32_t>(sourceLayout >> 32);
    mesh.record.transformFlags[0] = static_cast<uint32_t>(transformFlags);
    mesh.record.transformFlags[1] = static_cast<uint32_t>(transformFlags >> 32);
    WritePayload(mesh);
    SubmitCommands();
}

void GfxDeviceClient::EndDynamicBatch(uint32_t transformType)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->EndDynamicBatch(transformType);
    WriteCommand(GfxCommand::EndDynamicBatch, GfxCmdUInt{transformType});
    SubmitCommands();
}

void GfxDeviceClient::IncrementDrawCounter()
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->IncrementDrawCounter();
    WriteCommand(GfxCommand::IncrementDrawCounter);
}

// The releases of shared records go after everything recorded before them, which may still read them.
void GfxDeviceClient::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->ReleaseSharedMeshData(data);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::ReleaseSharedMeshData, GfxCmdAddress{data});
}

void GfxDeviceClient::ReleaseSharedData(SharedGfxData* data)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->ReleaseSharedData(data);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::ReleaseSharedData, GfxCmdAddress{data});
}

void GfxDeviceClient::ReleaseSharedPropertySheet(ShaderPropertySheet* sheet)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->ReleaseSharedPropertySheet(sheet);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::ReleaseSharedPropertySheet, GfxCmdAddress{sheet});
}

// --- the worker's replay ---

void GfxDeviceWorker::EndBufferWrite(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceClientProgramsCpp;
    const GfxCmdEndBufferWrite::Rec record = Read<GfxCmdEndBufferWrite>(queue).record;
    // The block is read whatever the range says, so that the reader stays in step.
    const void* data = ReadDataBlock(queue, record.size, false);
    const uint64_t capacity = record.buffer != nullptr ? record.buffer->GetSize() : 0;
    if (capacity < record.offset + record.size || capacity < record.offset || capacity < record.size)
    {
        LogWithMode(kModeError, "Illegal offset/size in BeginBufferWrite()", kWorkerSourceFile, kWorkerBufferWriteLine);
    }
    else if (void* target = m_RealDevice->BeginBufferWrite(record.buffer, record.offset, record.size))
    {
        if (record.size != 0)
            std::memcpy(target, data, record.size);
        m_RealDevice->EndBufferWrite(record.buffer, record.size);
    }
    ReleaseDataBlock(queue);
}

void GfxDeviceWorker::UpdateBufferRegions(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceClientProgramsCpp;
    constexpr uint32_t kStackRegions = 124;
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
        std::memcpy(pair, block + static_cast<size_t>(i) * 8, sizeof(pair));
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
    using namespace GfxDeviceClientProgramsCpp;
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

void GfxDeviceWorker::SetShaders(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceClientProgramsCpp;
    const GfxCmdSetShaders::Rec set = Read<GfxCmdSetShaders>(queue).record;
    const uint8_t* values[kShaderStageCount] = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (set.programs[stage] == nullptr)
            continue;
        const uint32_t size = Read<GfxCmdUInt>(queue).value;
        values[stage] = size != 0 ? static_cast<const uint8_t*>(GfxReadArray(queue, size, 1, 4)) : nullptr;
    }
    if (m_RealDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersWorker(set.programs, set.parameters, values);
    m_RealDevice->ClearBuiltinParamsChanged();
}

bool GfxDeviceWorker::ExecuteProgramCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceClientProgramsCpp;
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    // --- programs and constant buffers ---
    case GfxCommand::CreateGpuProgram:
        ServeProgramRequests();
        return true;
    case GfxCommand::SetShadersMainThread:
        SetShaders(queue);
        return true;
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

    // --- buffers ---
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

    // --- draws ---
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
    case GfxCommand::DrawBuffersIndirect:
    {
        const GfxCmdDrawBuffersIndirect::Rec draw = Read<GfxCmdDrawBuffersIndirect>(queue).record;
        GfxBuffer* const* streams = ReadArray<GfxBuffer*>(queue, draw.streamCount);
        const uint32_t* strides = draw.hasStrides != 0 ? ReadArray<uint32_t>(queue, draw.streamCount) : nullptr;
        device.DrawBuffersIndirect(draw.indexBuffer, static_cast<GfxPrimitiveType>(draw.topology), streams, strides,
                                   draw.streamCount, draw.argumentsBuffer, draw.argumentsOffset, draw.declaration);
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::DrawBuffersBatched:
        device.DrawBuffersBatched(Read<GfxCmdDrawBuffersBatched>(queue).record);
        return true;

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
    case GfxCommand::DrawDynamicGeometry:
    {
        const GfxCmdDrawDynamicGeometry::Rec draw = Read<GfxCmdDrawDynamicGeometry>(queue).record;
        const DrawBuffersRange* draws = ReadArray<DrawBuffersRange>(queue, draw.drawCount);
        const DynamicVBOChunk vertices = ResolveChunk(device, draw.vertices);
        const DynamicVBOChunk indices = ResolveChunk(device, draw.indices);
        GeometryJobFence fence = draw.fence;
        device.DrawDynamicGeometry(vertices, draw.vertexStride, indices, draw.indexSize, fence, draws,
                                   static_cast<size_t>(draw.drawCount), draw.declaration);
        return true;
    }
    case GfxCommand::ScheduleGeometryJobs:
    {
        const GfxCmdScheduleGeometryJobs::Rec jobs = Read<GfxCmdScheduleGeometryJobs>(queue).record;
        const GeometryJobInstruction* instructions = ReadArray<GeometryJobInstruction>(queue, jobs.count);
        device.ScheduleGeometryJobs(jobs.function, instructions, jobs.count);
        return true;
    }
    case GfxCommand::ScheduleDynamicVBOGeometryJobs:
    {
        const GfxCmdScheduleDynamicVBOGeometryJobs::Rec jobs = Read<GfxCmdScheduleDynamicVBOGeometryJobs>(queue).record;
        const DynamicVBOChunk vertices = ResolveChunk(device, jobs.vertices);
        const DynamicVBOChunk indices = ResolveChunk(device, jobs.indices);
        device.ScheduleDynamicVBOGeometryJobs(jobs.fence, jobs.function, jobs.completion, jobs.jobData, jobs.jobCount,
                                              vertices.buffer != nullptr ? &vertices : nullptr,
                                              indices.buffer != nullptr ? &indices : nullptr);
        queue.ReleaseRead();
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
    case GfxCommand::ReleaseSharedMeshData:
        device.ReleaseSharedMeshData(
            static_cast<SharedMeshData*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::ReleaseSharedData:
        device.ReleaseSharedData(static_cast<SharedGfxData*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::ReleaseSharedPropertySheet:
        device.ReleaseSharedPropertySheet(
            static_cast<ShaderPropertySheet*>(const_cast<void*>(Read<GfxCmdAddress>(queue).address)));
        return true;

    default:
        return ExecuteSkinningCommand(command, queue);
    }
}

