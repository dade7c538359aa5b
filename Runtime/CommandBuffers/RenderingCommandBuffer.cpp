/*
 * Records rendering work as a byte stream of commands to be played later. Each command is a kind
 * code followed by that kind's payload, and a table by kind gives payload size, alignment and
 * async capability. The Add methods first put textures, materials, render targets, property sheets
 * and draw nodes into side lists, then write a payload that refers to them by index, so the stream
 * and the lists are only meaningful together and are cleared together. Objects are mostly recorded
 * by instance ID or handle, while property sheets, created fences and script callbacks are held by
 * the buffer until Clear or destruction.
 */
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/GPUFenceManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <new>

namespace RenderingCommandBufferCpp
{
// One row of facts about a command kind, enough to step over a command without knowing its payload
// type.
struct KindFacts
{
    const char* name;
    uint8_t alignment;
    // For array kinds this is the head alone: the elements that follow it are added by
    // RenderingCommandPayloadSize.
    uint16_t size;        // the fixed part
    uint16_t elementSize; // per counted element of the array kinds, else 0
    // Reported by IsRenderingCommandAsyncCapable; compute dispatches and global values have it,
    // draws and render target changes do not.
    bool async;
};

// By kind code: the table the stream's reader and writer share.
constexpr KindFacts kKinds[kRenderingCommandTypeCount] = {
    {"DrawRenderer", 4, 12, 0, false},
    {"DrawMesh", 4, 80, 0, false},
    {"DrawProcedural", 4, 88, 0, false},
    {"DrawProceduralIndexed", 8, 96, 0, false},
    {"DrawProceduralIndirect", 4, 88, 0, false},
    {"DrawProceduralIndexedIndirect", 8, 96, 0, false},
    {"DrawMeshInstanced", 4, 16, 0, false},
    {"DrawMeshInstancedIndirect", 4, 24, 0, false},
    {"DrawOcclusionMesh", 4, 16, 0, false},
    {"SetComputeParams", 4, 12, 1, true},
    {"SetComputeTextureParam", 4, 28, 0, true},
    {"SetComputeBufferParam", 4, 16, 0, true},
    {"DispatchCompute", 4, 28, 0, true},
    {"CopyCounterValue", 8, 24, 0, true},
    {"SetRenderTarget", 4, 28, 0, false},
    {"SetRTBuffers", 4, 144, 0, false},
    {"SetRandomWriteTarget", 4, 16, 0, false},
    {"SetRandomWriteTarget", 8, 16, 0, false},
    {"ClearRandomWriteTargets", 4, 0, 0, false},
    {"SetViewport", 4, 16, 0, false},
    {"EnableScissor", 4, 16, 0, false},
    {"DisableScissor", 4, 0, 0, false},
    {"CopyTexture", 4, 68, 0, true},
    {"ConvertTexture", 4, 16, 0, false},
    {"Blit", 4, 56, 0, false},
    {"ClearRenderTarget", 4, 28, 0, false},
    {"GetTemporaryRT", 4, 60, 0, true},
    {"ReleaseTemporaryRT", 4, 4, 0, true},
    {"SetSinglePassStereo", 4, 4, 0, false},
    {"SetGlobalFloat", 4, 8, 0, true},
    {"SetGlobalVector", 4, 20, 0, true},
    {"SetGlobalMatrix", 4, 68, 0, true},
    {"SetGlobalTexture", 4, 16, 0, true},
    {"SetGlobalBuffer", 4, 8, 0, true},
    {"SetGlobalFloatArray", 4, 8, 4, true},
    {"SetGlobalVectorArray", 4, 8, 16, true},
    {"SetGlobalMatrixArray", 4, 8, 64, true},
    {"SetShaderKeyword", 4, 8, 0, true},
    {"SetViewProjectionMatrices", 4, 132, 0, false},
    {"SetGlobalDepthBias", 4, 8, 0, false},
    {"SetShadowSamplingMode", 4, 16, 0, false},
    {"IssuePluginEvent", 8, 16, 0, true},
    {"BeginSample", 8, 8, 0, true},
    {"EndSample", 8, 8, 0, true},
    {"CreateGPUFence", 8, 16, 0, true},
    {"WaitOnGPUFence", 8, 16, 0, true},
    {"GenerateMips", 4, 4, 0, false},
    {"ResolveAntiAliasedSurface", 4, 8, 0, false},
    {"IssuePluginEventAndData", 8, 24, 0, false},
    {"IssuePluginCustomBlit", 8, 48, 0, false},
    {"IssuePluginTextureUpdate", 8, 24, 0, false},
    {"SetInvertCulling", 4, 1, 0, false},
    {"RequestBufferAsyncReadback", 8, 40, 0, false},
    {"RequestTextureAsyncReadback", 8, 64, 0, false},
    {"SetGlobalConstantBuffer", 4, 16, 0, false},
    {"IncrementUpdateCount", 4, 12, 0, false},
};

// Guards the table lookups. The cast to a signed integer lets a negative code be rejected as well
// as one past the end.
bool InRange(RenderingCommandType kind)
{
    return static_cast<int32_t>(kind) >= 0 && static_cast<int32_t>(kind) < kRenderingCommandTypeCount;
}

// A null object is recorded as ID 0, so callers can register an absent material or texture without
// a branch of their own.
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Gives the buffer's ID, with 0 standing for no buffer. Commands that store this handle do not
// keep the ComputeBuffer's address.
uint32_t HandleOf(const ComputeBuffer* buffer)
{
    return buffer != nullptr ? buffer->GetBufferID() : 0u;
}

// A fence reference dropped the way its pool takes it back.
void ReleaseFence(GPUFence* fence)
{
    if (GPUFenceManager* manager = GetGPUFenceManager())
        manager->Release(fence);
    else
        fence->refCount.fetch_sub(1, std::memory_order_acq_rel);
}

// 0 no depth buffer, 1 up to 16 bits, 2 more.
int32_t DepthFieldOf(int32_t depthBits)
{
    return depthBits <= 0 ? 0 : (depthBits <= 16 ? 1 : 2);
}
} // namespace RenderingCommandBufferCpp

// Takes a raw integer, so a code read from a stream can be passed unchecked; one out of range
// gives an empty string, not null. The texture and buffer forms of SetRandomWriteTarget share one
// name.
const char* GetRenderingCommandName(int32_t kind)
{
    return kind >= 0 && kind < kRenderingCommandTypeCount ? RenderingCommandBufferCpp::kKinds[kind].name : "";
}

// The alignment of a kind's payload, not of the kind code before it. It is 8 for payloads that
// hold pointers, and an unknown kind gets 4.
size_t RenderingCommandAlignment(RenderingCommandType kind)
{
    return RenderingCommandBufferCpp::InRange(kind) ? RenderingCommandBufferCpp::kKinds[static_cast<int32_t>(kind)].alignment
                                                     : 4;
}

// Gives the bytes a payload takes in the stream, without padding. For the array kinds the count is
// read from the payload itself: a SetGlobalVectorArray of 3 elements gives 8 + 3 * 16 = 56. With a
// null payload the result is the fixed part alone, and an unknown kind gives 0.
size_t RenderingCommandPayloadSize(RenderingCommandType kind, const uint8_t* payload)
{
    using namespace RenderingCommandBufferCpp;
    if (!InRange(kind))
        return 0;
    const KindFacts& facts = kKinds[static_cast<int32_t>(kind)];
    if (facts.elementSize == 0 || payload == nullptr)
        return facts.size;
    // The compute values carry a byte count at offset 8, the global arrays an element count at 4.
    int32_t count = 0;
    // The copy by memcpy reads the integer from raw bytes without relying on their alignment or
    // type.
    memcpy(&count, payload + (kind == RenderingCommandType::SetComputeParams ? 8 : 4), sizeof(count));
    // A negative count is taken as 0, since converting it to size_t directly would give an
    // enormous size.
    return facts.size + static_cast<size_t>(std::max(count, 0)) * facts.elementSize;
}

