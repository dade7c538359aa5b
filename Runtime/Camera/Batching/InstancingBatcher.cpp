/*
 * Turns lists of instances into instanced draw calls whose per-instance values live in constant
 * buffers. Prepare reads the program stages into a layout, a table of property names and a limit
 * of instances per batch. The render methods then cut their instances by that limit and, per
 * batch, size and create buffers, schedule a fill job, hand its fence to the device's buffer
 * update and draw. Device limits sit in one shared state that UpdateInstancingCaps rewrites and
 * Reset reads, so they must be current before Prepare. Prepare also drops the material data, which
 * therefore has to be set after it.
 */
#include "Runtime/Camera/Batching/InstancingBatcher.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightProbes/SHShaderConstants.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace InstancingBatcherCpp
{
// The place the batcher's warnings and job records name, as the engine's instancing code is known.
constexpr const char* kSourceFile = "./Runtime/GfxDevice/InstancingBatcher.cpp";
// Upper clamp for the device's reported constant buffer size; Prepare divides the clamped size by
// the instance stride to get the batch limit.
constexpr uint32_t kMaxConstantBufferBytes = 65536;
// Step for the size part of a batch key. Batches of nearly equal size get the same key: 1280 and
// 1900 bytes both give 2048.
constexpr uint32_t kSizeQuantum = 2048;
// Step for the instance count that sizes a key on devices with uniform block limits.
constexpr uint32_t kInstanceQuantum = 32;
constexpr MemLabelId kArrayLabel = kMemTempJobAlloc;

// What instancing may use on the current device. The default values mean no instancing at all, the
// state before the first caps update and after the clean-up.
struct CapsState
{
    uint32_t flags = 0;
    uint32_t maxConstantBufferSize = 0;
    // Stays unlimited except on the OpenGL renderers; elsewhere the buffer size sets the limit.
    uint32_t maxInstancesPerBatch = InstancingBatcher::kUnlimited;
};
CapsState s_Caps;

// After the property names' start-up (order 0): the built-ins' names resolve to ids only then, and
// records of one order run in an order of their addresses, which the link decides.
constexpr int32_t kStaticsOrder = 1;
InitCleanupNode s_StaticsNode;
// Keeps the callback registered once if the start-up runs again, and lets the clean-up unregister
// only what was registered.
bool s_CapsHooked = false;

// Runs on the caps callback. Batchers that are already prepared keep their old limits until their
// next Prepare.
void CapsChanged(void*)
{
    UpdateInstancingCaps();
}

// Resolves the built-ins and hooks the caps callback, but does not call UpdateInstancingCaps
// itself: the limits stay at their defaults until the callback or a direct call fills them.
void InitializeStatics(void*)
{
    InitializeInstancedBuiltins();
    if (!s_CapsHooked)
        GetGlobalCallbacks().graphicsCapsChanged.Register(&CapsChanged, nullptr);
    s_CapsHooked = true;
}

// Resetting the caps makes IsInstancingEnabled answer false until the next caps update.
void CleanupStatics(void*)
{
    if (s_CapsHooked)
        GetGlobalCallbacks().graphicsCapsChanged.Unregister(&CapsChanged, nullptr);
    s_CapsHooked = false;
    s_Caps = CapsState();
}

// Rounds up to a multiple of the quantum, which must not be zero: 33 by 32 gives 64, 64 stays 64
// and 0 stays 0. The value plus the quantum must fit in 32 bits.
uint32_t RoundUp(uint32_t value, uint32_t quantum)
{
    return (value + quantum - 1) / quantum * quantum;
}

// The result is compared with the sheet's property kind number in IsCompatiblePropertySheet, so
// both must keep the same numbering. Shapes other than matrix and vector count as kind 0.
uint8_t ListKindOfShape(uint8_t shape)
{
    if (shape == InstancedPropertyType::kMatrix)
        return 2;
    return shape == InstancedPropertyType::kVector ? 1 : 0;
}

// The name id fills the low half and the size the high half: name 5 with 256 bytes is
// 0x0000010000000005. The unsigned cast keeps a negative id from spreading its sign bits into the
// size.
uint64_t MakeKey(int32_t nameID, uint32_t size)
{
    return static_cast<uint32_t>(nameID) | (static_cast<uint64_t>(size) << 32);
}

// A fill job's record: its label and count, then copies of everything it reads. One block: the record,
// the layout, the buffer pointers and the units.
struct FillJob
{
    MemLabelId label = kMemTempJobAlloc;
    // Starts at one, the reference that RunFillJob gives back when it ends.
    std::atomic<int32_t> references{1};
    // Its layout and buffer pointers point into this same block, so they are valid just as long as
    // the record.
    InstancingFillFrame frame;
    const SharedMaterialData* material = nullptr; // one reference
    // Chooses the source of the values: true reads draw, false reads nodes.
    bool arrays = false;
    InstanceDataSet nodes;
    InstancedDrawData draw;
};

// The acquire-release decrement makes the writes of earlier holders visible to the one that
// destroys the record. The last release may happen on a job thread, and so may the material's
// release.
void ReleaseFillJob(FillJob* job)
{
    if (job->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Read before the destructor ends the record's life, because the free still needs it.
    const MemLabelId label = job->label;
    if (job->material != nullptr)
        job->material->Release();
    // The record was built by placement new in a raw block, so it is destroyed by hand; the
    // trailing arrays go with the block.
    job->~FillJob();
    FreeWithLabel(job, label);
}

// The job owns the record and gives it up here, so nobody else may use it once the job is
// scheduled.
void RunFillJob(void* userData)
{
    FillJob* job = static_cast<FillJob*>(userData);
    if (job->arrays)
        InstancingProps::FillFromArrays(job->frame, job->draw);
    else
        InstancingProps::FillFromRenderNodes(job->frame, job->nodes);
    ReleaseFillJob(job);
}

// Rounds up to 16 bytes, which keeps every part of the job's block on the alignment of its start:
// 1 gives 16, 16 stays 16, 0 stays 0.
size_t AlignUp(size_t value)
{
    return (value + 15) & ~size_t(15);
}

// A record with room for the layout, the buffer pointers and `units` instance units.
FillJob* MakeFillJob(const InstancingBatcher& batcher, size_t units)
{
    const dynamic_array<InstancedPropertyLayout>& layout = batcher.GetLayout();
    // The same count is used to read the batch buffers below, so PrepareConstantBuffers must have
    // run for this batch first.
    const size_t buffers = batcher.GetBufferKeys().size();
    const size_t recordBytes = AlignUp(sizeof(FillJob));
    const size_t layoutBytes = AlignUp(layout.size() * sizeof(InstancedPropertyLayout));
    const size_t bufferBytes = AlignUp(buffers * sizeof(void*));
    // Because the sizes before it are rounded, each part starts on a 16-byte boundary. The units
    // come last and may be none, as for an array fill.
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(recordBytes + layoutBytes + bufferBytes +
                                                                 units * sizeof(InstanceUnit),
                                                             kMemTempJobAlloc, 16, kSourceFile, __LINE__));
    FillJob* job = new (block) FillJob();
    auto* layoutCopy = reinterpret_cast<InstancedPropertyLayout*>(block + recordBytes);
    if (!layout.empty())
        memcpy(layoutCopy, layout.data(), layout.size() * sizeof(InstancedPropertyLayout));
    // The pointers are copied because the next batch overwrites the batcher's own list, possibly
    // while this job still runs.
    auto** bufferCopy = reinterpret_cast<void**>(block + recordBytes + layoutBytes);
    if (buffers != 0)
        memcpy(bufferCopy, batcher.GetBatchBuffers(), buffers * sizeof(void*));
    job->frame.layout = layoutCopy;
    job->frame.layoutCount = static_cast<uint32_t>(layout.size());
    job->frame.groupMask = batcher.GetGroupMask();
    job->frame.buffers = bufferCopy;
    // The job takes its own reference, since the frame points at the sheet inside the material
    // data and the batcher may switch or drop its material before the job ends.
    job->material = batcher.GetMaterialData();
    if (job->material != nullptr)
    {
        job->material->AddRef();
        job->frame.materialSheet = &job->material->properties;
    }
    // The units are left unfilled here; ScheduleNodeFill copies them in.
    job->nodes.units = reinterpret_cast<InstanceUnit*>(block + recordBytes + layoutBytes + bufferBytes);
    return job;
}

// The node's draw buffers for a sub-mesh, as SetupInstancedNode makes them for mesh nodes.
bool DrawRun(GfxDevice& device, const MeshDrawBuffers& buffers, ShaderPropertySheet& baseSheet, uint32_t count,
             uint32_t batchOffset)
{
    // Looked up at the first draw and then kept, so no name search is repeated per run.
    static const int32_t s_BaseInstanceID = FastPropertyName::ToID("quarn_BaseInstanceID");
    // The shader gets the run's place in the batch. Offset 12 goes over as 12.5, which truncates
    // back to 12 even after a small rounding error.
    baseSheet.SetFloat(s_BaseInstanceID, 0, static_cast<float>(batchOffset) + 0.5f);
    device.ApplyPropertySheet(baseSheet);
    // A copy, because the caller uses the same buffers again for later runs of this mesh.
    DrawBuffersRange range = buffers.range;
    range.instanceCount = count;
    range.baseInstance = batchOffset;
    device.DrawBuffers(buffers.streams.indexBuffer, range.topology, buffers.streams.vertexBuffers,
                       buffers.streams.strides, buffers.streams.streamCount, &range, 1, buffers.declaration);
    return true;
}
} // namespace InstancingBatcherCpp

