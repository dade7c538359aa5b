// The Metal device's draw state: what each draw sets on the open render encoder beyond its
// constants, from the canonical states set on the device, the pass's attachments, the bound
// programs and the draw's vertex layout. Each piece is sent only when the encoder lacks it.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>

namespace GfxDeviceMetalDrawCpp
{
// The values of MTLWinding.
constexpr uint32_t kWindingClockwise = 0;
constexpr uint32_t kWindingCounterClockwise = 1;
constexpr const char* kRandomWriteOutOfBounds = "Random write target index out of bounds";

// Null for an empty stage and also for a program of another type; FindPipeline treats both as
// having no pipeline.
GpuProgramMetal* StageProgram(const MetalCommandContext& context, ShaderStage stage)
{
    return dynamic_cast<GpuProgramMetal*>(context.stagePrograms[static_cast<int32_t>(stage)]);
}

// Vertex streams follow the vertex program's buffers and constant buffers.
uint16_t FirstVertexSlot(const MetalCommandContext& context)
{
    const auto* parameters =
        static_cast<const GpuProgramParameters*>(context.stageParameters[static_cast<int32_t>(ShaderStage::Vertex)]);
    if (parameters == nullptr)
        return 0;
    // With two buffers and one constant buffer, stream 0 goes to slot 3 and stream 1 to slot 4.
    return static_cast<uint16_t>(parameters->GetBufferParams().size() + parameters->GetConstantBuffers().size());
}
} // namespace GfxDeviceMetalDrawCpp

// Every entry of out is written, the unused ones with the unbound mark, so that equal layouts give
// equal keys. The render and compute pipeline keys both use it. Streams past kPipeStreamCount are
// left out.
void FillStreamStrides(GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                       uint8_t out[metal::kPipeStreamCount])
{
    for (uint32_t s = 0; s < metal::kPipeStreamCount; ++s)
    {
        // Explicit strides win over the buffers' own, and with them a stream counts as bound even
        // if its buffer is null. With no strides and buffers {A, null}, entry 0 is A's stride and
        // the rest are unbound.
        const bool bound = static_cast<int32_t>(s) < streamCount && vertexBuffers != nullptr &&
                           (strides != nullptr || vertexBuffers[s] != nullptr);
        if (!bound)
            out[s] = metal::kPipeStreamUnbound;
        else
            out[s] = static_cast<uint8_t>(strides != nullptr ? strides[s] : vertexBuffers[s]->GetDesc().stride);
    }
}

// Draws that bring a vertex layout don't come through here: ApplyRenderPipelineAndState calls the
// base method itself and then applies the pipeline found for that layout.
void GfxDeviceMetal::BeforeDrawCall()
{
    BindRandomWriteTargets();
    GfxDeviceMetalBase::BeforeDrawCall();
    ApplyDrawState();
}

void GfxDeviceMetal::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    using namespace GfxDeviceMetalDrawCpp;
    // The cast turns a negative index into a huge one, so a single comparison refuses both ends:
    // -1 becomes 4294967295.
    QUARN_WARN_RETURN_VOID_IF(static_cast<uint32_t>(index) >= kRandomWriteTargets, kRandomWriteOutOfBounds);
    m_RandomWriteTextures[index] = texture.m_ID;
    // A slot holds a texture or a buffer, not both; the setter of one empties the other.
    m_RandomWriteBuffers[index] = 0;
    // The highest index only grows until ClearRandomWriteTargets, and it bounds the loop that
    // binds the targets for each draw.
    m_RandomWriteHighest = std::max(m_RandomWriteHighest, index);
}

void GfxDeviceMetal::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID* buffer)
{
    using namespace GfxDeviceMetalDrawCpp;
    QUARN_WARN_RETURN_VOID_IF(static_cast<uint32_t>(index) >= kRandomWriteTargets, kRandomWriteOutOfBounds);
    m_RandomWriteBuffers[index] = GetComputeBufferIDValue(buffer);
    m_RandomWriteTextures[index] = 0;
    m_RandomWriteHighest = std::max(m_RandomWriteHighest, index);
}

void GfxDeviceMetal::ClearRandomWriteTargets()
{
    for (int32_t i = 0; i < kRandomWriteTargets; ++i)
        m_RandomWriteTextures[i] = m_RandomWriteBuffers[i] = 0;
    // With -1 the loop in BindRandomWriteTargets doesn't run at all.
    m_RandomWriteHighest = -1;
}