// An unknown kind counts as not capable, because the range check comes before the table is read.
bool IsRenderingCommandAsyncCapable(RenderingCommandType kind)
{
    return RenderingCommandBufferCpp::InRange(kind) && RenderingCommandBufferCpp::kKinds[static_cast<int32_t>(kind)].async;
}

// Hands the temporary textures back to the render buffer manager and empties the list. Pairs
// without a texture are skipped, and the list is emptied even when there is no manager, so a
// second call does nothing.
void ReleaseTempRTPairs(dynamic_array<TempRTPair>& pairs)
{
    RenderBufferManager* manager = GetRenderBufferManager();
    for (TempRTPair& pair : pairs)
        if (manager != nullptr && pair.texture != nullptr)
            manager->ReleaseTempBuffer(pair.texture);
    pairs.clear();
}

// The lists take the same memory label as the buffer, so all of its storage is accounted under one
// label.
RenderingCommandBuffer::RenderingCommandBuffer(MemLabelId label)
    : m_MemLabel(label), m_Commands(label, kInitialCapacity, kGrowthStep, 0), m_PropertySheets(label),
      m_DrawNodes(label), m_Textures(label), m_Materials(label), m_RenderTargets(label), m_Name(kDefaultName),
      m_GPUFences(label), m_ScriptCallbacks(label)
{
}

// Copies the stream and the lists as they stand, which keeps the indices inside the copied
// payloads valid. Sheets and fences are shared with the source and get one more reference each, so
// either buffer can be cleared first. The copy starts on the graphics queue whatever the source's
// queue type is. The callback list starts empty because each handle in it is released by its
// buffer, and two buffers must not release the same one.
RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& other)
    : m_MemLabel(other.m_MemLabel), m_Commands(other.m_Commands), m_PropertySheets(other.m_PropertySheets, other.m_MemLabel),
      m_DrawNodes(other.m_DrawNodes, other.m_MemLabel), m_Textures(other.m_Textures, other.m_MemLabel),
      m_Materials(other.m_Materials, other.m_MemLabel), m_RenderTargets(other.m_RenderTargets, other.m_MemLabel),
      m_ClearedFlag(other.m_ClearedFlag), m_Name(other.m_Name), m_GPUFences(other.m_GPUFences, other.m_MemLabel),
      m_ScriptCallbacks(other.m_MemLabel), m_QueueType(kCommandBufferQueueGraphics),
      m_ExecutionFlags(other.m_ExecutionFlags), m_UsesCameraTargetAsTexture(false)
{
    for (ShaderPropertySheet* sheet : m_PropertySheets)
        sheet->AddRef();
    // Relaxed order is enough for an increment: the source buffer already holds a reference, so
    // the fence cannot go away meanwhile.
    for (GPUFence* fence : m_GPUFences)
        fence->refCount.fetch_add(1, std::memory_order_relaxed);
    // The copy keeps the callbacks' objects alive on its own: a strong record each, none for an
    // object that is gone.
    for (const ScriptingGCHandle& callback : other.m_ScriptCallbacks)
    {
        ScriptingGCHandle own;
        own.AcquireStrong(callback.Resolve());
        m_ScriptCallbacks.push_back(own);
    }
}

// Clear drops the references to sheets and fences and the callback handles, which the lists' own
// destructors would not do for plain pointers.
RenderingCommandBuffer::~RenderingCommandBuffer()
{
    Clear();
}

// Makes a buffer whose lifetime is governed by its reference count. The memory comes from the
// labelled allocator, so it must be given back by Release and not by delete.
RenderingCommandBuffer* RenderingCommandBuffer::Create(MemLabelId label)
{
    void* memory = AllocateWithLabel(sizeof(RenderingCommandBuffer), label, 8, __FILE__, __LINE__);
    RenderingCommandBuffer* buffer = new (memory) RenderingCommandBuffer(label);
    // This mark tells Release that it may destroy and free the object; a buffer constructed
    // directly never gets it.
    buffer->m_OnHeap = true;
    return buffer;
}

// Like Create, but the new buffer starts with the source's contents and takes its memory label.
// The mark is set here because the copy constructor does not take it from the source.
RenderingCommandBuffer* RenderingCommandBuffer::CreateCopy(const RenderingCommandBuffer& source)
{
    void* memory = AllocateWithLabel(sizeof(RenderingCommandBuffer), source.m_MemLabel, 8, __FILE__, __LINE__);
    RenderingCommandBuffer* buffer = new (memory) RenderingCommandBuffer(source);
    buffer->m_OnHeap = true;
    return buffer;
}

// Drops one reference. The holder that brings the count from 1 to 0 destroys the buffer, and the
// others return at once.
void RenderingCommandBuffer::Release()
{
    // The acquire-release decrement orders every holder's use before the last one's destruction.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // A buffer that was not made by Create or CreateCopy belongs to its scope or owner, which runs
    // the destructor itself.
    if (!m_OnHeap)
        return;
    // The label is a member, so it has to be read before the destructor runs; the free below still
    // needs it.
    const MemLabelId label = m_MemLabel;
    this->~RenderingCommandBuffer();
    FreeWithLabel(this, label);
}

// Gives up this buffer's reference to each sheet. A sheet may be shared with a copy of the buffer,
// so it is released and never deleted directly.
void RenderingCommandBuffer::ReleaseSheets()
{
    for (ShaderPropertySheet* sheet : m_PropertySheets)
        sheet->Release();
    m_PropertySheets.clear();
}

// Empties the stream together with the lists its payloads index: clearing only one side would
// leave indices that point at nothing or at later entries. Afterwards the next registered texture
// or material has index 0 again. The name and the queue type stay as they were.
void RenderingCommandBuffer::Clear()
{
    m_Commands.ResetUsed();
    m_DrawNodes.clear();
    ReleaseSheets();
    m_Textures.clear();
    m_Materials.clear();
    m_RenderTargets.clear();
    m_ExecutionFlags = 0;
    ReleaseFencesAndCallbacks();
    m_ClearedFlag = 1;
}

// Fences go back through ReleaseFence and script handles are released one by one before the lists
// are emptied, since clearing a list of pointers or handles does not release what they refer to.
void RenderingCommandBuffer::ReleaseFencesAndCallbacks()
{
    for (GPUFence* fence : m_GPUFences)
        RenderingCommandBufferCpp::ReleaseFence(fence);
    m_GPUFences.clear();
    for (ScriptingGCHandle& callback : m_ScriptCallbacks)
        callback.Release();
    m_ScriptCallbacks.clear();
}

// The one place where raw bytes enter the stream. The code and the payload are aligned separately,
// so padding may lie between them, and a reader must apply the same alignments to find the next
// command.
void RenderingCommandBuffer::WriteCommand(int32_t kind, const void* payload, size_t size, size_t alignment)
{
    m_Commands.WriteValueType<int32_t>(kind, kCommandKindAlignment);
    // Kinds without data, such as DisableScissor, consist of the code alone, and their alignment
    // argument is then unused.
    if (size != 0)
        m_Commands.Write(payload, size, alignment);
}