using namespace InstancingBatcherCpp;

// Derives the shared limits from the device's caps. Each early return leaves a usable state: no
// flags without instancing, or the supported flag alone where constant buffers can't be sized per
// batch.
void UpdateInstancingCaps()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    s_Caps = CapsState();
    if ((caps.m_ShaderCaps & kShaderCapsInstancing) == 0)
        return;
    s_Caps.flags = InstancingCaps::kSupported;
    // A reported 131072 becomes 65536; a negative size becomes 0, which leaves constant buffers
    // off below.
    s_Caps.maxConstantBufferSize =
        static_cast<uint32_t>(std::clamp<int64_t>(caps.m_MaxConstantBufferSize, 0, kMaxConstantBufferBytes));
    // A renderer missing from this list still instances, but without buffers sized per batch.
    switch (caps.m_RendererType)
    {
    case kGfxRendererD3D11:
    case kGfxRendererOpenGLES3:
    case kGfxRendererPS4:
    case kGfxRendererXboxOne:
    case kGfxRendererMetal:
    case kGfxRendererOpenGLCore:
    case kGfxRendererD3D12:
    case kGfxRendererVulkan:
    case kGfxRendererSwitch:
    case kGfxRendererXboxOneD3D12:
        break;
    default:
        return;
    }
    if (s_Caps.maxConstantBufferSize == 0)
        return;
    s_Caps.flags |= InstancingCaps::kConstantBuffers;
    // These renderers get the exact byte count in the buffer key, the others a rounded one
    // (PrepareConstantBuffers).
    const int32_t type = caps.m_RendererType;
    if (type == kGfxRendererMetal || type == kGfxRendererVulkan || type == kGfxRendererSwitch)
        s_Caps.flags |= InstancingCaps::kExactBufferSizes;
    if (type == kGfxRendererOpenGLES3 || type == kGfxRendererOpenGLCore)
    {
        s_Caps.flags |= InstancingCaps::kUniformBlockLimits;
        // A reported limit of 0 becomes 1, so that a batch can hold at least one instance.
        s_Caps.maxInstancesPerBatch = static_cast<uint32_t>(std::max(caps.m_MaxInstancesPerBatch, 1));
    }
}

