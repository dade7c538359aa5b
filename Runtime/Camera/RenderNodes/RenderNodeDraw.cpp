/*
 * Draws mesh render nodes and holds the small device helpers used around them. Setup puts a data
 * record and three callbacks on a node; the draw callback turns that record into one device draw,
 * and the clean-up callback gives back the references the node holds. Runs of nodes are gathered
 * into blocks where the draw needs nothing else from the device, and are otherwise drawn one by
 * one in the same order. DrawRenderNodeMaterials applies a pass per material slot through the
 * installed applier, then calls the node's draw callback. The sprite helpers at the end stand
 * apart from this path.
 */
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"

#include "Runtime/Camera/Batching/RenderMultipleMeshes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDrawRun.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>

namespace RenderNodeDrawCpp
{
// Plain statics without a lock: the applier and its data are written one after the other, so they
// must not be replaced while another thread draws.
RenderNodePassApplier s_PassApplier = nullptr;
void* s_PassApplierData = nullptr;

void IssueDraw(GfxDevice& device, const MeshDrawBuffers& buffers)
{
    device.DrawBuffers(buffers.streams.indexBuffer, buffers.range.topology, buffers.streams.vertexBuffers,
                       buffers.streams.strides, buffers.streams.streamCount, &buffers.range, 1, buffers.declaration);
}
} // namespace RenderNodeDrawCpp

bool IsTessellationStageActive(GfxDevice& device)
{
    // Asks about the programs active at this moment, so the pass has to be applied before the
    // call. Either stage is enough to select the tessellated ranges.
    return device.HasActiveProgramStage(ShaderStage::Hull) || device.HasActiveProgramStage(ShaderStage::Domain);
}

const ShaderPropertySheet* GetRenderNodeCustomProps(const RenderNode& node, int32_t subMeshIndex)
{
    // Without the flag the pointer is the sheet itself, shared by all sub-meshes; with it, the
    // pointer is an array with one entry per material slot. Reading one form as the other would be
    // a wrong cast.
    if ((node.customPropertiesFlags & kRenderNodeSeveralCustomProperties) == 0)
        return static_cast<const ShaderPropertySheet*>(node.customProperties);
    // Turns the sub-mesh back into a material slot. With first sub-mesh 4 and 3 materials,
    // sub-mesh 5 reads entry 1, while 7 gives entry 3 and so no sheet.
    const int32_t entry = subMeshIndex - node.staticBatchFirstSubMesh;
    if (node.customProperties == nullptr || entry < 0 || entry >= node.materialCount)
        return nullptr;
    return static_cast<const RenderNodeCustomProperties*>(node.customProperties)[entry].sheet;
}

void SetupRenderNodeCustomProps(GfxDevice& device, const RenderNode& node, int32_t subMeshIndex)
{
    if (const ShaderPropertySheet* sheet = GetRenderNodeCustomProps(node, subMeshIndex))
        device.ApplyPropertySheetShared(*sheet);
}

namespace RenderNodeDrawCpp
{
void ReleaseSharedMeshReferences(const void* object, int32_t count)
{
    // The queue passes objects as const, but changing the count needs a mutable one. The count
    // lets many nodes' references go in one step.
    const_cast<SharedMeshData*>(static_cast<const SharedMeshData*>(object))->Release(count);
}
} // namespace RenderNodeDrawCpp

// Gives back the node's three references, then resets the record. The reset has to come last,
// because the drops read their pointers from it.
void MeshRenderNodeCleanup(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    MeshRenderNodeData* data = static_cast<MeshRenderNodeData*>(node.customData);
    if (data == nullptr)
        return;
    // Nodes of one mesh share its records and geometry block: a clear steps each counter once for all.
    queue.DropNodeReference(data->mesh, &ReleaseSharedObjectReferences<MeshRenderingData>);
    queue.DropNodeReference(data->additionalStreams, &ReleaseSharedObjectReferences<MeshRenderingData>);
    queue.DropNodeReference(data->sharedMesh, &RenderNodeDrawCpp::ReleaseSharedMeshReferences);
    *data = MeshRenderNodeData();
}