// Appends without looking for an equal entry, so the same texture used twice takes two indices.
// With 3 entries present the new one makes the size 4 and the returned index 3.
int32_t RenderingCommandBuffer::AddTexture(int32_t instanceID)
{
    m_Textures.push_back(instanceID);
    return static_cast<int32_t>(m_Textures.size()) - 1;
}

// Works as AddTexture does but on a separate list, so an index from one must not be used with the
// other.
int32_t RenderingCommandBuffer::AddRenderTarget(int32_t instanceID)
{
    m_RenderTargets.push_back(instanceID);
    return static_cast<int32_t>(m_RenderTargets.size()) - 1;
}

// Null is registered too, as ID 0, so the result is always a valid index. Only the ID is kept,
// which means that recording does not keep the material alive.
int32_t RenderingCommandBuffer::RegisterMaterial(const Material* material)
{
    m_Materials.push_back(RenderingCommandBufferCpp::InstanceIDOf(material));
    return static_cast<int32_t>(m_Materials.size()) - 1;
}

// Describes what a draw refers to, apart from the command itself. Renderer draws pass a mesh ID of
// 0 and mesh draws a renderer ID of 0.
int32_t RenderingCommandBuffer::RegisterDrawNode(int32_t rendererInstanceID, int32_t materialIndex,
                                                 int32_t meshInstanceID, uint32_t flags)
{
    // The struct's order differs from the parameters': the mesh ID comes before the material
    // index. Both are integers, so a mix-up would compile.
    m_DrawNodes.push_back(CommandBufferDrawNode{rendererInstanceID, meshInstanceID, materialIndex, flags});
    return static_cast<int32_t>(m_DrawNodes.size()) - 1;
}

// Stores a new sheet built from the block and returns its index, or -1 for a null block, which
// adds nothing. The buffer owns the new sheet object and lets go of it in ReleaseSheets, while the
// caller keeps its own block.
int32_t RenderingCommandBuffer::RegisterPropertySheet(const ShaderPropertySheet* block)
{
    if (block == nullptr)
        return -1;
    void* memory = AllocateWithLabel(sizeof(ShaderPropertySheet), m_MemLabel, alignof(ShaderPropertySheet), __FILE__,
                                     __LINE__);
    m_PropertySheets.push_back(new (memory) ShaderPropertySheet(m_MemLabel, *block));
    return static_cast<int32_t>(m_PropertySheets.size()) - 1;
}

// Records one renderer draw. The material is registered first because the draw node stores its
// index.
void RenderingCommandBuffer::AddDrawRenderer(int32_t rendererInstanceID, const Material* material,
                                             int32_t subMeshIndex, int32_t shaderPass)
{
    const int32_t materialIndex = RegisterMaterial(material);
    const int32_t drawNodeIndex = RegisterDrawNode(rendererInstanceID, materialIndex, 0, 0);
    // Submesh and pass are narrowed to 16 bits, so they must lie between -32768 and 32767; -1
    // passes through unchanged.
    EmplaceCommand<RenderingCommandPayload::DrawRenderer>(RenderingCommandType::DrawRenderer, materialIndex,
                                                          static_cast<int16_t>(subMeshIndex),
                                                          static_cast<int16_t>(shaderPass), drawNodeIndex);
}

// Records the same data as one AddDrawRenderer per entry, in the same order, but grows each list
// once. Materials arrive as instance IDs here, so no Material object is needed.
void RenderingCommandBuffer::AddDrawRenderers(const ScriptBindingRecords::RendererDraw* draws, size_t count)
{
    // The lists' room taken once and filled through local pointers: the stream's byte stores would
    // otherwise make every list's size and data be read again per draw.
    const int32_t firstMaterial = static_cast<int32_t>(m_Materials.size());
    const int32_t firstNode = static_cast<int32_t>(m_DrawNodes.size());
    // These pointers lead into the lists' storage and hold only until a list grows again, so
    // nothing may be registered before the first loop is done.
    int32_t* materials = m_Materials.push_back_uninitialized(count);
    CommandBufferDrawNode* nodes = m_DrawNodes.push_back_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        materials[i] = draws[i].materialInstanceID;
        nodes[i] = CommandBufferDrawNode{draws[i].rendererInstanceID, 0, firstMaterial + static_cast<int32_t>(i), 0};
    }
    // The stream is written in a second loop, after the lists are filled. The indices are computed
    // again from i and not read back from the lists.
    for (size_t i = 0; i < count; ++i)
        EmplaceCommand<RenderingCommandPayload::DrawRenderer>(RenderingCommandType::DrawRenderer,
                                                              firstMaterial + static_cast<int32_t>(i),
                                                              static_cast<int16_t>(draws[i].subMeshIndex),
                                                              static_cast<int16_t>(draws[i].shaderPass),
                                                              firstNode + static_cast<int32_t>(i));
}

// Records a mesh draw with its own transform. Null properties give sheet index -1, while a null
// mesh or material is recorded as ID 0.
void RenderingCommandBuffer::AddDrawMesh(const Mesh* mesh, const Matrix4x4f& matrix, const Material* material,
                                         int32_t subMeshIndex, int32_t shaderPass, const ShaderPropertySheet* properties)
{
    RenderingCommandPayload::DrawMesh command{};
    command.matrix = matrix;
    command.propertySheetIndex = RegisterPropertySheet(properties);
    command.materialIndex = RegisterMaterial(material);
    command.subMeshIndex = static_cast<int16_t>(subMeshIndex);
    command.shaderPass = static_cast<int16_t>(shaderPass);
    // The node takes the material index set just above, so the material must be registered before
    // this step.
    command.drawNodeIndex =
        RegisterDrawNode(0, command.materialIndex, RenderingCommandBufferCpp::InstanceIDOf(mesh), 0);
    WriteCommand(RenderingCommandType::DrawMesh, command);
}

// Binds one target for color and depth. The instance ID goes to the render target list, and the
// payload keeps its index along with the identifier's mip, face and slice.
void RenderingCommandBuffer::AddSetRenderTarget(const RenderTargetIdentifier& target, int32_t colorLoad,
                                                int32_t colorStore, int32_t depthLoad, int32_t depthStore)
{
    RenderingCommandPayload::SetRenderTarget command{};
    command.target = TargetRef(AddRenderTarget(target.instanceID), target);
    command.mipLevel = target.mipLevel;
    command.cubeFace = target.cubeFace;
    command.depthSlice = target.depthSlice;
    // Load and store actions take one byte each in the payload, so their values must fit in 0 to
    // 255.
    command.colorLoad = static_cast<uint8_t>(colorLoad);
    command.colorStore = static_cast<uint8_t>(colorStore);
    command.depthLoad = static_cast<uint8_t>(depthLoad);
    command.depthStore = static_cast<uint8_t>(depthStore);
    WriteCommand(RenderingCommandType::SetRenderTarget, command);
}

