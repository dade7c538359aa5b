// Compute on the Metal device: the pass opened by SetComputeProgram, constants through the
// constant-buffer state's compute column, resources through the compute-stage mirrors, and
// dispatches that each end the encoder.
#include "Runtime/GfxDeviceMetal/MetalCompute.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "StandIns/Metal/Metal.h"

#include <cstring>

namespace MetalComputeCpp
{
constexpr const char* kKernelName = "computeMain";
constexpr int32_t kSkippedBinding = -1;
// The top bit has two readings. In the bind points of UploadComputeConstants it marks a compute
// buffer bound directly; in a target's bind code it marks a texture, and a clear bit means a
// buffer. The low 31 bits are the slot: 0x80000002 is slot 2.
constexpr uint32_t kComputeBufferBit = 0x80000000u;
constexpr uint32_t kIndexMask = 0x7FFFFFFFu;
constexpr int32_t kComputeColumn = static_cast<int32_t>(MetalStage::Compute);

ComputeProgramMetal* FromHandle(ComputeProgram* program)
{
    return reinterpret_cast<ComputeProgramMetal*>(program);
}

// Little-endian on any host and at any alignment: the loop starts at the highest byte, so 08 00 00
// 00 gives 8.
uint32_t ReadU32(const uint8_t* bytes)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The entry's index keeps two constant buffers of equal size apart. Size 64 at entry 2 gives
// 0x0000004000000002.
uint64_t ConstantKey(uint32_t size, int32_t entry)
{
    return (static_cast<uint64_t>(size) << 32) | static_cast<uint32_t>(entry);
}

MTLSize Size(const uint32_t (&size)[3])
{
    return MTLSize{size[0], size[1], size[2]};
}
} // namespace MetalComputeCpp

MetalComputeBlob ReadMetalComputeBlob(const void* code, size_t size)
{
    using namespace MetalComputeCpp;
    MetalComputeBlob blob;
    // Code too short to hold the group sizes comes back with valid left unset, which
    // CreateComputeProgram treats like a failed compile.
    if (code == nullptr || size < MetalComputeBlob::kSizeBytes)
        return blob;
    const auto* bytes = static_cast<const uint8_t*>(code);
    // The source is not copied: it points into the caller's memory, which must outlive the blob.
    // The three group sizes follow it as 32-bit words, so with 100 bytes of source they are read
    // at offsets 100, 104 and 108.
    blob.source = static_cast<const char*>(code);
    blob.sourceLength = size - MetalComputeBlob::kSizeBytes;
    for (size_t axis = 0; axis < 3; ++axis)
        blob.threadGroupSize[axis] = ReadU32(bytes + blob.sourceLength + 4 * axis);
    blob.valid = true;
    return blob;
}