// Sets no world matrix: the device must already have the node's, as DrawMeshRenderNodeRun arranges
// before it calls this.
void MeshRenderNodeDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels, int32_t subMeshIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const MeshRenderNodeData* data = static_cast<const MeshRenderNodeData*>(node.customData);
    if (data == nullptr || data->mesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    MeshDrawBuffers buffers;
    if (!data->mesh->SetupDrawBuffers(device, vertexChannels, subMeshIndex, IsTessellationStageActive(device),
                                      data->additionalStreams, buffers))
        return;
    // Applied only once the buffers are known to be usable, so a node that draws nothing leaves no
    // properties behind on the device.
    SetupRenderNodeCustomProps(device, node, subMeshIndex);
    RenderNodeDrawCpp::IssueDraw(device, buffers);
}

namespace RenderNodeDrawCpp
{
// The run's block: draws handed to the device together, their buffers beside them.
constexpr uint32_t kRunBlockDraws = 32;

// The node's draw as the run takes it: false where its draw calls the device for more than the draw
// or draws nothing.
bool PrepareRunDraw(const RenderNode& node, uint32_t vertexChannels, int32_t subMeshIndex, bool tessellationActive,
                    GfxDevice& device, MeshDrawBuffers& buffers)
{
    const MeshRenderNodeData* data = static_cast<const MeshRenderNodeData*>(node.customData);
    // A property sheet must be applied to the device between draws, which a recorded draw cannot
    // express, so such a node is refused here and takes the single-draw path.
    if (data == nullptr || data->mesh == nullptr || GetRenderNodeCustomProps(node, subMeshIndex) != nullptr)
        return false;
    const uint32_t available = data->mesh->GetChannelMask() |
                               (data->additionalStreams != nullptr ? data->additionalStreams->GetChannelMask() : 0u);
    // Without a missing channel the set-up reads the device for nothing.
    return !NeedsDefaultStream(vertexChannels, available) &&
           data->mesh->SetupDrawBuffers(device, vertexChannels, subMeshIndex, tessellationActive,
                                        data->additionalStreams, buffers);
}
} // namespace RenderNodeDrawCpp

// Collects up to 32 draws before handing them over: 70 plain entries go out as 32, 32 and 6. An
// entry that cannot be recorded first flushes what is pending, then draws alone.
void DrawMeshRenderNodeRun(GfxDevice& device, GfxDrawRun& run, const RenderNodeQueue& queue,
                           const RenderNodeRunEntry* entries, uint32_t count, uint32_t vertexChannels)
{
    using namespace RenderNodeDrawCpp;
    // The draws point into these buffers, so both arrays share an index, and a slot is reused only
    // after RecordDraws has returned for it.
    MeshDrawBuffers buffers[kRunBlockDraws];
    GfxDrawRun::Draw draws[kRunBlockDraws];
    uint32_t pending = 0;
    // No program changes within a run.
    const bool tessellation = IsTessellationStageActive(device);
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(entries[i].nodeIndex);
        // The slot is claimed only by the increment below; after a refusal the next entry writes
        // over it.
        MeshDrawBuffers& drawn = buffers[pending];
        if (!PrepareRunDraw(node, vertexChannels, entries[i].subMeshIndex, tessellation, device, drawn))
        {
            // Earlier entries go to the run before this node touches the device, which keeps the
            // queue's order.
            if (pending != 0)
                run.RecordDraws(draws, pending);
            pending = 0;
            // The draw callback relies on the matrix already being set; recorded draws carry their
            // own instead.
            device.SetWorldMatrix(node.localToWorld);
            MeshRenderNodeDraw(queue, entries[i].nodeIndex, vertexChannels, entries[i].subMeshIndex);
            continue;
        }
        GfxDrawRun::Draw& draw = draws[pending];
        // Points at the matrix inside the node, so the node must stay in place until the block is
        // recorded.
        draw.worldMatrix = &node.localToWorld;
        draw.indexBuffer = drawn.streams.indexBuffer;
        draw.topology = drawn.range.topology;
        draw.vertexBuffers = drawn.streams.vertexBuffers;
        draw.strides = drawn.streams.strides;
        draw.streamCount = drawn.streams.streamCount;
        draw.range = &drawn.range;
        draw.declaration = drawn.declaration;
        if (++pending == kRunBlockDraws)
        {
            run.RecordDraws(draws, pending);
            pending = 0;
        }
    }
    // Hands over the last, partly filled block; without it up to 31 draws would be lost.
    if (pending != 0)
        run.RecordDraws(draws, pending);
}

