#include "Runtime/Camera/RenderLoops/DrawBatcher.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace DrawBatcherCpp
{
constexpr uint32_t kSortFlagNegativeScale = 1u << 15;
constexpr uint32_t kSortFlag17 = 1u << 17;
constexpr int32_t kBuiltinVectorID = 0x40000000;
constexpr int32_t kBuiltinMatrixID = static_cast<int32_t>(0x80000000u);

void CountFlush(GfxDevice& device, BatchFlushReason reason)
{
    const size_t code = static_cast<size_t>(reason);
    if (code < kBatchFlushReasonCount)
        ++device.GetStats().batchFlushes[code];
}
} // namespace DrawBatcherCpp

uint8_t CompareDrawState(const BatchDrawState& next, const BatchDrawState& previous)
{
    using namespace DrawBatcherCpp;
    if (next.materialData != previous.materialData)
        return static_cast<uint8_t>(BatchFlushReason::MaterialData);
    if (next.shaderPass != previous.shaderPass)
        return static_cast<uint8_t>(BatchFlushReason::ShaderPass);
    const uint32_t flags = next.sortFlags ^ previous.sortFlags;
    if ((flags & kSortFlagNegativeScale) != 0)
        return static_cast<uint8_t>(BatchFlushReason::NegativeScale);
    if ((flags & kSortFlag17) != 0)
        return static_cast<uint8_t>(BatchFlushReason::SortFlag17);
    if (flags != 0)
        return static_cast<uint8_t>(BatchFlushReason::StateChange);
    if (next.lightmapIndices != previous.lightmapIndices)
        return static_cast<uint8_t>(BatchFlushReason::Lightmap);
    const uint32_t stencil = next.stencilReference ^ previous.stencilReference;
    if ((stencil & 0xFu) != 0)
        return static_cast<uint8_t>(BatchFlushReason::StencilReference);
    if (stencil != 0)
        return static_cast<uint8_t>(BatchFlushReason::StateChange);
    return 0;
}

DrawBatcher::DrawBatcher(GfxDevice& device, const RenderNodeQueue& nodes, bool dynamicBatching, bool instancing,
                         bool forceSingleDraws)
    : m_Device(device)
    , m_Nodes(nodes)
    , m_PerDrawValues(kMemTempJobAlloc)
    , m_DynamicBatching(dynamicBatching)
    , m_Instancing(instancing && (GetGraphicsCaps().m_ShaderCaps & kShaderCapsInstancing) != 0)
    , m_ForceSingleDraws(forceSingleDraws)
    , m_Pending(kMemTempJobAlloc)
    , m_RunNodes(kMemTempJobAlloc)
{
    m_Pending.reserve(kReservedDraws);
    m_RunNodes.reserve(kReservedDraws);
}

DrawBatcher::~DrawBatcher()
{
    Flush(BatchFlushReason::LoopEnd);
}

void DrawBatcher::SetPass(ShaderPassContext& passContext, const BatchPassFacts& facts, bool instancingRequested,
                          BatchPassApply apply, void* userData)
{
    using namespace DrawBatcherCpp;
    const bool instanced = instancingRequested && m_Instancing;
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
    if (instanced && facts.hasProceduralInstancingVariant)
        passContext.keywords.Enable(kKeywordProceduralInstancingOn);
    else if (instanced && facts.hasInstancingVariant)
        passContext.keywords.Enable(kKeywordInstancingOn);
    const bool applied = apply == nullptr || apply(m_Device, passContext, userData);
    m_ShaderChannels = applied ? static_cast<int64_t>(facts.shaderChannels) : -1;
    m_Pass = facts;
    m_PassInstanced = instanced && (facts.hasInstancingVariant || facts.hasProceduralInstancingVariant);
    m_InstancedBuiltins = m_PassInstanced ? facts.instancedBuiltins : 0;
}

void DrawBatcher::TakeCallbacks(const RenderNode& node)
{
    if (node.drawCallback == m_DrawCallback && node.batchedDrawCallback == m_BatchCallback)
        return;
    Flush(BatchFlushReason::CallbacksChanged);
    m_DrawCallback = node.drawCallback;
    m_BatchCallback = node.batchedDrawCallback;
}

