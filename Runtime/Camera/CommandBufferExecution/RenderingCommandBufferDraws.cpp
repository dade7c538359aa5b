// The draws of a command buffer's stream: renderers of the queue, meshes, procedural and instanced
// draws, each through its material's passes with the material's keywords for the length of the command.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecuteInternal.h"

#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferState.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodes/DrawUtil.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

namespace RenderingCommandBufferExecuteCpp
{
namespace
{
// Decodes one draw command from its bytes and issues it on the graphics device. RunDraw is the way
// in: it copies the payload into its struct, and a handler resolves the command's node, material
// and sheet indices. A MaterialDraw then merges the material's keywords into the shared pass
// context, walks the passes and gives each applied one to a lambda that issues the draw. Handlers
// build the MaterialDraw before enabling keywords of their own, because its destructor restores
// the copy taken at construction. A command whose node or material can't be resolved draws
// nothing, yet RunDraw still reports its kind as handled.
constexpr uint32_t kAllVertexChannels = 0xFFFFFFFFu;
constexpr float kTransformEpsilon = 0.00001f;
// Transform type the procedural draws pass along with their matrix; unlike DrawMesh, they don't
// classify the matrix first.
constexpr uint32_t kPlainTransform = 1;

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
    // m_Saved copies the keywords in the initializer list, so it holds the set as it was before
    // the OR in the body. Both data and shader may be null; the object then only saves and
    // restores, and Usable() is false.
    MaterialDraw(ShaderPassContext& passContext, const SharedMaterialData* data, const Shader* shader)
        : m_Context(passContext), m_Data(data), m_Saved(passContext.keywords)
    {
        m_Form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
        if (m_Data != nullptr)
            m_Context.keywords.OrWith(m_Data->keywords);
    }
    // Assigns the whole set back rather than removing the material's keywords one by one. A
    // keyword that was already on before the command therefore stays on, and one the handler
    // enabled after construction goes away too.
    ~MaterialDraw() { m_Context.keywords = m_Saved; }
    const SharedMaterialData* GetData() const { return m_Data; }

    // ForEachPass calls this first, so the handlers may pass on whatever the state returned for a
    // material index without checking it.
    bool Usable() const { return m_Data != nullptr && m_Form != nullptr && m_Form->GetSubShaderCount() > 0; }

    // Calls draw(channels) per pass whose application succeeded. False, after the kind's message,
    // for a pass out of range.
    template <class Draw> bool ForEachPass(RenderingCommandType kind, int32_t pass, Draw&& draw)
    {
        // An unusable material ends the draw without a message; only a bad pass index is reported.
        if (!Usable())
            return false;
        const SubShader& subShader = m_Form->GetActiveSubShader();
        const int32_t passCount = subShader.GetPassCount();
        // With 3 passes, -1 and 0 to 2 are accepted, while 3 or -2 is reported and nothing is
        // drawn.
        if (pass != -1 && (pass < 0 || pass >= passCount))
        {
            ReportLogEntryOnce(Format("RenderingCommandBuffer: invalid pass index %i in %s", pass, DrawKindName(kind)),
                               kLogScriptingError);
            return false;
        }
        GfxDevice& device = GetGfxDevice();
        // The range is half open. With 3 passes, -1 gives 0 to 3 and so runs all of them; pass 1
        // gives 1 to 2 and runs just that one.
        const int32_t first = pass == -1 ? 0 : pass;
        const int32_t last = pass == -1 ? passCount : pass + 1;
        for (int32_t i = first; i < last; ++i)
        {
            // Cleared anew for each pass, so a slot the pass leaves unfilled reads as null and not
            // as the previous pass's program.
            SubProgram* chosen[kProgramSlotCount] = {};
            // A pass that fails to apply is skipped by itself; later passes still run and the
            // method still returns true.
            if (!m_Data->ApplyPass(device, *subShader.GetPass(i), m_Context, nullptr, chosen))
                continue;
            const SubProgram* vertex = chosen[kProgramSlotVertex];
            // The channel mask comes from the vertex program, so the draw binds what that program
            // reads. Without a vertex program that has a GPU program behind it there is no mask to
            // go by, and every channel is asked for.
            draw(vertex != nullptr && vertex->GetGpuProgram() != nullptr ? vertex->GetChannelMask() : kAllVertexChannels,
                 static_cast<SubProgram* const*>(chosen));
        }
        return true;
    }

private:
    // A reference to the context the whole execution shares, which is why the keywords have to be
    // put back before the next command runs.
    ShaderPassContext& m_Context;
    const SharedMaterialData* m_Data;
    const ShaderLabShader* m_Form = nullptr;
    ShaderKeywordSet m_Saved;
};
} // namespace

