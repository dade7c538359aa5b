/*
 * Turns sprite render nodes into triangle draws whose vertices are transformed, flipped and
 * coloured on the CPU. SetupSpriteRenderNode fills a node's data and callbacks; at draw time
 * DrawSpriteNodes gathers node indices, PlanSpriteDrawRuns cuts them into runs of neighbours that
 * can share state, and DrawSpriteNodesWithSettings sends each run to DrawSpriteBatch or
 * DrawSingleSprite. Batches are filled by geometry jobs writing into dynamic buffer chunks, so a
 * batch holds its own references to meshes and deformed vertices, separate from those
 * CleanupSpriteNode drops for the node. The draw settings and the atomic snapping step are the
 * state shared between calls.
 */
#include "Runtime/Renderers/2D/Renderer/SpriteRendererJobs.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/Batching/InstancingProps.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace SpriteRendererJobsCpp
{
// Sizes the fixed arrays of BatchBlock, so it bounds how many jobs one draw can be split into;
// sprites left over go to a further draw.
constexpr uint32_t kMaxJobsPerDraw = 88;
// Floor for the index count at which a job is closed. With quads of 6 indices, 666 sprites give
// 3996 and the 667th takes the job to 4002 and closes it, unless the sprite limit per job is
// reached first.
constexpr uint32_t kMinJobIndexThreshold = 4000;

SpriteDrawSettings s_Settings;
// Read by node preparation on job workers while the main thread may set it.
std::atomic<float> s_SnapStep{0.0f};

// The stencil state of a mask interaction (the device keeps one state per description).
const DeviceStencilState* GetMaskState(GfxDevice& device, int32_t maskInteraction)
{
    return CreateSpriteMaskStencilState(device, maskInteraction);
}

// The layout must match the bytes WriteSpriteVertices writes: three position floats at 0, four
// colour bytes at 12 and two texture coordinate floats at 16, ending at byte 24. A change to one
// needs the same change in the other and in kSpriteVertexStride.
VertexDeclaration* GetSpriteVertexDeclaration(GfxDevice& device)
{
    VertexChannelsInfo channels{};
    channels.channels[static_cast<int32_t>(VertexAttribute::Position)] =
        ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[static_cast<int32_t>(VertexAttribute::Color)] =
        ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
    channels.channels[static_cast<int32_t>(VertexAttribute::UV0)] =
        ChannelInfo{0, 16, static_cast<uint8_t>(VertexFormat::Float32), 2};
    return device.GetVertexDeclaration(channels);
}

// The cast is unchecked: it holds only for nodes whose customData was set by SetupSpriteRenderNode
// and has not been cleared.
const SpriteNodeData& NodeData(const RenderNode& node)
{
    return *static_cast<const SpriteNodeData*>(node.customData);
}

uint32_t PackedColor(const SpriteNodeData& data)
{
    return ConvertSpriteColorToColor32(data.color).GetUInt32();
}

// The channel layout batched sprites must share: the source's channels and the texture coordinate's format.
struct SourceLayout
{
    uint32_t channels = 0;
    VertexChannelFormat uv;
    friend bool operator==(const SourceLayout&, const SourceLayout&) = default;
};

// Blend weights and indices are masked out because the written vertices carry neither, so two
// meshes that differ only in those channels can still share a batch.
SourceLayout GetSourceLayout(const SharedMeshData& mesh)
{
    const VertexData& vertices = mesh.m_VertexData;
    SourceLayout layout;
    layout.channels = vertices.GetChannelMask() &
                      ~(ChannelBit(VertexAttribute::BlendWeights) | ChannelBit(VertexAttribute::BlendIndices));
    const ChannelInfo& uv = vertices.GetChannel(VertexAttribute::UV0);
    layout.uv = VertexChannelFormat{uv.format, uv.dimension};
    return layout;
}

// One job: a run of sprites and the batch's vertex index its first vertex lands at.
struct BatchJob
{
    uint32_t firstSprite = 0;
    uint32_t spriteCount = 0;
    uint32_t baseVertex = 0;
};

// A draw's jobs, found from the descriptor array the device hands each job.
struct BatchBlock
{
    SpriteBatchEntry* sprites = nullptr;
    uint32_t spriteCount = 0;
    BatchJob jobs[kMaxJobsPerDraw];
    DynamicVBOGeometryJobDescriptor descriptors[kMaxJobsPerDraw];
};

// Steps back from the descriptor array to the block that contains it, since the callbacks receive
// no other pointer. The argument must be the start of the array, not the address of a later
// descriptor, or the computed block is wrong.
BatchBlock& BlockOf(DynamicVBOGeometryJobDescriptor* descriptors)
{
    return *reinterpret_cast<BatchBlock*>(reinterpret_cast<uint8_t*>(descriptors) - offsetof(BatchBlock, descriptors));
}

// Each job reads its own run of the shared sprite array and writes to its own descriptor's memory,
// so the jobs of a draw need no lock between them. The base vertex only shifts index values; the
// vertex pointer already addresses the job's own part.
void SpriteGeometryJob(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index)
{
    BatchBlock& block = BlockOf(descriptors);
    const BatchJob& job = block.jobs[index];
    const DynamicVBOGeometryJobDescriptor& out = descriptors[index];
    if (out.vertexData == nullptr || out.indexData == nullptr)
        return;
    WriteSpriteBatch(block.sprites + job.firstSprite, job.spriteCount, job.baseVertex,
                     static_cast<uint8_t*>(out.vertexData), static_cast<uint16_t*>(out.indexData));
}

void ReleaseMeshReferences(const void* mesh, int32_t count)
{
    const_cast<SharedMeshData*>(static_cast<const SharedMeshData*>(mesh))->Release(count);
}

// Runs once per block, either after the device's jobs or straight from DrawSpriteBatch when
// nothing was scheduled. It drops the references taken for the entries and then frees the sprite
// array and the block, so neither may be used afterwards.
void SpriteGeometryJobCleanup(DynamicVBOGeometryJobDescriptor* descriptors)
{
    BatchBlock& block = BlockOf(descriptors);
    {
        // The batch's sprites share a few meshes: each counter takes one atomic step.
        RenderNodeReferenceBatch releases;
        for (uint32_t i = 0; i < block.spriteCount; ++i)
        {
            releases.Add(block.sprites[i].mesh, &ReleaseMeshReferences);
            if (block.sprites[i].deformed != nullptr)
                releases.Add(block.sprites[i].deformed, &ReleaseSharedObjectReferences<SpriteDeformedVertices>);
        }
    }
    // The entries are freed without running destructors, so SpriteBatchEntry must not come to own
    // anything that needs one. The block was made with placement new, hence its explicit
    // destructor call before the memory goes back.
    QUARN_FREE(kMemTempJobAlloc, block.sprites);
    block.~BatchBlock();
    QUARN_FREE(kMemTempJobAlloc, &block);
}

// Indices count from the first vertex of the chunk, and baseVertex moves them to where the chunk
// lies in the buffer. With a stride of 24, a chunk at byte 4800 gives base vertex 200; the
// division is exact only when the offset is a multiple of the stride. The index position stays in
// bytes.
DrawBuffersRange ChunkRange(const DynamicVBOChunk& vertices, const DynamicVBOChunk& indices, uint32_t vertexCount,
                            uint32_t indexCount)
{
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType::Triangles;
    range.firstIndexByte = indices.offset;
    range.indexCount = indexCount;
    range.baseVertex = vertices.offset / kSpriteVertexStride;
    range.vertexCount = vertexCount;
    return range;
}

// The white colour and unflipped "_Flip" the sprite shader reads: both are baked into the vertices.
void ApplyBakedProperties(GfxDevice& device)
{
    static const int32_t rendererColor = FastPropertyName::ToID("_RendererColor");
    static const int32_t flip = FastPropertyName::ToID("_Flip");
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(rendererColor, Vector4f(1.0f, 1.0f, 1.0f, 1.0f), 0);
    sheet.SetVector(flip, Vector4f(1.0f, 1.0f, 0.0f, 0.0f), 0);
    device.ApplyPropertySheet(sheet);
}

void ApplyMask(GfxDevice& device, int32_t maskInteraction)
{
    if (maskInteraction != 0)
        ApplySpriteMaskStencilState(device, GetMaskState(device, maskInteraction));
}

void ApplyPropertyBlock(GfxDevice& device, const SpriteNodeData& data)
{
    if (data.propertyBlock != nullptr)
        device.ApplyPropertySheet(*data.propertyBlock);
}

// Draws nodes [first, first + count) of the list as batches of at most kMaxJobsPerDraw jobs.
void DrawSpriteBatch(GfxDevice& device, const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t count)
{
    const uint32_t workers = static_cast<uint32_t>(std::max(GetJobWorkerCount(), 1));
    // Spreads a full batch's indices over the workers, but never makes the target so small that
    // scheduling a job costs more than its work. A job may pass the threshold by part of one
    // sprite, because sprites are not split.
    const uint32_t jobThreshold = std::max(kSpriteBatchIndexLimit / workers, kMinJobIndexThreshold);
    VertexDeclaration* declaration = GetSpriteVertexDeclaration(device);
    uint32_t used = 0;
    // The entries' references, counted per mesh and added before any job can drop them.
    RenderNodeReferenceBatch taken;
    while (used < count)
    {
        auto* block = new (QUARN_MALLOC(kMemTempJobAlloc, sizeof(BatchBlock))) BatchBlock();
        // A draw holds at most kMaxJobsPerDraw jobs of kSpriteBatchJobSprites sprites each.
        const uint32_t capacity = std::min(count - used, kMaxJobsPerDraw * kSpriteBatchJobSprites);
        // Raw memory: each entry is constructed in place when its sprite is accepted, and
        // spriteCount says how many exist.
        block->sprites = static_cast<SpriteBatchEntry*>(QUARN_MALLOC(kMemTempJobAlloc, sizeof(SpriteBatchEntry) * capacity));
        uint32_t jobCount = 0;
        uint32_t vertexTotal = 0;
        uint32_t indexTotal = 0;
        bool open = false;
        while (used < count)
        {
            const RenderNode& node = queue.GetNode(nodeIndices[used]);
            const SpriteNodeData& data = NodeData(node);
            const uint32_t vertexCount = data.mesh->m_VertexData.GetVertexCount();
            const uint32_t indexCount = data.mesh->GetIndexCount();
            // Both totals are tested before the sprite is added, so a rejected sprite is left for
            // the next draw. The index total must stay strictly below its limit, while the vertex
            // total may equal its own. PlanSpriteDrawRuns uses the same comparisons, and the two
            // should be changed together.
            if (indexTotal + indexCount >= kSpriteBatchIndexLimit || vertexTotal + vertexCount > kSpriteBatchMaxVertices)
                break;
            if (!open)
            {
                // Leaving here keeps the current sprite unconsumed: the outer loop starts a new
                // block with it.
                if (jobCount == kMaxJobsPerDraw)
                    break;
                // The job starts at the next free sprite entry and at the number of vertices
                // already in the draw. If the first job took 100 sprites of 4 vertices, the second
                // begins at sprite 100 with base vertex 400.
                block->jobs[jobCount] = BatchJob{block->spriteCount, 0, vertexTotal};
                open = true;
                ++jobCount;
            }
            SpriteBatchEntry& sprite = *new (&block->sprites[block->spriteCount++]) SpriteBatchEntry();
            sprite.matrix = node.localToWorld;
            sprite.mesh = data.mesh;
            taken.Add(data.mesh, &AcquireSpriteMeshReferences);
            sprite.deformed = data.deformed;
            if (data.deformed != nullptr)
                taken.Add(data.deformed, &AddSharedObjectReferences<SpriteDeformedVertices>);
            sprite.packedColor = PackedColor(data);
            sprite.vertexCount = vertexCount;
            sprite.indexCount = indexCount;
            sprite.flipX = data.flipX;
            sprite.flipY = data.flipY;
            BatchJob& job = block->jobs[jobCount - 1];
            ++job.spriteCount;
            DynamicVBOGeometryJobDescriptor& d = block->descriptors[jobCount - 1];
            d.vertexCount += vertexCount;
            d.indexCount += indexCount;
            d.vertexStride = kSpriteVertexStride;
            d.indexStride = 2;
            vertexTotal += vertexCount;
            indexTotal += indexCount;
            ++used;
            // Closing the job only makes the next accepted sprite open another. The sprite limit
            // here is what keeps the entries within the capacity allocated above.
            if (d.indexCount >= jobThreshold || job.spriteCount == kSpriteBatchJobSprites)
                open = false;
        }
        // Must come before both the scheduling and the direct cleanup below: either can release
        // the entries' references, and a release ahead of its acquire could drop the last
        // reference to a mesh still in use.
        taken.Flush();
        DynamicVBOChunk vertices;
        DynamicVBOChunk indices;
        if (jobCount == 0 || vertexTotal == 0 || indexTotal == 0 ||
            !BeginDynamicGeometryChunks(device, vertexTotal, kSpriteVertexStride, indexTotal, vertices, indices))
        {
            // No job has been scheduled on this path, so cleanup is called by hand to release the
            // references and free the block. The sprites already counted in used are passed over,
            // which lets the loop move on instead of retrying them.
            block->descriptors[0] = DynamicVBOGeometryJobDescriptor();
            SpriteGeometryJobCleanup(block->descriptors);
            if (jobCount == 0)
                ++used; // a node alone beyond the limits is left out rather than looped on
            continue;
        }
        GeometryJobFence fence = GetGeometryJobTasks().ReserveJobSlot();
        // Hands the block to the jobs, whose cleanup frees it, possibly before this function goes
        // on. Nothing below may read the block; the draw uses only the local totals and chunks.
        device.ScheduleDynamicVBOGeometryJobs(fence, &SpriteGeometryJob, &SpriteGeometryJobCleanup, block->descriptors,
                                              jobCount, &vertices, &indices);
        Matrix4x4f identity;
        identity.SetIdentity();
        // The jobs put every vertex through its node's localToWorld, so the world matrix must be
        // identity or the transform would be applied twice.
        device.SetWorldMatrix(identity);
        const DrawBuffersRange range = ChunkRange(vertices, indices, vertexTotal, indexTotal);
        device.DrawDynamicGeometry(vertices, kSpriteVertexStride, indices, 2, fence, &range, 1, declaration);
    }
}

// Decides whether a sprite may open a batched run. A mesh without indices is refused and takes the
// single path, where DrawSingleSprite returns without drawing.
bool CanStartBatch(const SpriteDrawSettings& settings, const SharedMeshData& mesh)
{
    const uint32_t vertexCount = mesh.m_VertexData.GetVertexCount();
    const uint32_t indexCount = mesh.GetIndexCount();
    return settings.batching && vertexCount <= kSpriteBatchMaxSpriteVertices && indexCount != 0 &&
           indexCount < kSpriteBatchIndexLimit;
}
} // namespace SpriteRendererJobsCpp