ComputeProgram* GfxDeviceMetal::CreateComputeProgram(const void* code, size_t size, const char* name)
{
    using namespace MetalComputeCpp;
    if (!GetGraphicsCaps().m_HasComputeShaders)
        return nullptr;
    const MetalComputeBlob blob = ReadMetalComputeBlob(code, size);
    MTLLibrary* library = blob.valid ? CompileShaderLibrary(blob.source, blob.sourceLength, kMetalNoRemapKey) : nullptr;
    if (library == nullptr)
    {
        PrintConsoleMessage("Metal: Failed to create compute library\n");
        return nullptr;
    }
    MTLFunction* function = library->newFunctionWithName(kKernelName);
    // The function carries its own reference, so the library can go before the null test and on
    // both paths.
    library->release();
    if (function == nullptr)
    {
        PrintConsoleMessage("Metal: Failed to get shader entry point\n");
        return nullptr;
    }
    if (name != nullptr && GetGraphicsCapsMetal().labelsFunctions)
        function->label = name;
    // The key keeps the function's reference while its entry lives.
    metal::ComputePipelineKey key;
    key.function = function;
    // A count that grows during the lookup means a new entry was added, and the reference from
    // newFunctionWithName then stays with it.
    const size_t before = m_ComputePipelines.GetCount();
    MTLComputePipelineState* pipeline = m_ComputePipelines.GetComputePipelineState(key);
    if (m_ComputePipelines.GetCount() == before)
        function->release(); // an entry of an earlier program holds its own reference
    if (pipeline == nullptr)
    {
        // Drops what the cache keeps for this function, so no entry without a pipeline is left
        // behind.
        m_ComputePipelines.EraseFunction(function);
        return nullptr;
    }
    auto* record = QUARN_NEW(ComputeProgramMetal, kMemGfxDevice);
    // The record's own reference, besides the cache's. It keeps the pipeline alive after
    // EraseState until DestroyComputeProgram releases it.
    pipeline->retain();
    record->pipeline = pipeline;
    std::memcpy(record->threadGroupSize, blob.threadGroupSize, sizeof(record->threadGroupSize));
    // Widened to 64 bits before multiplying. Too large a group only prints a message and the
    // program is still returned: 32 x 32 x 2 is 2048 threads, reported where the pipeline allows
    // 1024.
    const int64_t threads = static_cast<int64_t>(blob.threadGroupSize[0]) * blob.threadGroupSize[1] *
                            blob.threadGroupSize[2];
    const auto maximum = static_cast<int32_t>(pipeline->maxTotalThreadsPerThreadgroup());
    if (maximum < static_cast<int32_t>(threads))
        PrintConsoleMessage("%s", Format("Metal: Compute shader (%s) has %d threads in a threadgroup which is more "
                                         "than the supported max of %d in this device\n",
                                         name != nullptr ? name : "", static_cast<int32_t>(threads), maximum)
                                      .c_str());
    return reinterpret_cast<ComputeProgram*>(record);
}

void GfxDeviceMetal::DestroyComputeProgram(ComputeProgram*& program)
{
    using namespace MetalComputeCpp;
    ComputeProgramMetal* record = FromHandle(program);
    if (record == nullptr)
        return;
    m_ComputePipelines.EraseState(record->pipeline);
    // ApplyComputePipeline follows the program pointer and compares the pipeline's address. Left
    // in place, the first would dangle, and a new pipeline at the same address would pass for one
    // already set.
    if (m_Context.computeProgram == record)
        m_Context.computeProgram = nullptr;
    if (m_Context.computePipeline == record->pipeline)
        m_Context.computePipeline = nullptr;
    MTLRelease(record->pipeline);
    QUARN_DELETE(record, kMemGfxDevice);
    program = nullptr;
}

void GfxDeviceMetal::SetComputeProgram(ComputeProgram* program)
{
    using namespace MetalComputeCpp;
    ComputeProgramMetal* record = FromHandle(program);
    if (record == nullptr)
        return;
    // Metal allows one open encoder per command buffer, so the render pass has to end before a
    // compute encoder opens on the main buffer.
    EndCurrentRenderPass(true);
    m_Context.EndComputeEncoder();
    // Opened for its effect, with the result unused: the calls that follow go through
    // GetTessellationComputeEncoder, which returns the compute encoder already open.
    m_Context.GetComputeEncoder();
    if (MetalConstantBufferState* constants = m_Context.GetConstantBuffers())
    {
        constants->ResetStageBuffers();
        constants->MarkSlotsForRebind();
    }
    m_Context.computeProgram = record;
    // The fresh encoder has no pipeline yet. Without this, setting the same program again would
    // make ApplyComputePipeline skip the call.
    m_Context.computePipeline = nullptr;
}

// Sets the pipeline only when it differs from the last one given, and returns false when there is
// no program or no encoder to bind to.
bool GfxDeviceMetal::ApplyComputePipeline()
{
    const ComputeProgramMetal* record = m_Context.computeProgram;
    if (record == nullptr)
        return false;
    if (record->pipeline != m_Context.computePipeline)
    {
        MTLComputeCommandEncoder* encoder = m_Context.GetTessellationComputeEncoder();
        if (encoder == nullptr)
            return false;
        m_Context.computePipeline = record->pipeline;
        encoder->setComputePipelineState(record->pipeline);
    }
    return true;
}