void Executor::DrawRenderer(const RenderingCommandPayload::DrawRenderer& command)
{
    // A negative result means the state has no node for this command, and it is dropped before the
    // device is touched.
    const int32_t nodeIndex = m_State.GetNodeIndex(command.drawNodeIndex);
    if (nodeIndex < 0)
        return;
    const RenderNode& node = m_Queue.GetNode(static_cast<size_t>(nodeIndex));
    // The node's own matrix and type are used here; the command carries neither, unlike DrawMesh.
    m_Device.SetWorldMatrixAndType(node.localToWorld, static_cast<uint32_t>(node.transformType));
    MaterialDraw draw(m_Context, m_State.GetSharedMaterialData(command.materialIndex),
                      m_State.GetShader(command.materialIndex));
    int32_t subMesh = command.subMeshIndex;
    // A static-batch node counts its own sub-meshes; any other node draws the index as given.
    if (node.staticBatchSubMeshCount != 0 && subMesh >= node.staticBatchSubMeshCount)
        subMesh = node.staticBatchSubMeshCount - 1;
    // For a static-batch node the clamped index is relative to the node's first sub-mesh. With a
    // count of 2 and a first sub-mesh of 5, index 4 is clamped to 1 and becomes 6. With a count of
    // 0 the index passes through unchanged.
    subMesh += node.staticBatchSubMeshCount != 0 ? node.staticBatchFirstSubMesh : 0;
    draw.ForEachPass(RenderingCommandType::DrawRenderer, command.shaderPass, [&](uint32_t channels, SubProgram* const*) {
        // The callback finds the node again through the queue and the node index, so it gets the
        // index already resolved by the state, not the command's own drawNodeIndex.
        if (node.drawCallback != nullptr)
            node.drawCallback(m_Queue, static_cast<uint32_t>(nodeIndex), channels, subMesh);
    });
}