// Binds several color targets and a depth target. The arrays must hold at least as many entries as
// the clamped count; the load and store arrays may be null, which records 0 for every color.
void RenderingCommandBuffer::AddSetRenderTargetMulti(const RenderTargetIdentifier* colors, int32_t colorCount,
                                                     const RenderTargetIdentifier& depth, const int32_t* colorLoads,
                                                     const int32_t* colorStores, int32_t depthLoad, int32_t depthStore)
{
    using RenderingCommandPayload::kMaxColorTargets;
    RenderingCommandPayload::SetRTBuffers command{};
    // The payload has a fixed number of color slots: a larger count is cut to that number, and a
    // negative one leaves only the depth target.
    colorCount = std::clamp(colorCount, 0, kMaxColorTargets);
    command.colorCount = colorCount;
    // The loop runs over all slots, not just the used ones, so that unused slots hold -1 instead
    // of 0, which would be a valid index. With 3 targets already listed and 2 colors, the slots
    // become 3, 4, -1 and so on, and depth then gets 5.
    for (int32_t i = 0; i < kMaxColorTargets; ++i)
    {
        const bool used = i < colorCount;
        command.colorIndices[i] = used ? AddRenderTarget(colors[i].instanceID) : -1;
        command.colorTypes[i] = used ? colors[i].type : -1;
        command.colorNameIDs[i] = used ? colors[i].nameID : -1;
        command.colorLoads[i] = used && colorLoads != nullptr ? static_cast<uint8_t>(colorLoads[i]) : 0;
        command.colorStores[i] = used && colorStores != nullptr ? static_cast<uint8_t>(colorStores[i]) : 0;
    }
    command.depth = TargetRef(AddRenderTarget(depth.instanceID), depth);
    // Mip, face and slice are fixed for this form; the values in the identifiers passed in are not
    // used.
    command.mipLevel = 0;
    command.cubeFace = -1;
    command.depthSlice = 0;
    command.depthLoad = static_cast<uint8_t>(depthLoad);
    command.depthStore = static_cast<uint8_t>(depthStore);
    WriteCommand(RenderingCommandType::SetRTBuffers, command);
}

// Records a copy from a texture to a target, through a material if one is given. The source comes
// either as an identifier or as a texture object. The source is registered in the texture list and
// the destination in the render target list. Scale and offset must each point to two floats.
void RenderingCommandBuffer::AddBlit(const Texture* sourceTexture, const RenderTargetIdentifier* sourceIdentifier,
                                     const RenderTargetIdentifier& destination, const Material* material, int32_t pass,
                                     const float scale[2], const float offset[2], int32_t sourceDepthSlice,
                                     int32_t destinationDepthSlice)
{
    RenderingCommandPayload::Blit command{};
    // The identifier wins when it is given, and sourceTexture is then not read. Otherwise the
    // texture is registered by its ID, which is 0 for null.
    if (sourceIdentifier != nullptr)
        command.source = TargetRef(AddTexture(sourceIdentifier->instanceID), *sourceIdentifier);
    else
        command.source = CommandTargetRef{AddTexture(RenderingCommandBufferCpp::InstanceIDOf(sourceTexture)),
                                          CommandTargetType::kTextureObject, -1};
    command.destination = TargetRef(AddRenderTarget(destination.instanceID), destination);
    command.materialIndex = RegisterMaterial(material);
    command.shaderPass = static_cast<int16_t>(pass);
    command.scale[0] = scale[0];
    command.scale[1] = scale[1];
    command.offset[0] = offset[0];
    command.offset[1] = offset[1];
    command.sourceDepthSlice = sourceDepthSlice;
    command.destinationDepthSlice = destinationDepthSlice;
    // Reading the active or camera target as a texture is noted on the buffer itself, so it can be
    // known without walking the stream. A source given as a texture object has its own type.
    if (command.source.type == CommandTargetType::kActive || command.source.type == CommandTargetType::kCameraTarget)
        m_UsesCameraTargetAsTexture = true;
    WriteCommand(RenderingCommandType::Blit, command);
}

// The color is copied even when clearColor is false, so it must always point to four floats.
void RenderingCommandBuffer::AddClearRenderTarget(bool clearDepth, bool clearColor, const float color[4], float depth)
{
    RenderingCommandPayload::ClearRenderTarget command{};
    std::copy(color, color + 4, command.color);
    // Color contributes 1 and depth 6, which share no bits, so the sum works as a combination of
    // flags: both give 7, depth alone 6 and neither 0.
    command.clearFlags = (clearColor ? 1 : 0) + (clearDepth ? 6 : 0);
    command.depth = depth;
    command.stencil = 0;
    WriteCommand(RenderingCommandType::ClearRenderTarget, command);
}

// Builds a full texture descriptor from the few values the caller gives and fixes the rest here.
// The texture is known by nameID only, the same key that AddReleaseTemporaryRT takes.
void RenderingCommandBuffer::AddGetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBits,
                                               int32_t filterMode, int32_t graphicsFormat, int32_t antiAliasing,
                                               bool randomWrite, int32_t memorylessMode, bool dynamicScale)
{
    RenderingCommandPayload::GetTemporaryRT command{};
    command.nameID = nameID;
    RenderTextureDescriptor& desc = command.desc;
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = antiAliasing;
    desc.volumeDepth = 1;
    desc.mipCount = -1;
    desc.colorFormat = graphicsFormat;
    // The bit count is reduced to the descriptor's small depth code: 0 stays 0, 16 becomes 1 and
    // 24 becomes 2.
    desc.depthFormat = RenderingCommandBufferCpp::DepthFieldOf(depthBits);
    desc.dimension = 2;
    desc.shadowSamplingMode = 2;
    desc.stereoUsage = 0;
    // The optional bits are added to a fixed base. The format is checked for validity first, so
    // IsSRGBFormat is only asked about valid ones. For an sRGB format with random write the result
    // is 0xA2 | 0x04 | 0x10 = 0xB6, and dynamic scale would make it 0x4B6.
    desc.flags = 0xA2u | (IsValidGraphicsFormat(graphicsFormat) && IsSRGBFormat(graphicsFormat) ? 0x04u : 0u) |
                 (randomWrite ? 0x10u : 0u) | (dynamicScale ? 0x400u : 0u);
    desc.memorylessMode = static_cast<uint32_t>(memorylessMode);
    command.filterMode = filterMode;
    command.applyStereoUsage = 1;
    WriteCommand(RenderingCommandType::GetTemporaryRT, command);
}

// The payload is just the name, and nothing here checks that a matching AddGetTemporaryRT was
// recorded.
void RenderingCommandBuffer::AddReleaseTemporaryRT(int32_t nameID)
{
    WriteCommand(RenderingCommandType::ReleaseTemporaryRT, RenderingCommandPayload::NameID{nameID});
}

void RenderingCommandBuffer::AddSetGlobalFloat(int32_t nameID, float value)
{
    WriteCommand(RenderingCommandType::SetGlobalFloat, RenderingCommandPayload::SetGlobalFloat{nameID, value});
}

// The four floats are copied into the payload, so the caller's array may change or go away after
// the call.
void RenderingCommandBuffer::AddSetGlobalVector(int32_t nameID, const float value[4])
{
    RenderingCommandPayload::SetGlobalVector command{};
    command.nameID = nameID;
    std::copy(value, value + 4, command.value);
    WriteCommand(RenderingCommandType::SetGlobalVector, command);
}

// The identifier is split: its instance ID goes to the texture list, while its type and name stay
// in the payload.
void RenderingCommandBuffer::AddSetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture)
{
    RenderingCommandPayload::SetGlobalTexture command{};
    command.nameID = nameID;
    command.textureIndex = AddTexture(texture.instanceID);
    command.referenceType = texture.type;
    command.referenceNameID = texture.nameID;
    // Same note as in AddBlit: binding the active or camera target as a global texture also means
    // that it is read as a texture.
    if (texture.type == CommandTargetType::kActive || texture.type == CommandTargetType::kCameraTarget)
        m_UsesCameraTargetAsTexture = true;
    WriteCommand(RenderingCommandType::SetGlobalTexture, command);
}

