// The walk over a command buffer's stream: each kind's effect on the device, the pass context and
// the render-node queue, then the device state put back.
#include "Runtime/Camera/CommandBuffer/RenderingCommandBufferExecute.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/CommandBuffer/RenderingCommandBufferState.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodes/DrawUtil.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxExecutionQueue.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace RenderingCommandBufferExecuteCpp
{
using namespace RenderingCommandPayload;

// Used when a pass has no vertex program, or one without a GPU program, so that no vertex channel
// is held back for lack of a mask.
constexpr uint32_t kAllVertexChannels = 0xFFFFFFFFu;
// Tolerance for classifying a DrawMesh matrix.
constexpr float kTransformEpsilon = 0.00001f;
// Procedural draws pass this type with their matrix as it stands, whereas DrawMesh classifies its
// matrix first.
constexpr uint32_t kPlainTransform = 1;
// The callbacks from the stream are handed to the device without a cast, which needs the two
// function types to be identical.
static_assert(std::is_same_v<CommandPluginCallback, GfxPluginEventFunc>, "plug-in commands call the device's type");

// The alignment must be a power of two, since the mask relies on it. With alignment 4, 13 becomes
// (13 + 3) & ~3 = 16, and 16 stays 16.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// Copies the payload out of the byte stream instead of casting the pointer, so no object is
// accessed through raw bytes. The payload type must be trivially copyable, and the caller must
// have checked that its bytes are present.
template <class Payload> Payload Read(const uint8_t* payload)
{
    Payload value;
    memcpy(&value, payload, sizeof(Payload));
    return value;
}

// The device state an execution puts back.
struct SavedDeviceState
{
    float depthBias = 0.0f, slopeBias = 0.0f;
    bool scissorEnabled = false;
    RectInt scissor;
    RenderSurfaceHandle colors[kMaxSupportedRenderTargets];
    RenderSurfaceHandle depth;
    int32_t colorCount = 1;
    RenderTexture* activeTexture = nullptr;
    int32_t cubeFace = -1;
    Matrix4x4f world, view, projection;

    // Reads the device without changing it. It has to run before the queue is switched and before
    // the first command, or the restore would put back a state the buffer itself had set.
    void Save(GfxDevice& device)
    {
        device.GetGlobalDepthBias(depthBias, slopeBias);
        scissorEnabled = device.IsScissorEnabled();
        scissor = device.GetScissorRect();
        device.GetActiveRenderSurfaces(colors, depth);
        // With no active target reported, one is still counted, so that the restore rebinds slot
        // 0.
        colorCount = std::max(device.GetActiveRenderTargetCount(), 1);
        activeTexture = RenderTexture::GetActive(0);
        cubeFace = device.GetCurrentCubemapFace();
        // The three matrices are restored without a flag in Changes, unlike targets and scissor,
        // so they are saved for each non-empty buffer.
        world = device.GetWorldMatrix();
        view = device.GetViewMatrix();
        projection = device.GetProjectionMatrix();
    }
};

// What the loop changed, for the restore.
struct Changes
{
    // Set when a command has bound or may have bound other targets; without it the restore skips
    // the rebinding.
    bool renderTargets = false;
    bool scissor = false;
    // Null means that no shadow map was altered, and the filter mode below then has no meaning.
    RenderTexture* shadowMap = nullptr;
    int32_t shadowMapFilterMode = 0;
};

// The pass names the messages of kinds 0 to 7 print.
const char* DrawKindName(RenderingCommandType kind)
{
    return GetRenderingCommandName(static_cast<int32_t>(kind));
}

// The material-pass draws: every pass for -1, else the one given; the pass context's keywords with
// the material's OR-ed in for the length of the command.
class MaterialDraw
{
public:
    // Copies the context's keywords before the material's are added; the destructor puts that copy
    // back. A null shader leaves the form null, which makes the draw unusable rather than failing
    // here.
    MaterialDraw(ShaderPassContext& passContext, const SharedMaterialData* data, const Shader* shader)
        : m_Context(passContext), m_Data(data), m_Saved(passContext.keywords)
    {
        m_Form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
        if (m_Data != nullptr)
            m_Context.keywords.OrWith(m_Data->keywords);
    }
    // Overwrites the whole set, so it also undoes keywords switched after construction, as the
    // instanced draws do. The context must outlive this object.
    ~MaterialDraw() { m_Context.keywords = m_Saved; }
    const SharedMaterialData* GetData() const { return m_Data; }

    // Guards the access to the active sub-shader, which needs a form with at least one.
    bool Usable() const { return m_Data != nullptr && m_Form != nullptr && m_Form->GetSubShaderCount() > 0; }

    // Calls draw(channels) per pass whose application succeeded. False, after the kind's message,
    // for a pass out of range.
    template <class Draw> bool ForEachPass(RenderingCommandType kind, int32_t pass, Draw&& draw)
    {
        if (!Usable())
            return false;
        const SubShader& subShader = m_Form->GetActiveSubShader();
        const int32_t passCount = subShader.GetPassCount();
        // With three passes, -1 runs passes 0 to 2 and 2 runs pass 2 alone, while 3 or -2 is
        // reported and draws nothing.
        if (pass != -1 && (pass < 0 || pass >= passCount))
        {
            ReportLogEntryOnce(Format("RenderingCommandBuffer: invalid pass index %i in %s", pass, DrawKindName(kind)),
                               kLogScriptingError);
            return false;
        }
        GfxDevice& device = GetGfxDevice();
        const int32_t first = pass == -1 ? 0 : pass;
        const int32_t last = pass == -1 ? passCount : pass + 1;
        for (int32_t i = first; i < last; ++i)
        {
            // Emptied for each pass, so a stage the pass does not use cannot show the program of
            // the pass before.
            SubProgram* chosen[kProgramSlotCount] = {};
            // A pass that cannot be applied is skipped; the ones after it still get their turn.
            if (!m_Data->ApplyPass(device, *subShader.GetPass(i), m_Context, nullptr, chosen))
                continue;
            const SubProgram* vertex = chosen[kProgramSlotVertex];
            // The callback runs after the pass is applied, so whatever it sends to the device
            // comes on top of the pass's state. The mask tells the mesh setup which vertex
            // channels the program reads.
            draw(vertex != nullptr && vertex->GetGpuProgram() != nullptr ? vertex->GetChannelMask() : kAllVertexChannels,
                 static_cast<SubProgram* const*>(chosen));
        }
        // True says that the pass index was accepted, not that something was drawn.
        return true;
    }

private:
    ShaderPassContext& m_Context;
    const SharedMaterialData* m_Data;
    const ShaderLabShader* m_Form = nullptr;
    ShaderKeywordSet m_Saved;
};

// Carries over just the "don't care" actions. Any other value in the command leaves the action
// that MakeRenderTargetSetup chose.
void ApplyActions(RenderTargetSetup& setup, int32_t colorCount, const uint8_t* colorLoads, const uint8_t* colorStores,
                  uint8_t depthLoad, uint8_t depthStore)
{
    for (int32_t i = 0; i < colorCount; ++i)
    {
        if (colorLoads[i] == kCommandLoadActionDontCare)
            setup.colorLoadAction[i] = kCommandLoadActionDontCare;
        if (colorStores[i] == kCommandStoreActionDontCare)
            setup.colorStoreAction[i] = kCommandStoreActionDontCare;
    }
    if (depthLoad == kCommandLoadActionDontCare)
        setup.depthLoadAction = kCommandLoadActionDontCare;
    if (depthStore == kCommandStoreActionDontCare)
        setup.depthStoreAction = kCommandStoreActionDontCare;
}

// Creates the texture before asking for its surface, so a target that has not been used yet has
// one. Null in gives null out; SetRTBuffers replaces that case with the back buffer,
// SetRenderTarget passes it on.
RenderSurfaceBase* ColorSurfaceOf(RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    texture->Create();
    return texture->GetColorSurface().object;
}

RenderSurfaceBase* DepthSurfaceOf(RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    texture->Create();
    return texture->GetDepthSurface().object;
}

// Runs the commands of one buffer. It owns none of what it refers to, so the buffer, context,
// queue and state must outlive it. Payloads name their objects by index or reference, which
// m_State turns into nodes, materials, shaders and textures.
class Executor
{
public:
    Executor(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
             RenderingCommandBufferState& state)
        : m_Buffer(buffer), m_Context(passContext), m_Queue(queue), m_State(state), m_Device(GetGfxDevice())
    {
    }

    void Run(RenderingCommandType kind, const uint8_t* payload);
    // Filled in while the commands run and read by ExecuteCommands after the last one.
    Changes changes;

private:
    // Draws: renderers, meshes, procedural and instanced draws. Whether the kind is one of them.
    bool RunDraw(RenderingCommandType kind, const uint8_t* payload);
    // Compute: parameters, dispatches, counters and random-write targets. Whether the kind is one of them.
    bool RunCompute(RenderingCommandType kind, const uint8_t* payload);
    // Texture copies, plug-in events, fences and asynchronous readbacks. Whether the kind is one of them.
    bool RunDeviceRequest(RenderingCommandType kind, const uint8_t* payload);
    // Render targets, viewport and scissor, blits, clears and temporary targets. Whether the kind is one of them.
    bool RunTarget(RenderingCommandType kind, const uint8_t* payload);
    // Global properties, keywords, matrices and the device's render state. Whether the kind is one of them.
    bool RunGlobalState(RenderingCommandType kind, const uint8_t* payload);
    void DrawRenderer(const RenderingCommandPayload::DrawRenderer& command);
    void DrawMesh(const RenderingCommandPayload::DrawMesh& command);
    template <class Command, class Draw> void DrawProcedural(RenderingCommandType kind, const Command& command, Draw&& issue);
    const ShaderPropertySheet* SheetOf(int32_t index) const;
    const MeshRenderNodeData* MeshNodeOf(int32_t drawNodeIndex, const RenderNode*& node) const;
    void DrawMeshInstanced(const RenderingCommandPayload::DrawMeshInstanced& command);
    void DrawMeshInstancedIndirect(const RenderingCommandPayload::DrawMeshInstancedIndirect& command);
    void SetComputeTextureParam(const RenderingCommandPayload::SetComputeTextureParam& command);
    void DispatchCompute(const RenderingCommandPayload::DispatchCompute& command);
    void SetRandomWriteTargetTexture(const RenderingCommandPayload::SetRandomWriteTargetTexture& command);
    Texture* CopyTextureOf(const CommandTargetRef& ref, const char* label, bool create);
    void CopyTexture(const RenderingCommandPayload::CopyTexture& command);
    void IncrementUpdateCount(const RenderingCommandPayload::IncrementUpdateCount& command);
    Texture* PluginTextureOf(const RenderingCommandPayload::PluginBlitTarget& target, const char* label);
    void IssuePluginCustomBlit(const RenderingCommandPayload::IssuePluginCustomBlit& command);
    void RequestReadback(const ScriptingGCHandle& callback, AsyncGPUReadbackHandle request);
    void SetShadowSamplingMode(const RenderingCommandPayload::SetShadowSamplingMode& command);
    void SetRenderTarget(const RenderingCommandPayload::SetRenderTarget& command);
    void SetRTBuffers(const RenderingCommandPayload::SetRTBuffers& command);
    void Blit(const RenderingCommandPayload::Blit& command);
    void SetGlobalTexture(const RenderingCommandPayload::SetGlobalTexture& command);

    RenderingCommandBuffer& m_Buffer;
    ShaderPassContext& m_Context;
    RenderNodeQueue& m_Queue;
    RenderingCommandBufferState& m_State;
    GfxDevice& m_Device;
};

// Draws a node of the queue with its own matrix and draw callback, but with the command's
// material. A negative node index means there is no node to draw, and the command does nothing.
void Executor::DrawRenderer(const RenderingCommandPayload::DrawRenderer& command)
{
    const int32_t nodeIndex = m_State.GetNodeIndex(command.drawNodeIndex);
    if (nodeIndex < 0)
        return;
    const RenderNode& node = m_Queue.GetNode(static_cast<size_t>(nodeIndex));
    m_Device.SetWorldMatrixAndType(node.localToWorld, static_cast<uint32_t>(node.transformType));
    MaterialDraw draw(m_Context, m_State.GetSharedMaterialData(command.materialIndex),
                      m_State.GetShader(command.materialIndex));
    // For a batch that starts at sub-mesh 10 and has 3, index 1 draws 11, and index 5 is first
    // limited to 2 and then draws 12.
    int32_t subMesh = command.subMeshIndex;
    // A static-batch node counts its own sub-meshes; any other node draws the index as given.
    if (node.staticBatchSubMeshCount != 0 && subMesh >= node.staticBatchSubMeshCount)
        subMesh = node.staticBatchSubMeshCount - 1;
    subMesh += node.staticBatchSubMeshCount != 0 ? node.staticBatchFirstSubMesh : 0;
    // The callback is given the node's index in the queue, not the command's own index, and runs
    // once for each pass that could be applied.
    draw.ForEachPass(RenderingCommandType::DrawRenderer, command.shaderPass, [&](uint32_t channels, SubProgram* const*) {
        if (node.drawCallback != nullptr)
            node.drawCallback(m_Queue, static_cast<uint32_t>(nodeIndex), channels, subMesh);
    });
}

// Takes just the mesh from the node; the matrix, material and property sheet come from the
// command. A node without mesh data is skipped.
void Executor::DrawMesh(const RenderingCommandPayload::DrawMesh& command)
{
    const int32_t nodeIndex = m_State.GetNodeIndex(command.drawNodeIndex);
    if (nodeIndex < 0)
        return;
    const RenderNode& node = m_Queue.GetNode(static_cast<size_t>(nodeIndex));
    const auto* data = static_cast<const MeshRenderNodeData*>(node.customData);
    if (data == nullptr || data->mesh == nullptr)
        return;
    // The type is derived from the command's matrix, since the node's own transform type describes
    // a different matrix.
    m_Device.SetWorldMatrixAndType(command.matrix,
                                   static_cast<uint32_t>(ClassifyTransformType(command.matrix, kTransformEpsilon)));
    const dynamic_array<ShaderPropertySheet*>& sheets = m_Buffer.GetPropertySheets();
    const ShaderPropertySheet* sheet =
        command.propertySheetIndex >= 0 && command.propertySheetIndex < static_cast<int32_t>(sheets.size())
            ? sheets[command.propertySheetIndex]
            : nullptr;
    MaterialDraw draw(m_Context, m_State.GetSharedMaterialData(command.materialIndex),
                      m_State.GetShader(command.materialIndex));
    draw.ForEachPass(RenderingCommandType::DrawMesh, command.shaderPass, [&](uint32_t channels, SubProgram* const*) {
        // Sent after the pass has been applied and again for the next pass, so the sheet's values
        // follow the material's on the device.
        if (sheet != nullptr)
            m_Device.ApplyPropertySheetShared(*sheet);
        MeshDrawBuffers buffers;
        // The tessellation query belongs inside the callback, because the pass just applied
        // decides whether that stage is active. A failed setup skips this pass and no other.
        if (!data->mesh->SetupDrawBuffers(m_Device, channels, command.subMeshIndex, IsTessellationStageActive(m_Device),
                                          nullptr, buffers))
            return;
        m_Device.DrawBuffers(buffers.streams.indexBuffer, buffers.range.topology, buffers.streams.vertexBuffers,
                             buffers.streams.strides, buffers.streams.streamCount, &buffers.range, 1,
                             buffers.declaration);
    });
}

// Any index outside the list, negative ones included, means "no property sheet", which callers
// treat as a normal case.
const ShaderPropertySheet* Executor::SheetOf(int32_t index) const
{
    const dynamic_array<ShaderPropertySheet*>& sheets = m_Buffer.GetPropertySheets();
    return index >= 0 && index < static_cast<int32_t>(sheets.size()) ? sheets[index] : nullptr;
}

// The common part of the four procedural kinds: matrix, material, then for each pass the sheet and
// the caller's draw. The kinds differ in the callback alone. It runs before this method returns,
// so it may refer to the caller's locals.
template <class Command, class Draw>
void Executor::DrawProcedural(RenderingCommandType kind, const Command& command, Draw&& issue)
{
    const SharedMaterialData* data = m_State.GetSharedMaterialData(command.materialIndex);
    // Checked before the world matrix is set, so a command without material leaves the device
    // untouched.
    if (data == nullptr)
        return;
    m_Device.SetWorldMatrixAndType(command.matrix, kPlainTransform);
    const ShaderPropertySheet* sheet = SheetOf(command.propertySheetIndex);
    MaterialDraw draw(m_Context, data, m_State.GetShader(command.materialIndex));
    draw.ForEachPass(kind, command.shaderPass, [&](uint32_t, SubProgram* const*) {
        if (sheet != nullptr)
            m_Device.ApplyPropertySheetShared(*sheet);
        issue(static_cast<GfxPrimitiveType>(command.topology));
    });
}

// Combines the node lookup and the mesh check for the two instanced draws. The result is null if
// either fails, and node must not be used then.
const MeshRenderNodeData* Executor::MeshNodeOf(int32_t drawNodeIndex, const RenderNode*& node) const
{
    const int32_t nodeIndex = m_State.GetNodeIndex(drawNodeIndex);
    if (nodeIndex < 0)
        return nullptr;
    node = &m_Queue.GetNode(static_cast<size_t>(nodeIndex));
    const auto* data = static_cast<const MeshRenderNodeData*>(node->customData);
    return data != nullptr && data->mesh != nullptr ? data : nullptr;
}

// The draw goes through an InstancingBatcher, which needs the parameters of the programs chosen
// for the pass, so the batcher is prepared inside the pass loop.
void Executor::DrawMeshInstanced(const RenderingCommandPayload::DrawMeshInstanced& command)
{
    const RenderNode* node = nullptr;
    const MeshRenderNodeData* data = MeshNodeOf(command.drawNodeIndex, node);
    if (data == nullptr)
        return;
    const ShaderPropertySheet* instances = SheetOf(command.propertySheetIndex);
    MaterialDraw draw(m_Context, m_State.GetSharedMaterialData(command.materialIndex),
                      m_State.GetShader(command.materialIndex));
    // Has to stand between the two neighbours: after the MaterialDraw, whose destructor takes the
    // keyword out again, and before ForEachPass, which applies the passes with these keywords.
    SetInstancingKeywords(m_Context.keywords, InstancingKeywordMode::Instancing);
    draw.ForEachPass(RenderingCommandType::DrawMeshInstanced, command.shaderPass,
                     [&](uint32_t channels, SubProgram* const* chosen) {
                         const GpuProgramParams* stages[kShaderStageCount] = {};
                         bool anyStage = false;
                         for (int32_t slot = kProgramSlotVertex; slot < kProgramSlotCount; ++slot)
                         {
                             // Program slots are shifted so that the vertex slot lands at index 0,
                             // as the stage array expects. A slot without a program stays null.
                             stages[slot - kProgramSlotVertex] = chosen[slot] != nullptr ? chosen[slot]->GetParams() : nullptr;
                             anyStage = anyStage || stages[slot - kProgramSlotVertex] != nullptr;
                         }
                         // Without the parameters of a single stage the batcher would have nothing
                         // to prepare from.
                         if (!anyStage)
                             return;
                         // A new batcher for each pass, since another pass may have other programs
                         // and therefore another instance layout.
                         InstancingBatcher batcher;
                         batcher.Prepare(stages);
                         // No instancing buffer in the pass's programs: no layout to draw with.
                         if (batcher.GetMaxInstances() == InstancingBatcher::kUnlimited)
                             return;
                         batcher.SetMaterialData(draw.GetData());
                         // The sheet goes to the batcher as the instances' data; it is not applied
                         // as a shared sheet the way DrawMesh does it.
                         batcher.RenderMeshInstances(m_Device, &m_Queue, instances, InstancedDrawInfo(), *data->mesh,
                                                     command.subMeshIndex, channels, nullptr, -1);
                     });
}

// The counterpart of DrawMeshInstanced that takes its draw arguments from a buffer on the device.
// It therefore needs no batcher and binds the mesh buffers itself.
void Executor::DrawMeshInstancedIndirect(const RenderingCommandPayload::DrawMeshInstancedIndirect& command)
{
    const RenderNode* node = nullptr;
    const MeshRenderNodeData* data = MeshNodeOf(command.drawNodeIndex, node);
    if (data == nullptr)
        return;
    const ShaderPropertySheet* sheet = SheetOf(command.propertySheetIndex);
    MaterialDraw draw(m_Context, m_State.GetSharedMaterialData(command.materialIndex),
                      m_State.GetShader(command.materialIndex));
    // Enabled after the MaterialDraw has saved the keywords, so the destructor removes it, and
    // before the passes are applied, so they are chosen with it.
    m_Context.keywords.Enable(kKeywordProceduralInstancingOn);
    // Looked up once for all passes. A null result is dealt with inside the loop, so it is
    // reported only when a pass was applied and its mesh buffers were ready.
    GfxBuffer* arguments = GetCommandBufferArgumentBuffer(command.argumentBuffer);
    draw.ForEachPass(RenderingCommandType::DrawMeshInstancedIndirect, command.shaderPass,
                     [&](uint32_t channels, SubProgram* const*) {
                         MeshDrawBuffers buffers;
                         if (!data->mesh->SetupDrawBuffers(m_Device, channels, command.subMeshIndex,
                                                           IsTessellationStageActive(m_Device), nullptr, buffers))
                             return;
                         if (sheet != nullptr)
                             m_Device.ApplyPropertySheetShared(*sheet);
                         if (arguments == nullptr)
                         {
                             ReportLogEntryOnce(Format("CommandBuffer '%s': DrawMeshInstancedIndirect argument buffer %u "
                                                       "has no device buffer",
                                                       m_Buffer.GetName().c_str(), command.argumentBuffer),
                                                kLogScriptingError);
                             return;
                         }
                         m_Device.DrawBuffersIndirect(buffers.streams.indexBuffer, buffers.range.topology,
                                                      buffers.streams.vertexBuffers, buffers.streams.strides,
                                                      buffers.streams.streamCount, arguments,
                                                      static_cast<uint32_t>(command.argumentOffset), buffers.declaration);
                     });
}

// Looks for the texture in three steps: the instance ID, then the render-target reference, then
// the built-in black texture. A missing texture thus still binds something defined, and the
// command is dropped if even black is not available.
void Executor::SetComputeTextureParam(const RenderingCommandPayload::SetComputeTextureParam& command)
{
    ComputeShader* shader = PPtr<ComputeShader>(command.computeShader).Resolve();
    if (shader == nullptr)
        return;
    Texture* texture = command.textureInstanceID != 0 ? PPtr<Texture>(command.textureInstanceID).Resolve() : nullptr;
    if (texture == nullptr)
    {
        RenderTexture* resolved = nullptr;
        if (m_State.GetAndCheckRT(command.referenceType, command.referenceNameID, "SetComputeTextureParam", resolved) &&
            resolved != nullptr)
        {
            // Created before its texture ID is read further down.
            resolved->Create();
            texture = resolved;
        }
    }
    if (texture == nullptr)
        texture = GetBlackTexture();
    if (texture == nullptr)
        return;
    int32_t mip = command.mipLevel;
    // A texture with 5 levels takes mips 0 to 4; a request for 5 is reported and binds level 0
    // instead, so the parameter is still set.
    if (mip < 0 || mip >= texture->GetMipmapCount())
    {
        ErrorString(Format("Attempting to bind MIP %d of Texture ID %d as an UAV, but the texture only has %d MIP levels!",
                           mip, static_cast<int32_t>(texture->GetTextureID().m_ID), texture->GetMipmapCount())
                        .c_str());
        mip = 0;
    }
    // Null for a plain texture, which makes the last argument below true, just as for a render
    // texture without random write.
    const auto* target = dynamic_cast<const RenderTexture*>(texture);
    shader->SetTextureParam(command.kernel, command.nameID, texture->GetTextureID().m_ID,
                            static_cast<int32_t>(texture->GetDimension()), mip, false,
                            target == nullptr || !target->IsRandomWrite());
}

void Executor::DispatchCompute(const RenderingCommandPayload::DispatchCompute& command)
{
    ComputeShader* shader = PPtr<ComputeShader>(command.computeShader).Resolve();
    if (shader == nullptr)
        return;
    // A buffer ID of 0 means a direct dispatch with the command's group counts. With any other ID
    // the counts are read from that buffer and the ones in the command are ignored.
    if (command.argumentBuffer != 0)
        DispatchComputeShaderIndirect(*shader, command.kernel, MakeComputeBufferID(command.argumentBuffer),
                                      static_cast<uint32_t>(command.argumentOffset), &m_Context);
    else
        DispatchComputeShader(*shader, command.kernel, command.groupsX, command.groupsY, command.groupsZ, &m_Context);
}

void Executor::SetRandomWriteTargetTexture(const RenderingCommandPayload::SetRandomWriteTargetTexture& command)
{
    // The list's object is the starting value; GetAndCheckRT receives it by reference together
    // with the type and may replace it.
    RenderTexture* texture = m_State.GetRenderTarget(command.target.index);
    if (!m_State.GetAndCheckRT(command.target.type, command.target.nameID, "SetRWTexture target", texture))
        return;
    // Stays at its default when there is no texture or it lacks random write. The slot is set all
    // the same, so it does not keep the target of an earlier command.
    TextureID bound;
    if (texture != nullptr && !texture->IsRandomWrite())
        ReportLogEntryOnce(Format("CommandBuffer: RenderTexture '%s' cannot be used with SetRandomWriteTarget because "
                                  "it does not have random write enabled",
                                  texture->GetName()),
                           kLogScriptingError, texture->GetInstanceID());
    else if (texture != nullptr)
    {
        // The texture ID is taken after creation, so that the slot gets the ID of a created
        // texture.
        texture->Create();
        bound = texture->GetTextureID();
    }
    m_Device.SetRandomWriteTargetTexture(command.slot, bound);
}

// A copy's texture: the list's object when there is one, else the reference by the type rules.
Texture* Executor::CopyTextureOf(const CommandTargetRef& ref, const char* label, bool create)
{
    if (Texture* texture = m_State.GetTexture(ref.index))
        return texture;
    RenderTexture* resolved = nullptr;
    if (!m_State.GetAndCheckRT(ref.type, ref.nameID, label, resolved) || resolved == nullptr)
        return nullptr;
    // Asked for by the destination alone: a source is used as it is, while a destination may be
    // written here for the first time.
    if (create)
        resolved->Create();
    return resolved;
}

// Resolves both textures, picks the copy by mode, and marks the destination as changed. The calls
// with a leading :: go to the free functions, because the plain name would find this method.
void Executor::CopyTexture(const RenderingCommandPayload::CopyTexture& command)
{
    using RenderingCommandPayload::CommandCopyMode;
    Texture* source = CopyTextureOf(command.source, "Copy source", false);
    // Not looked up when the source is missing, so a failed copy does not create its destination
    // as a side effect.
    Texture* destination = source != nullptr ? CopyTextureOf(command.destination, "Copy destination", true) : nullptr;
    if (source == nullptr || destination == nullptr)
        return;
    switch (static_cast<CommandCopyMode>(command.mode))
    {
    case CommandCopyMode::Whole:
        ::CopyTexture(source, destination);
        break;
    case CommandCopyMode::Element:
        ::CopyTexture(source, command.sourceElement, destination, command.destinationElement);
        break;
    case CommandCopyMode::ElementAndMip:
        ::CopyTexture(source, command.sourceElement, command.sourceMip, destination, command.destinationElement,
                      command.destinationMip);
        break;
    case CommandCopyMode::Region:
        ::CopyTexture(source, command.sourceElement, command.sourceMip, command.sourceX, command.sourceY, command.width,
                      command.height, destination, command.destinationElement, command.destinationMip,
                      command.destinationX, command.destinationY);
        break;
    }
    // Tells users of the destination that compare update counts that its content is new.
    destination->IncrementUpdateCount();
}

void Executor::IncrementUpdateCount(const RenderingCommandPayload::IncrementUpdateCount& command)
{
    Texture* texture = m_State.GetTexture(command.target.index);
    // The active target is not looked up here: a reference to it without a list object leaves the
    // count alone. If the check fails, resolved stays null and nothing is counted either.
    if (texture == nullptr && command.target.type != CommandTargetType::kActive)
    {
        RenderTexture* resolved = nullptr;
        m_State.GetAndCheckRT(command.target.type, command.target.nameID, "Blit source", resolved);
        texture = resolved;
    }
    if (texture != nullptr)
        texture->IncrementUpdateCount();
}

// The plug-in blit's description: the source texture's ID, the destination surface (its depth surface
// for a depth format), then the command's values.
struct PluginBlitDescription
{
    uint32_t sourceTexture;
    // Puts the pointer that follows at offset 8, its natural alignment with 64-bit pointers.
    uint32_t padding;
    RenderSurfaceBase* destination;
    uint32_t command;
    uint32_t argument;
    uint32_t flags;
    // Fills the struct up to 32 bytes: 4 + 4 + 8 + 4 + 4 + 4 + 4.
    uint32_t padding2;
};
// Plug-ins read this layout from raw memory, so a change of field order or size breaks them
// without a compile error on their side. The sum holds for 8-byte pointers.
static_assert(sizeof(PluginBlitDescription) == 32, "the device hands plug-ins 32 bytes");

// The plug-in texture update's description.
struct PluginTextureUpdateDescription
{
    uint8_t selector;
    // Makes the gap after the one-byte selector explicit, so that the 64-bit value starts at
    // offset 8.
    uint8_t padding[7];
    uint64_t firstValue; // a 64-bit value with the selector, else a texture ID
    uint32_t secondValue;
    uint32_t padding2;
};

// An instance ID that no longer resolves falls through to the reference instead of ending the
// lookup. Null is a valid result, and the caller carries on with it.
Texture* Executor::PluginTextureOf(const RenderingCommandPayload::PluginBlitTarget& target, const char* label)
{
    if (target.instanceID != 0)
        if (Texture* texture = PPtr<Texture>(target.instanceID).Resolve())
            return texture;
    RenderTexture* resolved = nullptr;
    return m_State.GetAndCheckRT(target.type, target.nameID, label, resolved) ? resolved : nullptr;
}

// The callback is issued even when a texture is missing; the plug-in then sees source ID 0 or a
// null destination.
void Executor::IssuePluginCustomBlit(const RenderingCommandPayload::IssuePluginCustomBlit& command)
{
    Texture* source = PluginTextureOf(command.source, "Plugin Custom Blit Source");
    Texture* destination = PluginTextureOf(command.destination, "Plugin Custom Blit Destination");
    // Zero-initialized, so the padding and any field left unset reach the plug-in as zeros.
    PluginBlitDescription description{};
    description.sourceTexture = source != nullptr ? source->GetTextureID().m_ID : 0u;
    // A destination that is not a render texture has no surface to hand over and leaves the
    // pointer null.
    if (auto* target = dynamic_cast<RenderTexture*>(destination))
    {
        target->Create();
        description.destination = IsDepthFormat(target->GetGraphicsFormat()) ? target->GetDepthSurface().object
                                                                              : target->GetColorSurface().object;
    }
    description.command = command.command;
    description.argument = command.argument;
    description.flags = command.flags;
    // The pointer refers to a local, so it is valid for the length of this call and must not be
    // kept beyond it.
    m_Device.IssuePluginCustomBlit(command.callback, &description);
}

// Applies to depth formats alone; any other texture is left as it is, without a message. The
// change is noted in changes, from which ExecuteCommands puts it back.
void Executor::SetShadowSamplingMode(const RenderingCommandPayload::SetShadowSamplingMode& command)
{
    RenderTexture* texture = m_State.GetRenderTarget(command.target.index);
    if (!m_State.GetAndCheckRT(command.target.type, command.target.nameID, "Shadowmap", texture) || texture == nullptr ||
        !IsDepthFormat(texture->GetGraphicsFormat()))
        return;
    texture->SetShadowSamplingMode(command.mode);
    // Only the last shadow map is put back at the end, with the filter mode it had here first.
    if (changes.shadowMap != texture)
        changes.shadowMapFilterMode = texture->GetFilterMode();
    changes.shadowMap = texture;
    // Comes after the filter mode has been recorded, or the restore would bring back this 0
    // instead of the earlier value.
    if (command.mode == 1)
        texture->SetFilterMode(0);
}

// Connects a readback request with its callback. A valid request gets the callback for later, and
// an invalid one has it invoked right away, so the script still hears of the failure. Without a
// manager there is no callback at all.
void Executor::RequestReadback(const ScriptingGCHandle& callback, AsyncGPUReadbackHandle request)
{
    AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManager();
    if (manager == nullptr)
        return;
    // A strong handle has its object cached; for the other kinds the target is resolved from the
    // raw handle at this moment.
    ScriptingObjectPtr target = callback.GetKind() == ScriptingGCHandleKind::Strong
                                    ? callback.GetCachedObject()
                                    : ScriptingGCHandle::ResolveTarget(callback.GetHandle());
    if (AsyncGPUReadbackManager::IsValid(request))
    {
        // The request gets a strong handle of its own, as it may finish after the command buffer
        // and its handle are gone.
        ScriptingGCHandle own;
        own.AcquireStrong(target);
        manager->SetCallback(request, own);
    }
    else
        manager->InvokeCallbackNow(request, target);
}

void Executor::SetRenderTarget(const RenderingCommandPayload::SetRenderTarget& command)
{
    RenderTexture* texture = m_State.GetRenderTarget(command.target.index);
    // A reference that cannot be resolved leaves the present targets bound, and changes is not
    // marked.
    if (!m_State.GetAndCheckRT(command.target.type, command.target.nameID, "SetRenderTarget", texture))
        return;
    RenderSurfaceBase* color = ColorSurfaceOf(texture);
    RenderSurfaceBase* depth = DepthSurfaceOf(texture);
    RenderTargetSetup setup =
        MakeRenderTargetSetup(1, &color, depth, command.mipLevel, command.cubeFace, command.depthSlice, 0);
    // The actions are single values here, so their addresses serve as arrays of one element.
    ApplyActions(setup, 1, &command.colorLoad, &command.colorStore, command.depthLoad, command.depthStore);
    ApplyRenderTargetSetup(setup, texture, 0);
    changes.renderTargets = true;
}

// Resolves all colour textures and the depth texture before it binds anything, so one bad
// reference leaves the current targets in place.
void Executor::SetRTBuffers(const RenderingCommandPayload::SetRTBuffers& command)
{
    RenderSurfaceBase* colors[kMaxColorTargets] = {};
    // Keeps the index within the local array, whatever count the stream carries.
    const int32_t count = std::clamp(command.colorCount, 0, kMaxColorTargets);
    RenderTexture* first = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        RenderTexture* texture = m_State.GetRenderTarget(command.colorIndices[i]);
        if (!m_State.GetAndCheckRT(command.colorTypes[i], command.colorNameIDs[i], "SetRenderTarget color buffer",
                                   texture))
            return;
        // A reference that resolves to no texture stands for the back buffer, so its surface is
        // used instead of null.
        colors[i] = texture != nullptr ? ColorSurfaceOf(texture) : m_Device.GetBackBufferColorSurface().object;
        // The texture of colour 0 is the one passed on as the active render texture.
        if (i == 0)
            first = texture;
    }
    RenderTexture* depthTexture = m_State.GetRenderTarget(command.depth.index);
    if (!m_State.GetAndCheckRT(command.depth.type, command.depth.nameID, "SetRenderTarget depth buffer", depthTexture))
        return;
    RenderSurfaceBase* depth =
        depthTexture != nullptr ? DepthSurfaceOf(depthTexture) : m_Device.GetBackBufferDepthSurface().object;
    RenderTargetSetup setup = MakeRenderTargetSetup(static_cast<uint32_t>(count), colors, depth, command.mipLevel,
                                                    command.cubeFace, command.depthSlice, 0);
    ApplyActions(setup, count, command.colorLoads, command.colorStores, command.depthLoad, command.depthStore);
    ApplyRenderTargetSetup(setup, first, 0);
    changes.renderTargets = true;
}

