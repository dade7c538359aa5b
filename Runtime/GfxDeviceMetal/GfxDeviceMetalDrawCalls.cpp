// The Metal device's draws: buffer draws record by record (vertex streams bound again for each
// record, as their offsets follow the base vertex), indirect draws (the GPU's, or from the
// arguments' shared contents where the device has none), the procedural draws with their eye
// passes, and the statistics the buffer and procedural draws add. The programs' slots and constant-buffer bindings are set here too.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/GfxDeviceMetal/MetalHeapAllocator.h"
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"
#include "Runtime/GfxDeviceMetal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace GfxDeviceMetalDrawCallsCpp
{
// The values of MTLIndexType.
constexpr uint32_t kIndexTypeUInt16 = 0;
constexpr uint32_t kIndexTypeUInt32 = 1;
// An index format in this code is the index buffer's stride, the size of one index in bytes.
constexpr uint32_t kFourByteIndices = 4;
// Runs in step with kDrawnStages: entry i of both has to mean the same stage, since
// RegisterConstantBuffers reads them with one index.
constexpr int32_t kConstantColumns[] = {static_cast<int32_t>(MetalStage::Vertex),
                                        static_cast<int32_t>(MetalStage::Fragment)};
constexpr ShaderStage kDrawnStages[] = {ShaderStage::Vertex, ShaderStage::Fragment};

// Engine topology to Metal primitive type; quads arrive as triangle index lists.
uint32_t PrimitiveType(GfxPrimitiveType topology)
{
    // The entries are MTLPrimitiveType values: 0 point, 1 line, 2 line strip, 3 triangle, 4
    // triangle strip. The order is that of GfxPrimitiveType, and a value past the end is drawn as
    // triangles.
    constexpr uint32_t kTypes[] = {3, 4, 3, 1, 2, 0};
    const auto index = static_cast<size_t>(topology);
    return index < std::size(kTypes) ? kTypes[index] : kTypes[0];
}

uint32_t IndexType(uint32_t indexFormat)
{
    // Every format but 4 counts as 16-bit, including the 0 that stands for no index buffer.
    return indexFormat == kFourByteIndices ? kIndexTypeUInt32 : kIndexTypeUInt16;
}

BufferMetal* AsMetal(GfxBuffer* buffer)
{
    // An unchecked cast: the buffer has to be one of this device's. Null stays null.
    return static_cast<BufferMetal*>(buffer);
}

// For 36 indices as triangles over 24 vertices with 2 instances it adds one draw call, 12 * 2 = 24
// primitives and 48 vertices. firstOfCall lets a call with many records count as one batch.
void AddStatistics(GfxDeviceStats& stats, GfxPrimitiveType topology, uint32_t elements, uint32_t vertices,
                   uint32_t instances, bool firstOfCall)
{
    const uint32_t primitives = GetPrimitiveCount(topology, elements) * instances;
    ++stats.drawCalls;
    stats.triangles += primitives;
    stats.primitives += primitives;
    stats.vertices += vertices * instances;
    if (firstOfCall)
        ++stats.batches;
}

// A constant buffer's binding key: its name low, its size high.
uint64_t BindingKey(const GpuProgramParameters::ConstantBuffer& buffer)
{
    // Both halves pass through uint32_t so that a negative name doesn't spread its sign into the
    // size. Name 5 with size 128 gives 0x0000008000000005. Registering and looking up a buffer
    // both use this key, so a name declared with two sizes makes two keys.
    return static_cast<uint32_t>(buffer.nameID) | (static_cast<uint64_t>(static_cast<uint32_t>(buffer.size)) << 32);
}

// Four words {count, instances, first index or vertex, ...} at the offset of the arguments' bytes.
bool ReadArguments(GfxBuffer* arguments, uint32_t offset, uint32_t words[4])
{
    BufferMetal* buffer = AsMetal(arguments);
    const MetalScratchAllocation& block = buffer->GetAllocation();
    const uint32_t start = buffer->GetDataOffset() + offset;
    // Contents are null when the CPU can't see the block. The 16 bytes are added in 64 bits so
    // that the sum can't wrap. In a block of 64 bytes a start of 48 is accepted and 52 is refused;
    // on refusal the words stay untouched.
    if (block.contents == nullptr || static_cast<uint64_t>(start) + 4 * sizeof(uint32_t) > block.size)
        return false;
    std::memcpy(words, static_cast<const uint8_t*>(block.contents) + block.offset + start, 4 * sizeof(uint32_t));
    buffer->StampUse();
    return true;
}
// Where a buffer's bytes start in its Metal buffer (0 without one).
size_t DataStart(BufferMetal& buffer)
{
    const MetalScratchAllocation& block = buffer.GetAllocation();
    return block.buffer != nullptr ? block.offset + buffer.GetDataOffset() : 0;
}

uint32_t EyeBit(int32_t eye)
{
    // Every eye but the right one gives the left bit, no eye at all included.
    return eye == kStereoEyeRight ? kStereoEyeMaskRight : kStereoEyeMaskLeft;
}

// The draw's passes: one, or in stereo mode 1 (and with perEyeInstanced, mode 2) one for each eye
// of the device's eye mask, current eye first; the stereo support switches to the other eye and
// the stage buffers are flushed before the second. Modes above 3 draw nothing.
template <class Draw> void ForEachEyePass(GfxDeviceMetal& device, bool perEyeInstanced, Draw&& draw)
{
    const int32_t mode = device.GetStereoRenderMode();
    const bool perEye = mode == kStereoRenderModeDoubleWide || (perEyeInstanced && mode == kStereoRenderModeInstanced);
    if (!perEye)
    {
        if (mode >= kStereoRenderModeOff && mode <= kStereoRenderModeMultiview)
            draw();
        return;
    }
    StereoSupportExt& stereo = device.GetStereoSupport();
    const uint32_t mask = device.GetStereoEyeMask();
    const int32_t eye = stereo.GetCurrentEye();
    // The mask can leave out the current eye and still ask for the other, so the two are tested
    // apart.
    if ((mask & EyeBit(eye)) != 0)
        draw();
    const int32_t other = eye == kStereoEyeLeft ? kStereoEyeRight : kStereoEyeLeft;
    // Returning before SwitchEye leaves the stereo support on the eye it had.
    if ((mask & EyeBit(other)) == 0)
        return;
    // There is no switch back: the device stays on this eye, and the next draw starts from it, as
    // GetCurrentEye is read anew each time.
    stereo.SwitchEye();
    if (MetalConstantBufferState* constants = device.GetCommandContext().GetConstantBuffers())
        constants->FlushStageBuffers(false, MetalStage::Vertex, MetalStage::Fragment);
    draw();
}
constexpr uint32_t kOS10 = 100000;
// MTLResourceStorageModePrivate, the storage mode 2 shifted left by 4: memory the GPU alone reads
// and writes.
constexpr uint64_t kPrivateResourceOptions = 32;
constexpr uint32_t kWorkAlignment = 64;
constexpr uint32_t kFactorBytesPerPatch = 8;
// MTLTessellationFactorStepFunctionPerPatch.
constexpr uint64_t kStepFunctionPerPatch = 1;
// MTLRenderStageVertex.
constexpr uint32_t kVertexStageBit = 1;
constexpr uint16_t kIntegerFactorOne = 0x0001;

uint32_t RoundUp64(uint32_t size)
{
    // Works because the alignment is a power of two: 100 becomes 163 with the low six bits
    // cleared, which is 128, while 64 and 0 stay as they are.
    return (size + kWorkAlignment - 1) & ~(kWorkAlignment - 1);
}

} // namespace GfxDeviceMetalDrawCallsCpp

