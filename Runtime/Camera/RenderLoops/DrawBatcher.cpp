/*
 * Turns a stream of draws into runs: SetPass applies a pass and fixes how its draws may be
 * grouped, AddDraw queues or submits them, and Flush hands the queue to the nodes' callbacks and
 * empties it. Flush reads the current pass, vertex channels and callbacks, so pending draws must
 * be flushed before any of these change; the code here does so for callbacks and lone draws, while
 * the loop must flush before calling SetPass. Built-in values written between draws reach the
 * device at once, and instanced draws copy theirs into instance units as they are queued.
 */
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace DrawBatcherCpp
{
// Tags added to a built-in's index to form its property ID in the per-draw sheet, so that a vector
// and a matrix with the same index stay apart: vector 5 becomes 0x40000005, matrix 5 0x80000005.
constexpr int32_t kBuiltinVectorID = 0x40000000;
constexpr int32_t kBuiltinMatrixID = static_cast<int32_t>(0x80000000u);

void CountFlush(GfxDevice& device, BatchFlushReason reason)
{
    // A reason at or beyond the table's size goes uncounted instead of writing past the array.
    const size_t code = static_cast<size_t>(reason);
    if (code < kBatchFlushReasonCount)
        ++device.GetStats().batchFlushes[code];
}
} // namespace DrawBatcherCpp

DrawBatcher::DrawBatcher(GfxDevice& device, const RenderNodeQueue& nodes, bool dynamicBatching, bool instancing,
                         bool forceSingleDraws)
    : m_Device(device)
    , m_Nodes(nodes)
    , m_PerDrawValues(kMemTempJobAlloc)
    , m_DynamicBatching(dynamicBatching)
    , m_Instancing(instancing && (GetGraphicsCaps().m_ShaderCaps & kShaderCapsInstancing) != 0)
    , m_ForceSingleDraws(forceSingleDraws)
    , m_Pending(kMemTempJobAlloc)
    , m_Units(kMemTempJobAlloc)
{
    m_Pending.reserve(kReservedDraws);
}

// Draws still queued are submitted here, so the device and the node queue must outlive the
// batcher.
DrawBatcher::~DrawBatcher()
{
    Flush(BatchFlushReason::LoopEnd);
}

// Applies the remembered pass and leaves its outcome in m_ShaderChannels: -1 after a failure,
// otherwise the channels the chosen programs report, or those of the facts when they report none.
// Preparing the batcher is left to the two instancing modes; a plain application returns before
// touching it, so a batcher prepared earlier survives.
bool DrawBatcher::ApplyPass(InstancingKeywordMode mode)
{
    if (m_PassContext == nullptr)
        return true;
    SetInstancingKeywords(m_PassContext->keywords, mode);
    BatchPassPrograms programs;
    const bool applied = m_Apply == nullptr || m_Apply(m_Device, *m_PassContext, m_ApplyData, &programs);
    m_ShaderChannels = -1;
    if (!applied)
        return false;
    m_ShaderChannels = programs.vertexChannels != BatchPassPrograms::kUnknownChannels
                           ? static_cast<int64_t>(programs.vertexChannels)
                           : static_cast<int64_t>(m_Pass.shaderChannels);
    if (mode == InstancingKeywordMode::None)
        return true;
    bool anyStage = false;
    for (const GpuProgramParams* stage : programs.stages)
        anyStage = anyStage || stage != nullptr;
    if (anyStage)
    {
        m_Batcher.Prepare(programs.stages);
        // No usable instancing buffer (none declared, or each one ignored with a warning): the plain
        // variant draws.
        if (m_Batcher.GetMaxInstances() == InstancingBatcher::kUnlimited && mode == InstancingKeywordMode::Instancing)
        {
            // The recursion ends after one level, because the plain mode returns before this
            // check.
            m_PassInstanced = false;
            return ApplyPass(InstancingKeywordMode::None);
        }
        m_InstancedBuiltins = m_Batcher.GetBuiltinMask();
    }
    else
    {
        // Without program parameters there is no layout to read, so the facts say which built-ins
        // instanced draws carry.
        m_Batcher.Reset();
        m_InstancedBuiltins = m_Pass.instancedBuiltins;
    }
    m_Batcher.SetMaterialData(m_Pass.materialData);
    if (mode == InstancingKeywordMode::Procedural)
        m_Batcher.FillDefaultConstantBuffers(m_Device);
    return true;
}