void GfxDeviceMetal::UploadComputeConstants(int32_t count, const uint64_t* handles, uint32_t, size_t,
                                            const void* data, const uint32_t* sizes, const uint32_t* offsets,
                                            const int32_t* bindPoints)
{
    using namespace MetalComputeCpp;
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    if (constants == nullptr || count <= 0 || bindPoints == nullptr || sizes == nullptr || offsets == nullptr)
        return;
    bool reset = false;
    for (int32_t i = 0; i < count; ++i)
    {
        // Must come before the top-bit test: -1 is 0xFFFFFFFF, which has that bit set and would be
        // taken for a buffer.
        if (bindPoints[i] == kSkippedBinding)
            continue;
        // The reset waits for the first entry in use, so a call whose entries are all skipped
        // leaves the earlier bindings alone.
        if (!reset)
        {
            constants->ResetBindings();
            reset = true;
        }
        // Entries with the top bit set are negative here and are left to the second loop, which
        // binds their buffers directly.
        if (bindPoints[i] >= 0)
            constants->RegisterBinding(ConstantKey(sizes[i], i), sizes[i], false, kComputeColumn, bindPoints[i]);
    }
    if (!reset)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < count; ++i)
    {
        if (bindPoints[i] == kSkippedBinding)
            continue;
        const auto bind = static_cast<uint32_t>(bindPoints[i]);
        if ((bind & kComputeBufferBit) != 0)
        {
            // The low 32 bits of the handle are the buffer's ID. An unknown ID skips this entry
            // and the rest go on.
            BufferMetal* buffer =
                handles != nullptr ? FindComputeBuffer(static_cast<uint32_t>(handles[i] & 0xFFFFFFFFu)) : nullptr;
            if (buffer == nullptr)
                continue;
            buffer->StampUse();
            constants->SetStageBuffer(MetalStage::Compute, static_cast<int32_t>(bind & kIndexMask),
                                      buffer->GetAllocation().buffer, offsets[i], true);
            continue;
        }
        // Found again by the key it was registered under, so size and index must be formed the
        // same way in both loops. With null data the binding exists but nothing is written to it.
        const int32_t binding = constants->FindBinding(ConstantKey(sizes[i], i));
        if (binding >= 0 && bytes != nullptr)
            constants->WriteConstants(binding, 0, bytes + offsets[i], sizes[i]);
    }
    constants->CommitSlots();
}

void GfxDeviceMetal::SetComputeTextures(const ComputeProgramResources& resources)
{
    using namespace MetalComputeCpp;
    for (uint32_t i = 0; i < resources.textureCount; ++i)
    {
        // ID 0 marks an unused entry, and the slot keeps what ClearBindings left there.
        if (resources.textureIDs[i] == 0)
            continue;
        m_TextureBindings.SetTexture(MetalStage::Compute, TextureID{resources.textureIDs[i]},
                                     static_cast<int32_t>(resources.textureUnits[i]),
                                     static_cast<int32_t>(resources.textureSamplers[i]));
    }
    for (uint32_t i = 0; i < resources.targetCount; ++i)
    {
        const uint32_t bind = resources.targetBindCodes[i];
        // Only texture targets are taken here, with -1 for no sampler; SetComputeResources binds
        // the buffer targets.
        if ((bind & kComputeBufferBit) != 0)
            m_TextureBindings.SetTexture(MetalStage::Compute, TextureID{resources.targetTextureIDs[i]},
                                         static_cast<int32_t>(bind & kIndexMask), -1);
    }
    if (MTLComputeCommandEncoder* encoder = m_Context.GetTessellationComputeEncoder())
        m_TextureBindings.ApplyBindings(*encoder);
}

void GfxDeviceMetal::BindComputeBuffer(uint32_t id, int32_t index, bool written, MetalStage stage)
{
    BufferMetal* buffer = FindComputeBuffer(id);
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    if (buffer == nullptr || constants == nullptr)
        return;
    buffer->StampUse();
    const MetalScratchAllocation& block = buffer->GetAllocation();
    constants->SetStageBuffer(stage, index, block.buffer, block.buffer != nullptr ? block.offset : 0, false);
    // Asks without creating, so the writer recorded can be null when no main command buffer
    // exists.
    MTLCommandBuffer* commandBuffer = m_Context.GetCommandBuffer(false);
    if (written)
        buffer->SetLastGPUWriter(commandBuffer);
    // Recorded for read-only bindings too: a shader can change the counter of a buffer whose data
    // it doesn't write.
    if (buffer->HasCounter())
        buffer->SetLastCounterWriter(commandBuffer);
}