void GfxDeviceMetal::WriteConstantTessellationFactors(MetalScratchBuffer& scratch, MetalScratchAllocation& block,
                                                      bool quads)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    // If the scratch buffer has no room the block is left without factors written to it.
    auto* bytes = static_cast<uint8_t*>(scratch.Allocate(kWorkAlignment, &block, kWorkAlignment));
    if (bytes == nullptr)
        return;
    const uint16_t ones[6] = {kIntegerFactorOne, kIntegerFactorOne, kIntegerFactorOne,
                              kIntegerFactorOne, kIntegerFactorOne, kIntegerFactorOne};
    // A triangle patch has three edge factors and one inside factor, a quad four and two, each of
    // 16 bits: 8 or 12 bytes.
    std::memcpy(bytes, ones, (quads ? 6 : 4) * sizeof(uint16_t));
}

// The one place where programs and parameters enter the context. The clear quad uses it to put its
// own programs in and the saved ones back.
void GfxDeviceMetal::SetShadersWorker(GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParameters* const parameters[kShaderStageCount],
                                      const uint8_t* const parameterValues[kShaderStageCount])
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    bool changed = false;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        // Pointers are compared, not contents. The assignments below run for every stage even once
        // a difference has been found.
        changed = changed || m_Context.stagePrograms[stage] != programs[stage] ||
                  m_Context.stageParameters[stage] != parameters[stage];
        m_Context.stagePrograms[stage] = programs[stage];
        m_Context.stageParameters[stage] = parameters[stage];
    }
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    // The programs are recorded even without a constant-buffer state; just the bindings and values
    // are left out.
    if (constants == nullptr)
        return;
    // The buffers have to be registered before the matrices, because RegisterBuiltinMatrices looks
    // up the bindings that RegisterConstantBuffers makes.
    if (changed)
    {
        RegisterConstantBuffers(parameters);
        RegisterBuiltinMatrices(parameters);
    }
    // Every set brings the draw's values, also for the programs already bound.
    for (const ShaderStage stage : kDrawnStages)
    {
        const int32_t index = static_cast<int32_t>(stage);
        // A caller may pass null values for a stage or for all of them, and the constants then
        // stay as they are; ClearWithDraw does so when it puts the old programs back.
        if (programs[index] != nullptr && parameters[index] != nullptr && parameterValues != nullptr &&
            parameterValues[index] != nullptr)
            ApplyParameterValues(stage, *parameters[index], parameterValues[index],
                                 parameters[index]->GetPreparedSizeBound());
    }
}

void GfxDeviceMetal::RegisterConstantBuffers(const GpuProgramParameters* const parameters[kShaderStageCount])
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    // Each buffer a drawn stage declares, at that stage's buffer index: key name low, size high.
    constants->ResetBindings();
    for (size_t i = 0; i < std::size(kDrawnStages); ++i)
    {
        const GpuProgramParameters* stageParameters = parameters[static_cast<int32_t>(kDrawnStages[i])];
        if (stageParameters == nullptr)
            continue;
        for (const GpuProgramParameters::ConstantBuffer& buffer : stageParameters->GetConstantBuffers())
        {
            // A buffer without a size or without an index in its stage gets no binding, so nothing
            // can be written to it later.
            if (buffer.size <= 0 || buffer.binding < 0)
                continue;
            constants->RegisterBinding(BindingKey(buffer), static_cast<uint32_t>(buffer.size), false,
                                       kConstantColumns[i], buffer.binding);
        }
    }
}