// Registers both things a procedural draw refers to and returns two indices: the material's as the
// result and the sheet's through sheetIndex, which becomes -1 when there are no properties.
int32_t RenderingCommandBuffer::RegisterDrawMaterialAndSheet(const Material* material,
                                                             const ShaderPropertySheet* properties, int32_t& sheetIndex)
{
    sheetIndex = RegisterPropertySheet(properties);
    return RegisterMaterial(material);
}

// Records a draw without a mesh. Unlike the mesh draws it registers no draw node, and the pass
// keeps its full 32 bits. The payload is a 64-byte matrix and six integers, 64 + 24 = 88, as the
// table states.
void RenderingCommandBuffer::AddDrawProcedural(const Matrix4x4f& matrix, const Material* material, int32_t shaderPass,
                                               int32_t topology, int32_t vertexCount, int32_t instanceCount,
                                               const ShaderPropertySheet* properties)
{
    RenderingCommandPayload::DrawProcedural command{};
    command.matrix = matrix;
    command.materialIndex = RegisterDrawMaterialAndSheet(material, properties, command.propertySheetIndex);
    command.shaderPass = shaderPass;
    command.topology = topology;
    command.vertexCount = vertexCount;
    command.instanceCount = instanceCount;
    WriteCommand(RenderingCommandType::DrawProcedural, command);
}

// Adds an index buffer to the procedural draw. Its address is written into the stream and no
// reference is taken, so the buffer must live until the command has been played. The pointer is
// also why this payload needs 8-byte alignment and takes 8 + 88 = 96 bytes.
void RenderingCommandBuffer::AddDrawProceduralIndexed(GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                      const Material* material, int32_t shaderPass, int32_t topology,
                                                      int32_t indexCount, int32_t instanceCount,
                                                      const ShaderPropertySheet* properties)
{
    RenderingCommandPayload::DrawProceduralIndexed command{};
    command.indexBuffer = indexBuffer;
    command.matrix = matrix;
    command.materialIndex = RegisterDrawMaterialAndSheet(material, properties, command.propertySheetIndex);
    command.shaderPass = shaderPass;
    command.topology = topology;
    command.indexCount = indexCount;
    command.instanceCount = instanceCount;
    WriteCommand(RenderingCommandType::DrawProceduralIndexed, command);
}

// Takes the draw's counts from a buffer at playback instead of from the payload. The argument
// buffer is stored by handle and the offset is written as given, without a range check.
void RenderingCommandBuffer::AddDrawProceduralIndirect(const Matrix4x4f& matrix, const Material* material,
                                                       int32_t shaderPass, int32_t topology,
                                                       const ComputeBuffer& arguments, int32_t argumentOffset,
                                                       const ShaderPropertySheet* properties)
{
    RenderingCommandPayload::DrawProceduralIndirect command{};
    command.matrix = matrix;
    command.materialIndex = RegisterDrawMaterialAndSheet(material, properties, command.propertySheetIndex);
    command.shaderPass = shaderPass;
    command.topology = topology;
    command.argumentBuffer = RenderingCommandBufferCpp::HandleOf(&arguments);
    command.argumentOffset = argumentOffset;
    WriteCommand(RenderingCommandType::DrawProceduralIndirect, command);
}

// Combines the two forms above: the index buffer is kept as an address that must stay valid, the
// argument buffer as a handle.
void RenderingCommandBuffer::AddDrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                              const Material* material, int32_t shaderPass,
                                                              int32_t topology, const ComputeBuffer& arguments,
                                                              int32_t argumentOffset,
                                                              const ShaderPropertySheet* properties)
{
    RenderingCommandPayload::DrawProceduralIndexedIndirect command{};
    command.indexBuffer = indexBuffer;
    command.matrix = matrix;
    command.materialIndex = RegisterDrawMaterialAndSheet(material, properties, command.propertySheetIndex);
    command.shaderPass = shaderPass;
    command.topology = topology;
    command.argumentBuffer = RenderingCommandBufferCpp::HandleOf(&arguments);
    command.argumentOffset = argumentOffset;
    WriteCommand(RenderingCommandType::DrawProceduralIndexedIndirect, command);
}

// The sheet is passed by reference because it is required here, so its index is never -1. No
// instance count appears in the payload or among the parameters.
void RenderingCommandBuffer::AddDrawMeshInstanced(const Mesh* mesh, int32_t subMeshIndex, const Material* material,
                                                  int32_t shaderPass, const ShaderPropertySheet& instances)
{
    RenderingCommandPayload::DrawMeshInstanced command{};
    command.propertySheetIndex = RegisterPropertySheet(&instances);
    command.materialIndex = RegisterMaterial(material);
    command.subMeshIndex = static_cast<int16_t>(subMeshIndex);
    command.shaderPass = static_cast<int16_t>(shaderPass);
    // The flag marks the node as instanced, which sets it apart from the nodes of AddDrawMesh,
    // whose flags are 0.
    command.drawNodeIndex =
        RegisterDrawNode(0, command.materialIndex, RenderingCommandBufferCpp::InstanceIDOf(mesh), kDrawNodeInstanced);
    WriteCommand(RenderingCommandType::DrawMeshInstanced, command);
}

// Here the properties are optional, as the counts come from the argument buffer. The handle and
// the offset make the payload 8 bytes longer than that of AddDrawMeshInstanced, 24 instead of 16.
void RenderingCommandBuffer::AddDrawMeshInstancedIndirect(const Mesh* mesh, int32_t subMeshIndex,
                                                          const Material* material, int32_t shaderPass,
                                                          const ComputeBuffer& arguments, int32_t argumentOffset,
                                                          const ShaderPropertySheet* properties)
{
    RenderingCommandPayload::DrawMeshInstancedIndirect command{};
    command.propertySheetIndex = RegisterPropertySheet(properties);
    command.materialIndex = RegisterMaterial(material);
    command.subMeshIndex = static_cast<int16_t>(subMeshIndex);
    command.shaderPass = static_cast<int16_t>(shaderPass);
    command.argumentBuffer = RenderingCommandBufferCpp::HandleOf(&arguments);
    command.argumentOffset = argumentOffset;
    command.drawNodeIndex =
        RegisterDrawNode(0, command.materialIndex, RenderingCommandBufferCpp::InstanceIDOf(mesh), kDrawNodeInstanced);
    WriteCommand(RenderingCommandType::DrawMeshInstancedIndirect, command);
}

// Writes a variable number of value bytes behind a fixed head. The count is in bytes, not in
// values: one vector of four floats passes 16 and gives a payload of 12 + 16 = 28, the size that
// RenderingCommandPayloadSize works out from the head.
void RenderingCommandBuffer::AddSetComputeParams(const ComputeShader* shader, int32_t nameID, const void* values,
                                                 int32_t byteCount)
{
    // Null values or a negative count are recorded as 0 bytes, so the count in the head always
    // agrees with what follows it.
    byteCount = values != nullptr ? std::max(byteCount, 0) : 0;
    RenderingCommandPayload::SetComputeParams head{RenderingCommandBufferCpp::InstanceIDOf(shader), nameID, byteCount};
    // One payload of the head and the bytes, so the reader finds the bytes right after the head.
    dynamic_array<uint8_t> payload(kMemTempAlloc);
    payload.resize_uninitialized(sizeof(head) + static_cast<size_t>(byteCount));
    memcpy(payload.data(), &head, sizeof(head));
    if (byteCount > 0)
        memcpy(payload.data() + sizeof(head), values, static_cast<size_t>(byteCount));
    WriteCommand(static_cast<int32_t>(RenderingCommandType::SetComputeParams), payload.data(), payload.size(),
                 RenderingCommandAlignment(RenderingCommandType::SetComputeParams));
}