void GfxDeviceMetal::SetComputeResources(const ComputeProgramResources& resources)
{
    using namespace MetalComputeCpp;
    // The pipeline comes first; if it can't be set, the old bindings stay as they are.
    if (!ApplyComputePipeline())
        return;
    m_TextureBindings.ClearBindings(MetalStage::Compute);
    SetComputeTextures(resources);
    // Input buffers are bound as read and targets as written, so only targets get a last GPU
    // writer.
    for (uint32_t i = 0; i < resources.bufferCount; ++i)
        BindComputeBuffer(resources.bufferIDs[i], static_cast<int32_t>(resources.bufferBindings[i]), false);
    for (uint32_t i = 0; i < resources.targetCount; ++i)
        if ((resources.targetBindCodes[i] & kComputeBufferBit) == 0)
            BindComputeBuffer(resources.targetBufferIDs[i], static_cast<int32_t>(resources.targetBindCodes[i]), true);
    // BindComputeBuffer only fills the compute stage's table; this hands the entries to the
    // encoder.
    if (MetalConstantBufferState* constants = m_Context.GetConstantBuffers())
        constants->FlushStageBuffers(false, MetalStage::Compute, MetalStage::Compute);
}

void GfxDeviceMetal::DispatchCompute(ComputeProgram* program, int32_t groupsX, int32_t groupsY, int32_t groupsZ)
{
    using namespace MetalComputeCpp;
    // The group size comes from the program passed in, while the pipeline is the one
    // ApplyComputePipeline set, so both calls need the same program. A null program returns with
    // the encoder still open.
    const ComputeProgramMetal* record = FromHandle(program);
    if (record == nullptr)
        return;
    if (MTLComputeCommandEncoder* encoder = m_Context.GetTessellationComputeEncoder())
        encoder->dispatchThreadgroups(MTLSize{static_cast<uint32_t>(groupsX), static_cast<uint32_t>(groupsY),
                                              static_cast<uint32_t>(groupsZ)},
                                      Size(record->threadGroupSize));
    m_Context.EndComputeEncoder();
}

void GfxDeviceMetal::DispatchComputeIndirect(ComputeProgram* program, ComputeBufferID* arguments, uint32_t offset)
{
    using namespace MetalComputeCpp;
    const ComputeProgramMetal* record = FromHandle(program);
    if (record == nullptr)
        return;
    BufferMetal* buffer = FindComputeBuffer(GetComputeBufferIDValue(arguments));
    // With a block at 256, a data offset of 16 and an argument offset of 12, the three counts are
    // read from byte 284.
    const MetalScratchAllocation* block = buffer != nullptr ? &buffer->GetAllocation() : nullptr;
    if (block != nullptr && block->buffer != nullptr)
    {
        // The arguments sit after the buffer's block offset and its counter word.
        const size_t at = static_cast<size_t>(block->offset) + buffer->GetDataOffset() + offset;
        buffer->StampUse();
        MTLComputeCommandEncoder* encoder = m_Context.GetTessellationComputeEncoder();
        if (encoder != nullptr && GetGraphicsCapsMetal().hasNativeIndirectDraw)
            encoder->dispatchThreadgroupsWithIndirectBuffer(block->buffer, at, Size(record->threadGroupSize));
        else if (encoder != nullptr && block->contents != nullptr &&
                 at + 3 * sizeof(uint32_t) <= block->buffer->length())
        {
            // Without native indirect dispatch the counts are read on the CPU while encoding. The
            // bound above covers all 12 bytes: counts at byte 284 need a buffer of at least 296.
            uint32_t groups[3];
            std::memcpy(groups, static_cast<const uint8_t*>(block->contents) + at, sizeof(groups));
            if (groups[0] != 0 || groups[1] != 0 || groups[2] != 0)
                encoder->dispatchThreadgroups(Size(groups), Size(record->threadGroupSize));
        }
    }
    // Reached even when the argument buffer is missing, so the encoder ends whether or not
    // anything was dispatched.
    m_Context.EndComputeEncoder();
}
