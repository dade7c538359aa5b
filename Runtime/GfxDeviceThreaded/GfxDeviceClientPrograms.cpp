// The client's GPU programs, their parameters and its constant buffers. Programs are made on the
// thread that owns the real device (the worker, through the GPU program queue); a program's parameter
// values are prepared on the main thread straight into the queue. Buffers are in
// GfxDeviceClientBuffers.cpp, draws and batches in GfxDeviceClientDraws.cpp, the worker's replay of
// their commands in GfxDeviceWorkerProgramCommands.cpp (GPU skinning's in GfxDeviceClientSkinning.cpp).
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace GfxDeviceClientProgramsCpp
{
// SetShadersMainThread compares each program's m_ProgramType with this value to decide whether
// stages 1 and 2 count as active beside the program's own slot.
constexpr int32_t kProgramTypeTessellation = 6;
} // namespace GfxDeviceClientProgramsCpp

// --- GPU programs and their parameters ---

GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t programType, const dynamic_array<uint8_t>& source,
                                              CreateGpuProgramOutput& output)
{
    // Called on the device's own thread, the queued path would wait for a signal that only this
    // thread could bring about, so such calls go straight to the real device.
    if (!m_Threaded || IsRealGfxDeviceThread())
        return m_RealDevice->CreateGpuProgram(programType, source, output);
    // Only the thread that owns the real device may make the program: the worker, on 10203, which
    // always goes to the command queue (a display list being recorded would run it too late).
    void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(GfxCreateGpuProgramRequest), 8);
    // Built with placement new in memory from QUARN_MALLOC_ALIGNED, so the destructor has to be
    // called by hand before the memory is freed.
    GfxCreateGpuProgramRequest* request = new (memory) GfxCreateGpuProgramRequest();
    request->programType = programType;
    request->code.assign(source.begin(), source.end());
    // Both output and result point at storage that is only borrowed: the caller's object and a
    // local variable. They stay valid because this method does not return before the semaphore is
    // signalled.
    request->output = &output;
    GpuProgram* program = nullptr;
    request->result = &program;
    // The request is pushed before the command is written, so a worker that reads the command
    // finds its request already waiting. The command itself carries no payload.
    m_DeviceWorker->GetProgramQueue().Push(request);
    ThreadedStreamBuffer& queue = *m_RecordingContexts[0].queue;
    GfxWriteItem(queue, static_cast<uint32_t>(GfxCommand::CreateGpuProgram), 4);
    queue.SubmitWrite();
    // The command must have been submitted by now, or the wait would be for work the worker cannot
    // see. Only after the signal may the request be destroyed and program be read.
    request->semaphore.WaitForSignal(-1);
    request->~GfxCreateGpuProgramRequest();
    QUARN_FREE(kMemTempJobAlloc, memory);
    return program;
}

// Records the active stages first, whichever path follows. Then the shaders either go directly to
// the real device, with values prepared here if it is threadable, or are written to the queue as
// one block followed by each stage's values.
void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParameters* const parameters[kShaderStageCount],
                                           const ShaderPropertyLookup* localProperties,
                                           const ShaderPropertyLookup* globalProperties)
{
    using namespace GfxDeviceClientProgramsCpp;
    ClientRecordingContext& context = *m_CurrentContext;
    // Cleared for all stages first, so that none set by an earlier call stays active.
    std::fill(std::begin(context.activeStages), std::end(context.activeStages), false);
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        // An empty slot is skipped, not set to false, because an earlier tessellation program may
        // have switched it on. With one in slot 3 alone, flags 1, 2 and 3 end up true.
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
            // The allocator label is given to each array by hand, so this list has to follow
            // kShaderStageCount.
            dynamic_array<uint8_t> prepared[kShaderStageCount] = {
                dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
                dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
                dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc)};
            // Stages skipped below keep a null pointer. The others point into prepared, which
            // therefore has to outlive the SetShadersWorker call.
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

    // The stream holds the command, the fixed block, then a size and that many bytes for each
    // stage with a program, in stage order. With programs in slots 0 and 1, and parameters only
    // for slot 0 with a bound of 64, that is 64, its 64 bytes, then 0.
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
            // A size of zero keeps the reader in step when a program has no parameters. A stage
            // without a program writes nothing at all, as its null entry in the block already
            // tells.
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
    // The size goes out before the values exist, so it is the upper bound and not the length used.
    // The reader has to step over the whole reserved range, even where the values fill less of it.
    const uint32_t size = static_cast<uint32_t>(parameters.GetPreparedSizeBound());
    WriteValue(size);
    ThreadedStreamBuffer& queue = *m_CurrentQueue;
    uint8_t* reserved = static_cast<uint8_t*>(queue.GetWriteDataPointer(size, 4));
    // Prepared in place: the array uses the reserved bytes and never outgrows them (the bound).
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    prepared.wrap_external(reserved, reserved + size);
    // The wrap spans the whole reserved range; emptied, the array fills from its first byte. While
    // the values fit, data() stays equal to reserved, which the check at the end relies on.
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
        // Comes after PrepareValues because texture bindings are read back out of the prepared
        // bytes.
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
        // The size is already in the stream, so the copy must not exceed it. With a bound of 64
        // and 80 bytes prepared, the first 64 are kept and the last 16 dropped.
        std::memcpy(reserved, prepared.data(), std::min<size_t>(prepared.size(), size));
    }
}