// The texture's instance ID is written straight into the payload, not into the texture list, so
// this command does not depend on any index.
void RenderingCommandBuffer::AddSetComputeTextureParam(const ComputeShader* shader, int32_t kernel, int32_t nameID,
                                                       const RenderTargetIdentifier& texture, int32_t mipLevel)
{
    RenderingCommandPayload::SetComputeTextureParam command{};
    command.computeShader = RenderingCommandBufferCpp::InstanceIDOf(shader);
    command.kernel = kernel;
    command.nameID = nameID;
    command.textureInstanceID = texture.instanceID;
    command.referenceType = texture.type;
    command.referenceNameID = texture.nameID;
    command.mipLevel = mipLevel;
    WriteCommand(RenderingCommandType::SetComputeTextureParam, command);
}

// A null buffer is allowed and recorded as handle 0.
void RenderingCommandBuffer::AddSetComputeBufferParam(const ComputeShader* shader, int32_t kernel, int32_t nameID,
                                                      const ComputeBuffer* buffer)
{
    WriteCommand(RenderingCommandType::SetComputeBufferParam,
                 RenderingCommandPayload::SetComputeBufferParam{RenderingCommandBufferCpp::InstanceIDOf(shader), kernel,
                                                                nameID, RenderingCommandBufferCpp::HandleOf(buffer)});
}

// The last two fields, the argument buffer and its offset, are 0 in this direct form. Group counts
// are stored as given.
void RenderingCommandBuffer::AddDispatchCompute(const ComputeShader* shader, int32_t kernel, int32_t groupsX,
                                                int32_t groupsY, int32_t groupsZ)
{
    WriteCommand(RenderingCommandType::DispatchCompute,
                 RenderingCommandPayload::DispatchCompute{RenderingCommandBufferCpp::InstanceIDOf(shader), kernel, groupsX,
                                                          groupsY, groupsZ, 0, 0});
}

// Uses the same command kind as the direct form but the other half of the payload: the group
// counts are 0, and the argument buffer's handle and offset are set.
void RenderingCommandBuffer::AddDispatchComputeIndirect(const ComputeShader* shader, int32_t kernel,
                                                        const ComputeBuffer& arguments, int32_t argumentOffset)
{
    WriteCommand(RenderingCommandType::DispatchCompute,
                 RenderingCommandPayload::DispatchCompute{RenderingCommandBufferCpp::InstanceIDOf(shader), kernel, 0, 0, 0,
                                                          RenderingCommandBufferCpp::HandleOf(&arguments),
                                                          argumentOffset});
}

// Both buffers are stored by address and without a reference, so they must outlive the recorded
// command. The final 0 fills the payload up to 24 bytes: two pointers, the offset and this field.
void RenderingCommandBuffer::AddCopyCounterValue(ComputeBuffer* source, ComputeBuffer* destination,
                                                 uint32_t destinationOffset)
{
    WriteCommand(RenderingCommandType::CopyCounterValue,
                 RenderingCommandPayload::CopyCounterValue{source, destination, destinationOffset, 0});
}

// The texture form. Target index, type and name follow the slot, and it has its own kind code
// apart from the buffer form, although both payloads take 16 bytes.
void RenderingCommandBuffer::AddSetRandomWriteTarget(int32_t slot, const RenderTargetIdentifier& target)
{
    WriteCommand(RenderingCommandType::SetRandomWriteTargetTexture,
                 RenderingCommandPayload::SetRandomWriteTargetTexture{slot, TargetRef(AddRenderTarget(target.instanceID),
                                                                                      target)});
}

// The buffer form stores the ComputeBuffer's address and not its handle, hence the 8-byte
// alignment in the table, and the buffer must stay alive until playback.
void RenderingCommandBuffer::AddSetRandomWriteTarget(int32_t slot, ComputeBuffer* buffer, bool keepCounter)
{
    RenderingCommandPayload::SetRandomWriteTargetBuffer command{};
    command.slot = slot;
    command.keepCounter = keepCounter ? 1 : 0;
    command.buffer = buffer;
    WriteCommand(RenderingCommandType::SetRandomWriteTargetBuffer, command);
}

// There is no payload: with size 0 only the kind code is written.
void RenderingCommandBuffer::AddClearRandomWriteTargets()
{
    WriteCommand(static_cast<int32_t>(RenderingCommandType::ClearRandomWriteTargets), nullptr, 0, 4);
}

// Shared end of the four copy forms. The command comes by value with its mode and region already
// set, and only the two references are filled in. Both sides go to the texture list, unlike a
// blit, whose destination is a render target.
void RenderingCommandBuffer::WriteCopyTexture(const RenderTargetIdentifier& source,
                                              const RenderTargetIdentifier& destination,
                                              RenderingCommandPayload::CopyTexture command)
{
    command.source = TargetRef(AddTexture(source.instanceID), source);
    command.destination = TargetRef(AddTexture(destination.instanceID), destination);
    WriteCommand(RenderingCommandType::CopyTexture, command);
}

// Only the reference to the texture is recorded; the identifier is registered in the texture list
// like a copy's source.
void RenderingCommandBuffer::AddIncrementUpdateCount(const RenderTargetIdentifier& texture)
{
    RenderingCommandPayload::IncrementUpdateCount command{};
    command.target = TargetRef(AddTexture(texture.instanceID), texture);
    WriteCommand(RenderingCommandType::IncrementUpdateCount, command);
}

// The four overloads write the same kind and payload size, and the mode says how much of the
// payload counts. Here only the references do, and the other fields keep their initial values.
void RenderingCommandBuffer::AddCopyTexture(const RenderTargetIdentifier& source,
                                            const RenderTargetIdentifier& destination)
{
    RenderingCommandPayload::CopyTexture command{};
    command.mode = static_cast<int32_t>(RenderingCommandPayload::CommandCopyMode::Whole);
    WriteCopyTexture(source, destination, command);
}

// Narrows the copy to one element on each side; the mode tells a reader that the mip fields were
// not given.
void RenderingCommandBuffer::AddCopyTexture(const RenderTargetIdentifier& source, int32_t sourceElement,
                                            const RenderTargetIdentifier& destination, int32_t destinationElement)
{
    RenderingCommandPayload::CopyTexture command{};
    command.sourceElement = sourceElement;
    command.destinationElement = destinationElement;
    command.mode = static_cast<int32_t>(RenderingCommandPayload::CommandCopyMode::Element);
    WriteCopyTexture(source, destination, command);
}

// The parameters go side by side, element and mip for the source before those of the destination.
// All are integers, so swapped arguments would compile.
void RenderingCommandBuffer::AddCopyTexture(const RenderTargetIdentifier& source, int32_t sourceElement,
                                            int32_t sourceMip, const RenderTargetIdentifier& destination,
                                            int32_t destinationElement, int32_t destinationMip)
{
    RenderingCommandPayload::CopyTexture command{};
    command.sourceElement = sourceElement;
    command.sourceMip = sourceMip;
    command.destinationElement = destinationElement;
    command.destinationMip = destinationMip;
    command.mode = static_cast<int32_t>(RenderingCommandPayload::CommandCopyMode::ElementAndMip);
    WriteCopyTexture(source, destination, command);
}