// Does not flush by itself. The pass context and userData are kept by pointer and used again when
// a draw needs the pass reapplied, so both must stay valid while draws are added. A procedural
// variant wins over an instancing one when the pass has both.
void DrawBatcher::SetPass(ShaderPassContext& passContext, const BatchPassFacts& facts, bool instancingRequested,
                          BatchPassApply apply, void* userData)
{
    const bool instanced = instancingRequested && m_Instancing;
    InstancingKeywordMode mode = InstancingKeywordMode::None;
    if (instanced && facts.hasProceduralInstancingVariant)
        mode = InstancingKeywordMode::Procedural;
    else if (instanced && facts.hasInstancingVariant)
        mode = InstancingKeywordMode::Instancing;
    m_Pass = facts;
    m_PassContext = &passContext;
    m_Apply = apply;
    m_ApplyData = userData;
    // Set before ApplyPass, which may clear it when it falls back to the plain variant.
    m_PassInstanced = mode == InstancingKeywordMode::Instancing;
    m_PassProcedural = mode == InstancingKeywordMode::Procedural;
    m_InstancedBuiltins = 0;
    if (!ApplyPass(mode))
    {
        m_PassInstanced = m_PassProcedural = false;
        m_InstancedBuiltins = 0;
    }
    // Also covers that fallback, where the pass applied but its draws carry no per-instance
    // built-ins.
    if (!m_PassInstanced && !m_PassProcedural)
        m_InstancedBuiltins = 0;
    m_PassBatchesPlainDraws = !DrawsAlone();
}

// A pass that cannot batch dynamically still queues its draws while instancing is on; without
// instancing it sends each one alone.
bool DrawBatcher::DrawsAlone() const
{
    return m_ForceSingleDraws || m_PassProcedural || (!m_Instancing && !m_Pass.dynamicBatchingCapable) ||
           m_Pass.batchingMode != kShaderBatchingAllowed;
}

// The flush comes before the new callbacks are stored, since Flush submits the queued draws
// through the old ones.
void DrawBatcher::TakeCallbacks(const RenderNode& node)
{
    if (node.drawCallback == m_DrawCallback && node.batchedDrawCallback == m_BatchCallback)
        return;
    Flush(BatchFlushReason::CallbacksChanged);
    m_DrawCallback = node.drawCallback;
    m_BatchCallback = node.batchedDrawCallback;
}

bool DrawBatcher::CanTravelInstanced(const RenderNode& node, int32_t subMeshIndex) const
{
    const ShaderPropertySheet* sheet = GetRenderNodeCustomProps(node, subMeshIndex);
    return sheet == nullptr || m_Batcher.IsCompatiblePropertySheet(*sheet);
}

// Offsets count from the draw's header at unit 0, so an offset of 0 means the value is absent.
// With stride 10, SH at 1 and lightmap at 8, units 1 to 7 take the seven SH vectors and units 8
// and 9 the two lightmap transforms.
void DrawBatcher::AppendInstanceUnits(uint32_t nodeIndex, int32_t subMeshIndex)
{
    uint32_t stride = 1, sh = 0, occlusion = 0, lightmap = 0;
    m_Batcher.GetInstanceDataLayout(0, stride, sh, occlusion, lightmap);
    const size_t at = m_Units.size();
    m_Units.resize_uninitialized(at + stride);
    // Taken after the resize, which may move the storage.
    InstanceUnit* units = m_Units.data() + at;
    units[0] = InstanceUnit::Header(nodeIndex, subMeshIndex);
    if (sh != 0)
        for (int32_t i = 0; i < 7; ++i)
            units[sh + i] = InstanceUnit::Value(m_Device.GetBuiltinParamVector(kShaderVecSHAr + i));
    if (occlusion != 0)
        units[occlusion] = InstanceUnit::Value(m_Device.GetBuiltinParamVector(kShaderVecProbesOcclusion));
    if (lightmap != 0)
    {
        units[lightmap] = InstanceUnit::Value(m_Device.GetBuiltinParamVector(kShaderVecLightmapST));
        units[lightmap + 1] = InstanceUnit::Value(m_Device.GetBuiltinParamVector(kShaderVecDynamicLightmapST));
    }
}