void GfxDeviceMetal::RegisterBuiltinMatrices(const GpuProgramParameters* const parameters[kShaderStageCount])
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    // The device's table and the parameters' slots share one index, so the two counts must not
    // drift apart.
    static_assert(kBuiltinMatrices == GpuProgramParameters::kBuiltinMatrixSlotCount, "one record per slot");
    const MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    for (int32_t slot = 0; slot < kBuiltinMatrices; ++slot)
    {
        for (size_t i = 0; i < std::size(kDrawnStages); ++i)
        {
            BuiltinMatrixBinding& record = m_BuiltinMatrixBindings[slot][i];
            // Reset before any test, so that a stage that no longer declares the matrix doesn't
            // keep the binding of the programs bound before.
            record = BuiltinMatrixBinding();
            const GpuProgramParameters* stageParameters = parameters[static_cast<int32_t>(kDrawnStages[i])];
            if (stageParameters == nullptr || constants == nullptr)
                continue;
            const GpuProgramParameters::BuiltinMatrixSlot& declared = stageParameters->GetBuiltinMatrixSlot(slot);
            // The slot names its constant buffer by position in the stage's list, and the position
            // is checked before it is used. A slot failing any test counts as not declared.
            const GpuProgramParameters::ConstantBuffer* buffer =
                declared.index >= 0 && declared.constantBuffer >= 0 &&
                        static_cast<size_t>(declared.constantBuffer) < stageParameters->GetConstantBuffers().size()
                    ? &stageParameters->GetConstantBuffers()[declared.constantBuffer]
                    : nullptr;
            if (buffer == nullptr)
                continue;
            record.binding = constants->FindBinding(BindingKey(*buffer));
            // The declared index is used as the byte offset in the buffer, which is how
            // WriteBuiltinMatrices passes it on.
            record.offset = static_cast<uint32_t>(declared.index);
        }
    }
}

// Each declared matrix into its stage's buffer; unchanged matrices are not written again (the
// constant-buffer state compares writes of 64 bytes).
void GfxDeviceMetal::WriteBuiltinMatrices()
{
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    if (constants == nullptr)
        return;
    // Indexed by the same slot numbers as m_BuiltinMatrixBindings, so the loop below can pair
    // values and records without a lookup.
    Matrix4x4f values[kBuiltinMatrices];
    values[kShaderObjMatObjectToWorld] = GetWorldMatrix();
    // Computed anew for each draw from the world matrix stored one line above, so that line has to
    // come first.
    InvertMatrix4x4Full(values[kShaderObjMatObjectToWorld], &values[kShaderObjMatWorldToObject]);
    values[kShaderObjMatView] = GetBuiltinParamMatrix(kShaderMatView);
    values[kShaderObjMatInvView] = GetBuiltinParamMatrix(kShaderMatInvView);
    values[kShaderObjMatProjection] = GetBuiltinParamMatrix(kShaderMatProj);
    values[kShaderObjMatViewProj] = GetBuiltinParamMatrix(kShaderMatViewProj);
    // One slot can have a record for the vertex and one for the fragment stage, and each gets the
    // same 64 bytes. A negative binding means that stage doesn't declare the matrix.
    for (int32_t slot = 0; slot < kBuiltinMatrices; ++slot)
        for (const BuiltinMatrixBinding& record : m_BuiltinMatrixBindings[slot])
            if (record.binding >= 0)
                constants->WriteConstants(record.binding, record.offset, values[slot].m_Data, sizeof(values[slot].m_Data));
}

bool GfxDeviceMetal::HasActiveProgramStage(ShaderStage stage)
{
    // No hull or domain program is looked for: a vertex program with a patch type does the work of
    // both, so it answers for both stages.
    if (stage == ShaderStage::Hull || stage == ShaderStage::Domain)
    {
        const auto* vertex =
            dynamic_cast<const GpuProgramMetal*>(m_Context.stagePrograms[static_cast<int32_t>(ShaderStage::Vertex)]);
        return vertex != nullptr && vertex->GetPatchType() != 0;
    }
    return m_Context.stagePrograms[static_cast<int32_t>(stage)] != nullptr;
}

// SetShadersWorker decides by comparing pointers, so a destroyed program has to leave the context;
// otherwise a new one at the same address could pass for the old.
void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        // The null test keeps a null program from matching the empty stages.
        if (program != nullptr && m_Context.stagePrograms[stage] == program)
        {
            m_Context.stagePrograms[stage] = nullptr;
            m_Context.stageParameters[stage] = nullptr;
        }
    }
    // The base method comes last, when no stage refers to the program any more.
    GfxDeviceMetalBase::DestroyGpuProgram(program);
}

// Callers with records pass the base instance as value. An instance count of 0 is written as 1, so
// the call with (0, 0) for indirect draws stores {0, 1, 0, 0}.
void GfxDeviceMetal::WriteDrawCallInfo(uint32_t value, uint32_t instanceCount)
{
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    if (constants == nullptr)
        return;
    if (constants->GetDrawCallInfoBinding() >= 0)
    {
        const uint32_t info[4] = {value, std::max<uint32_t>(instanceCount, 1), 0, 0};
        constants->WriteConstants(constants->GetDrawCallInfoBinding(), 0, info, sizeof(info));
    }
    // Committed even when the program declares no draw-call info.
    constants->CommitDrawSlot();
}

// The encoder draws used here are given no base vertex, so it is worked into the streams' byte
// offsets; that is why the streams are bound again for each record.
void GfxDeviceMetal::BindVertexStreams(const PipelineRecord& pipeline, GfxBuffer* const* vertexBuffers,
                                       const uint32_t* strides, int32_t streamCount, uint32_t baseVertex,
                                       bool addOffsets)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    if (constants == nullptr)
        return;
    for (int32_t s = 0; s < streamCount; ++s)
    {
        BufferMetal* buffer = AsMetal(vertexBuffers[s]);
        const int32_t index = pipeline.firstVertexSlot + s;
        // A missing stream or one past the stage's table is skipped by itself; the others keep
        // their slots because the index comes from s.
        if (buffer == nullptr || index >= MetalConstantBufferState::kStageBufferCount)
            continue;
        const MetalScratchAllocation& block = buffer->GetAllocation();
        const uint32_t stride = strides != nullptr ? strides[s] : buffer->GetDesc().stride;
        // With a block offset of 1024, a data offset of 256, a stride of 32 and base vertex 10,
        // the stream starts at byte 1024 + 256 + 320 = 1600.
        uint32_t offset = 0;
        if (block.buffer != nullptr && addOffsets)
            offset = block.offset + buffer->GetDataOffset() + stride * baseVertex;
        buffer->StampUse();
        constants->SetStageBuffer(MetalStage::Vertex, index, block.buffer, offset, false);
    }
}