// One width and height serve both sides, so the copied region has the same size in source and
// destination. The coordinates are not checked against the textures here.
void RenderingCommandBuffer::AddCopyTexture(const RenderTargetIdentifier& source, int32_t sourceElement,
                                            int32_t sourceMip, int32_t sourceX, int32_t sourceY, int32_t width,
                                            int32_t height, const RenderTargetIdentifier& destination,
                                            int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                            int32_t destinationY)
{
    RenderingCommandPayload::CopyTexture command{};
    command.sourceElement = sourceElement;
    command.sourceMip = sourceMip;
    command.sourceX = sourceX;
    command.sourceY = sourceY;
    command.width = width;
    command.height = height;
    command.destinationElement = destinationElement;
    command.destinationMip = destinationMip;
    command.destinationX = destinationX;
    command.destinationY = destinationY;
    command.mode = static_cast<int32_t>(RenderingCommandPayload::CommandCopyMode::Region);
    WriteCopyTexture(source, destination, command);
}

// Takes texture objects instead of identifiers, so plain list indices are enough and no type or
// name is stored. A null texture is registered as ID 0.
void RenderingCommandBuffer::AddConvertTexture(const Texture* source, int32_t sourceElement, const Texture* destination,
                                               int32_t destinationElement)
{
    using namespace RenderingCommandBufferCpp;
    RenderingCommandPayload::ConvertTexture command{};
    command.sourceIndex = AddTexture(InstanceIDOf(source));
    command.sourceElement = sourceElement;
    command.destinationIndex = AddTexture(InstanceIDOf(destination));
    command.destinationElement = destinationElement;
    WriteCommand(RenderingCommandType::ConvertTexture, command);
}

// The function's address is stored in the stream, so the code behind it must still be loaded when
// the command is played. The trailing 0 fills the payload to 16 bytes.
void RenderingCommandBuffer::AddIssuePluginEvent(CommandPluginCallback callback, int32_t eventID)
{
    WriteCommand(RenderingCommandType::IssuePluginEvent, RenderingCommandPayload::IssuePluginEvent{callback, eventID, 0});
}

// The data pointer is recorded as it is and what it points to is not copied, so that memory must
// stay valid until the callback has run.
void RenderingCommandBuffer::AddIssuePluginEventAndData(CommandPluginCallback callback, int32_t eventID, void* data)
{
    WriteCommand(RenderingCommandType::IssuePluginEventAndData,
                 RenderingCommandPayload::IssuePluginEventAndData{callback, eventID, 0, data});
}

// Both identifiers are written out in full inside the payload, in the order type, name, instance
// ID. No list entry is made for them.
void RenderingCommandBuffer::AddIssuePluginCustomBlit(CommandPluginCallback callback, uint32_t command,
                                                      const RenderTargetIdentifier& source,
                                                      const RenderTargetIdentifier& destination, uint32_t argument,
                                                      uint32_t flags)
{
    RenderingCommandPayload::IssuePluginCustomBlit payload{};
    payload.callback = callback;
    payload.command = command;
    payload.source = {source.type, source.nameID, source.instanceID};
    payload.destination = {destination.type, destination.nameID, destination.instanceID};
    payload.argument = argument;
    payload.flags = flags;
    WriteCommand(RenderingCommandType::IssuePluginCustomBlit, payload);
}

// The texture's ID is read now, at recording, and not when the command is played. A null texture
// gives 0.
void RenderingCommandBuffer::AddIssuePluginTextureUpdate(CommandPluginCallback callback, const Texture* texture,
                                                         uint32_t userData)
{
    RenderingCommandPayload::IssuePluginTextureUpdate payload{};
    payload.callback = callback;
    payload.firstValue = texture != nullptr ? texture->GetTextureID().m_ID : 0u;
    payload.secondValue = userData;
    payload.selector = 0;
    WriteCommand(RenderingCommandType::IssuePluginTextureUpdate, payload);
}

// The buffer takes its own reference, since the stream holds only the fence's address.
// ReleaseFencesAndCallbacks drops it, so the fence lives at least until the buffer is cleared or
// destroyed.
void RenderingCommandBuffer::AddCreateGPUFence(GPUFence& fence, int32_t kind, int32_t stage)
{
    fence.refCount.fetch_add(1, std::memory_order_relaxed);
    m_GPUFences.push_back(&fence);
    WriteCommand(RenderingCommandType::CreateGPUFence, RenderingCommandPayload::GPUFenceCommand{&fence, kind, stage});
}

// Only the address is recorded. No reference is taken and the fence is not listed, so keeping it
// alive is up to whoever else holds it. The kind field is 0 because it has a use only when a fence
// is created.
void RenderingCommandBuffer::AddWaitOnGPUFence(GPUFence& fence, int32_t stage)
{
    WriteCommand(RenderingCommandType::WaitOnGPUFence, RenderingCommandPayload::GPUFenceCommand{&fence, 0, stage});
}

// The callback handle goes into the payload and into the callback list. From then on the buffer
// releases it when cleared, so the caller must not release it as well. The compute buffer is
// stored by address without a reference.
void RenderingCommandBuffer::AddRequestAsyncReadback(ComputeBuffer* buffer, int32_t size, int32_t offset,
                                                     const ScriptingGCHandle& callback)
{
    RenderingCommandPayload::RequestBufferAsyncReadback command{};
    command.buffer = buffer;
    command.size = size;
    command.offset = offset;
    command.callback = callback;
    m_ScriptCallbacks.push_back(callback);
    WriteCommand(RenderingCommandType::RequestBufferAsyncReadback, command);
}

// Records a read of a box within one mip. The parameters pair each coordinate with its extent, x
// with width and so on, while the payload fields are set by name, so the argument order needs care
// at the call.
void RenderingCommandBuffer::AddRequestAsyncReadback(Texture* texture, int32_t mip, int32_t x, int32_t width, int32_t y,
                                                     int32_t height, int32_t z, int32_t depth, int32_t graphicsFormat,
                                                     const ScriptingGCHandle& callback)
{
    RenderingCommandPayload::RequestTextureAsyncReadback command{};
    command.texture = texture;
    command.mip = mip;
    command.x = x;
    command.y = y;
    command.z = z;
    command.width = width;
    command.height = height;
    command.depth = depth;
    command.graphicsFormat = graphicsFormat;
    command.callback = callback;
    // As in the buffer form, this hands the handle to the buffer, which releases it in
    // ReleaseFencesAndCallbacks.
    m_ScriptCallbacks.push_back(callback);
    WriteCommand(RenderingCommandType::RequestTextureAsyncReadback, command);
}

// The payload is the rectangle itself, the same type that viewport and scissor use, so only the
// kind code tells these commands apart.
void RenderingCommandBuffer::AddDrawOcclusionMesh(const RenderingCommandPayload::Rect& rect)
{
    WriteCommand(RenderingCommandType::DrawOcclusionMesh, rect);
}

void RenderingCommandBuffer::AddSetViewport(const RenderingCommandPayload::Rect& rect)
{
    WriteCommand(RenderingCommandType::SetViewport, rect);
}

void RenderingCommandBuffer::AddEnableScissor(const RenderingCommandPayload::Rect& rect)
{
    WriteCommand(RenderingCommandType::EnableScissor, rect);
}

// Consists of the kind code alone, like AddClearRandomWriteTargets; it ends what AddEnableScissor
// started.
void RenderingCommandBuffer::AddDisableScissor()
{
    WriteCommand(static_cast<int32_t>(RenderingCommandType::DisableScissor), nullptr, 0, 4);
}