// Takes count references in one call, matching the callback form RenderNodeReferenceBatch expects;
// ReleaseMeshReferences is its counterpart. The const_cast is there because the batch passes
// objects as const pointers while counting changes them.
void AcquireSpriteMeshReferences(const void* mesh, int32_t count)
{
    const_cast<SharedMeshData*>(static_cast<const SharedMeshData*>(mesh))->Acquire(count);
}

// Writes one vertex for each vertex of the mesh, so destination needs room for the mesh's vertex
// count times kSpriteVertexStride. Positions come from the deformed record when its count matches
// the mesh and from the mesh otherwise; texture coordinates come from the mesh in both cases.
// Without vertex data nothing is written.
void WriteSpriteVertices(uint8_t* destination, const SharedMeshData& mesh, const Matrix4x4f& matrix,
                         uint32_t packedColor, bool flipX, bool flipY, const SpriteDeformedVertices* deformed)
{
    const VertexData& vertices = mesh.m_VertexData;
    const uint8_t* base = vertices.GetData();
    if (base == nullptr)
        return;
    // Channels are addressed by number here: 0 supplies the positions and 4 the texture
    // coordinates, which are read only when the mesh has UV0.
    const uint32_t positionOffset = vertices.GetChannelOffset(0);
    const uint32_t positionStride = vertices.GetChannelStride(0);
    const bool hasUV = vertices.HasChannel(VertexAttribute::UV0);
    const uint32_t uvOffset = vertices.GetChannelOffset(4);
    const uint32_t uvStride = vertices.GetChannelStride(4);
    const float sx = flipX ? -1.0f : 1.0f;
    const float sy = flipY ? -1.0f : 1.0f;
    // A record of another count is not this mesh's (the node's preparation checks it).
    const Vector3f* replaced =
        deformed != nullptr && deformed->GetCount() == vertices.GetVertexCount() ? deformed->GetPositions() : nullptr;
    for (uint32_t i = 0; i < vertices.GetVertexCount(); ++i)
    {
        float position[3];
        if (replaced != nullptr)
        {
            position[0] = replaced[i].x;
            position[1] = replaced[i].y;
            position[2] = replaced[i].z;
        }
        else
            std::memcpy(position, base + positionOffset + i * positionStride, sizeof(position));
        // The flip negates x or y in the sprite's own space, before the matrix, so it mirrors
        // about the sprite's origin and not the world's. With flipX, a corner at x 2 on a sprite
        // moved by 10 lands at 8, not at -12. Triangle winding is not adjusted for the flip.
        const Vector3f world = matrix.MultiplyPoint3(Vector3f(position[0] * sx, position[1] * sy, position[2]));
        const float out[3] = {world.x, world.y, world.z};
        // Widened to size_t before multiplying, so the byte offset is not limited to 32 bits on
        // 64-bit platforms.
        uint8_t* vertex = destination + static_cast<size_t>(i) * kSpriteVertexStride;
        // Copied with memcpy, as are the reads from the mesh, so neither buffer has to meet the
        // alignment of a float.
        std::memcpy(vertex, out, sizeof(out));
        std::memcpy(vertex + 12, &packedColor, 4);
        float uv[2] = {0.0f, 0.0f};
        if (hasUV)
            std::memcpy(uv, base + uvOffset + i * uvStride, sizeof(uv));
        std::memcpy(vertex + 16, uv, sizeof(uv));
    }
}

