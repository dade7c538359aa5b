#pragma once
// GPU instancing of one shader pass: the batcher learns from the pass's program parameters which per-instance
// properties its instancing buffers hold and where (struct arrays in constant buffers named "QuarnInstancing..."), how
// many instances fit one batch, and then draws runs of render nodes or of explicit per-instance arrays: it splits them
// into draws (a new draw for another mesh or sub-mesh), makes the batch's constant buffers through the device, has a
// job pack them (InstancingProps.h) and issues one instanced draw per run, each with "quarn_BaseInstanceID", the index
// of its first instance in the batch. Threads: one batcher per pass on the thread that renders (the caller's device);
// the fill jobs run on job workers with copies of what they read and references on the material data and sheets.
#include "Runtime/Camera/Batching/InstancingProps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class GfxDevice;
class GpuProgramParams;
class MeshRenderingData;
class RenderNodeQueue;
class SharedMaterialData;
struct ShaderKeywordSet;
struct MeshDrawBuffers;

// The process-wide instancing capability flags (UpdateInstancingCaps).
namespace InstancingCaps
{
constexpr uint32_t kSupported = 1u << 0;
constexpr uint32_t kConstantBuffers = 1u << 1;    // per-instance data in constant buffers sized at draw time
constexpr uint32_t kUniformBlockLimits = 1u << 2; // the batch capped by a caps value, sizes quantised
constexpr uint32_t kExactBufferSizes = 1u << 3;   // buffers made with the exact size for the instances
} // namespace InstancingCaps

// Recomputes the flags, the maximum constant-buffer size and the maximum instances per batch from the
// device's capability record. The engine registers it on the capability-change callbacks
// (RegisterInstancingStatics). Main thread.
void UpdateInstancingCaps();
uint32_t GetInstancingCapsFlags();
uint32_t GetInstancingMaxConstantBufferSize();
uint32_t GetInstancingMaxInstancesPerBatch();
bool IsInstancingEnabled();
bool IsUniformBlockInstancing();
// Fills the built-in property table and hooks UpdateInstancingCaps to the capability changes, at the
// player's start-up; the clean-up unhooks it. Main thread.
void RegisterInstancingStatics();

// The instanced variants' keywords: mode 1 "INSTANCING_ON", 2 "PROCEDURAL_INSTANCING_ON", 0 neither.
enum class InstancingKeywordMode : int32_t
{
    None = 0,
    Instancing = 1,
    Procedural = 2,
};
void SetInstancingKeywords(ShaderKeywordSet& keywords, InstancingKeywordMode mode);

// Fills the draw buffers of a run's first node for the sub-mesh; false skips the run (and the runs
// after it that need no setup).
using InstancedNodeSetup = bool (*)(GfxDevice& device, const RenderNode& node, uintptr_t callerValue,
                                    int32_t subMeshIndex, MeshDrawBuffers& out);

// The optional per-draw values of explicit-array drawing.
struct InstancedDrawInfo
{
    const Vector4f* firstBand = nullptr;  // 3 vectors, or null
    const Vector4f* secondBand = nullptr; // 4 vectors, or null
    const Vector4f* occlusion = nullptr;
    int32_t occlusionChannel = -1;
    bool negativeScale = false;
};

class InstancingBatcher
{
public:
    static constexpr uint32_t kUnlimited = 0xFFFFFFFFu;
    // Kinds of the property list: the per-instance shapes, and 3 for what is not per-instance.
    static constexpr uint8_t kNotPerInstance = 3;

    InstancingBatcher();
    ~InstancingBatcher();
    InstancingBatcher(const InstancingBatcher&) = delete;
    InstancingBatcher& operator=(const InstancingBatcher&) = delete;

    void Reset();
    // Builds the batcher from the pass's program parameters (six stages, absent ones null).
    void Prepare(const GpuProgramParams* const stages[kShaderStageCount]);
    // The material whose values fill the properties no node sheet has (one reference held; null drops).
    void SetMaterialData(const SharedMaterialData* data);
    const SharedMaterialData* GetMaterialData() const { return m_MaterialData; }

    // Whether a renderer's sheet can travel as per-instance data: only single float, vector and
    // matrix values, each absent from the pass or listed with the kind of its section.
    bool IsCompatiblePropertySheet(const ShaderPropertySheet& sheet) const;
    // The units each instance takes and where its SH, occlusion and lightmap units are; returns the
    // instance count the units hold.
    uint32_t GetInstanceDataLayout(uint32_t unitCount, uint32_t& stride, uint32_t& shOffset,
                                   uint32_t& occlusionOffset, uint32_t& lightmapOffset) const;
    uint32_t GetInstanceStride() const;