// The node only supplies the mesh. The matrix, material, sub-mesh and property sheet come from the
// command, so the node's own transform plays no part.
void Executor::DrawMesh(const RenderingCommandPayload::DrawMesh& command)
{
    const int32_t nodeIndex = m_State.GetNodeIndex(command.drawNodeIndex);
    if (nodeIndex < 0)
        return;
    const RenderNode& node = m_Queue.GetNode(static_cast<size_t>(nodeIndex));
    const auto* data = static_cast<const MeshRenderNodeData*>(node.customData);
    if (data == nullptr || data->mesh == nullptr)
        return;
    // The command stores a bare matrix, so its transform type is worked out here, within the
    // epsilon, before both go to the device together.
    m_Device.SetWorldMatrixAndType(command.matrix,
                                   static_cast<uint32_t>(ClassifyTransformType(command.matrix, kTransformEpsilon)));
    const dynamic_array<ShaderPropertySheet*>& sheets = m_Buffer.GetPropertySheets();
    // An index outside the buffer's sheets, such as -1, means no sheet; the mesh is still drawn,
    // with the material's values alone.
    const ShaderPropertySheet* sheet =
        command.propertySheetIndex >= 0 && command.propertySheetIndex < static_cast<int32_t>(sheets.size())
            ? sheets[command.propertySheetIndex]
            : nullptr;
    MaterialDraw draw(m_Context, m_State.GetSharedMaterialData(command.materialIndex),
                      m_State.GetShader(command.materialIndex));
    draw.ForEachPass(RenderingCommandType::DrawMesh, command.shaderPass, [&](uint32_t channels, SubProgram* const*) {
        // Applied inside the lambda, so it follows the pass's own application and is repeated for
        // every pass drawn.
        if (sheet != nullptr)
            m_Device.ApplyPropertySheetShared(*sheet);
        MeshDrawBuffers buffers;
        // The buffers are set up per pass because the channel mask, and whether tessellation is
        // active, depend on the programs just applied. On failure the return leaves the lambda
        // only, and the next pass is still tried.
        if (!data->mesh->SetupDrawBuffers(m_Device, channels, command.subMeshIndex, IsTessellationStageActive(m_Device),
                                          nullptr, buffers))
            return;
        m_Device.DrawBuffers(buffers.streams.indexBuffer, buffers.range.topology, buffers.streams.vertexBuffers,
                             buffers.streams.strides, buffers.streams.streamCount, &buffers.range, 1,
                             buffers.declaration);
    });
}

// Bounds-checked lookup: a negative or too large index yields null, which the callers take as a
// draw without a sheet. The sheet stays in the buffer's list; callers only borrow it.
const ShaderPropertySheet* Executor::SheetOf(int32_t index) const
{
    const dynamic_array<ShaderPropertySheet*>& sheets = m_Buffer.GetPropertySheets();
    return index >= 0 && index < static_cast<int32_t>(sheets.size()) ? sheets[index] : nullptr;
}