// Takes shared references to the deformed record and a non-empty property block, but none to the
// mesh, although CleanupSpriteNode drops one. The caller therefore has to supply a mesh reference
// that the node can give up.
void SetupSpriteRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, SharedMeshData* mesh,
                           const ColorRGBAf& color, bool flipX, bool flipY, int32_t maskInteraction,
                           const SpriteDeformedVertices* deformed, ShaderPropertySheet* propertyBlock)
{
    auto* data = new (cursor.Allocate(sizeof(SpriteNodeData))) SpriteNodeData();
    data->mesh = mesh;
    data->color = color;
    data->flipX = flipX ? 1 : 0;
    data->flipY = flipY ? 1 : 0;
    data->maskInteraction = maskInteraction;
    cursor.TakeSharedReference(deformed);
    data->deformed = deformed;
    // An empty block is treated like none: pointer and hash keep their defaults, so the sprite can
    // still share a run with sprites that have no block.
    if (propertyBlock != nullptr && propertyBlock->GetPropertyCount() != 0)
    {
        cursor.TakeSharedReference(propertyBlock);
        data->propertyBlock = propertyBlock;
        data->propertyBlockHash = propertyBlock->GetFullHash();
    }
    node.customData = data;
    node.drawCallback = &DrawSpriteNode;
    node.batchedDrawCallback = &DrawSpriteNodes;
    node.cleanupCallback = &CleanupSpriteNode;
    // Deformed sprites get their own draw kind, which lets code that sees only the node's flags
    // tell them apart.
    node.drawFlags = deformed != nullptr ? kSpriteNodeDeformedDrawKind : kSpriteNodeDrawKind;
}

