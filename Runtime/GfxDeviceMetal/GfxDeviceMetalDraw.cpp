// The Metal device's draw state: what each draw sets on the open render encoder beyond its
// constants, from the canonical states set on the device, the pass's attachments and the bound
// programs.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "StandIns/Metal/Metal.h"

void GfxDeviceMetal::BeforeDrawCall()
{
    GfxDeviceMetalBase::BeforeDrawCall();
    ApplyDrawState();
}

void GfxDeviceMetal::ApplyDrawState()
{
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (encoder == nullptr)
        return;
    if (m_Context.GetRenderEncoderSerial() != m_StateEncoderSerial)
    {
        m_StateEncoderSerial = m_Context.GetRenderEncoderSerial();
        m_EncoderDepthStencil = nullptr;
        m_EncoderPipeline = nullptr;
        m_EncoderStencilReference = 0;
    }
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    const auto* depth = static_cast<const RenderSurfaceMetal*>(set.depth);
    const MTLTexture* depthTexture = depth != nullptr ? depth->texture : nullptr;
    const bool hasDepth = depthTexture != nullptr;
    const bool hasStencil =
        depth != nullptr && (depth->stencilTexture != nullptr ||
                             (depthTexture != nullptr && IsMetalStencilFormat(depthTexture->pixelFormat())));
    if (hasDepth && m_DepthState != nullptr)
    {
        MTLDepthStencilState* state =
            GetDepthStencilState(MakeMetalDepthStencilKey(m_DepthState, m_StencilState, false, hasDepth, hasStencil));
        if (state != m_EncoderDepthStencil)
            encoder->setDepthStencilState(state);
        m_EncoderDepthStencil = state;
    }
    if (m_StencilReference != m_EncoderStencilReference)
        encoder->setStencilReferenceValue(m_StencilReference);
    m_EncoderStencilReference = m_StencilReference;

    auto* vertex = dynamic_cast<GpuProgramMetal*>(m_Context.stagePrograms[static_cast<int32_t>(ShaderStage::Vertex)]);
    auto* fragment =
        dynamic_cast<GpuProgramMetal*>(m_Context.stagePrograms[static_cast<int32_t>(ShaderStage::Fragment)]);
    if (vertex == nullptr || fragment == nullptr)
        return;
    metal::PipeKey key;
    key.vertexProgram = vertex;
    key.fragmentProgram = fragment;
    key.blendState = m_BlendState;
    key.remapKey = m_Context.remapKey;
    key.formatSet = m_FormatSets.GetFormatSetIndex(MakeMetalFormatSet(set, GetGraphicsCapsMetal().hasStoreAndResolve));
    for (uint8_t& stride : key.strides)
        stride = metal::kPipeStreamUnbound;
    MTLRenderPipelineState* pipeline = vertex->GetPipelineState(key, m_FormatSets);
    if (pipeline != nullptr && pipeline != m_EncoderPipeline)
        encoder->setRenderPipelineState(pipeline);
    m_EncoderPipeline = pipeline;
}