// The topology argument is unnamed because each range carries its own.
void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType, GfxBuffer* const* vertexBuffers,
                                 const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                                 int32_t rangeCount, VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return;
    const uint32_t indexFormat = indexBuffer != nullptr ? indexBuffer->GetDesc().stride : 0;
    // Without stereo the draw goes straight to the encoder with an eye shift of 0, so instance
    // counts stay as given.
    if (GetStereoRenderMode() == kStereoRenderModeOff)
    {
        DrawStereoBuffers(indexBuffer, indexFormat, vertexBuffers, strides, streamCount, ranges, rangeCount,
                          declaration, 0);
        return;
    }
    // The stereo support's DrawBuffers takes no arguments, so the draw is parked here for
    // DrawPending to read.
    m_PendingDraw = PendingDraw{indexBuffer, indexFormat, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                declaration};
    StereoSupportExt& stereo = GetStereoSupport();
    stereo.BeforeDraw();
    stereo.DrawBuffers();
    stereo.AfterDraw();
    // The record holds the caller's raw pointers, valid for the length of this call. Emptied, its
    // null declaration makes a stray DrawPending return at once.
    m_PendingDraw = PendingDraw{};
}

// doubleInstances becomes an eye shift of 1, which doubles each record's instance count so that
// one draw serves both eyes.
void GfxDeviceMetal::DrawPending(bool doubleInstances)
{
    const PendingDraw& draw = m_PendingDraw;
    if (draw.declaration == nullptr)
        return;
    if (MetalConstantBufferState* constants = m_Context.GetConstantBuffers())
        constants->FlushStageBuffers(false, MetalStage::Vertex, MetalStage::Fragment);
    DrawStereoBuffers(draw.indexBuffer, draw.indexFormat, draw.vertexBuffers, draw.strides, draw.streamCount,
                      draw.ranges, draw.rangeCount, draw.declaration, doubleInstances ? 1u : 0u);
}

void GfxDeviceMetal::DrawStereoBuffers(GfxBuffer* indexBuffer, uint32_t indexFormat, GfxBuffer* const* vertexBuffers,
                                       const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                                       int32_t rangeCount, VertexDeclaration* declaration, uint32_t eyeShift)
{
    if (declaration == nullptr)
        return;
    // The pipeline and state are applied once for all ranges; what differs from range to range is
    // set in EncodeDrawRecords.
    const PipelineRecord pipeline = ApplyRenderPipelineAndState(declaration, vertexBuffers, strides, streamCount, true);
    if (pipeline.found)
        EncodeDrawRecords(pipeline, indexBuffer, indexFormat, vertexBuffers, strides, streamCount, ranges, rangeCount,
                          eyeShift, declaration);
}

void GfxDeviceMetal::ApplyViewport(const RectInt& rect)
{
    // Kept in the context whether or not an encoder is open; an open one is told at once. The
    // depth range is fixed at 0 to 1.
    m_Context.viewport = rect;
    if (MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder())
        encoder->setViewport(rect.x, rect.y, rect.width, rect.height, 0.0, 1.0);
}

// The stored rectangle stays; setting it again is what enables the test.
void GfxDeviceMetal::EnableScissor()
{
    GfxStateKeepingDevice::SetScissorRect(GetScissorRect());
}

void GfxDeviceMetal::ApplyScissorRect(const RectInt& rect)
{
    m_Context.scissor = rect;
    // With the test disabled the rectangle is just stored, and EnableScissor sends it later by
    // setting it again. The encoder takes unsigned values, so negatives are raised to 0 first; a
    // cast alone would turn -5 into 4294967291.
    if (MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder(); encoder != nullptr && IsScissorEnabled())
        encoder->setScissorRect(static_cast<uint32_t>(std::max(rect.x, 0)), static_cast<uint32_t>(std::max(rect.y, 0)),
                                static_cast<uint32_t>(std::max(rect.width, 0)),
                                static_cast<uint32_t>(std::max(rect.height, 0)));
}

void GfxDeviceMetal::BindEyeConstantBuffers(int32_t eye, bool)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    if (constants == nullptr)
        return;
    if (constants->GetStereoEyeIndexBinding() >= 0)
    {
        // 1 for the right eye, 0 for the left and for no eye.
        const uint32_t index = eye == kStereoEyeRight ? 1u : 0u;
        constants->WriteConstants(constants->GetStereoEyeIndexBinding(), 0, &index, sizeof(index));
    }
    const int32_t globals = constants->GetStereoGlobalsBinding();
    // A program may declare a smaller block under this binding; it is left unwritten, as the full
    // block would run past its end.
    if (globals >= 0 && constants->GetBinding(globals).size >= kStereoBlockSize)
    {
        // Eight pairs of matrices (eye 0, eye 1), then two pairs of vectors, as the block lays them out.
        const StereoSupportExt& stereo = GetStereoSupport();
        // Drawing without an eye reads the single-view block in place of the one for both eyes.
        const int32_t block = eye == kStereoEyeNone ? kStereoSingleViewBuffer : kStereoEyesBuffer;
        uint8_t bytes[kStereoBlockSize];
        constexpr uint32_t kMatrixBytes = 64, kVectorBytes = 16, kMatrixArrays = 8;
        for (uint32_t array = 0; array < kMatrixArrays; ++array)
            for (uint32_t e = 0; e < 2; ++e)
            {
                // Each array holds one matrix for each eye, so arrays are 128 bytes apart: array 3
                // for eye 1 is at 3 * 128 + 64 = 448. All eight take 1024 bytes.
                const uint32_t offset = array * 2 * kMatrixBytes + e * kMatrixBytes;
                std::memcpy(bytes + offset, stereo.GetBlockMatrix(block, offset).m_Data, kMatrixBytes);
            }
        // The same pairing for vectors, with eye 1 placed 16 bytes after eye 0.
        for (const uint32_t start : {uint32_t{kStereoBlockCameraPosition}, uint32_t{kStereoBlockScaleOffset}})
            for (uint32_t e = 0; e < 2; ++e)
                std::memcpy(bytes + start + e * kVectorBytes, stereo.GetBlockVector(block, start + e * kVectorBytes),
                            kVectorBytes);
        constants->WriteConstants(globals, 0, bytes, sizeof(bytes));
    }
    // Both commits follow the writes above, so that the eye's values are part of what is
    // committed.
    constants->CommitDrawSlot();
    constants->CommitSlots();
}