// Copies the positions, so the caller's array need not outlive the call. The count has to equal
// the mesh's vertex count for the record to be used; WriteSpriteVertices falls back to the mesh's
// positions otherwise.
SpriteDeformedVertices* SpriteDeformedVertices::Create(const Vector3f* positions, uint32_t count)
{
    void* memory = AllocateWithLabel(sizeof(SpriteDeformedVertices), kMemSprites, alignof(SpriteDeformedVertices),
                                     __FILE__, __LINE__);
    auto* record = new (memory) SpriteDeformedVertices();
    record->m_Positions.assign(positions, positions + count);
    return record;
}

// Rejects NaN, infinities and negative steps, leaving the stored step unchanged; 0 is accepted and
// turns snapping off. Relaxed order is enough because the step is a single value that publishes no
// other data.
bool SetSpriteSnapStep(float step)
{
    QUARN_FAIL_RETURN_IF(!std::isfinite(step) || step < 0.0f, false,
                         Format("The sprite snapping step %g is not a finite number of 0 or more; the step stays %g", step,
                                SpriteRendererJobsCpp::s_SnapStep.load(std::memory_order_relaxed))
                             .c_str());
    SpriteRendererJobsCpp::s_SnapStep.store(step, std::memory_order_relaxed);
    return true;
}