// Resolves source and destination, settles the flags and the slice, then draws with the command's
// material or, lacking one, with a plain copy. The active target is looked up separately, after
// the flags are settled.
void Executor::Blit(const RenderingCommandPayload::Blit& command)
{
    static const int32_t mainTex = FastPropertyName::ToID("_MainTex");
    Texture* source = m_State.GetTexture(command.source.index);
    if (source == nullptr && command.source.type != CommandTargetType::kActive)
    {
        RenderTexture* resolved = nullptr;
        // The answer is not tested: on failure resolved remains null and the blit goes on without
        // a source.
        m_State.GetAndCheckRT(command.source.type, command.source.nameID, "Blit source", resolved);
        source = resolved;
    }
    const SharedMaterialData* data = m_State.GetSharedMaterialData(command.materialIndex);
    Shader* shader = m_State.GetShader(command.materialIndex);
    // When the destination is the active target it is already bound, so no binding is asked for.
    uint32_t flags = command.destination.type != CommandTargetType::kActive ? BlitFlags::kBindDestination : 0u;
    // A material without a _MainTex property is not given one. An active source is still null at
    // this point, so it does not add the flag for a material blit.
    if (data != nullptr && source != nullptr && data->properties.HasProperty(mainTex))
        flags |= BlitFlags::kSetMainTexture;
    if (source == nullptr && command.source.type == CommandTargetType::kActive)
    {
        RenderTexture* active = nullptr;
        if (!m_State.GetAndCheckRT(CommandTargetType::kActive, command.source.nameID, "Blit source", active))
            return;
        source = active;
    }
    RenderTexture* destination = m_State.GetRenderTarget(command.destination.index);
    if (!m_State.GetAndCheckRT(command.destination.type, command.destination.nameID, "Blit destination", destination))
        return;
    int32_t destinationSlice = command.destinationDepthSlice;
    // The target is already bound to a certain slice, and the blit has to stay on it whatever
    // slice the command names.
    if (command.destination.type == CommandTargetType::kActive)
        destinationSlice = m_Device.GetCurrentDepthSlice();
    else if (auto* sourceTarget = dynamic_cast<RenderTexture*>(source);
             sourceTarget != nullptr && destination != nullptr && sourceTarget->GetDimension() == kTexDim2DArray &&
             destination->GetDimension() == kTexDim2DArray && sourceTarget->GetStereoUsage() == 2 &&
             destination->GetStereoUsage() == 2)
        destinationSlice = -1;
    // This path uses unit scale and zero offset; the command's own values count in the branch
    // without a material.
    if (data != nullptr && shader != nullptr)
    {
        ImageFilters::DoBlit(m_Context, source, destination, destinationSlice, *data, "(Unknown material)", *shader,
                             command.shaderPass, flags, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    else
    {
        const Vector2f scale(command.scale[0], command.scale[1]);
        const Vector2f offset(command.offset[0], command.offset[1]);
        // Separates a plain texture from a render texture. A null source also gives null here, but
        // the test below on source sends it to BlitTexture.
        auto* sourceTarget = dynamic_cast<RenderTexture*>(source);
        if (source != nullptr && sourceTarget == nullptr)
        {
            // A plain texture has no render-texture copy path: the copy material draws it.
            if (Material* copy = GetBlitMaterial(BlitMaterialKind::Copy))
                ImageFilters::Blit(m_Context, source, destination, destinationSlice, *copy, -1,
                                   flags | BlitFlags::kSetMainTexture, -1, scale, offset);
        }
        else
            ImageFilters::BlitTexture(m_Context, sourceTarget, destination, command.sourceDepthSlice, destinationSlice,
                                      scale, offset, flags | BlitFlags::kSetMainTexture);
    }
    // A null destination has no texture whose count could be raised.
    if (destination != nullptr)
        destination->IncrementUpdateCount();
    // Marked for each blit that gets this far, even into the active target, so ExecuteCommands
    // rebinds the saved targets.
    changes.renderTargets = true;
}

void Executor::SetGlobalTexture(const RenderingCommandPayload::SetGlobalTexture& command)
{
    Texture* texture = m_State.GetTexture(command.textureIndex);
    // A reference type of -1 means that the command names its texture by list index alone.
    if (command.referenceType != -1)
    {
        // Null when the list holds a texture of another kind, which is why the list's object has
        // to be told apart below: taking resolved would lose it.
        RenderTexture* resolved = dynamic_cast<RenderTexture*>(texture);
        if (!m_State.GetAndCheckRT(command.referenceType, command.referenceNameID, "SetGlobalTexture", resolved))
            return;
        // A temporary's type with name ID -1 keeps the list's texture, whatever its kind.
        const bool listObject = (command.referenceType < CommandTargetType::kActive ||
                                 command.referenceType >= CommandTargetType::kBuiltinCount) &&
                                command.referenceNameID == -1;
        if (!listObject)
            texture = resolved;
    }
    ShaderTextureName name(command.nameID);
    // A null texture is written as such, so the global property does not keep the texture of an
    // earlier command.
    if (texture == nullptr)
    {
        m_Context.properties.SetTexture(name, nullptr);
        return;
    }
    // The facts are gathered as the command runs, so they describe the texture as the commands
    // before this one have left it.
    const ShaderTextureFacts facts = GetShaderTextureFacts(*texture);
    m_Context.properties.SetTexture(name, &facts);
}

// Tells by the tag bits whether the ID names a device built-in. The value -1 has all bits set, so
// its masked part could equal a tag; it is therefore ruled out first.
bool IsBuiltinVector(int32_t nameID)
{
    const uint32_t id = static_cast<uint32_t>(nameID);
    return nameID != -1 && (id & FastPropertyName::kTagMask) == FastPropertyName::kBuiltinVectorTag;
}

// The same test for matrices. An ID that passes is reduced to its index bits by the caller before
// it reaches the device.
bool IsBuiltinMatrix(int32_t nameID)
{
    const uint32_t id = static_cast<uint32_t>(nameID);
    return nameID != -1 && (id & FastPropertyName::kTagMask) == FastPropertyName::kBuiltinMatrixTag;
}

// The result says whether the kind belongs to this group, not whether something was drawn. A
// command skipped for lack of a node or material still answers true, which stops Run from trying
// the other groups.
bool Executor::RunDraw(RenderingCommandType kind, const uint8_t* payload)
{
    switch (kind)
    {
    case RenderingCommandType::DrawRenderer:
        DrawRenderer(Read<RenderingCommandPayload::DrawRenderer>(payload));
        break;
    case RenderingCommandType::DrawMesh:
        DrawMesh(Read<RenderingCommandPayload::DrawMesh>(payload));
        break;
    case RenderingCommandType::DrawProcedural:
    {
        const auto command = Read<RenderingCommandPayload::DrawProcedural>(payload);
        // Refers to the local command, which is fine because DrawProcedural finishes with the
        // callback before this case ends.
        DrawProcedural(kind, command, [&](GfxPrimitiveType topology) {
            DrawUtil::DrawProcedural(topology, command.vertexCount, command.instanceCount);
        });
        break;
    }
    case RenderingCommandType::DrawProceduralIndexed:
    {
        const auto command = Read<RenderingCommandPayload::DrawProceduralIndexed>(payload);
        DrawProcedural(kind, command, [&](GfxPrimitiveType topology) {
            // Without an index buffer the same count is drawn as plain vertices: 36 indices become
            // 36 vertices.
            if (command.indexBuffer != nullptr)
                DrawUtil::DrawProceduralIndexed(topology, command.indexBuffer, command.indexCount, command.instanceCount);
            else
                DrawUtil::DrawProcedural(topology, command.indexCount, command.instanceCount);
        });
        break;
    }
    case RenderingCommandType::DrawProceduralIndirect:
    {
        const auto command = Read<RenderingCommandPayload::DrawProceduralIndirect>(payload);
        DrawProcedural(kind, command, [&](GfxPrimitiveType topology) {
            // The stream holds a bare number for the buffer, which is turned into the typed ID
            // that the draw call takes.
            DrawUtil::DrawProceduralIndirect(topology, MakeComputeBufferID(command.argumentBuffer),
                                             static_cast<uint32_t>(command.argumentOffset));
        });
        break;
    }
    case RenderingCommandType::DrawProceduralIndexedIndirect:
    {
        const auto command = Read<RenderingCommandPayload::DrawProceduralIndexedIndirect>(payload);
        DrawProcedural(kind, command, [&](GfxPrimitiveType topology) {
            DrawUtil::DrawProceduralIndexedIndirect(topology, command.indexBuffer,
                                                    MakeComputeBufferID(command.argumentBuffer),
                                                    static_cast<uint32_t>(command.argumentOffset));
        });
        break;
    }
    case RenderingCommandType::DrawMeshInstanced:
        DrawMeshInstanced(Read<RenderingCommandPayload::DrawMeshInstanced>(payload));
        break;
    case RenderingCommandType::DrawMeshInstancedIndirect:
        DrawMeshInstancedIndirect(Read<RenderingCommandPayload::DrawMeshInstancedIndirect>(payload));
        break;
    default:
        return false;
    }
    return true;
}

// As in RunDraw, true means that the kind was recognized, even if its compute shader no longer
// resolves and nothing is done.
bool Executor::RunCompute(RenderingCommandType kind, const uint8_t* payload)
{
    switch (kind)
    {
    case RenderingCommandType::SetComputeParams:
    {
        const auto head = Read<RenderingCommandPayload::SetComputeParams>(payload);
        // The values follow the fixed head directly in the stream, so they are passed as a pointer
        // behind it and not through Read. A negative byte count is treated as 0.
        if (ComputeShader* shader = PPtr<ComputeShader>(head.computeShader).Resolve())
            shader->SetValueParam(head.nameID, static_cast<size_t>(std::max(head.byteCount, 0)), payload + sizeof(head),
                                  false);
        break;
    }
    case RenderingCommandType::SetComputeTextureParam:
        SetComputeTextureParam(Read<RenderingCommandPayload::SetComputeTextureParam>(payload));
        break;
    case RenderingCommandType::SetComputeBufferParam:
    {
        const auto command = Read<RenderingCommandPayload::SetComputeBufferParam>(payload);
        if (ComputeShader* shader = PPtr<ComputeShader>(command.computeShader).Resolve())
            shader->SetBufferParam(command.kernel, command.nameID, MakeComputeBufferID(command.buffer), false);
        break;
    }
    case RenderingCommandType::DispatchCompute:
        DispatchCompute(Read<RenderingCommandPayload::DispatchCompute>(payload));
        break;
    case RenderingCommandType::CopyCounterValue:
    {
        const auto command = Read<RenderingCommandPayload::CopyCounterValue>(payload);
        ComputeBuffer::CopyCount(command.source, command.destination, command.destinationOffset);
        break;
    }
    case RenderingCommandType::SetRandomWriteTargetTexture:
        SetRandomWriteTargetTexture(Read<RenderingCommandPayload::SetRandomWriteTargetTexture>(payload));
        break;
    case RenderingCommandType::SetRandomWriteTargetBuffer:
    {
        const auto command = Read<RenderingCommandPayload::SetRandomWriteTargetBuffer>(payload);
        // The counter goes back to 0 before the buffer is bound, unless the command asks to keep
        // it.
        if (command.buffer != nullptr && command.keepCounter == 0)
            command.buffer->SetCounterValue(0);
        // A null buffer is passed on as a null handle instead of being skipped, so the command
        // still reaches the slot.
        m_Device.SetRandomWriteTargetBuffer(command.slot,
                                            command.buffer != nullptr ? command.buffer->GetBufferHandle() : nullptr);
        break;
    }
    default:
        return false;
    }
    return true;
}

// Groups the commands that hand work to the device or to a plug-in. Both readback cases make their
// request first and then share RequestReadback for the callback.
bool Executor::RunDeviceRequest(RenderingCommandType kind, const uint8_t* payload)
{
    switch (kind)
    {
    case RenderingCommandType::CopyTexture:
        CopyTexture(Read<RenderingCommandPayload::CopyTexture>(payload));
        break;
    case RenderingCommandType::ConvertTexture:
    {
        // Both textures come from the list by index; unlike CopyTexture there is no reference to
        // fall back on.
        const auto command = Read<RenderingCommandPayload::ConvertTexture>(payload);
        ::ConvertTexture(m_State.GetTexture(command.sourceIndex), command.sourceElement,
                         m_State.GetTexture(command.destinationIndex), command.destinationElement);
        break;
    }
    case RenderingCommandType::IssuePluginEvent:
    {
        const auto command = Read<RenderingCommandPayload::IssuePluginEvent>(payload);
        m_Device.IssuePluginEvent(command.callback, command.eventID);
        break;
    }
    case RenderingCommandType::IssuePluginEventAndData:
    {
        const auto command = Read<RenderingCommandPayload::IssuePluginEventAndData>(payload);
        m_Device.IssuePluginEventAndData(command.callback, command.eventID, command.data, 0);
        break;
    }
    case RenderingCommandType::IssuePluginCustomBlit:
        IssuePluginCustomBlit(Read<RenderingCommandPayload::IssuePluginCustomBlit>(payload));
        break;
    case RenderingCommandType::IssuePluginTextureUpdate:
    {
        const auto command = Read<RenderingCommandPayload::IssuePluginTextureUpdate>(payload);
        PluginTextureUpdateDescription description{};
        description.selector = command.selector;
        // With a selector, the two 32-bit halves are joined: second 1 and first 2 give
        // 0x100000002. The cast comes before the shift, since shifting a 32-bit value by 32 is
        // undefined. Without a selector the first value stands alone.
        description.firstValue = command.selector != 0
                                     ? (static_cast<uint64_t>(command.secondValue) << 32) | command.firstValue
                                     : command.firstValue;
        description.secondValue = command.secondValue;
        m_Device.IssuePluginCustomTextureUpdate(command.callback, &description);
        break;
    }
    case RenderingCommandType::CreateGPUFence:
    {
        // Creating and waiting share one payload type; creating uses both of its values, waiting
        // just the second.
        const auto command = Read<RenderingCommandPayload::GPUFenceCommand>(payload);
        m_Device.InsertGPUFence(command.fence, command.first, static_cast<uint32_t>(command.second));
        break;
    }
    case RenderingCommandType::WaitOnGPUFence:
    {
        const auto command = Read<RenderingCommandPayload::GPUFenceCommand>(payload);
        m_Device.WaitOnGPUFence(command.fence, static_cast<uint32_t>(command.second));
        break;
    }
    case RenderingCommandType::RequestBufferAsyncReadback:
    {
        const auto command = Read<RenderingCommandPayload::RequestBufferAsyncReadback>(payload);
        // Keeps its default value when no manager exists. RequestReadback returns in that case
        // before it looks at the request.
        AsyncGPUReadbackHandle request;
        if (AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManager())
        {
            AsyncGPUReadbackBufferSource source;
            // The size is in bytes: 100 elements with a stride of 16 give 1600.
            if (command.buffer != nullptr)
                source = {command.buffer->GetBufferHandle(),
                          static_cast<uint32_t>(command.buffer->GetCount() * command.buffer->GetStride())};
            // A null buffer is passed as a null source, and the request that comes back decides
            // whether the callback is kept or invoked at once.
            request = manager->RequestBuffer(command.buffer != nullptr ? &source : nullptr,
                                             static_cast<uint32_t>(command.size), static_cast<uint32_t>(command.offset));
        }
        RequestReadback(command.callback, request);
        break;
    }
    case RenderingCommandType::RequestTextureAsyncReadback:
    {
        const auto command = Read<RenderingCommandPayload::RequestTextureAsyncReadback>(payload);
        AsyncGPUReadbackHandle request;
        if (AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManager())
            request = manager->RequestTexture(command.texture, command.mip, command.x, command.width, command.y,
                                              command.height, command.z, command.depth, command.graphicsFormat);
        RequestReadback(command.callback, request);
        break;
    }
    default:
        return false;
    }
    return true;
}

// The binding commands record what they change in changes; later commands in the stream draw into
// the targets bound here, so their order in the buffer matters.
bool Executor::RunTarget(RenderingCommandType kind, const uint8_t* payload)
{
    switch (kind)
    {
    case RenderingCommandType::SetRenderTarget:
        SetRenderTarget(Read<RenderingCommandPayload::SetRenderTarget>(payload));
        break;
    case RenderingCommandType::SetRTBuffers:
        SetRTBuffers(Read<RenderingCommandPayload::SetRTBuffers>(payload));
        break;
    case RenderingCommandType::ClearRandomWriteTargets:
        m_Device.ClearRandomWriteTargets();
        break;
    case RenderingCommandType::SetViewport:
    {
        const auto rect = Read<RenderingCommandPayload::Rect>(payload);
        m_Device.SetViewport(RectInt{rect.x, rect.y, rect.width, rect.height});
        break;
    }
    case RenderingCommandType::EnableScissor:
    {
        const auto rect = Read<RenderingCommandPayload::Rect>(payload);
        m_Device.SetScissorRect(RectInt{rect.x, rect.y, rect.width, rect.height});
        // Enabling and disabling both count as a change, since the state before the buffer may
        // have been either one.
        changes.scissor = true;
        break;
    }
    case RenderingCommandType::DisableScissor:
        m_Device.DisableScissor();
        changes.scissor = true;
        break;
    case RenderingCommandType::Blit:
        Blit(Read<RenderingCommandPayload::Blit>(payload));
        break;
    case RenderingCommandType::ClearRenderTarget:
    {
        const auto command = Read<RenderingCommandPayload::ClearRenderTarget>(payload);
        BlitToCurrentTarget(static_cast<uint32_t>(command.clearFlags),
                            ColorRGBAf(command.color[0], command.color[1], command.color[2], command.color[3]),
                            static_cast<uint32_t>(command.stencil), command.depth);
        break;
    }
    case RenderingCommandType::GetTemporaryRT:
        // The texture is registered with the state under the command's name ID; the release
        // command below finds it again by that ID.
        m_State.GetTemporaryRT(Read<RenderingCommandPayload::GetTemporaryRT>(payload), m_Context);
        break;
    case RenderingCommandType::ReleaseTemporaryRT:
        m_State.ReleaseTemporaryRT(Read<RenderingCommandPayload::NameID>(payload).nameID);
        break;
    case RenderingCommandType::SetSinglePassStereo:
        // The NameID payload is a single integer, and here it carries the stereo setting rather
        // than a name.
        m_Device.SetSinglePassStereo(Read<RenderingCommandPayload::NameID>(payload).nameID);
        break;
    default:
        return false;
    }
    return true;
}

// Splits its writes between two places: global properties and keywords go into the pass context,
// while matrices, bias and culling go to the device directly.
bool Executor::RunGlobalState(RenderingCommandType kind, const uint8_t* payload)
{
    switch (kind)
    {
    case RenderingCommandType::SetGlobalFloat:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalFloat>(payload);
        m_Context.properties.SetFloat(command.nameID, 0, command.value);
        break;
    }
    case RenderingCommandType::SetGlobalVector:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalVector>(payload);
        const Vector4f value(command.value[0], command.value[1], command.value[2], command.value[3]);
        // A built-in lives in the device's parameter table and is addressed by the index bits of
        // its ID. Any other name becomes a global property, where draws later in the buffer find
        // it.
        if (IsBuiltinVector(command.nameID))
            m_Device.SetBuiltinParamVector(static_cast<int32_t>(command.nameID & FastPropertyName::kIndexMask), value);
        else
            m_Context.properties.SetVector(command.nameID, value, 0);
        break;
    }
    case RenderingCommandType::SetGlobalMatrix:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalMatrix>(payload);
        // The same split as for vectors, with the matrix tag and the device's matrix table.
        if (IsBuiltinMatrix(command.nameID))
            m_Device.SetBuiltinParamMatrix(static_cast<int32_t>(command.nameID & FastPropertyName::kIndexMask),
                                           command.value);
        else
            m_Context.properties.SetMatrix(command.nameID, command.value, 0);
        break;
    }
    case RenderingCommandType::SetGlobalTexture:
        SetGlobalTexture(Read<RenderingCommandPayload::SetGlobalTexture>(payload));
        break;
    case RenderingCommandType::SetGlobalBuffer:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalBuffer>(payload);
        m_Context.properties.SetBuffer(command.nameID, command.handle, 0);
        break;
    }
    case RenderingCommandType::SetGlobalFloatArray:
    case RenderingCommandType::SetGlobalVectorArray:
    case RenderingCommandType::SetGlobalMatrixArray:
    {
        // One head serves the three array kinds. Its count is in elements, and the elements follow
        // directly behind it in the stream, so the property kind has to tell how large one element
        // is.
        const auto head = Read<RenderingCommandPayload::SetGlobalArray>(payload);
        const ShaderPropertyKind propertyKind = kind == RenderingCommandType::SetGlobalFloatArray ? ShaderPropertyKind::Float
                                                : kind == RenderingCommandType::SetGlobalVectorArray
                                                    ? ShaderPropertyKind::Vector
                                                    : ShaderPropertyKind::Matrix;
        m_Context.properties.SetArrayProperty(head.nameID, propertyKind, payload + sizeof(head), head.count);
        break;
    }
    case RenderingCommandType::SetShaderKeyword:
    {
        const auto command = Read<RenderingCommandPayload::SetShaderKeyword>(payload);
        const int32_t index = command.keywordIndex;
        // The keyword set holds 64 flags per word; an index outside it is ignored, so a bad value
        // from the stream cannot reach beyond the words.
        if (index >= 0 && index < kShaderKeywordWordCount * 64)
        {
            if (command.enable != 0)
                m_Context.keywords.Enable(index);
            else
                m_Context.keywords.Disable(index);
        }
        break;
    }
    case RenderingCommandType::SetViewProjectionMatrices:
    {
        const auto command = Read<RenderingCommandPayload::SetViewProjectionMatrices>(payload);
        // The projection is set first, then the view. If the command brings no view, the combined
        // matrix is refreshed explicitly, as it would otherwise still contain the old projection.
        if (command.setProjection != 0)
        {
            m_Device.SetProjectionMatrix(command.projection);
            if (command.setView != 0)
                m_Device.SetViewMatrix(command.view);
            else
                m_Device.UpdateViewProjectionMatrix();
        }
        else if (command.setView != 0)
            m_Device.SetViewMatrix(command.view);
        // The derived camera values and the billboard parameters depend on these matrices, so they
        // are renewed after both are in place.
        UpdateCameraDerivedBuiltins(m_Device);
        UpdateBillboardCameraParams(m_Device, m_Context);
        break;
    }
    case RenderingCommandType::SetGlobalDepthBias:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalDepthBias>(payload);
        m_Device.SetGlobalDepthBias(command.bias, command.slopeBias);
        break;
    }
    case RenderingCommandType::SetInvertCulling:
        m_Device.SetUserBackfaceMode(Read<RenderingCommandPayload::SetInvertCulling>(payload).invert != 0);
        break;
    case RenderingCommandType::SetShadowSamplingMode:
        SetShadowSamplingMode(Read<RenderingCommandPayload::SetShadowSamplingMode>(payload));
        break;
    case RenderingCommandType::ResolveAntiAliasedSurface:
    {
        const auto command = Read<RenderingCommandPayload::ResolveAntiAliasedSurface>(payload);
        RenderTexture* source = PPtr<RenderTexture>(command.source).Resolve();
        // An ID of 0 asks for a resolve within the source itself. A non-zero ID that no longer
        // resolves does nothing, rather than falling back to that other meaning.
        RenderTexture* target = command.target != 0 ? PPtr<RenderTexture>(command.target).Resolve() : nullptr;
        if (source != nullptr && target != nullptr)
            RenderTexture::ResolveAA(*source, *target);
        else if (source != nullptr && command.target == 0)
            source->ResolveAA();
        break;
    }
    case RenderingCommandType::SetGlobalConstantBuffer:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalConstantBuffer>(payload);
        m_Context.properties.SetConstantBuffer(command.nameID, command.buffer, command.offset, command.size, 0);
        break;
    }
    case RenderingCommandType::IncrementUpdateCount:
        IncrementUpdateCount(Read<RenderingCommandPayload::IncrementUpdateCount>(payload));
        break;
    case RenderingCommandType::GenerateMips:
        // Here the integer in the NameID payload is the instance ID of a render texture. One that
        // has gone away is skipped.
        if (auto* texture = PPtr<RenderTexture>(Read<RenderingCommandPayload::NameID>(payload).nameID).Resolve())
            texture->GenerateMips();
        break;
    default:
        return false;
    }
    return true;
}