void GfxDeviceMetal::EncodeDrawRecords(const PipelineRecord& pipeline, GfxBuffer* indexBuffer, uint32_t indexFormat,
                                       GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                                       const DrawBuffersRange* ranges, int32_t rangeCount, uint32_t eyeShift,
                                       VertexDeclaration* declaration)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    // Patches need a compute pass first, so they leave this path before anything is encoded for
    // plain draws.
    if (pipeline.tessellated)
    {
        DrawTessellatedPatches(pipeline, indexBuffer, indexFormat, vertexBuffers, strides, streamCount, ranges,
                               rangeCount, eyeShift, declaration);
        return;
    }
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    if (encoder == nullptr)
        return;
    // A caller may give 0 with an index buffer, and the buffer's stride then decides.
    const uint32_t format = indexFormat != 0 || indexBuffer == nullptr ? indexFormat : indexBuffer->GetDesc().stride;
    GfxDeviceStats& stats = GetStats();
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // The order within a record matters: the draw info and the streams are set first, the
        // flush sends them to the encoder, and the draw comes after. A draw before the flush would
        // read the previous record's bindings.
        WriteDrawCallInfo(range.baseInstance, range.instanceCount);
        BindVertexStreams(pipeline, vertexBuffers, strides, streamCount, range.baseVertex, true);
        if (constants != nullptr)
            constants->FlushStageBuffers(false, MetalStage::Vertex, MetalStage::Fragment);
        // A count of 0 still draws once. With an eye shift of 1, 3 instances become 6.
        const uint32_t instances = std::max<uint32_t>(range.instanceCount, 1) << eyeShift;
        uint32_t elements = range.vertexCount;
        if (indexBuffer != nullptr)
        {
            BufferMetal* indices = AsMetal(indexBuffer);
            const MetalScratchAllocation& block = indices->GetAllocation();
            // The record's first index is already in bytes, so it is added without a
            // multiplication by the index size.
            const size_t offset =
                block.buffer != nullptr ? block.offset + indices->GetDataOffset() + range.firstIndexByte : 0;
            indices->StampUse();
            encoder->drawIndexedPrimitives(PrimitiveType(range.topology), range.indexCount, IndexType(format),
                                           block.buffer, offset, instances);
            // Primitives are counted from the indices when there are any, while the vertex
            // statistic still comes from range.vertexCount.
            elements = range.indexCount;
        }
        else
        {
            encoder->drawPrimitives(PrimitiveType(range.topology), range.firstVertex, range.vertexCount, instances);
        }
        AddStatistics(stats, range.topology, elements, range.vertexCount, instances, i == 0);
    }
}

void GfxDeviceMetal::EncodeIndirectDraw(MTLRenderCommandEncoder& encoder, GfxPrimitiveType topology,
                                        GfxBuffer* indexBuffer, uint32_t indexFormat, GfxBuffer* argumentsBuffer,
                                        uint32_t argumentsOffset)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    // Dereferenced without a test; the callers refuse a null arguments buffer first.
    BufferMetal& arguments = *AsMetal(argumentsBuffer);
    BufferMetal* indices = AsMetal(indexBuffer);
    if (indices != nullptr)
        indices->StampUse();
    // The GPU fetches the counts itself here, so they can come from work that hasn't run yet when
    // this is encoded.
    if (GetGraphicsCapsMetal().hasNativeIndirectDraw)
    {
        arguments.StampUse();
        MTLBuffer* argumentBytes = arguments.GetAllocation().buffer;
        const size_t at = DataStart(arguments) + argumentsOffset;
        if (indices != nullptr)
            encoder.drawIndexedPrimitives(PrimitiveType(topology), IndexType(indexFormat),
                                          indices->GetAllocation().buffer, DataStart(*indices), argumentBytes, at);
        else
            encoder.drawPrimitives(PrimitiveType(topology), argumentBytes, at);
        return;
    }
    // The fallback reads the arguments while encoding, so they have to be in CPU-visible memory by
    // now; if they can't be read nothing is drawn. For {6, 2, 12} the draw without indices starts
    // at vertex 12 and draws 6 vertices in 2 instances.
    uint32_t words[4] = {};
    if (!ReadArguments(argumentsBuffer, argumentsOffset, words))
        return;
    if (indices != nullptr)
        encoder.drawIndexedPrimitives(PrimitiveType(topology), words[0], IndexType(indexFormat),
                                      indices->GetAllocation().buffer, DataStart(*indices), words[1]);
    else
        encoder.drawPrimitives(PrimitiveType(topology), words[2], words[0], words[1]);
}

void GfxDeviceMetal::DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                         GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                                         int32_t streamCount, GfxBuffer* argumentsBuffer, uint32_t argumentsOffset,
                                         VertexDeclaration* declaration)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    if (declaration == nullptr || argumentsBuffer == nullptr)
        return;
    const PipelineRecord pipeline = ApplyRenderPipelineAndState(declaration, vertexBuffers, strides, streamCount, true);
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (!pipeline.found || encoder == nullptr)
        return;
    // Streams at offset 0: an indirect draw's arguments carry their own base vertex.
    BindVertexStreams(pipeline, vertexBuffers, strides, streamCount, 0, false);
    // The real instance count is in the arguments, which aren't read here, so the info gets base 0
    // and 1 instance.
    WriteDrawCallInfo(0, 0);
    if (MetalConstantBufferState* constants = m_Context.GetConstantBuffers())
        constants->FlushStageBuffers(false, MetalStage::Vertex, MetalStage::Fragment);
    const uint32_t indexFormat = indexBuffer != nullptr ? indexBuffer->GetDesc().stride : 0;
    // true adds the instanced stereo mode to the modes drawn once for each eye: the instance count
    // belongs to the arguments, so it can't be doubled here as the procedural draws do.
    ForEachEyePass(*this, true,
                   [&] { EncodeIndirectDraw(*encoder, topology, indexBuffer, indexFormat, argumentsBuffer,
                                            argumentsOffset); });
}