float GetSpriteSnapStep()
{
    return SpriteRendererJobsCpp::s_SnapStep.load(std::memory_order_relaxed);
}

// Moves the translation, elements 12 to 14 of the matrix, to the nearest multiple of step on each
// axis. With a step of 0.25, 1.3 becomes 5.2 steps, rounds to 5 and gives 1.25; 0.625 is exactly
// 2.5 steps, rounds to the even 2 and gives 0.5.
void SnapSpriteTranslation(Matrix4x4f& matrix, float step)
{
    if (step == 0.0f)
        return;
    for (int axis = 0; axis < 3; ++axis)
    {
        float& t = matrix.m_Data[12 + axis];
        // nearbyint rounds half-way values to even under the default rounding mode.
        const float snapped = std::nearbyint(t / step) * step;
        // Dividing by a very small step can overflow to infinity, and a NaN translation stays NaN;
        // in such cases the axis keeps the value it had.
        if (std::isfinite(snapped))
            t = snapped;
    }
}

// Gives up the node's references through the queue and clears each pointer so the data no longer
// names objects it does not hold. The data block itself is not freed here, as it came from the
// cursor's memory. Batches already scheduled keep their own references.
void CleanupSpriteNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    auto* data = static_cast<SpriteNodeData*>(node.customData);
    if (data == nullptr)
        return;
    using namespace SpriteRendererJobsCpp;
    queue.DropNodeReference(data->mesh, &ReleaseMeshReferences);
    data->mesh = nullptr;
    queue.DropNodeReference(data->deformed, &ReleaseSharedObjectReferences<SpriteDeformedVertices>);
    data->deformed = nullptr;
    queue.DropNodeReference(data->propertyBlock, &ReleaseSharedObjectReferences<ShaderPropertySheet>);
    data->propertyBlock = nullptr;
}