namespace RenderNodeDrawCpp
{
void AddSharedMeshReferences(const void* object, int32_t count)
{
    const_cast<SharedMeshData*>(static_cast<const SharedMeshData*>(object))->Acquire(count);
}

// The node's mesh data and callbacks; the caller has taken the references.
void FillMeshRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, MeshRenderingData* mesh,
                        MeshRenderingData* additionalStreams, SharedMeshData* sharedMesh)
{
    // The record lives in the cursor's memory, so the clean-up resets it and does not free it.
    MeshRenderNodeData* data = static_cast<MeshRenderNodeData*>(cursor.Allocate(sizeof(MeshRenderNodeData)));
    data->mesh = mesh;
    data->additionalStreams = additionalStreams;
    data->sharedMesh = sharedMesh;
    node.customData = data;
    node.drawCallback = &MeshRenderNodeDraw;
    node.batchedDrawCallback = &RenderMultipleMeshes;
    // This callback balances the references, so each node filled here must own one to each object
    // it was given.
    node.cleanupCallback = &MeshRenderNodeCleanup;
}
} // namespace RenderNodeDrawCpp

// Takes all three references itself, the one to the geometry block included, so the caller keeps
// its own.
void SetupMeshRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, MeshRenderingData* mesh,
                         MeshRenderingData* additionalStreams, const SharedMeshData& sharedMesh)
{
    cursor.TakeReference(&sharedMesh, &RenderNodeDrawCpp::AddSharedMeshReferences);
    // Renderers of one mesh share its records, so the batch counts them once for many nodes.
    cursor.TakeSharedReference(mesh);
    cursor.TakeSharedReference(additionalStreams);
    // The block is stored as mutable because the clean-up later lowers its count.
    RenderNodeDrawCpp::FillMeshRenderNode(cursor, node, mesh, additionalStreams, const_cast<SharedMeshData*>(&sharedMesh));
}

// Takes no reference to sharedMesh: the caller must already have taken one for this node, and the
// node's clean-up releases it. Passing a borrowed pointer would drop one count too many.
void SetupMeshRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, MeshRenderingData* mesh,
                         MeshRenderingData* additionalStreams, SharedMeshData* sharedMesh)
{
    cursor.TakeSharedReference(mesh);
    cursor.TakeSharedReference(additionalStreams);
    RenderNodeDrawCpp::FillMeshRenderNode(cursor, node, mesh, additionalStreams, sharedMesh);
}

// A null applier does not stop drawing: DrawRenderNodeMaterials then draws every slot with
// whatever pass the device already has.
void SetRenderNodePassApplier(RenderNodePassApplier applier, void* userData)
{
    RenderNodeDrawCpp::s_PassApplier = applier;
    RenderNodeDrawCpp::s_PassApplierData = userData;
}

// In a static batch the node's sub-meshes start part-way into the combined mesh: with first
// sub-mesh 6, slot 2 is sub-mesh 8. Outside a batch the slot is the sub-mesh.
int32_t GetRenderNodeSubMeshForMaterial(const RenderNode& node, int32_t materialSlot)
{
    return node.staticBatchSubMeshCount != 0 ? node.staticBatchFirstSubMesh + materialSlot : materialSlot;
}

void DrawRenderNodeMaterials(GfxDevice& device, const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels)
{
    using namespace RenderNodeDrawCpp;
    const RenderNode& node = queue.GetNode(nodeIndex);
    if (node.drawCallback == nullptr)
        return;
    int32_t slots = node.materialCount;
    // A batched node must not run into its neighbours' sub-meshes: 5 materials over 3 batched
    // sub-meshes draw 3 slots. Outside a batch, slots beyond a mesh node's last sub-mesh draw that
    // last one again, through the clamp in SetupDrawBuffers.
    if (node.staticBatchSubMeshCount != 0)
        slots = std::min<int32_t>(slots, node.staticBatchSubMeshCount);
    for (int32_t slot = 0; slot < slots; ++slot)
    {
        // Runs before the draw because the callback looks at the active program stages to choose
        // its range. A refusal skips this slot only.
        if (s_PassApplier != nullptr && !s_PassApplier(device, node, slot, s_PassApplierData))
            continue;
        node.drawCallback(queue, nodeIndex, vertexChannels, GetRenderNodeSubMeshForMaterial(node, slot));
    }
}