uint32_t GetInstancingCapsFlags()
{
    return s_Caps.flags;
}

uint32_t GetInstancingMaxConstantBufferSize()
{
    return s_Caps.maxConstantBufferSize;
}

uint32_t GetInstancingMaxInstancesPerBatch()
{
    return s_Caps.maxInstancesPerBatch;
}

bool IsInstancingEnabled()
{
    return (s_Caps.flags & InstancingCaps::kSupported) != 0;
}

// True where batches are sized per draw and also bound by the uniform block limit, which needs a
// renderer of the OpenGL family with a nonzero buffer size.
bool IsUniformBlockInstancing()
{
    constexpr uint32_t both = InstancingCaps::kConstantBuffers | InstancingCaps::kUniformBlockLimits;
    return (s_Caps.flags & both) == both;
}

void RegisterInstancingStatics()
{
    InitCleanupRegistry::Add(s_StaticsNode, &InitializeStatics, &CleanupStatics, kStaticsOrder, nullptr);
}

// Both keywords go off first, so at most one is on afterwards; a mode other than the two tested
// leaves both off.
void SetInstancingKeywords(ShaderKeywordSet& keywords, InstancingKeywordMode mode)
{
    keywords.Disable(kKeywordInstancingOn);
    keywords.Disable(kKeywordProceduralInstancingOn);
    if (mode == InstancingKeywordMode::Instancing)
        keywords.Enable(kKeywordInstancingOn);
    else if (mode == InstancingKeywordMode::Procedural)
        keywords.Enable(kKeywordProceduralInstancingOn);
}

InstancingBatcher::InstancingBatcher()
    : m_Properties(kArrayLabel), m_BufferKeys(kArrayLabel), m_LastMembers(kArrayLabel), m_Layout(kArrayLabel),
      m_BatchKeys(kArrayLabel), m_BatchSizes(kArrayLabel), m_BatchBuffers(kArrayLabel),
      m_BaseInstanceSheet(kMemTempJobAlloc)
{
    Reset();
}

// Fill jobs still running hold their own material reference, so this does not wait for them.
InstancingBatcher::~InstancingBatcher()
{
    SetMaterialData(nullptr);
}

// Returns the batcher to the state before Prepare, with the current caps. The cleared batch keys
// make the next PrepareConstantBuffers start from the program's own keys.
void InstancingBatcher::Reset()
{
    m_UseConstantBuffers = (s_Caps.flags & InstancingCaps::kConstantBuffers) != 0;
    // Doubles as the mark that no instanced array was found; Prepare tests for it after reading
    // the stages.
    m_MaxInstances = kUnlimited;
    m_BuiltinMask = 0;
    SetMaterialData(nullptr);
    m_Properties.clear();
    m_BufferKeys.clear();
    m_LastMembers.clear();
    m_Layout.clear();
    m_GroupMask = 0;
    m_BatchKeys.clear();
    m_BatchSizes.clear();
    m_BatchBuffers.clear();
}

void InstancingBatcher::SetMaterialData(const SharedMaterialData* data)
{
    // The new reference is taken before the old one is dropped, so setting the data already held
    // can't free it in between.
    if (data != nullptr)
        data->AddRef();
    if (m_MaterialData != nullptr)
        m_MaterialData->Release();
    m_MaterialData = data;
}