// Before the stage buffers and texture slots go to the encoder, so they go with them.
void GfxDeviceMetal::BindRandomWriteTargets()
{
    for (int32_t i = 0; i <= m_RandomWriteHighest; ++i)
    {
        // The slot number is the fragment stage's index as well, and -1 asks for no sampler. A
        // slot with both values 0 is passed over.
        if (m_RandomWriteTextures[i] != 0)
            m_TextureBindings.SetTexture(MetalStage::Fragment, TextureID(m_RandomWriteTextures[i]), i, -1);
        else if (m_RandomWriteBuffers[i] != 0)
            BindComputeBuffer(m_RandomWriteBuffers[i], i, true, MetalStage::Fragment);
    }
}

// Draws through the common layer give no layout: the pipeline reads no vertex streams.
void GfxDeviceMetal::ApplyDrawState()
{
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (encoder == nullptr)
        return;
    PipelineRecord record;
    // A null pipeline is passed on as it is: the textures, depth-stencil and raster state are
    // still applied, and the encoder keeps the pipeline it has.
    ApplyEncoderState(*encoder, FindPipeline(nullptr, nullptr, nullptr, 0, record));
}

// Null means that a stage lacks a Metal program or that the vertex program has no pipeline for the
// key. The record tells the callers the rest: whether a pipeline was found, whether it draws
// patches and where its streams start.
MTLRenderPipelineState* GfxDeviceMetal::FindPipeline(VertexDeclaration* declaration, GfxBuffer* const* vertexBuffers,
                                                     const uint32_t* strides, int32_t streamCount,
                                                     PipelineRecord& record)
{
    using namespace GfxDeviceMetalDrawCpp;
    GpuProgramMetal* vertex = StageProgram(m_Context, ShaderStage::Vertex);
    GpuProgramMetal* fragment = StageProgram(m_Context, ShaderStage::Fragment);
    if (vertex == nullptr || fragment == nullptr)
        return nullptr;
    // The key has to hold everything that tells one pipeline from another; a difference left out
    // of it would let a draw get a pipeline made for other state.
    metal::PipeKey key;
    key.vertexProgram = vertex;
    key.fragmentProgram = fragment;
    key.vertexDeclaration = static_cast<const ChannelVertexDeclaration*>(declaration);
    key.blendState = m_BlendState;
    key.remapKey = m_Context.remapKey;
    // The attachments go in as the index of their format set, so passes with different textures of
    // the same formats can share a pipeline.
    key.formatSet = m_FormatSets.GetFormatSetIndex(
        MakeMetalFormatSet(m_Context.GetRenderTargetSet(), GetGraphicsCapsMetal().hasStoreAndResolve));
    // The streams' first slot comes from the bound parameters, not from the program alone, so it
    // needs its own place in the key.
    key.firstVertexBuffer = FirstVertexSlot(m_Context);
    record.tessellated = vertex->GetPatchType() != 0;
    key.flags = record.tessellated ? metal::kPipeTessellated : 0;
    FillStreamStrides(vertexBuffers, strides, streamCount, key.strides);
    MTLRenderPipelineState* pipeline = vertex->GetPipelineState(key, m_FormatSets);
    record.firstVertexSlot = key.firstVertexBuffer;
    record.found = pipeline != nullptr;
    return pipeline;
}

GfxDeviceMetal::PipelineRecord GfxDeviceMetal::ApplyRenderPipelineAndState(VertexDeclaration* declaration,
                                                                           GfxBuffer* const* vertexBuffers,
                                                                           const uint32_t* strides,
                                                                           int32_t streamCount, bool prepare)
{
    PipelineRecord record;
    MTLRenderPipelineState* pipeline = FindPipeline(declaration, vertexBuffers, strides, streamCount, record);
    // Nothing has been written or bound yet at this point, so a draw without a pipeline leaves the
    // encoder alone. Callers have to test record.found.
    if (pipeline == nullptr)
        return record;
    // Matrices and random write targets are set before the base method so that they go out with
    // this draw's buffers. The base method is named outright because the override would go on to
    // apply a pipeline without vertex streams.
    if (prepare)
    {
        WriteBuiltinMatrices();
        BindRandomWriteTargets();
        GfxDeviceMetalBase::BeforeDrawCall();
    }
    if (MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder())
        ApplyEncoderState(*encoder, pipeline);
    return record;
}

void GfxDeviceMetal::SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* bindings)
{
    // Textures for the other stages are dropped.
    if (stage != ShaderStage::Vertex && stage != ShaderStage::Fragment)
        return;
    const MetalStage metalStage = stage == ShaderStage::Vertex ? MetalStage::Vertex : MetalStage::Fragment;
    for (int32_t i = 0; i < count; ++i)
    {
        const GfxTextureBinding& binding = bindings[i];
        // A texture without a sampler index of its own uses its texture index: nameIndex 3 with
        // samplerIndex -1 gives sampler 3.
        const int32_t sampler = binding.samplerIndex >= 0 ? binding.samplerIndex : binding.nameIndex;
        m_TextureBindings.SetTexture(metalStage, binding.texture, binding.nameIndex, sampler);
    }
}