namespace SpriteRendererJobsCpp
{
// One node through a chunk of its own, its vertices transformed by the matrix.
void DrawSingleSprite(GfxDevice* device, const RenderNode& node, const Matrix4x4f& matrix)
{
    const SpriteNodeData& data = NodeData(node);
    const SharedMeshData& mesh = *data.mesh;
    const uint32_t vertexCount = mesh.m_VertexData.GetVertexCount();
    const uint32_t indexCount = mesh.GetIndexCount();
    // An empty mesh draws nothing, so no buffer space is asked for.
    if (vertexCount == 0 || indexCount == 0)
        return;
    DynamicVBOChunk vertices;
    DynamicVBOChunk indices;
    if (!BeginDynamicGeometryChunks(*device, vertexCount, kSpriteVertexStride, indexCount, vertices, indices))
        return;
    void* vertexMemory = device->BeginBufferWrite(vertices.buffer, vertices.offset, vertices.size);
    void* indexMemory = device->BeginBufferWrite(indices.buffer, indices.offset, indices.size);
    if (vertexMemory != nullptr)
        WriteSpriteVertices(static_cast<uint8_t*>(vertexMemory), mesh, matrix, PackedColor(data), data.flipX != 0,
                            data.flipY != 0, data.deformed);
    // Indices are copied unchanged as 16-bit values, because the range's base vertex does the
    // shifting for a lone sprite. WriteSpriteBatch has to rewrite them instead.
    if (indexMemory != nullptr)
        std::memcpy(indexMemory, mesh.m_IndexBuffer.data(), static_cast<size_t>(indexCount) * 2);
    // Both writes are ended even when only one gave memory, with size 0 for the one that did not;
    // only then does the function give up on the draw.
    device->EndBufferWrite(vertices.buffer, vertexMemory != nullptr ? vertices.size : 0);
    device->EndBufferWrite(indices.buffer, indexMemory != nullptr ? indices.size : 0);
    if (vertexMemory == nullptr || indexMemory == nullptr)
        return;
    ApplyPropertyBlock(*device, data);
    SetupRenderNodeCustomProps(*device, node, 0);
    ApplyMask(*device, data.maskInteraction);
    ApplyBakedProperties(*device);
    GfxBuffer* const streams[1] = {vertices.buffer};
    const uint32_t strides[1] = {kSpriteVertexStride};
    const DrawBuffersRange range = ChunkRange(vertices, indices, vertexCount, indexCount);
    device->DrawBuffers(indices.buffer, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1,
                        GetSpriteVertexDeclaration(*device));
}
} // namespace SpriteRendererJobsCpp