// Draws straight from the mesh with no node or snapshot, so streams and declaration are fetched
// from it on each call. World matrix and properties are left as the caller set them.
void DrawMeshSubMeshImmediate(GfxDevice& device, uint32_t vertexChannels, Mesh& mesh, int32_t subMeshIndex,
                              Mesh* additionalStreams)
{
    MeshVertexStreams streams;
    if (!mesh.GetVertexBufferStreams(device, streams, additionalStreams))
        return;
    uint32_t available = mesh.GetSharedMeshData().m_VertexData.GetChannelMask();
    if (additionalStreams != nullptr)
        available |= additionalStreams->GetSharedMeshData().m_VertexData.GetChannelMask();
    AddDefaultStream(device, streams.vertexBuffers, streams.strides, streams.streamCount, MeshVertexStreams::kMaxStreams,
                     static_cast<uint32_t>(mesh.GetVertexCount()), vertexChannels, available);
    VertexDeclaration* declaration = mesh.GetVertexFormatForChannels(device, vertexChannels, additionalStreams);
    if (streams.streamCount == 0)
        return;
    // Keeps the clamp's bounds in order for a mesh without sub-meshes, which leaves just below.
    const int32_t last = std::max(mesh.GetSubMeshCount() - 1, 0);
    const int32_t index = std::clamp(subMeshIndex, 0, last);
    if (mesh.GetSubMeshCount() == 0)
        return;
    const SubMeshDrawRange range = mesh.GetSubMeshDrawRange(index, IsTessellationStageActive(device));
    // An empty sub-mesh issues no device call.
    if (range.indexCount == 0 && range.vertexCount == 0)
        return;
    MeshDrawBuffers buffers;
    buffers.streams = streams;
    buffers.declaration = declaration;
    buffers.range = ToDrawBuffersRange(range);
    RenderNodeDrawCpp::IssueDraw(device, buffers);
}

DeviceStencilState* CreateSpriteMaskStencilState(GfxDevice& device, int32_t maskInteraction)
{
    // Values outside the known interactions get null instead of a state, so the caller has to be
    // ready for it.
    if (maskInteraction < 0 || maskInteraction >= kSpriteMaskInteractionCount)
        return nullptr;
    StencilStateDesc desc;
    desc.readMask = 255;
    if (maskInteraction == 0)
    {
        desc.stencilEnable = false;
        desc.writeMask = 255;
        desc.front.func = CompareFunction::Always;
    }
    else
    {
        // Drawn with reference 1: where the stored value is at least 1, or where it is 0.
        desc.stencilEnable = true;
        // Sprites only test the mask; with no bits writable, the stored values stay intact for the
        // sprites drawn after them.
        desc.writeMask = 0;
        desc.front.func = maskInteraction == 1 ? CompareFunction::LessEqual : CompareFunction::Greater;
    }
    // Copied after the function is chosen, so both faces test alike and a sprite flipped by a
    // negative scale is masked the same way.
    desc.back = desc.front;
    return device.CreateStencilState(desc);
}

void ApplySpriteMaskStencilState(GfxDevice& device, const DeviceStencilState* state)
{
    // The reference 1 belongs to the comparisons chosen in CreateSpriteMaskStencilState; another
    // value would move their threshold.
    device.SetStencilState(state, 1);
}

ColorRGBA32 ConvertSpriteColorToColor32(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != 1)
        return ToColorRGBA32(color);
    // Converts while the channels are still floats, before they are packed into bytes, so rounding
    // happens once. Alpha is coverage, not light, and passes through unchanged.
    return ToColorRGBA32(
        ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a));
}

void ResizeSpriteVertices(VertexData& vertices, uint32_t vertexCount)
{
    const uint32_t keep = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::UV0);
    const uint32_t present = vertices.GetChannelMask();
    // The two masks are the channels to add and the channels to drop. Vertices with position and
    // normal gain UV0 and lose the normal; position is in neither mask.
    vertices.Resize(vertexCount, keep & ~present, present & ~keep, kDefaultChannelOrder, kDefaultChannelFormats);
}

void ResizeSpriteIndices(dynamic_array<uint16_t>& indices, uint32_t indexCount)
{
    // Indices added by growing start at 0, so they refer to the first vertex until the caller
    // fills them.
    indices.resize_initialized(indexCount, 0);
}