// Turns the positions gathered by PrepareValues into patches of the current context, appended to
// those of earlier calls in the same recording. Offsets stay relative to the recording's start;
// base serves only to find a binding within prepared.
void GfxDeviceClient::KeepPatches(const GpuProgramPatchContext& patch, const uint8_t* prepared, uint64_t base)
{
    ClientRecordingContext& context = *m_CurrentContext;
    // The same index selects the source list and the destination list, so the numbering of
    // plainValues and of context.patches has to agree for these three kinds.
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        for (const GpuProgramPatchRecord& record : patch.plainValues[kind])
        {
            DisplayListPatch& kept = context.patches[kind].emplace_back();
            kept.offset = record.position;
            kept.nameID = record.key;
            kept.sheetOffset = record.sheetOffset;
            // Two counts share one 32-bit field. A sizes value of 0x00020004 gives an arraySize of
            // 4 and a sheetCount of 2, and raises the total by 4, since plain values are counted
            // by element and not by patch.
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
        // With base 256 and position 272, the binding starts 16 bytes into prepared. It is copied
        // out because the bytes are only reserved at an alignment of 4.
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
    // The range test comes first, so a stage outside the array answers false instead of reading
    // past it. The answer belongs to the current recording context.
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
    // The test is on the calling thread, not on m_Serialize as in DestroyGpuProgram.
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
    // Null data is sent as a length of 0 whatever size says, and no bytes follow, so the length
    // tells the reader whether to expect any.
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
    // A negative count becomes 0 before widening; cast directly, -1 would turn into a huge
    // unsigned length.
    const uint64_t written = count > 0 ? static_cast<uint64_t>(count) : 0;
    WriteCommand(GfxCommand::SetConstantBuffers, GfxCmdSetConstantBuffers{written});
    WriteArray(bufferIDs, written, sizeof(uint64_t), 8);
    WriteArray(bindings, written, sizeof(uint64_t), 8);
    // The stage comes after both arrays, so a reader has to take the arrays first.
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
    // A replay would use blocks that the worker has already freed.
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::UpdateConstantBuffers);
    GfxCmdUpdateConstantBuffers update;
    // The jobs' fence moves into the command: the worker waits for it, the caller no longer does.
    update.record.fence = pendingJobs;
    update.record.count = written;
    // Cleared only after the copy above; the other way round, the command would carry an empty
    // fence.
    pendingJobs.Clear();
    WritePayload(update);
    // Only the blocks' addresses are queued, not their contents, so the blocks must stay alive
    // until the worker has used them.
    WriteArray(data, written, sizeof(void*), 8);
    WriteArray(bufferIDs, written, sizeof(uint64_t), 8);
    // With no buffers the command is still written, as it carries the fence.
    if (written == 0)
        return;
    // The stream takes 64-bit sizes while the caller's are 32-bit, so they are widened one by one
    // into reserved space instead of copied as an array. Three buffers reserve 24 bytes.
    uint64_t* wideSizes = static_cast<uint64_t*>(
        m_CurrentQueue->GetWriteDataPointer(static_cast<uint32_t>(written * sizeof(uint64_t)), 8));
    for (uint64_t i = 0; i < written; ++i)
        wideSizes[i] = sizes[i];
}