// A tessellated program draws one record of the vertices as patches.
void GfxDeviceMetal::DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount,
                                                uint32_t instanceCount)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    // No declaration and no streams: the vertex program has to make its vertices from its ids and
    // other buffers.
    const PipelineRecord pipeline = ApplyRenderPipelineAndState(nullptr, nullptr, nullptr, 0, true);
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (!pipeline.found || encoder == nullptr)
        return;
    if (pipeline.tessellated)
    {
        // The patch path takes ranges, so the call is wrapped as one. A negative count becomes 0
        // and gives no patches.
        DrawBuffersRange record;
        record.topology = topology;
        record.vertexCount = static_cast<uint32_t>(std::max(vertexCount, 0));
        record.instanceCount = instanceCount;
        DrawTessellatedPatches(pipeline, nullptr, 0, nullptr, nullptr, 0, &record, 1, 0, nullptr);
        return;
    }
    // Instanced stereo covers both eyes in one draw of twice the instances, while double-wide
    // stereo keeps the count and gets a second pass from ForEachEyePass. With 3 instances the
    // first draws 6 at once, the second 3 for each eye.
    const uint32_t doubled = GetStereoRenderMode() == kStereoRenderModeInstanced ? 2u : 1u;
    const uint32_t instances = std::max<uint32_t>(instanceCount, 1) * doubled;
    const auto vertices = static_cast<uint32_t>(std::max(vertexCount, 0));
    ForEachEyePass(*this, false, [&] { encoder->drawPrimitives(PrimitiveType(topology), 0, vertices, instances); });
    // Added once for the call, outside the eye passes.
    AddStatistics(GetStats(), topology, vertices, vertices, instances, true);
}

// The indices are read from the start of the buffer's bytes; a tessellated program reads its
// patches' control points through them.
void GfxDeviceMetal::DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                                           uint32_t instanceCount)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    // Tested before the pipeline is applied, so a call without indices changes no state.
    if (indexBuffer == nullptr)
        return;
    const PipelineRecord pipeline = ApplyRenderPipelineAndState(nullptr, nullptr, nullptr, 0, true);
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (!pipeline.found || encoder == nullptr)
        return;
    if (pipeline.tessellated)
    {
        // As for the draw without indices, but with an index count, and with the buffer's stride
        // handed over as the index format.
        DrawBuffersRange record;
        record.topology = topology;
        record.indexCount = static_cast<uint32_t>(std::max(indexCount, 0));
        record.instanceCount = instanceCount;
        DrawTessellatedPatches(pipeline, indexBuffer, indexBuffer->GetDesc().stride, nullptr, nullptr, 0, &record, 1,
                               0, nullptr);
        return;
    }
    // The same doubling as in DrawProceduralNullGeometry.
    const uint32_t doubled = GetStereoRenderMode() == kStereoRenderModeInstanced ? 2u : 1u;
    const uint32_t instances = std::max<uint32_t>(instanceCount, 1) * doubled;
    const auto indices = static_cast<uint32_t>(std::max(indexCount, 0));
    BufferMetal& buffer = *AsMetal(indexBuffer);
    ForEachEyePass(*this, false,
                   [&]
                   {
                       buffer.StampUse();
                       encoder->drawIndexedPrimitives(PrimitiveType(topology), indices,
                                                      IndexType(indexBuffer->GetDesc().stride),
                                                      buffer.GetAllocation().buffer, DataStart(buffer), instances);
                   });
    // The number of distinct vertices isn't known, so the index count serves for both elements and
    // vertices.
    AddStatistics(GetStats(), topology, indices, indices, instances, true);
}

void GfxDeviceMetal::DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID* arguments, uint32_t offset)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    // An id with no buffer behind it ends the call before any state is applied.
    BufferMetal* argumentsBuffer = FindComputeBuffer(GetComputeBufferIDValue(arguments));
    if (argumentsBuffer == nullptr)
        return;
    const PipelineRecord pipeline = ApplyRenderPipelineAndState(nullptr, nullptr, nullptr, 0, true);
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (!pipeline.found || encoder == nullptr)
        return;
    // Without an index buffer the format is not read, so 0 is passed.
    ForEachEyePass(*this, false,
                   [&] { EncodeIndirectDraw(*encoder, topology, nullptr, 0, argumentsBuffer, offset); });
}

// Always the GPU's indirect draw: the arguments are never read here.
void GfxDeviceMetal::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                                   ComputeBufferID* arguments, uint32_t offset)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    BufferMetal* argumentsBuffer = FindComputeBuffer(GetComputeBufferIDValue(arguments));
    if (indexBuffer == nullptr || argumentsBuffer == nullptr)
        return;
    const PipelineRecord pipeline = ApplyRenderPipelineAndState(nullptr, nullptr, nullptr, 0, true);
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (!pipeline.found || encoder == nullptr)
        return;
    BufferMetal& indices = *AsMetal(indexBuffer);
    ForEachEyePass(*this, false,
                   [&]
                   {
                       // Both buffers are stamped in every pass, as the draw skips
                       // EncodeIndirectDraw, which would do it.
                       indices.StampUse();
                       argumentsBuffer->StampUse();
                       encoder->drawIndexedPrimitives(PrimitiveType(topology), IndexType(indexBuffer->GetDesc().stride),
                                                      indices.GetAllocation().buffer, DataStart(indices),
                                                      argumentsBuffer->GetAllocation().buffer,
                                                      DataStart(*argumentsBuffer) + offset);
                   });
}