    // Draws the units' render nodes instanced on the device (at least one instance).
    void RenderInstances(GfxDevice& device, const RenderNodeQueue& queue, const InstanceUnit* units, uint32_t unitCount,
                         uintptr_t callerValue, InstancedNodeSetup setup);
    // Draws one mesh with explicit per-instance arrays of the instance sheet: as many instances as the
    // index list holds (count 0 or more with a pointer), else as "quarn_ObjectToWorldArray" has.
    void RenderMeshInstances(GfxDevice& device, const RenderNodeQueue* queue, const ShaderPropertySheet* instanceSheet,
                             const InstancedDrawInfo& info, const MeshRenderingData& mesh, int32_t subMeshIndex,
                             uint32_t channelMask, const int32_t* indices, int32_t indexCount);
    // For start = 0, max, 2 max ... below total: prepares the buffers for min(total - start, max),
    // has `fill` pack them, uploads them and calls `draw`.
    using ChunkFill = void (*)(uint32_t start, uint32_t count, JobFence& fence, void* const* buffers,
                               InstancingBatcher& batcher, void* userData);
    using ChunkDraw = void (*)(uint32_t start, uint32_t count, GfxDevice& device, void* userData);
    void RenderInChunks(GfxDevice& device, uint32_t total, ChunkFill fill, ChunkDraw draw, void* userData);
    // With constant buffers: buffers for the largest batch, instance 0 filled at once from the
    // material's values, uploaded; true. Without them false (procedural instancing).
    bool FillDefaultConstantBuffers(GfxDevice& device);

    bool UsesConstantBuffers() const { return m_UseConstantBuffers; }
    uint32_t GetMaxInstances() const { return m_MaxInstances; }
    uint32_t GetBuiltinMask() const { return m_BuiltinMask; }
    uint32_t GetGroupMask() const { return m_GroupMask; }
    const dynamic_array<InstancedPropertyLayout>& GetLayout() const { return m_Layout; }
    const dynamic_array<uint64_t>& GetBufferKeys() const { return m_BufferKeys; }
    const dynamic_array<uint32_t>& GetLastMembers() const { return m_LastMembers; }
    const dynamic_array<std::pair<int32_t, uint8_t>>& GetPropertyList() const { return m_Properties; }
    // The keys and byte sizes the last PrepareConstantBuffers made.
    const dynamic_array<uint64_t>& GetBatchKeys() const { return m_BatchKeys; }
    const dynamic_array<uint32_t>& GetBatchSizes() const { return m_BatchSizes; }

    // Makes the buffers for n instances (keys resized, rebound from the previous ones) and receives
    // their writable memory in the batch's pointers.
    void PrepareConstantBuffers(GfxDevice& device, uint32_t instances);
    void* const* GetBatchBuffers() const { return m_BatchBuffers.data(); }
    // The array fill of instances [first, first + count) of the draw data into the batch's buffers, on
    // a job (its own copy of the data).
    void ScheduleArrayFill(uint32_t first, uint32_t count, const InstancedDrawData& data, JobFence& fence);

private:
    // The render-node fill of instances [first, first + count) of the units, on a job.
    void ScheduleNodeFill(const InstanceUnit* units, uint32_t first, uint32_t count, const RenderNode* nodes,
                          JobFence& fence);
    void Rebind(GfxDevice& device, const dynamic_array<uint64_t>& from, const dynamic_array<uint64_t>& to);

    bool m_UseConstantBuffers = false;
    uint32_t m_MaxInstances = kUnlimited;
    uint32_t m_BuiltinMask = 0;
    const SharedMaterialData* m_MaterialData = nullptr;
    dynamic_array<std::pair<int32_t, uint8_t>> m_Properties;
    dynamic_array<uint64_t> m_BufferKeys;
    dynamic_array<uint32_t> m_LastMembers;
    dynamic_array<InstancedPropertyLayout> m_Layout;
    uint32_t m_GroupMask = 0;
    // The current batch: its keys, byte sizes and buffer memory.
    dynamic_array<uint64_t> m_BatchKeys;
    dynamic_array<uint32_t> m_BatchSizes;
    dynamic_array<void*> m_BatchBuffers;
    ShaderPropertySheet m_BaseInstanceSheet;
};