void GfxDeviceMetal::ApplyEncoderState(MTLRenderCommandEncoder& encoder, MTLRenderPipelineState* pipeline)
{
    // The m_Encoder members mirror what was last sent to one encoder. A new serial means a new
    // encoder that has received nothing, so the mirror is reset and everything needed is sent
    // again.
    const bool newEncoder = m_Context.GetRenderEncoderSerial() != m_StateEncoderSerial;
    for (const MetalStage stage : {MetalStage::Vertex, MetalStage::Fragment})
        m_TextureBindings.ApplyBindings(stage, encoder, newEncoder);
    if (newEncoder)
    {
        m_StateEncoderSerial = m_Context.GetRenderEncoderSerial();
        m_EncoderDepthStencil = nullptr;
        m_EncoderPipeline = nullptr;
        // 0 is the stencil reference a new Metal encoder starts with, so a device reference of 0
        // needs no call.
        m_EncoderStencilReference = 0;
        m_EncoderRaster = EncoderRaster();
    }
    if (pipeline != nullptr && pipeline != m_EncoderPipeline)
        encoder.setRenderPipelineState(pipeline);
    if (pipeline != nullptr)
        m_EncoderPipeline = pipeline;
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    const auto* depth = static_cast<const RenderSurfaceMetal*>(set.depth);
    const MTLTexture* depthTexture = depth != nullptr ? depth->texture : nullptr;
    const bool hasDepth = depthTexture != nullptr;
    // Stencil can be a texture of its own or part of a combined depth-stencil format.
    const bool hasStencil =
        depth != nullptr && (depth->stencilTexture != nullptr ||
                             (depthTexture != nullptr && IsMetalStencilFormat(depthTexture->pixelFormat())));
    if (hasDepth && m_DepthState != nullptr)
    {
        MTLDepthStencilState* state =
            GetDepthStencilState(MakeMetalDepthStencilKey(m_DepthState, m_StencilState, false, hasDepth, hasStencil));
        if (state != m_EncoderDepthStencil)
            encoder.setDepthStencilState(state);
        m_EncoderDepthStencil = state;
    }
    // Sent without a depth attachment too: the encoder keeps it for a later depth-stencil state.
    if (m_StencilReference != m_EncoderStencilReference)
        encoder.setStencilReferenceValue(m_StencilReference);
    m_EncoderStencilReference = m_StencilReference;
    ApplyRasterState(encoder);
}

void GfxDeviceMetal::ApplyRasterState(MTLRenderCommandEncoder& encoder)
{
    using namespace GfxDeviceMetalDrawCpp;
    if (m_RasterState == nullptr)
        return;
    const RasterStateDesc& raster = m_RasterState->sourceState;
    EncoderRaster wanted;
    // A forced cull mode replaces that of the raster state; Unknown means none is forced.
    const CullMode forced = GetForcedCullMode();
    wanted.cull = static_cast<uint32_t>(forced != CullMode::Unknown ? forced : raster.cullMode);
    // Negative scale, inverted projection and the user's backface flag each turn the winding
    // round, so two of them cancel out. With the first two set and the third clear, flipped is
    // false and the winding is clockwise.
    const bool flipped = m_NegativeScaleFlip != GetInvertProjectionMatrix();
    wanted.winding = flipped != GetUserBackfaceFlag() ? kWindingCounterClockwise : kWindingClockwise;
    float globalBias = 0.0f;
    float globalSlope = 0.0f;
    GetGlobalDepthBias(globalBias, globalSlope);
    // The engine's biases are sent negated, the global ones added in.
    wanted.bias = -(globalBias + raster.depthBias);
    // With a slope bias of 1 in the state and 0.5 globally, -1.5 is sent.
    wanted.slope = -(raster.slopeScaledDepthBias + globalSlope);
    // Sets this value apart from a freshly reset mirror, so the first draw on an encoder sends its
    // raster state even when the other fields match.
    wanted.given = true;
    if (wanted == m_EncoderRaster)
        return;
    encoder.setCullMode(wanted.cull);
    encoder.setFrontFacingWinding(wanted.winding);
    encoder.setDepthBias(wanted.bias, wanted.slope, 0.0f);
    m_EncoderRaster = wanted;
}