// Shared frame of the four procedural kinds. Command needs materialIndex, matrix,
// propertySheetIndex, shaderPass and topology; what differs, the counts and buffers, stays in the
// issue callable, which is run once per applied pass.
template <class Command, class Draw>
void Executor::DrawProcedural(RenderingCommandType kind, const Command& command, Draw&& issue)
{
    // Checked before the matrix is set, so a command without material data leaves the device's
    // world matrix as it was.
    const SharedMaterialData* data = m_State.GetSharedMaterialData(command.materialIndex);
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

// Returns the mesh data only when the node exists and has a mesh. Callers go by the return value:
// node stays untouched when the index doesn't resolve, but is already set when only the mesh is
// lacking.
const MeshRenderNodeData* Executor::MeshNodeOf(int32_t drawNodeIndex, const RenderNode*& node) const
{
    const int32_t nodeIndex = m_State.GetNodeIndex(drawNodeIndex);
    if (nodeIndex < 0)
        return nullptr;
    node = &m_Queue.GetNode(static_cast<size_t>(nodeIndex));
    const auto* data = static_cast<const MeshRenderNodeData*>(node->customData);
    return data != nullptr && data->mesh != nullptr ? data : nullptr;
}

void Executor::DrawMeshInstanced(const RenderingCommandPayload::DrawMeshInstanced& command)
{
    const RenderNode* node = nullptr;
    const MeshRenderNodeData* data = MeshNodeOf(command.drawNodeIndex, node);
    if (data == nullptr)
        return;
    // This sheet is handed to the batcher as the instances' data and isn't applied to the device
    // here, unlike in the other mesh draws.
    const ShaderPropertySheet* instances = SheetOf(command.propertySheetIndex);
    MaterialDraw draw(m_Context, m_State.GetSharedMaterialData(command.materialIndex),
                      m_State.GetShader(command.materialIndex));
    // Has to come after the MaterialDraw is built: its saved copy then lacks the instancing
    // keywords and its destructor removes them. It also has to come before ForEachPass, whose pass
    // application reads this keyword set.
    SetInstancingKeywords(m_Context.keywords, InstancingKeywordMode::Instancing);
    draw.ForEachPass(RenderingCommandType::DrawMeshInstanced, command.shaderPass,
                     [&](uint32_t channels, SubProgram* const* chosen) {
                         const GpuProgramParams* stages[kShaderStageCount] = {};
                         bool anyStage = false;
                         for (int32_t slot = kProgramSlotVertex; slot < kProgramSlotCount; ++slot)
                         {
                             // Shifts program slots to stage indices, so the vertex slot lands at
                             // stage 0. Slots below the vertex slot are left out, and an empty
                             // slot gives a null stage.
                             stages[slot - kProgramSlotVertex] = chosen[slot] != nullptr ? chosen[slot]->GetParams() : nullptr;
                             anyStage = anyStage || stages[slot - kProgramSlotVertex] != nullptr;
                         }
                         if (!anyStage)
                             return;
                         // A new batcher for each pass, because the instancing layout is read from
                         // the parameters of that pass's programs.
                         InstancingBatcher batcher;
                         batcher.Prepare(stages);
                         // No instancing buffer in the pass's programs: no layout to draw with.
                         if (batcher.GetMaxInstances() == InstancingBatcher::kUnlimited)
                             return;
                         batcher.SetMaterialData(draw.GetData());
                         // No world matrix is set in this method; the batcher gets the queue, the
                         // instance sheet and the mesh and does the drawing itself.
                         batcher.RenderMeshInstances(m_Device, &m_Queue, instances, InstancedDrawInfo(), *data->mesh,
                                                     command.subMeshIndex, channels, nullptr, -1);
                     });
}

void Executor::DrawMeshInstancedIndirect(const RenderingCommandPayload::DrawMeshInstancedIndirect& command)
{
    const RenderNode* node = nullptr;
    const MeshRenderNodeData* data = MeshNodeOf(command.drawNodeIndex, node);
    if (data == nullptr)
        return;
    const ShaderPropertySheet* sheet = SheetOf(command.propertySheetIndex);
    MaterialDraw draw(m_Context, m_State.GetSharedMaterialData(command.materialIndex),
                      m_State.GetShader(command.materialIndex));
    // Enabled after the MaterialDraw saved the keywords, so this one also ends with the command.
    m_Context.keywords.Enable(kKeywordProceduralInstancingOn);
    // Looked up once for all passes. A null result is reported inside the lambda, so the message
    // appears only when a pass was applied and the mesh's buffers were set up.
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
                         // Only the topology is taken from the mesh's range; the counts are read
                         // from the argument buffer, starting at the command's offset.
                         m_Device.DrawBuffersIndirect(buffers.streams.indexBuffer, buffers.range.topology,
                                                      buffers.streams.vertexBuffers, buffers.streams.strides,
                                                      buffers.streams.streamCount, arguments,
                                                      static_cast<uint32_t>(command.argumentOffset), buffers.declaration);
                     });
}

// Returns whether the kind belongs to the draws, not whether something was drawn. Run goes on to
// the next family only on false.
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
        // A local copy that the lambda captures by reference; this holds because DrawProcedural
        // calls the lambda before it returns and doesn't keep it.
        const auto command = Read<RenderingCommandPayload::DrawProcedural>(payload);
        DrawProcedural(kind, command, [&](GfxPrimitiveType topology) {
            DrawUtil::DrawProcedural(topology, command.vertexCount, command.instanceCount);
        });
        break;
    }
    case RenderingCommandType::DrawProceduralIndexed:
    {
        const auto command = Read<RenderingCommandPayload::DrawProceduralIndexed>(payload);
        DrawProcedural(kind, command, [&](GfxPrimitiveType topology) {
            // Without an index buffer the index count serves as the vertex count: 36 indices
            // become a plain draw of 36 vertices.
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
            // The command carries a raw buffer number, which is wrapped as a compute buffer ID for
            // the draw call.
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
} // namespace RenderingCommandBufferExecuteCpp