// Offers the command to the groups in turn until one accepts it. A kind handled in two groups
// would run in the earlier one alone, so a new kind belongs in exactly one switch.
void Executor::Run(RenderingCommandType kind, const uint8_t* payload)
{
    // The occlusion mesh (no XR device here), the profiler samples and the kinds without a device
    // operation here are in no group and run as nothing.
    for (const auto group : {&Executor::RunDraw, &Executor::RunCompute, &Executor::RunDeviceRequest,
                             &Executor::RunTarget, &Executor::RunGlobalState})
    {
        if ((this->*group)(kind, payload))
            return;
    }
}
} // namespace RenderingCommandBufferExecuteCpp

// Walks the stream from front to back and gives each command to the Executor. State that was saved
// beforehand is then put back, unless keepState asks to leave it for whatever runs next.
void ExecuteCommands(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
                     RenderingCommandBufferState& state, bool keepState, int32_t queueType)
{
    using namespace RenderingCommandBufferExecuteCpp;
    const GrowableBuffer& commands = buffer.GetCommands();
    const char* const name = buffer.GetName().c_str();
    const size_t used = commands.GetUsed();
    // An empty buffer returns before the device or the context is touched.
    if (used == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    SavedDeviceState saved;
    // Taken before the queue switch and the first command, so it holds the caller's state.
    saved.Save(device);
    const uint8_t savedExecuting = passContext.commandBufferExecuting;
    passContext.commandBufferExecuting = 1;
    SetExecutionQueue(device, queueType);
    const bool asyncQueue = queueType != kCommandBufferQueueGraphics;
    // A missing flag is reported, but the buffer is still executed on the requested queue.
    if (asyncQueue && (buffer.GetExecutionFlags() & kCommandBufferExecutionAsyncCompute) == 0)
        ReportLogEntryOnce(Format("CommandBuffer '%s' is being executed on an async compute queue but does not have "
                                  "the CommandBufferExecutionFlag AsyncCompute. Use CommandBuffer.SetExecutionFlags() "
                                  "to fix this.",
                                  name),
                           kLogScriptingError);
    Executor executor(buffer, passContext, queue, state);
    const uint8_t* data = commands.GetData();
    // No command has run yet; this value is passed as the previous command if the very first one
    // is reported.
    int32_t previous = -1;
    size_t position = 0;
    while (position < used)
    {
        // A command is a 4-byte kind followed by its payload, both aligned relative to the start
        // of the stream. From position 13 the kind is read at 16; a payload with alignment 8 then
        // starts at 24, and with 32 bytes the next command is looked for at 56.
        position = AlignUp(position, 4);
        // Fewer than 4 bytes left cannot hold another kind, so the walk ends there.
        if (position + 4 > used)
            break;
        int32_t kindCode = 0;
        memcpy(&kindCode, data + position, sizeof(kindCode));
        position += 4;
        // Tested before the cast and the size lookup, both of which need a code within the enum's
        // range.
        const bool unknown = kindCode < 0 || kindCode >= kRenderingCommandTypeCount;
        if (unknown)
        {
            ReportLogEntryOnce(Format("Unknown RenderingCommandBuffer command: %d (previous command: %s) in %s", kindCode,
                                      GetRenderingCommandName(previous), name),
                               kLogScriptingError);
        }
        else
        {
            const auto kind = static_cast<RenderingCommandType>(kindCode);
            // The alignment depends on the kind, so the writer of the stream and this loop have to
            // use the same RenderingCommandAlignment.
            position = AlignUp(position, RenderingCommandAlignment(kind));
            const uint8_t* payload = data + position;
            // The payload is passed along because some kinds, such as compute parameters and
            // global arrays, carry a variable number of bytes after their head.
            const size_t size = RenderingCommandPayloadSize(kind, payload);
            // A payload that reaches past the used bytes is not executed, and the walk stops.
            if (position + size > used)
                break;
            executor.Run(kind, payload);
            position += size;
        }
        // This is a report, not a barrier: a known command has already been executed by now.
        // Testing unknown first keeps an invalid code away from the capability check.
        if (asyncQueue && (unknown || !IsRenderingCommandAsyncCapable(static_cast<RenderingCommandType>(kindCode))))
            ReportLogEntryOnce(Format("Command buffer %s contains at least one command (command type: %s) that is not "
                                      "suitable to be executed in async compute: (previous command: %s)",
                                      name, GetRenderingCommandName(kindCode), GetRenderingCommandName(previous)),
                               kLogScriptingError);
        // The size of an unknown command cannot be told, so there is no way to find where the next
        // one begins.
        if (unknown)
            break;
        previous = kindCode;
    }
    // Switched back before the restore below, so that those calls go to the graphics queue. It
    // happens with keepState too.
    if (asyncQueue)
        SetExecutionQueue(device, kCommandBufferQueueGraphics);
    if (keepState)
        return;
    const Changes& changes = executor.changes;
    // Sampling mode 0 and the recorded filter mode undo what SetShadowSamplingMode did to the last
    // shadow map.
    if (changes.shadowMap != nullptr)
    {
        changes.shadowMap->SetShadowSamplingMode(0);
        changes.shadowMap->SetFilterMode(changes.shadowMapFilterMode);
    }
    // Rebinding is limited to buffers that may have changed the targets. The unused entries of the
    // array stay null.
    if (changes.renderTargets)
    {
        RenderSurfaceBase* colors[kMaxSupportedRenderTargets] = {};
        for (int32_t i = 0; i < saved.colorCount; ++i)
            colors[i] = saved.colors[i].object;
        // Besides the surfaces, the active render texture and the cube face are restored, so a
        // caller in the middle of rendering a cube map continues on the same face.
        SetActiveRenderTargets(static_cast<uint32_t>(saved.colorCount), colors, saved.depth.object, saved.activeTexture,
                               0, saved.cubeFace, 0, 0);
    }
    passContext.commandBufferExecuting = savedExecuting;
    // Needs no flag: setting the saved bias again has the same result whether or not a command
    // changed it.
    device.SetGlobalDepthBias(saved.depthBias, saved.slopeBias);
    if (changes.scissor)
    {
        // A scissor that was off before is disabled again; setting the saved rectangle in that
        // case would switch clipping on.
        if (saved.scissorEnabled)
            device.SetScissorRect(saved.scissor);
        else
            device.DisableScissor();
    }
    // The same order as in the matrices command, projection and then view, with the world matrix
    // last.
    device.SetProjectionMatrix(saved.projection);
    device.SetViewMatrix(saved.view);
    device.SetWorldMatrix(saved.world);
    // Recomputed from the matrices just restored, otherwise later draws would use camera values
    // from the command buffer's last view.
    UpdateCameraDerivedBuiltins(device);
    UpdateBillboardCameraParams(device, passContext);
}