void DrawBatcher::AddDrawFullPath(uint32_t nodeIndex, int32_t subMeshIndex)
{
    if (m_ShaderChannels < 0)
    {
        // The pass failed, so the draw is dropped along with the values gathered for it.
        m_PerDrawValues.Clear(true);
        m_HasPerDrawValues = false;
        return;
    }
    if (m_HasPerDrawValues)
    {
        // Relies on the flush that precedes each write: no queued draw is left that these values
        // could alter.
        m_Device.ApplyPropertySheet(m_PerDrawValues);
        m_PerDrawValues.Clear(true);
        m_HasPerDrawValues = false;
    }
    const RenderNode& node = m_Nodes.GetNode(nodeIndex);
    TakeCallbacks(node);
    if (m_PassInstanced && !CanTravelInstanced(node, subMeshIndex))
    {
        // Its sheet holds values the instanced variant cannot take per instance: the plain variant draws it.
        Flush(BatchFlushReason::DrawAlone);
        if (ApplyPass(InstancingKeywordMode::None))
            SubmitSingle(nodeIndex, subMeshIndex);
        // Restores the variant for the draws that follow. If that fails, m_ShaderChannels is -1
        // and they are dropped until the next SetPass.
        if (!ApplyPass(InstancingKeywordMode::Instancing))
            m_PassInstanced = false;
        return;
    }
    const bool alone = DrawsAlone() || (node.drawFlags & RenderNodeBatchFlags::kBatchable) == 0;
    // Earlier draws go out first, which keeps the submission order.
    if (alone)
        Flush(BatchFlushReason::DrawAlone);
    if (alone && !m_PassInstanced)
    {
        SubmitSingle(nodeIndex, subMeshIndex);
        return;
    }
    m_Pending.push_back(RenderNodeRunEntry{nodeIndex, subMeshIndex, {0, 0}});
    if (m_PassInstanced)
        AppendInstanceUnits(nodeIndex, subMeshIndex);
    // The instanced variant draws even a lone draw instanced: as a run of its own.
    if (alone)
        Flush(BatchFlushReason::DrawAlone);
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
    // An empty queue is not counted; a run of 40 draws counts once.
    if (m_Pending.empty())
        return;
    DrawBatcherCpp::CountFlush(m_Device, reason);
    RenderNodeRunContext context;
    context.device = &m_Device;
    context.dynamicBatching = m_DynamicBatching && m_Pass.dynamicBatchingCapable;
    if (m_PassInstanced && m_BatchCallback != nullptr)
    {
        context.instancing = &m_Batcher;
        context.instanceUnits = m_Units.data();
        context.instanceUnitCount = static_cast<uint32_t>(m_Units.size());
        m_BatchCallback(m_Nodes, m_Pending.data(), static_cast<uint32_t>(m_Pending.size()),
                        static_cast<uint32_t>(m_ShaderChannels), context);
        m_Pending.clear();
        m_Units.clear();
        return;
    }
    // An instanced run whose nodes have no batch callback also arrives here, and its units are
    // discarded.
    m_Units.clear();
    // A single plain draw gains nothing from the batch callback and takes the path below.
    const bool batch = m_Pending.size() > 1 && m_BatchCallback != nullptr && m_DynamicBatching &&
                       !m_Pass.forbidsBatching;
    if (!batch)
    {
        // Mesh nodes drawn on the current device go through its run of draws where it has one.
        GfxDrawRun* run = m_DrawCallback == &MeshRenderNodeDraw && &m_Device == GetUncheckedGfxDevice()
                              ? m_Device.GetDrawRun()
                              : nullptr;
        // m_DrawCallback speaks for the whole queue, because a change of callbacks flushes it.
        if (run != nullptr)
            DrawMeshRenderNodeRun(m_Device, *run, m_Nodes, m_Pending.data(), static_cast<uint32_t>(m_Pending.size()),
                                  static_cast<uint32_t>(m_ShaderChannels));
        else
            for (const RenderNodeRunEntry& draw : m_Pending)
                SubmitSingle(draw.nodeIndex, draw.subMeshIndex);
        m_Pending.clear();
        return;
    }
    m_BatchCallback(m_Nodes, m_Pending.data(), static_cast<uint32_t>(m_Pending.size()),
                    static_cast<uint32_t>(m_ShaderChannels), context);
    m_Pending.clear();
}

// The flush must precede SetPass, or the queued draws would go out under this pass. The pass stays
// current afterwards, so the loop has to set its own again before queuing more.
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
        // The sheet's copy also forces the next AddDraw onto the full path, where it is applied
        // and cleared.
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

// Leaves the sheet alone, so the next draw can still join the run; an instanced draw picks the
// value up from the device in AppendInstanceUnits.
void DrawBatcher::WriteDeviceVector(int32_t builtinIndex, const Vector4f& value)
{
    m_Device.SetBuiltinParamVector(builtinIndex, value);
}
