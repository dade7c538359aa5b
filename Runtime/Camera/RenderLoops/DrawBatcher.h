#pragma once
// DrawBatcher: collects consecutive compatible draws of a render loop and submits them together through the render
// nodes' draw callbacks. A loop compares each object's draw state with the previous one (CompareDrawState) and flushes
// on a difference, applies the pass (SetPass) and queues the draw (AddDraw); the lighting state caches
// (LightingStateCaches.h) write the per-object built-in values through the batcher, flushing first when a value
// changes. Every flush is counted by its reason in the device's frame statistics (GfxDeviceStats::batchFlushes).
// Threads: one batcher per loop job; it touches only its device and its node queue.
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class GpuProgramParams;
class SharedMaterialData;
struct Vector4f;
class Matrix4x4f;

// Why pending draws were submitted; the values are the reason codes of the frame statistics.
enum class BatchFlushReason : uint8_t
{
    StateChange = 1,       // a sort flag, a LOD fade, a light colour or a probe volume
    CallbacksChanged = 2,  // the next node draws through other callbacks
    MaterialData = 3,
    ShaderPass = 4,
    NegativeScale = 5,     // bit 15 of the sort flags
    SortFlag17 = 6,        // bit 17 of the sort flags
    DrawAlone = 7,         // the next draw cannot be batched
    StencilReference = 8,  // the low four bits of the stencil reference
    LoopEnd = 9,
    Lightmap = 14,
    ProbeOcclusion = 16,
    ReflectionProbe = 17,
};

// Built-in groups a pass's per-instance layout can carry (BatchPassFacts::instancedBuiltins), as the
// instancing batcher's built-in mask has them.
namespace InstancedBuiltins
{
constexpr uint32_t kLODFade = 1u << 1;
constexpr uint32_t kSH = 0x7F0u;
constexpr uint32_t kProbesOcclusion = 0x800u;
constexpr uint32_t kLightmapST = 0x3000u;
} // namespace InstancedBuiltins

// The shader's batching mode that lets restricted nodes batch.
constexpr uint8_t kShaderBatchingAllowed = 2;

// What a loop knows of the pass it applies.
struct BatchPassFacts
{
    uint32_t shaderChannels = 0;
    bool dynamicBatchingCapable = false;
    bool forbidsBatching = false;
    uint8_t batchingMode = kShaderBatchingAllowed;
    bool hasInstancingVariant = false;
    bool hasProceduralInstancingVariant = false;
    // Without programs to prepare a batcher from (BatchPassPrograms), the built-ins instanced draws carry.
    uint32_t instancedBuiltins = 0;
    // The material whose values fill what the nodes' sheets lack in instanced draws.
    const SharedMaterialData* materialData = nullptr;
};

// What a pass applied with: the parameters of the programs it chose (null for absent stages) and the
// vertex channels its vertex program reads (kUnknownChannels: the facts' channels stand).
struct BatchPassPrograms
{
    static constexpr uint32_t kUnknownChannels = 0xFFFFFFFFu;
    const GpuProgramParams* stages[kShaderStageCount] = {};
    uint32_t vertexChannels = kUnknownChannels;
};

// Applies the pass with the pass context's keywords; false when it failed. programs may be null.
using BatchPassApply = bool (*)(GfxDevice& device, ShaderPassContext& passContext, void* userData,
                                BatchPassPrograms* programs);

// The state two consecutive draws are compared by.
struct BatchDrawState
{
    const void* materialData = nullptr;
    const void* shaderPass = nullptr;
    uint32_t sortFlags = 0;       // bit 15 negative scale, bit 16 LOD cross-fade, bit 17, sub-shader index
    uint32_t lightmapIndices = 0; // baked index low half, realtime high half
    uint32_t stencilReference = 0;
};
namespace DrawStateSortFlags
{
constexpr uint32_t kNegativeScale = 1u << 15;
constexpr uint32_t kBit17 = 1u << 17;
} // namespace DrawStateSortFlags

// 0 when the two draw alike, else the BatchFlushReason value to flush with. Inline: the loops compare
// every draw with the previous one.
inline uint8_t CompareDrawState(const BatchDrawState& next, const BatchDrawState& previous)
{
    if (next.materialData != previous.materialData)
        return static_cast<uint8_t>(BatchFlushReason::MaterialData);
    if (next.shaderPass != previous.shaderPass)
        return static_cast<uint8_t>(BatchFlushReason::ShaderPass);
    const uint32_t flags = next.sortFlags ^ previous.sortFlags;
    const uint32_t stencil = next.stencilReference ^ previous.stencilReference;
    if ((flags | (next.lightmapIndices ^ previous.lightmapIndices) | stencil) == 0)
        return 0;
    if ((flags & DrawStateSortFlags::kNegativeScale) != 0)
        return static_cast<uint8_t>(BatchFlushReason::NegativeScale);
    if ((flags & DrawStateSortFlags::kBit17) != 0)
        return static_cast<uint8_t>(BatchFlushReason::SortFlag17);
    if (flags != 0)
        return static_cast<uint8_t>(BatchFlushReason::StateChange);
    if (next.lightmapIndices != previous.lightmapIndices)
        return static_cast<uint8_t>(BatchFlushReason::Lightmap);
    if ((stencil & 0xFu) != 0)
        return static_cast<uint8_t>(BatchFlushReason::StencilReference);
    return static_cast<uint8_t>(BatchFlushReason::StateChange);
}

class DrawBatcher
{
public:
    static constexpr int32_t kReservedDraws = 128;