// Borrows the one-integer NameID payload to carry the mode, so the field's name does not describe
// its content here.
void RenderingCommandBuffer::AddSetSinglePassStereo(int32_t mode)
{
    WriteCommand(RenderingCommandType::SetSinglePassStereo, RenderingCommandPayload::NameID{mode});
}

// Either matrix may be left out with null. The payload keeps its full size then: identity fills
// the gap and the flag of that matrix is 0, so a reader can tell a missing matrix from a real
// identity.
void RenderingCommandBuffer::AddSetViewProjectionMatrices(const Matrix4x4f* view, const Matrix4x4f* projection)
{
    RenderingCommandPayload::SetViewProjectionMatrices command{};
    command.view = view != nullptr ? *view : Matrix4x4f::Identity;
    command.projection = projection != nullptr ? *projection : Matrix4x4f::Identity;
    command.setView = view != nullptr ? 1 : 0;
    command.setProjection = projection != nullptr ? 1 : 0;
    WriteCommand(RenderingCommandType::SetViewProjectionMatrices, command);
}

void RenderingCommandBuffer::AddSetGlobalDepthBias(float bias, float slopeBias)
{
    WriteCommand(RenderingCommandType::SetGlobalDepthBias, RenderingCommandPayload::SetGlobalDepthBias{bias, slopeBias});
}

// The payload is a single byte, so the stream may be left off an integer boundary; the alignment
// that WriteCommand asks for before the next kind code makes up for that.
void RenderingCommandBuffer::AddSetInvertCulling(bool invert)
{
    WriteCommand(RenderingCommandType::SetInvertCulling, RenderingCommandPayload::SetInvertCulling{uint8_t(invert ? 1 : 0)});
}

// The matrix is stored by value behind the name, 4 + 64 = 68 bytes.
void RenderingCommandBuffer::AddSetGlobalMatrix(int32_t nameID, const Matrix4x4f& value)
{
    WriteCommand(RenderingCommandType::SetGlobalMatrix, RenderingCommandPayload::SetGlobalMatrix{nameID, value});
}

// A null buffer is recorded as handle 0, and the command is still written.
void RenderingCommandBuffer::AddSetGlobalBuffer(int32_t nameID, const ComputeBuffer* buffer)
{
    WriteCommand(RenderingCommandType::SetGlobalBuffer,
                 RenderingCommandPayload::SetGlobalBuffer{nameID, RenderingCommandBufferCpp::HandleOf(buffer)});
}

// Writes the name and count followed directly by the elements. The elementSize passed in must
// equal the table's value for this kind, because readers compute the length from the table: 5
// floats take 8 + 5 * 4 = 28 bytes on both sides.
void RenderingCommandBuffer::WriteGlobalArray(RenderingCommandType kind, int32_t nameID, const void* values,
                                              int32_t count, size_t elementSize)
{
    // With null values or a negative count, the head is written with count 0 and the copy below is
    // skipped.
    count = values != nullptr ? std::max(count, 0) : 0;
    const RenderingCommandPayload::SetGlobalArray head{nameID, count};
    dynamic_array<uint8_t> payload(kMemTempAlloc);
    // Head and elements are joined in a temporary array and written at once; two separate writes
    // could let alignment padding slip in between.
    payload.resize_uninitialized(sizeof(head) + static_cast<size_t>(count) * elementSize);
    memcpy(payload.data(), &head, sizeof(head));
    if (count > 0)
        memcpy(payload.data() + sizeof(head), values, static_cast<size_t>(count) * elementSize);
    WriteCommand(static_cast<int32_t>(kind), payload.data(), payload.size(), RenderingCommandAlignment(kind));
}

// The count is in elements, unlike the byte count of AddSetComputeParams.
void RenderingCommandBuffer::AddSetGlobalFloatArray(int32_t nameID, const float* values, int32_t count)
{
    WriteGlobalArray(RenderingCommandType::SetGlobalFloatArray, nameID, values, count, sizeof(float));
}

// An element is four floats, 16 bytes, as in the table; this relies on Vector4f being tightly
// packed.
void RenderingCommandBuffer::AddSetGlobalVectorArray(int32_t nameID, const Vector4f* values, int32_t count)
{
    WriteGlobalArray(RenderingCommandType::SetGlobalVectorArray, nameID, values, count, 4 * sizeof(float));
}

// A matrix takes 64 bytes, so two of them make a payload of 8 + 2 * 64 = 136.
void RenderingCommandBuffer::AddSetGlobalMatrixArray(int32_t nameID, const Matrix4x4f* values, int32_t count)
{
    WriteGlobalArray(RenderingCommandType::SetGlobalMatrixArray, nameID, values, count, sizeof(Matrix4x4f));
}

// Binds a part of the buffer by handle; offset and size are stored as given, without checks
// against the buffer.
void RenderingCommandBuffer::AddSetGlobalConstantBuffer(const ComputeBuffer* buffer, int32_t nameID, int32_t offset,
                                                        int32_t size)
{
    WriteCommand(RenderingCommandType::SetGlobalConstantBuffer,
                 RenderingCommandPayload::SetGlobalConstantBuffer{RenderingCommandBufferCpp::HandleOf(buffer), nameID,
                                                                  offset, size});
}

// The bool is widened to an integer, which gives the 8-byte payload listed in the table.
void RenderingCommandBuffer::AddSetShaderKeyword(int32_t keywordIndex, bool enable)
{
    RenderingCommandPayload::SetShaderKeyword command{};
    command.keywordIndex = keywordIndex;
    command.enable = enable ? 1 : 0;
    WriteCommand(RenderingCommandType::SetShaderKeyword, command);
}

// The shadow map is registered as a render target, not as a texture, and its reference is followed
// by the mode: 12 + 4 = 16 bytes.
void RenderingCommandBuffer::AddSetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int32_t mode)
{
    WriteCommand(RenderingCommandType::SetShadowSamplingMode,
                 RenderingCommandPayload::SetShadowSamplingMode{TargetRef(AddRenderTarget(shadowMap.instanceID), shadowMap),
                                                                mode});
}

// Uses the NameID payload for the texture's instance ID; no list is touched.
void RenderingCommandBuffer::AddGenerateMips(const RenderTexture* texture)
{
    WriteCommand(RenderingCommandType::GenerateMips,
                 RenderingCommandPayload::NameID{RenderingCommandBufferCpp::InstanceIDOf(texture)});
}

// Both textures are stored by instance ID in the payload, source first, with 0 for null.
void RenderingCommandBuffer::AddResolveAntiAliasedSurface(const RenderTexture* source, const RenderTexture* target)
{
    using namespace RenderingCommandBufferCpp;
    WriteCommand(RenderingCommandType::ResolveAntiAliasedSurface,
                 RenderingCommandPayload::ResolveAntiAliasedSurface{InstanceIDOf(source), InstanceIDOf(target)});
}

// The sampler's address is recorded and not looked into, so it must stay valid until playback.
void RenderingCommandBuffer::AddBeginSample(const void* sampler)
{
    WriteCommand(RenderingCommandType::BeginSample, RenderingCommandPayload::Sample{sampler});
}

// Should get the same sampler as the matching AddBeginSample; nothing here checks that the two are
// paired.
void RenderingCommandBuffer::AddEndSample(const void* sampler)
{
    WriteCommand(RenderingCommandType::EndSample, RenderingCommandPayload::Sample{sampler});
}