// The caller gets a reference to the block's buffer and has to release it. The buffer can be null
// if the allocation fails, so test it before use.
MetalScratchAllocation GfxDeviceMetal::AllocateGPUWorkBuffer(uint32_t size)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    MetalScratchAllocation allocation;
    const GraphicsCapsMetal& caps = GetGraphicsCapsMetal();
    // Heap memory is tried first. Without heaps, on an older system or when the heap gives
    // nothing, the scratch buffer serves instead.
    if (caps.hasHeaps && caps.osVersion >= kOS10)
    {
        MTLBuffer* buffer = m_HeapAllocator->AllocateBuffer(size, kPrivateResourceOptions, &allocation, true);
        if (buffer != nullptr)
        {
            buffer->release(); // the record holds its own reference
            return allocation;
        }
        // Clears whatever the failed attempt may have put in the record before the scratch buffer
        // fills it.
        allocation = MetalScratchAllocation();
    }
    GetScratchBuffer(3).Allocate(size, &allocation, kWorkAlignment);
    return allocation;
}

// Each record goes through two encoders. A compute kernel reads the indices and vertex streams and
// writes control points, patch data and factors to work buffers; the render encoder then draws
// patches from those buffers. The slots given to the kernel here have to match the ones its
// pipeline key was made with.
void GfxDeviceMetal::DrawTessellatedPatches(const PipelineRecord& pipeline, GfxBuffer* indexBuffer,
                                            uint32_t indexFormat, GfxBuffer* const* vertexBuffers,
                                            const uint32_t* strides, int32_t streamCount,
                                            const DrawBuffersRange* ranges, int32_t rangeCount, uint32_t eyeShift,
                                            VertexDeclaration* declaration)
{
    using namespace GfxDeviceMetalDrawCallsCpp;
    auto* vertex = dynamic_cast<GpuProgramMetal*>(m_Context.stagePrograms[static_cast<int32_t>(ShaderStage::Vertex)]);
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    // The patch path can't do without the constant-buffer state, since all work buffers are bound
    // through it; plain draws go on without one.
    if (vertex == nullptr || encoder == nullptr || constants == nullptr)
        return;
    MTLComputeCommandEncoder* compute = m_Context.GetTessellationComputeEncoder();
    MTLFunction* kernel = vertex->GetPatchKernel();
    if (compute == nullptr || kernel == nullptr)
        return;
    const MetalProgramHeader& header = vertex->GetHeader();
    const auto controlPoints = static_cast<uint32_t>(std::max<int64_t>(vertex->GetPatchControlPointCount(), 0));
    const uint32_t perGroup = header.patchesPerThreadgroup;
    const uint32_t controlPointStride = vertex->GetControlPointStride();
    const uint32_t patchStride = vertex->GetPatchStride();
    // Where the kernel's own buffers begin. From header version 2 the program states it; before
    // that they start at the first vertex slot.
    const uint32_t base = header.version >= 2 ? header.tessellationBufferIndex : pipeline.firstVertexSlot;
    const uint32_t format = indexFormat != 0 || indexBuffer == nullptr ? indexFormat : indexBuffer->GetDesc().stride;

    metal::ComputePipelineKey key;
    key.function = kernel;
    key.programInputs = vertex;
    key.vertexDeclaration = static_cast<const ChannelVertexDeclaration*>(declaration);
    // 0 for no indices, otherwise the size of one index in bytes, as the kernel reads the indices
    // itself.
    key.indexType = indexBuffer == nullptr ? 0u : format == kFourByteIndices ? 4u : 2u;
    // The streams come after the work buffers: control points and patch data if the program has
    // them, then factors and counts (the 2), then indices if any. With base 5 and all of them
    // present the streams start at 10, and slots 5 to 9 are filled by index++ below in this same
    // order.
    key.firstBuffer = static_cast<uint16_t>(base + (controlPointStride != 0 ? 1 : 0) + (patchStride != 0 ? 1 : 0) + 2 +
                                            (indexBuffer != nullptr ? 1 : 0));
    FillStreamStrides(vertexBuffers, strides, streamCount, key.strides);
    MTLComputePipelineState* computePipeline = m_ComputePipelines.GetComputePipelineState(key);
    if (computePipeline != nullptr)
        compute->setComputePipelineState(computePipeline);

    const GraphicsCapsMetal& caps = GetGraphicsCapsMetal();
    // Compute and render work are ordered by fences here: the kernels wait for the previous fence,
    // the render encoder for the current one.
    if (caps.osVersion >= kOS10 && !m_Context.UsesHeapTargets())
    {
        MetalFencePair& fences = m_Context.tessellationFence;
        if (fences.previous != nullptr)
        {
            compute->waitForFence(fences.previous);
            MTLRelease(fences.previous);
        }
        // An existing current fence is kept, so further tessellated draws don't make the render
        // encoder wait on another.
        if (fences.current == nullptr)
            if (MTLFence* fence = m_Context.RotateTessellationFence())
            {
                char label[32];
                snprintf(label, sizeof(label), "[%d]TessFence", GetMetalFrameIndex().load(std::memory_order_acquire));
                fence->label = label;
                // The vertex stage is the first to read the kernel's output, so that is where the
                // wait has to be.
                encoder->waitForFenceBeforeStages(fence, kVertexStageBit);
            }
    }

    GfxDeviceStats& stats = GetStats();
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        WriteDrawCallInfo(range.baseInstance, range.instanceCount);
        const uint32_t instances = std::max<uint32_t>(range.instanceCount, 1) << eyeShift;
        const uint32_t elements = indexBuffer != nullptr ? range.indexCount : range.vertexCount - range.firstVertex;
        // Elements that don't fill a patch are dropped: 10 elements at 3 control points give 3
        // patches. With no control points there are no patches, which also avoids dividing by 0.
        const uint32_t patches = controlPoints != 0 ? elements / controlPoints : 0;
        // Each instance gets patches of its own in the work buffers, so 3 patches in 2 instances
        // need room for 6.
        const uint32_t patchCount = patches * instances;

        MetalScratchAllocation controlPointData, patchData, factors;
        // For 6 patches of 3 control points at 48 bytes each, 864 bytes are rounded up to 896. A
        // stride of 0 means the program has no such data, and the block stays empty.
        if (controlPointStride != 0)
            controlPointData = AllocateGPUWorkBuffer(RoundUp64(patchCount * controlPointStride * controlPoints));
        if (patchStride != 0)
            patchData = AllocateGPUWorkBuffer(RoundUp64(patchCount * patchStride));
        // Per-patch factors come from the kernel and need 8 bytes for each patch. Otherwise one
        // constant set written by the CPU serves all patches.
        if (vertex->GetTessellationFactorStepFunction() == kStepFunctionPerPatch)
            factors = AllocateGPUWorkBuffer(RoundUp64(patchCount * kFactorBytesPerPatch));
        else
            WriteConstantTessellationFactors(GetScratchBuffer(0), factors, range.topology == GfxPrimitiveType::Quads);

        int32_t index = static_cast<int32_t>(base);
        if (computePipeline != nullptr)
        {
            // The kernel runs the vertex program's work, so it needs the constants bound for the
            // vertex stage.
            constants->BindSlotsForCompute(static_cast<int32_t>(MetalStage::Vertex));
            for (const MetalScratchAllocation* work : {&controlPointData, &patchData})
                if (work->buffer != nullptr)
                    constants->SetStageBuffer(MetalStage::Compute, index++, work->buffer,
                                              static_cast<uint32_t>(work->offset), false);
            // The factors take a slot in either case, which keeps the later slots in line with
            // key.firstBuffer.
            constants->SetStageBuffer(MetalStage::Compute, index++, factors.buffer, static_cast<uint32_t>(factors.offset),
                                      false);
            MetalScratchAllocation counts;
            if (auto* words = static_cast<uint8_t*>(GetScratchBuffer(0).Allocate(kWorkAlignment, &counts, kWorkAlignment)))
            {
                // The counts block is a 32-bit patch count followed at byte 4 by a 16-bit control
                // point count, copied piece by piece to keep exactly that layout.
                const uint16_t points = static_cast<uint16_t>(controlPoints);
                std::memcpy(words, &patches, sizeof(patches));
                std::memcpy(words + sizeof(patches), &points, sizeof(points));
            }
            constants->SetStageBuffer(MetalStage::Compute, index++, counts.buffer, static_cast<uint32_t>(counts.offset),
                                      false);
            MTLRelease(counts.buffer);
            if (indexBuffer != nullptr)
            {
                BufferMetal& indices = *AsMetal(indexBuffer);
                indices.StampUse();
                // The record's first index is part of the offset, so the kernel can count its
                // indices from 0.
                constants->SetStageBuffer(MetalStage::Compute, index++, indices.GetAllocation().buffer,
                                          static_cast<uint32_t>(DataStart(indices) + range.firstIndexByte), false);
            }
            for (int32_t s = 0; s < streamCount; ++s)
            {
                BufferMetal* stream = AsMetal(vertexBuffers[s]);
                if (stream == nullptr)
                    continue;
                const uint32_t stride = strides != nullptr ? strides[s] : stream->GetDesc().stride;
                stream->StampUse();
                // The slot is counted from key.firstBuffer, not from the running index, so a
                // missing stream doesn't move the ones after it. The base vertex is worked into
                // the offset as in BindVertexStreams.
                constants->SetStageBuffer(MetalStage::Compute, key.firstBuffer + s, stream->GetAllocation().buffer,
                                          static_cast<uint32_t>(DataStart(*stream) + stride * range.baseVertex), false);
            }
            m_TextureBindings.ApplyBindingsToCompute(*compute, MetalStage::Vertex);
        }
        // On the render side the patches' data takes the place of the vertex streams: control
        // points in the first vertex slot, patch data in the one after it.
        if (controlPointData.buffer != nullptr)
            constants->SetStageBuffer(MetalStage::Vertex, pipeline.firstVertexSlot, controlPointData.buffer,
                                      static_cast<uint32_t>(controlPointData.offset), false);
        if (patchData.buffer != nullptr)
            constants->SetStageBuffer(MetalStage::Vertex, pipeline.firstVertexSlot + 1, patchData.buffer,
                                      static_cast<uint32_t>(patchData.offset), false);
        encoder->setTessellationFactorBuffer(factors.buffer, static_cast<size_t>(factors.offset), 0);
        // The range starts at Compute, unlike in plain draws, because the kernel's buffers have to
        // be sent too. It has to come before both the dispatch and the patch draw.
        constants->FlushStageBuffers(false, MetalStage::Compute, MetalStage::Fragment);
        encoder->setTessellationFactorScale(1.0f);
        if (computePipeline != nullptr)
        {
            // x runs over the control points of one instance and y over the instances, starting at
            // the base instance so that per-instance streams are read from the right element.
            compute->setStageInRegion(MTLRegion{{0, range.baseInstance, 0}, {patches * controlPoints, instances, 1}});
            // Rounded up so that a partly filled last group still runs: 10 patches at 4 in a group
            // need 3 groups. The division is skipped when the header gives 0.
            const uint32_t groups = perGroup != 0 ? (patches + perGroup - 1) / perGroup : 0;
            // One row of groups for each instance, with one thread for each control point of the
            // group's patches.
            compute->dispatchThreadgroups(MTLSize{groups, instances, 1}, MTLSize{perGroup * controlPoints, 1, 1});
        }
        // Drawn as a single instance because patchCount already includes the instances.
        encoder->drawPatches(controlPoints, 0, patchCount, nullptr, 0, 1, 0);
        AddStatistics(stats, range.topology, elements, range.vertexCount, instances, i == 0);
        // Drops the references taken for this record; the next record allocates its own blocks.
        for (MetalScratchAllocation* work : {&controlPointData, &patchData, &factors})
            MTLRelease(work->buffer);
    }
}