    // instancing: the caller allows it; it only takes effect when the device supports it.
    DrawBatcher(GfxDevice& device, const RenderNodeQueue& nodes, bool dynamicBatching, bool instancing,
                bool forceSingleDraws);
    ~DrawBatcher();
    DrawBatcher(const DrawBatcher&) = delete;
    DrawBatcher& operator=(const DrawBatcher&) = delete;

    // Sets the instancing keywords of the pass context, applies the pass and records what it
    // batches with. A failed pass makes the following AddDraw calls draw nothing.
    void SetPass(ShaderPassContext& passContext, const BatchPassFacts& facts, bool instancingRequested,
                 BatchPassApply apply, void* userData);
    // Only nodes whose draw flags carry RenderNodeBatchFlags::kBatchable join a run. A node whose own property
    // sheet cannot travel as per-instance data is drawn alone with the pass applied without the variant.
    void AddDraw(uint32_t nodeIndex, int32_t subMeshIndex)
    {
        // The common draw, a batchable node like the one before it under a pass that batches plain
        // draws, joins the run at once; the rest takes the full path.
        const RenderNode& node = m_Nodes.GetNode(nodeIndex);
        if (m_PassBatchesPlainDraws && !m_HasPerDrawValues && !m_PassInstanced && m_ShaderChannels >= 0 &&
            (node.drawFlags & RenderNodeBatchFlags::kBatchable) != 0 && node.drawCallback == m_DrawCallback &&
            node.batchedDrawCallback == m_BatchCallback)
        {
            m_Pending.push_back(RenderNodeRunEntry{nodeIndex, subMeshIndex, {0, 0}});
            return;
        }
        AddDrawFullPath(nodeIndex, subMeshIndex);
    }
    // Submits the pending draws; nothing without any. A run goes to the nodes' batch callback as one
    // submission when dynamic batching is allowed (the build setting and the pass); otherwise, when the node
    // has no batch callback or single draws are forced, every draw is submitted alone through the node's
    // draw callback, after its world matrix. An instanced run (one draw or more; a pass applied with its
    // instancing variant prepares an instancing batcher from the programs the pass chose) goes to the batch
    // callback with the batcher and the run's instance units: each draw's header, then its SH, occlusion and
    // lightmap values as the device holds them when the draw is added.
    void Flush(BatchFlushReason reason);
    // Applies the pass and submits one draw at once.
    void DrawImmediate(ShaderPassContext& passContext, const BatchPassFacts& facts, BatchPassApply apply,
                       void* userData, uint32_t nodeIndex, int32_t subMeshIndex);

    // A built-in value of the next draws: to the device and, while instanced draws may carry it,
    // into the per-draw sheet. The caches flush before calling these.
    void WriteVector(int32_t builtinIndex, const Vector4f& value);
    void WriteMatrix(int32_t builtinIndex, const Matrix4x4f& value);
    // The value to the device only (an instanced group).
    void WriteDeviceVector(int32_t builtinIndex, const Vector4f& value);

    GfxDevice& GetDevice() const { return m_Device; }
    uint32_t GetInstancedBuiltins() const { return m_InstancedBuiltins; }
    bool HasPendingDraws() const { return !m_Pending.empty(); }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetPendingCapacity() const { return m_Pending.capacity(); }
    bool IsInstancing() const { return m_Instancing; }
    // The current pass draws instanced (its variant applied and a batcher prepared for it).
    bool IsPassInstanced() const { return m_PassInstanced; }
    const InstancingBatcher& GetInstancingBatcher() const { return m_Batcher; }

private:
    void AddDrawFullPath(uint32_t nodeIndex, int32_t subMeshIndex);
    // Every draw of the pass goes alone, whatever its node.
    bool DrawsAlone() const;
    void SubmitSingle(uint32_t nodeIndex, int32_t subMeshIndex);
    void TakeCallbacks(const RenderNode& node);
    // Applies the remembered pass with the keywords of the mode; false when it failed.
    bool ApplyPass(InstancingKeywordMode mode);
    // The draw's instance units: its header, then the values the batcher's layout asks for.
    void AppendInstanceUnits(uint32_t nodeIndex, int32_t subMeshIndex);
    bool CanTravelInstanced(const RenderNode& node, int32_t subMeshIndex) const;

    GfxDevice& m_Device;
    const RenderNodeQueue& m_Nodes;
    ShaderPropertySheet m_PerDrawValues;
    bool m_HasPerDrawValues = false;
    bool m_DynamicBatching;
    bool m_Instancing;
    bool m_ForceSingleDraws;
    dynamic_array<RenderNodeRunEntry> m_Pending;
    dynamic_array<InstanceUnit> m_Units;
    RenderNodeDrawCallback m_DrawCallback = nullptr;
    RenderNodeBatchedDrawCallback m_BatchCallback = nullptr;
    int64_t m_ShaderChannels = -1; // -1: the pass failed to apply
    BatchPassFacts m_Pass;
    bool m_PassInstanced = false;
    bool m_PassProcedural = false;
    // The pass lets batchable draws join runs without instancing (SetPass resolves it once).
    bool m_PassBatchesPlainDraws = false;
    uint32_t m_InstancedBuiltins = 0;
    InstancingBatcher m_Batcher;
    // The pass SetPass applied, to apply again without the instancing variant for a draw alone.
    ShaderPassContext* m_PassContext = nullptr;
    BatchPassApply m_Apply = nullptr;
    void* m_ApplyData = nullptr;
};