// Passes identity, so the vertices stay in the sprite's own space and their placement comes from
// the world matrix the device holds at the call. DrawSpriteNodesWithSettings does the reverse: it
// sets identity on the device and bakes localToWorld into the vertices.
void DrawSpriteNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    SpriteRendererJobsCpp::DrawSingleSprite(device, queue.GetNode(nodeIndex), identity);
}

void DrawSpriteNodes(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t entryCount,
                     uint32_t vertexChannels, const RenderNodeRunContext& context)
{
    // The context's device wins over the global one, so a run given a particular device is drawn
    // on that device.
    GfxDevice* device = context.device != nullptr ? context.device : GetUncheckedGfxDevice();
    if (device == nullptr || entryCount == 0)
        return;
    dynamic_array<uint32_t> nodeIndices(kMemTempAlloc);
    nodeIndices.resize_uninitialized(entryCount);
    for (uint32_t i = 0; i < entryCount; ++i)
        nodeIndices[i] = entries[i].nodeIndex;
    DrawSpriteNodesWithSettings(*device, queue, nodeIndices.data(), entryCount, vertexChannels,
                                SpriteRendererJobsCpp::s_Settings);
}

void RegisterSpriteInstancingSource()
{
    InstancedSpriteSource source;
    source.drawCallback = &DrawSpriteNode;
    // The lambda casts the node's data to SpriteNodeData, so it may be called only for nodes set
    // up as sprites; the draw callback registered beside it is the one those nodes carry. The
    // colour is passed on as floats, without the conversion PackedColor applies.
    source.read = [](const RenderNode& node, Vector4f& colour, bool& flipX, bool& flipY) {
        const SpriteNodeData& data = SpriteRendererJobsCpp::NodeData(node);
        colour = Vector4f(data.color.r, data.color.g, data.color.b, data.color.a);
        flipX = data.flipX != 0;
        flipY = data.flipY != 0;
    };
    SetInstancedSpriteSource(source);
}

// Cuts the list into consecutive runs that cover every node once and in order, so the drawing
// order is kept. For three batchable sprites of which the last has another mask interaction, the
// runs are {0, 2, true} and {2, 1, true}: a lone sprite can still be a batched run. A sprite that
// cannot open a batch gets a run of one with batched false.
void PlanSpriteDrawRuns(const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t nodeCount,
                        const SpriteDrawSettings& settings, dynamic_array<SpriteDrawRun>& runs)
{
    using namespace SpriteRendererJobsCpp;
    runs.clear();
    uint32_t i = 0;
    while (i < nodeCount)
    {
        const SpriteNodeData& first = NodeData(queue.GetNode(nodeIndices[i]));
        if (!CanStartBatch(settings, *first.mesh))
        {
            runs.push_back(SpriteDrawRun{i, 1, false});
            ++i;
            continue;
        }
        const SourceLayout layout = GetSourceLayout(*first.mesh);
        uint32_t vertexTotal = first.mesh->m_VertexData.GetVertexCount();
        uint32_t indexTotal = first.mesh->GetIndexCount();
        uint32_t end = i + 1;
        while (end < nodeCount)
        {
            const SpriteNodeData& next = NodeData(queue.GetNode(nodeIndices[end]));
            const uint32_t vertexCount = next.mesh->m_VertexData.GetVertexCount();
            const uint32_t indexCount = next.mesh->GetIndexCount();
            // Everything a batch shares has to match the first sprite: mask state, property block,
            // compared by hash, and channel layout. The remaining tests keep the totals within one
            // draw's limits. A sprite that fails ends this run and is then considered as the start
            // of the next.
            if (next.maskInteraction != first.maskInteraction || next.propertyBlockHash != first.propertyBlockHash ||
                indexCount == 0 ||
                vertexTotal + vertexCount > kSpriteBatchMaxVertices || indexTotal + indexCount >= kSpriteBatchIndexLimit ||
                !(GetSourceLayout(*next.mesh) == layout))
                break;
            vertexTotal += vertexCount;
            indexTotal += indexCount;
            ++end;
        }
        runs.push_back(SpriteDrawRun{i, end - i, true});
        i = end;
    }
}