void DrawBatcher::AddDraw(uint32_t nodeIndex, int32_t subMeshIndex)
{
    if (m_ShaderChannels < 0)
    {
        m_PerDrawValues.Clear(true);
        m_HasPerDrawValues = false;
        return;
    }
    if (m_HasPerDrawValues)
    {
        m_Device.ApplyPropertySheet(m_PerDrawValues);
        m_PerDrawValues.Clear(true);
        m_HasPerDrawValues = false;
    }
    const RenderNode& node = m_Nodes.GetNode(nodeIndex);
    TakeCallbacks(node);
    const bool alone = m_ForceSingleDraws || m_PassInstanced ||
                       (!m_Instancing && !m_Pass.dynamicBatchingCapable) ||
                       (node.drawFlags & RenderNodeBatchFlags::kBatchable) == 0 ||
                       m_Pass.batchingMode != kShaderBatchingAllowed;
    if (alone)
    {
        Flush(BatchFlushReason::DrawAlone);
        SubmitSingle(nodeIndex, subMeshIndex);
        return;
    }
    m_Pending.push_back(PendingDraw{nodeIndex, subMeshIndex});
}

void DrawBatcher::SubmitSingle(uint32_t nodeIndex, int32_t subMeshIndex)
{
    const RenderNode& node = m_Nodes.GetNode(nodeIndex);
    if (node.drawCallback == nullptr)
        return;
    m_Device.SetWorldMatrix(node.localToWorld);
    node.drawCallback(m_Nodes, nodeIndex, static_cast<uint32_t>(m_ShaderChannels), subMeshIndex);
}

void DrawBatcher::Flush(BatchFlushReason reason)
{
    if (m_Pending.empty())
        return;
    DrawBatcherCpp::CountFlush(m_Device, reason);
    const bool batch = m_Pending.size() > 1 && m_BatchCallback != nullptr && m_DynamicBatching &&
                       !m_Pass.forbidsBatching;
    if (!batch)
    {
        for (const PendingDraw& draw : m_Pending)
            SubmitSingle(draw.nodeIndex, draw.subMeshIndex);
        m_Pending.clear();
        return;
    }
    m_RunNodes.clear();
    for (const PendingDraw& draw : m_Pending)
        m_RunNodes.push_back(draw.nodeIndex);
    m_BatchCallback(m_Nodes, m_RunNodes.data(), static_cast<uint32_t>(m_RunNodes.size()),
                    static_cast<uint32_t>(m_ShaderChannels));
    m_Pending.clear();
}

void DrawBatcher::DrawImmediate(ShaderPassContext& passContext, const BatchPassFacts& facts, BatchPassApply apply,
                                void* userData, uint32_t nodeIndex, int32_t subMeshIndex)
{
    Flush(BatchFlushReason::DrawAlone);
    SetPass(passContext, facts, false, apply, userData);
    if (m_ShaderChannels < 0)
        return;
    TakeCallbacks(m_Nodes.GetNode(nodeIndex));
    SubmitSingle(nodeIndex, subMeshIndex);
}

void DrawBatcher::WriteVector(int32_t builtinIndex, const Vector4f& value)
{
    m_Device.SetBuiltinParamVector(builtinIndex, value);
    if (m_Instancing)
    {
        m_PerDrawValues.SetVector(DrawBatcherCpp::kBuiltinVectorID + builtinIndex, value, 0);
        m_HasPerDrawValues = true;
    }
}

void DrawBatcher::WriteMatrix(int32_t builtinIndex, const Matrix4x4f& value)
{
    m_Device.SetBuiltinParamMatrix(builtinIndex, value);
    if (m_Instancing)
    {
        m_PerDrawValues.SetMatrix(DrawBatcherCpp::kBuiltinMatrixID + builtinIndex, value, 0);
        m_HasPerDrawValues = true;
    }
}

void DrawBatcher::WriteDeviceVector(int32_t builtinIndex, const Vector4f& value)
{
    m_Device.SetBuiltinParamVector(builtinIndex, value);
}