// Works in two passes: buffers bound whole give the layout and the per-instance names, then the
// remaining values are added as not per instance. Null stages are skipped.
void InstancingBatcher::Prepare(const GpuProgramParams* const stages[kShaderStageCount])
{
    Reset();
    // Layout entries are matched with the built-ins as they are added, so those must be resolved
    // first if the start-up has not done it.
    if (!AreInstancedBuiltinsInitialized())
        InitializeInstancedBuiltins();
    for (int32_t s = 0; s < kShaderStageCount; ++s)
    {
        if (stages[s] == nullptr)
            continue;
        for (const GpuProgramParams::ConstantBuffer& buffer : stages[s]->GetConstantBuffers())
        {
            if (!buffer.boundWhole)
                continue;
            // A plain value rules out the whole buffer, its struct arrays included; it gets no key
            // and no layout entries.
            if (!buffer.valueList.values.empty())
            {
                LogWithMode(kModeWarning,
                            Format("Instancing: CB '%s' has non-struct arrays. Ignoring.",
                                   FastPropertyName::GetName(buffer.nameID))
                                .c_str(),
                            kSourceFile, __LINE__);
                continue;
            }
            if (buffer.structs.empty())
                continue;
            // A buffer qualifies for sizing per batch with a single struct array of exactly 2
            // declared elements. One that differs turns this off for the whole batcher, and the
            // declared element counts then limit the batch.
            if (buffer.structs.size() != 1 || buffer.structs[0].elementCount != 2)
                m_UseConstantBuffers = false;
            const uint64_t key = MakeKey(buffer.nameID, static_cast<uint32_t>(std::max(buffer.size, 0)));
            // Stages that declare the same buffer with the same size share one index, so it is
            // created and filled once per batch.
            size_t bufferIndex = std::find(m_BufferKeys.begin(), m_BufferKeys.end(), key) - m_BufferKeys.begin();
            if (bufferIndex == m_BufferKeys.size())
                m_BufferKeys.push_back(key);
            for (const GpuProgramParams::StructParameter& array : buffer.structs)
            {
                if (array.elementCount <= 0)
                {
                    LogWithMode(kModeWarning,
                                Format("Instancing: Ignore non-array property '%s' declared in CB '%s'.",
                                       FastPropertyName::GetName(array.nameID), FastPropertyName::GetName(buffer.nameID))
                                    .c_str(),
                                kSourceFile, __LINE__);
                    continue;
                }
                // The smallest array decides: with arrays of 500 and 250 elements a batch holds
                // 250. When buffers are sized per batch, this number is replaced further down.
                m_MaxInstances = std::min(m_MaxInstances, static_cast<uint32_t>(array.elementCount));
                for (const GpuProgramParams::StructMember& member : array.members)
                {
                    // The array's offset is added so that the entry counts from the start of the
                    // buffer, not of the struct.
                    const InstancedPropertyLayout* entry = InstancingProps::AddLayoutEntry(
                        m_Layout, member.nameID, static_cast<uint32_t>(bufferIndex), member.baseType, member.rows,
                        member.columns, array.stride, member.offset + array.offset);
                    if (entry == nullptr)
                        continue;
                    // Built-ins are kept as mask bits and stay out of the name table, which serves
                    // the sheets' ordinary properties.
                    if (entry->builtinIndex != InstancedBuiltin::kNone)
                        m_BuiltinMask |= 1u << entry->builtinIndex;
                    else
                        m_Properties.emplace_back(entry->nameID, ListKindOfShape(entry->GetShape()));
                }
            }
        }
    }
    // Without an instanced array the name table stays empty and the last members are never filled,
    // which PrepareConstantBuffers has to allow for.
    if (m_MaxInstances == kUnlimited)
    {
        m_Properties.clear();
        return;
    }
    if (m_BuiltinMask != 0)
        InstancingProps::MarkContiguousGroups(m_Layout, m_GroupMask);
    m_LastMembers.resize_initialized(m_BufferKeys.size(), 0xFFFFFFFFu);
    for (size_t i = 0; i < m_Layout.size(); ++i)
    {
        // Finds the member that ends furthest in its buffer. With one at 0 of 64 bytes and one at
        // 64 of 16 bytes, the second wins, ending at 80.
        uint32_t& last = m_LastMembers[m_Layout[i].bufferIndex];
        const InstancedPropertyLayout& entry = m_Layout[i];
        if (last == 0xFFFFFFFFu ||
            entry.offset + entry.GetSize() > m_Layout[last].offset + m_Layout[last].GetSize())
            last = static_cast<uint32_t>(i);
    }
    // Sized buffers replace the declared element count by what the device allows, and the tightest
    // buffer decides for all.
    if (m_UseConstantBuffers)
    {
        m_MaxInstances = s_Caps.maxInstancesPerBatch;
        for (uint32_t last : m_LastMembers)
        {
            if (last == 0xFFFFFFFFu)
                continue;
            const InstancedPropertyLayout& member = m_Layout[last];
            const uint32_t room = s_Caps.maxConstantBufferSize > member.offset
                                      ? s_Caps.maxConstantBufferSize - member.offset
                                      : 0;
            // With 65536 bytes, a last member at offset 64 and a stride of 128, 65472 / 128 gives
            // 511 instances. A zero stride or an offset beyond the limit gives 0.
            m_MaxInstances = std::min(m_MaxInstances, member.stride != 0 ? room / member.stride : 0u);
        }
    }
    // A member too large for any buffer would make every batch empty: one instance per batch then.
    m_MaxInstances = std::max(m_MaxInstances, 1u);
    // Loose values are recorded too, so that a sheet which sets one can be told apart from a sheet
    // of instanced properties.
    for (int32_t s = 0; s < kShaderStageCount; ++s)
    {
        if (stages[s] == nullptr)
            continue;
        for (const GpuProgramParams::ValueParameter& value : stages[s]->GetDefaultValues().values)
            m_Properties.emplace_back(value.nameID, kNotPerInstance);
        for (const GpuProgramParams::ConstantBuffer& buffer : stages[s]->GetConstantBuffers())
            if (!buffer.boundWhole)
                for (const GpuProgramParams::ValueParameter& value : buffer.valueList.values)
                    m_Properties.emplace_back(value.nameID, kNotPerInstance);
    }
    // The sort must be stable: per-instance entries were added first, so for a name found in both
    // passes the erase below keeps the per-instance one. The binary searches depend on this order.
    std::stable_sort(m_Properties.begin(), m_Properties.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_Properties.erase(std::unique(m_Properties.begin(), m_Properties.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       m_Properties.end());
}

// Tells whether a sheet's values can be given per instance. Textures and the kinds after them,
// arrays of more than one element, and names the program knows under another kind all fail; a name
// the program does not know is ignored.
bool InstancingBatcher::IsCompatiblePropertySheet(const ShaderPropertySheet& sheet) const
{
    for (int32_t kind = static_cast<int32_t>(ShaderPropertyKind::Texture); kind < kShaderPropertyKindCount; ++kind)
        if (sheet.GetKindStart(static_cast<ShaderPropertyKind>(kind)) != sheet.GetKindEnd(static_cast<ShaderPropertyKind>(kind)))
            return false;
    for (int32_t kind = 0; kind <= static_cast<int32_t>(ShaderPropertyKind::Matrix); ++kind)
    {
        const ShaderPropertyKind section = static_cast<ShaderPropertyKind>(kind);
        for (int32_t i = sheet.GetKindStart(section); i < sheet.GetKindEnd(section); ++i)
        {
            if (ShaderPropertySheet::GetArraySize(sheet.GetDescriptor(i)) > 1)
                return false;
            const int32_t name = sheet.GetName(i);
            const auto found = std::lower_bound(m_Properties.begin(), m_Properties.end(), name,
                                                [](const auto& entry, int32_t id) { return entry.first < id; });
            if (found != m_Properties.end() && found->first == name && found->second != kind)
                return false;
        }
    }
    return true;
}

// Computes where an instance's extra data sits among its units. Unit 0 is the instance itself, so
// an offset of 0 means the data is absent. With all three present the SH data is at 1, occlusion
// at 8 and lightmap at 9, the stride is 11, and 110 units are 10 instances.
uint32_t InstancingBatcher::GetInstanceDataLayout(uint32_t unitCount, uint32_t& stride, uint32_t& shOffset,
                                                  uint32_t& occlusionOffset, uint32_t& lightmapOffset) const
{
    stride = 1;
    shOffset = occlusionOffset = lightmapOffset = 0;
    // The SH block takes seven units as soon as one of mask bits 4 to 10 is set, so the stride
    // does not depend on which of them the program uses.
    if ((m_BuiltinMask & 0x7F0u) != 0)
    {
        shOffset = 1;
        stride = 8;
    }
    if ((m_BuiltinMask & (1u << InstancedBuiltin::kProbesOcclusion)) != 0)
        occlusionOffset = stride++;
    if ((m_BuiltinMask & 0x3000u) != 0)
    {
        lightmapOffset = stride;
        stride += 2;
    }
    return unitCount / stride;
}

uint32_t InstancingBatcher::GetInstanceStride() const
{
    uint32_t stride = 1, sh = 0, occlusion = 0, lightmap = 0;
    GetInstanceDataLayout(0, stride, sh, occlusion, lightmap);
    return stride;
}

// Old and new keys are paired by index, so lists of different length are refused. Without sized
// buffers the keys never change and there is nothing to rebind.
void InstancingBatcher::Rebind(GfxDevice& device, const dynamic_array<uint64_t>& from, const dynamic_array<uint64_t>& to)
{
    if (!m_UseConstantBuffers || from.size() != to.size() || to.empty())
        return;
    device.SetConstantBuffers(from.data(), to.data(), static_cast<int32_t>(to.size()), ShaderStage::Vertex);
}

// Makes the buffers for one batch. Two sizes are worked out: the bytes the batch really needs, and
// a possibly larger one that goes into the key so that fewer different keys arise.
void InstancingBatcher::PrepareConstantBuffers(GfxDevice& device, uint32_t instances)
{
    const size_t count = m_BufferKeys.size();
    // Copied before the batch keys are overwritten: the previous batch's keys, or the program's
    // own after a Reset.
    dynamic_array<uint64_t> previous(m_BatchKeys.size() == count ? m_BatchKeys : m_BufferKeys, kMemTempAlloc);
    uint32_t sizing = instances;
    // 40 instances are sized as 64, but never beyond the limit: with a limit of 50 they are sized
    // as 50.
    if (m_UseConstantBuffers && (s_Caps.flags & InstancingCaps::kUniformBlockLimits) != 0)
        sizing = std::min(m_MaxInstances, RoundUp(instances, kInstanceQuantum));
    m_BatchKeys.assign(m_BufferKeys.begin(), m_BufferKeys.end());
    m_BatchSizes.resize_uninitialized(count);
    for (size_t b = 0; b < count; ++b)
    {
        // Prepare leaves the last members empty when it found no usable array, while keys may
        // still exist; such a buffer gets 0 bytes.
        const uint32_t last = b < m_LastMembers.size() ? m_LastMembers[b] : 0xFFFFFFFFu;
        uint32_t bytes = 0;
        uint32_t sized = 0;
        // The instance test also keeps the subtraction below from wrapping at zero.
        if (last != 0xFFFFFFFFu && instances > 0)
        {
            const InstancedPropertyLayout& member = m_Layout[last];
            // The last instance counts up to its furthest member, not a full stride. For 10
            // instances with stride 128 and a 64-byte member at 64, that is 9 * 128 + 64 + 64 =
            // 1280 bytes, and a key size of 2048 after rounding.
            bytes = (instances - 1) * member.stride + member.offset + member.GetSize();
            sized = (sizing - 1) * member.stride + member.offset + member.GetSize();
        }
        m_BatchSizes[b] = bytes;
        if (m_UseConstantBuffers)
        {
            const uint32_t keySize = (s_Caps.flags & InstancingCaps::kExactBufferSizes) != 0 ? bytes
                                                                                            : RoundUp(sized, kSizeQuantum);
            // Replaces the size half and keeps the name, so the key still identifies the same
            // buffer.
            m_BatchKeys[b] = (m_BatchKeys[b] & 0xFFFFFFFFu) | (static_cast<uint64_t>(keySize) << 32);
        }
    }
    Rebind(device, previous, m_BatchKeys);
    // Every batch starts with a fresh set of pointers; jobs of earlier batches work on their own
    // copies.
    m_BatchBuffers.resize_initialized(count, nullptr);
    if (count != 0)
        device.CreateConstantBuffers(m_BatchBuffers.data(), static_cast<int32_t>(count), m_BatchSizes.data());
}

// Copies the batch's units into the job's block, so the caller's unit list may change afterwards.
void InstancingBatcher::ScheduleNodeFill(const InstanceUnit* units, uint32_t first, uint32_t count,
                                         const RenderNode* nodes, JobFence& fence)
{
    uint32_t stride = 1;
    FillJob* job = MakeFillJob(*this, static_cast<size_t>(count) * GetInstanceStride());
    GetInstanceDataLayout(0, stride, job->nodes.shOffset, job->nodes.occlusionOffset, job->nodes.lightmapOffset);
    job->nodes.stride = stride;
    // The nodes are not copied: they must stay in place until the job is done, which is why
    // RenderInstances gives the fence to the queue.
    job->nodes.nodes = nodes;
    memcpy(const_cast<InstanceUnit*>(job->nodes.units), units + static_cast<size_t>(first) * stride,
           static_cast<size_t>(count) * stride * sizeof(InstanceUnit));
    // The copied units start at the batch's first instance, so the fill counts from 0 here, unlike
    // in ScheduleArrayFill.
    job->frame.firstInstance = 0;
    job->frame.instanceCount = count;
    // The job may run and free its record at once, so it must not be touched after this call.
    ScheduleJob(fence, &RunFillJob, job);
}

void InstancingBatcher::ScheduleArrayFill(uint32_t first, uint32_t count, const InstancedDrawData& data, JobFence& fence)
{
    FillJob* job = MakeFillJob(*this, 0);
    job->arrays = true;
    job->draw = data;
    // The draw data describes all instances of the call, so the fill needs the chunk's start
    // within them.
    job->frame.firstInstance = first;
    job->frame.instanceCount = count;
    ScheduleJob(fence, &RunFillJob, job);
}

// Draws instances that the caller has ordered by mesh. Several runs can share a batch's buffers:
// with a limit of 4 and three instances each of meshes A and B, the draws are A x 3 at offset 0, B
// x 1 at offset 3, then B x 2 at offset 0 of a second batch.
void InstancingBatcher::RenderInstances(GfxDevice& device, const RenderNodeQueue& queue, const InstanceUnit* units,
                                        uint32_t unitCount, uintptr_t callerValue, InstancedNodeSetup setup)
{
    const uint32_t stride = GetInstanceStride();
    const uint32_t total = unitCount / stride;
    if (total == 0 || units == nullptr || setup == nullptr)
        return;
    const RenderNode* nodes = queue.GetNodes();
    auto nodeOf = [&](uint32_t instance) -> const RenderNode& {
        return nodes[units[static_cast<size_t>(instance) * stride].GetNodeIndex()];
    };
    auto subMeshOf = [&](uint32_t instance) { return units[static_cast<size_t>(instance) * stride].GetSubMeshIndex(); };
    const RenderNode& first = nodeOf(0);
    constexpr uint32_t objectMatrices = (1u << InstancedBuiltin::kObjectToWorld) | (1u << InstancedBuiltin::kWorldToObject);
    // A program without per-instance object matrices gets the first node's for the whole call.
    // Otherwise only the winding flip is set, again from the first node, so the instances of a
    // call must agree on it.
    if ((m_BuiltinMask & objectMatrices) == 0)
        device.SetWorldMatrixAndType(first.localToWorld, static_cast<uint32_t>(first.transformType));
    else
        device.SetNegativeScaleFlip((first.transformType & 0x4) != 0);

    m_BatchKeys.assign(m_BufferKeys.begin(), m_BufferKeys.end());
    MeshDrawBuffers buffers;
    bool drawable = false;
    // The current run: its first instance and batch offset; a run ends at another mesh or sub-mesh,
    // or when the batch is full.
    uint32_t runStart = 0;
    // Places of the current batch already taken by earlier runs; 0 means a new batch has to be
    // made.
    uint32_t batchOffset = 0;
    bool needsSetup = true;
    // Goes one step past the last instance, which closes the final run without a copy of the code
    // after the loop.
    for (uint32_t i = 1; i <= total; ++i)
    {
        bool meshChanged = false;
        bool full = false;
        if (i < total)
        {
            meshChanged = nodeOf(i).meshWord != nodeOf(runStart).meshWord || subMeshOf(i) != subMeshOf(runStart);
            // Tested along with the mesh change, since both can fall on the same instance; the
            // next run then needs a new batch and a new setup.
            full = (i - runStart) + batchOffset == m_MaxInstances;
            if (!meshChanged && !full)
                continue;
        }
        const uint32_t count = i - runStart;
        if (batchOffset == 0)
        {
            // The batch is filled ahead for every run that will fit, not just the current one, so
            // later runs merely draw at an offset.
            const uint32_t batch = std::min(m_MaxInstances, total - runStart);
            PrepareConstantBuffers(device, batch);
            JobFence fence;
            ScheduleNodeFill(units, runStart, batch, nodes, fence);
            // The queue's nodes are read by the job, so the queue has to know the fence; the
            // device gets it too, for the buffer contents.
            queue.AddJobFence(fence);
            device.UpdateConstantBuffers(fence, m_BatchBuffers.data(), m_BatchKeys.data(), m_BatchSizes.data(),
                                         static_cast<int32_t>(m_BatchKeys.size()));
        }
        // A run that follows a merely full batch has the same mesh and sub-mesh and uses the
        // buffers set up before.
        if (needsSetup)
        {
            buffers = MeshDrawBuffers();
            drawable = setup(device, nodeOf(runStart), callerValue, subMeshOf(runStart), buffers);
        }
        if (drawable)
            DrawRun(device, buffers, m_BaseInstanceSheet, count, batchOffset);
        // Moves on even if the setup failed: the skipped run's values already take up their places
        // in the batch.
        batchOffset = full ? 0 : batchOffset + count;
        needsSetup = meshChanged;
        runStart = i;
    }
    // Puts the program's own keys back, so that the next use of the program starts from the
    // bindings it expects.
    Rebind(device, m_BatchKeys, m_BufferKeys);
    m_BatchKeys.assign(m_BufferKeys.begin(), m_BufferKeys.end());
}

namespace InstancingBatcherCpp
{
// What the chunk callbacks get as user data. It lives on the stack of RenderMeshInstances, which
// is enough because RenderInChunks calls them before it returns.
struct MeshInstances
{
    const RenderNodeQueue* queue;
    InstancedDrawData* data;
    MeshDrawBuffers* buffers;
    ShaderPropertySheet* baseSheet;
};

void FillMeshChunk(uint32_t start, uint32_t count, JobFence& fence, void* const*, InstancingBatcher& batcher,
                   void* userData);
// Needs no offset, since each chunk has buffers made for its own instances alone.
void DrawMeshChunk(uint32_t start, uint32_t count, GfxDevice& device, void* userData)
{
    const MeshInstances& instances = *static_cast<MeshInstances*>(userData);
    DrawBuffersRange range = instances.buffers->range;
    range.instanceCount = count;
    device.DrawBuffers(instances.buffers->streams.indexBuffer, range.topology, instances.buffers->streams.vertexBuffers,
                       instances.buffers->streams.strides, instances.buffers->streams.streamCount, &range, 1,
                       instances.buffers->declaration);
}
} // namespace InstancingBatcherCpp

void InstancingBatcherCpp::FillMeshChunk(uint32_t start, uint32_t count, JobFence& fence, void* const*,
                                         InstancingBatcher& batcher, void* userData)
{
    const MeshInstances& instances = *static_cast<MeshInstances*>(userData);
    batcher.ScheduleArrayFill(start, count, *instances.data, fence);
    if (instances.queue != nullptr)
        instances.queue->AddJobFence(fence);
}

// Cuts the total by the batch limit and, per chunk, calls fill, updates the buffers and calls
// draw, in that order: 1000 instances with a limit of 511 give 511 and 489. A total of 0 draws
// nothing.
void InstancingBatcher::RenderInChunks(GfxDevice& device, uint32_t total, ChunkFill fill, ChunkDraw draw,
                                       void* userData)
{
    m_BatchKeys.assign(m_BufferKeys.begin(), m_BufferKeys.end());
    for (uint32_t start = 0; start < total; start += m_MaxInstances)
    {
        const uint32_t count = std::min(total - start, m_MaxInstances);
        PrepareConstantBuffers(device, count);
        JobFence fence;
        fill(start, count, fence, m_BatchBuffers.data(), *this, userData);
        device.UpdateConstantBuffers(fence, m_BatchBuffers.data(), m_BatchKeys.data(), m_BatchSizes.data(),
                                     static_cast<int32_t>(m_BatchKeys.size()));
        draw(start, count, device, userData);
        // Leaves before the step is added for the last chunk, so a very large limit can't wrap the
        // start back to a small number.
        if (total - start <= m_MaxInstances)
            break;
    }
    Rebind(device, m_BatchKeys, m_BufferKeys);
    m_BatchKeys.assign(m_BufferKeys.begin(), m_BufferKeys.end());
}

// Draws one sub-mesh many times with values from a sheet's arrays. The count comes from the index
// list if there is one, else from the length of the sheet's matrix array; without either nothing
// is drawn.
void InstancingBatcher::RenderMeshInstances(GfxDevice& device, const RenderNodeQueue* queue,
                                            const ShaderPropertySheet* instanceSheet, const InstancedDrawInfo& info,
                                            const MeshRenderingData& mesh, int32_t subMeshIndex, uint32_t channelMask,
                                            const int32_t* indices, int32_t indexCount)
{
    device.SetNegativeScaleFlip(info.negativeScale);
    MeshDrawBuffers buffers;
    const bool tessellation = device.HasActiveProgramStage(ShaderStage::Hull) ||
                              device.HasActiveProgramStage(ShaderStage::Domain);
    if (!mesh.SetupDrawBuffers(device, channelMask, subMeshIndex, tessellation, nullptr, buffers))
        return;
    // An empty list counts as a list and draws nothing, whereas a negative count or a null pointer
    // falls back to the sheet.
    const bool listed = indexCount >= 0 && indices != nullptr;
    uint32_t total = 0;
    if (listed)
        total = static_cast<uint32_t>(indexCount);
    else if (instanceSheet != nullptr)
    {
        static const int32_t s_ObjectToWorld = FastPropertyName::ToID("quarn_ObjectToWorldArray");
        const int32_t index = instanceSheet->FindPropertyIndex(s_ObjectToWorld, ShaderPropertyKind::Matrix);
        if (index >= 0)
            total = static_cast<uint32_t>(ShaderPropertySheet::GetArraySize(instanceSheet->GetDescriptor(index)));
    }
    InstancedDrawData data;
    data.SetInstanceSheet(instanceSheet);
    Vector4f defaults[kSHVectorCount];
    GetDefaultSHCoefficients(defaults);
    // The first three vectors are the first band and those from index 3 on the second. They stand
    // in unless the caller brings its own below.
    memcpy(data.firstBand, defaults, sizeof(data.firstBand));
    memcpy(data.secondBand, defaults + 3, sizeof(data.secondBand));
    if (info.firstBand != nullptr)
    {
        memcpy(data.firstBand, info.firstBand, sizeof(data.firstBand));
        data.presence |= InstancedDrawPresence::kFirstSHBand;
        data.flags &= ~InstancedDrawData::kFirstBandGroup;
    }
    if (info.secondBand != nullptr)
    {
        memcpy(data.secondBand, info.secondBand, sizeof(data.secondBand));
        data.presence |= InstancedDrawPresence::kSecondSHBand;
        data.flags &= ~InstancedDrawData::kSecondBandGroup;
    }
    if (info.occlusion != nullptr)
    {
        data.occlusion = *info.occlusion;
        data.presence |= InstancedDrawPresence::kOcclusion;
        // Given occlusion values rule out a channel, so the two sources are never both set.
        data.occlusionChannel = -1;
    }
    else
        data.occlusionChannel = info.occlusionChannel;
    data.indexCount = listed ? indexCount : -1;
    data.indices = listed ? indices : nullptr;
    // The instance sheet's values that are not per instance go to the device as they are.
    if (instanceSheet != nullptr)
    {
        ShaderPropertySheet shared(kMemTempAlloc);
        for (int32_t kind = 0; kind <= static_cast<int32_t>(ShaderPropertyKind::Matrix); ++kind)
        {
            const ShaderPropertyKind section = static_cast<ShaderPropertyKind>(kind);
            for (int32_t i = instanceSheet->GetKindStart(section); i < instanceSheet->GetKindEnd(section); ++i)
            {
                const int32_t name = instanceSheet->GetName(i);
                const auto found = std::lower_bound(m_Properties.begin(), m_Properties.end(), name,
                                                    [](const auto& entry, int32_t id) { return entry.first < id; });
                // Per-instance properties are left to the fill job, and names the program does not
                // know are dropped.
                if (found == m_Properties.end() || found->first != name || found->second != kNotPerInstance)
                    continue;
                // A size below 1 is passed on as one element.
                const int32_t size = std::max(ShaderPropertySheet::GetArraySize(instanceSheet->GetDescriptor(i)), 1);
                shared.SetArrayProperty(name, section, instanceSheet->GetValueData(i), size);
            }
        }
        // Textures and buffers can't vary per instance here, so all of them go over without a look
        // at the name table.
        for (int32_t i = instanceSheet->GetKindStart(ShaderPropertyKind::Texture);
             i < instanceSheet->GetKindEnd(ShaderPropertyKind::Texture); ++i)
            if (const ShaderTextureProperty* texture = instanceSheet->GetTextureProperty(instanceSheet->GetName(i)))
                shared.SetTextureValue(instanceSheet->GetName(i), *texture);
        for (int32_t i = instanceSheet->GetKindStart(ShaderPropertyKind::Buffer);
             i < instanceSheet->GetKindEnd(ShaderPropertyKind::Buffer); ++i)
        {
            uint32_t handle = 0;
            // The stored value is copied out as bytes, which needs no particular alignment of the
            // sheet's data.
            memcpy(&handle, instanceSheet->GetValueData(i), sizeof(handle));
            shared.SetBuffer(instanceSheet->GetName(i), handle, 0);
        }
        // Applied once before the chunks, because these values are the same for every one of them.
        device.ApplyPropertySheet(shared);
    }
    MeshInstances instances{queue, &data, &buffers, &m_BaseInstanceSheet};
    RenderInChunks(device, total, &FillMeshChunk, &DrawMeshChunk, &instances);
}

// Gives the program buffers of full batch size with the first instance filled from the material
// and the defaults. Returns false, doing nothing, when buffers are not sized per batch.
bool InstancingBatcher::FillDefaultConstantBuffers(GfxDevice& device)
{
    if (!m_UseConstantBuffers)
        return false;
    PrepareConstantBuffers(device, m_MaxInstances);
    InstancingFillFrame frame;
    frame.layout = m_Layout.data();
    frame.layoutCount = static_cast<uint32_t>(m_Layout.size());
    frame.groupMask = m_GroupMask;
    frame.buffers = m_BatchBuffers.data();
    frame.firstInstance = 0;
    frame.instanceCount = 1;
    frame.materialSheet = m_MaterialData != nullptr ? &m_MaterialData->properties : nullptr;
    InstancedDrawData defaults;
    // Filled directly on this thread rather than in a job, so the fence passed below has nothing
    // to wait for.
    InstancingProps::FillFromArrays(frame, defaults);
    JobFence none;
    device.UpdateConstantBuffers(none, m_BatchBuffers.data(), m_BatchKeys.data(), m_BatchSizes.data(),
                                 static_cast<int32_t>(m_BatchKeys.size()));
    return true;
}