void DrawSpriteNodesWithSettings(GfxDevice& device, const RenderNodeQueue& queue, const uint32_t* nodeIndices,
                                 uint32_t nodeCount, uint32_t, const SpriteDrawSettings& settings)
{
    using namespace SpriteRendererJobsCpp;
    if (nodeCount == 0)
        return;
    // State common to the list is set from its first node before any run is drawn. This is why the
    // loop below skips the property block for a batched run starting at 0.
    ApplyPropertyBlock(device, NodeData(queue.GetNode(nodeIndices[0])));
    SetupRenderNodeCustomProps(device, queue.GetNode(nodeIndices[0]), 0);
    ApplyBakedProperties(device);
    dynamic_array<SpriteDrawRun> runs(kMemTempAlloc);
    PlanSpriteDrawRuns(queue, nodeIndices, nodeCount, settings, runs);
    Matrix4x4f identity;
    identity.SetIdentity();
    for (const SpriteDrawRun& run : runs)
    {
        const RenderNode& first = queue.GetNode(nodeIndices[run.first]);
        if (run.batched)
        {
            // Runs split where property blocks differ; each batch draws with its own.
            if (run.first != 0)
                ApplyPropertyBlock(device, NodeData(first));
            ApplyMask(device, NodeData(first).maskInteraction);
            DrawSpriteBatch(device, queue, nodeIndices + run.first, run.count);
        }
        else
        {
            // A batch sets identity itself, but a single sprite does not, and its vertices are
            // also written in world space.
            device.SetWorldMatrix(identity);
            DrawSingleSprite(&device, first, first.localToWorld);
        }
    }
}

// Writes the sprites back to back. Vertices start at the given pointer, while base starts at the
// job's position in the whole draw, so index values fit the draw's shared vertex range. With
// baseVertex 8 and sprites of 4 vertices, index 2 of the second sprite becomes 2 + 12 = 14.
void WriteSpriteBatch(const SpriteBatchEntry* entries, uint32_t count, uint32_t baseVertex, uint8_t* vertices,
                      uint16_t* indices)
{
    uint32_t base = baseVertex;
    for (uint32_t i = 0; i < count; ++i)
    {
        const SpriteBatchEntry& sprite = entries[i];
        WriteSpriteVertices(vertices, *sprite.mesh, sprite.matrix, sprite.packedColor, sprite.flipX != 0,
                            sprite.flipY != 0, sprite.deformed);
        // The pointers advance by the counts stored in the entry, the same ones that sized the
        // job's memory, so they must agree with the mesh's own counts.
        vertices += static_cast<size_t>(sprite.vertexCount) * kSpriteVertexStride;
        const uint8_t* source = sprite.mesh->m_IndexBuffer.data();
        for (uint32_t k = 0; k < sprite.indexCount; ++k)
        {
            uint16_t value;
            std::memcpy(&value, source + 2 * k, 2);
            // The sum is cut to 16 bits, so base plus the largest index must stay below 65536; the
            // vertex limit applied while batches are built is what bounds base.
            indices[k] = static_cast<uint16_t>(value + base);
        }
        indices += sprite.indexCount;
        base += sprite.vertexCount;
    }
}

void SetSpriteDrawSettings(const SpriteDrawSettings& settings)
{
    SpriteRendererJobsCpp::s_Settings = settings;
}

// Returns a reference to the live settings, so a caller that keeps it sees later changes made by
// SetSpriteDrawSettings.
const SpriteDrawSettings& GetSpriteDrawSettings()
{
    return SpriteRendererJobsCpp::s_Settings;
}
