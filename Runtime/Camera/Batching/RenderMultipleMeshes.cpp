/*
 * Walks a run of mesh nodes greedily from its first entry: each step takes the longest stretch
 * that can share a draw and continues behind it, falling back to the node's own callback. Static
 * stretches become index ranges over buffers that already exist. Dynamic stretches are cut into
 * blocks, each a single allocation that geometry jobs read while they write transformed vertices
 * and rebased indices into dynamic chunks. The first entry of a dynamic batch fixes vertex stride,
 * declaration and missing channels, so the stretch has to be checked for matching meshes before it
 * is handed on. A scheduled block belongs to its completion function, and the meshes it points
 * into stay referenced until the device releases them after the draws.
 */
#include "Runtime/Camera/Batching/RenderMultipleMeshes.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BatchGeometry.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace RenderMultipleMeshesCpp
{
using namespace DynamicBatchLimits;

constexpr uint32_t kTexCoordRange = 0xFF8u; // channels 3 (colour) to 11 (the last texture coordinate)
constexpr uint32_t kNormalBit = ChannelBit(VertexAttribute::Normal);
constexpr uint32_t kMirrorBit = 0x4u;       // of a node's transform flags
constexpr uint32_t kStackRangeBytes = 2000; // static-batch ranges live on the stack up to this

// Null stands both for a node without data and for data without a mesh, so callers test one
// pointer before using data->mesh. The sharedMesh member is not covered and needs its own test.
const MeshRenderNodeData* DataOf(const RenderNode& node)
{
    const auto* data = static_cast<const MeshRenderNodeData*>(node.customData);
    return data != nullptr && data->mesh != nullptr ? data : nullptr;
}

// The entry's sub-mesh, clamped to the last; null when the mesh has none.
const SubMesh* SubMeshOf(const SharedMeshData& mesh, int32_t index)
{
    if (mesh.m_SubMeshes.empty())
        return nullptr;
    // With three sub-meshes, index 7 gives the last (2) and index -1 gives the first (0).
    return &mesh.m_SubMeshes[std::clamp<int32_t>(index, 0, static_cast<int32_t>(mesh.m_SubMeshes.size()) - 1)];
}

// Reads the device's current program stages, so the answer holds for the pass that is set up at
// the time of the call.
bool IsTessellationActive(GfxDevice& device)
{
    return device.HasActiveProgramStage(ShaderStage::Hull) || device.HasActiveProgramStage(ShaderStage::Domain);
}

// Looks at stream 0 alone. The result serves as an identity when static entries are compared, and
// null keeps a node out of dynamic batches.
GfxBuffer* VertexBufferOf(const MeshRenderNodeData& data)
{
    return data.mesh->GetStreams().streamCount > 0 ? data.mesh->GetStreams().vertexBuffers[0] : nullptr;
}

// The indices a dynamic batch gets of a sub-mesh of the topology.
uint32_t BatchedIndexCount(GfxPrimitiveType topology, uint32_t indexCount, bool joined)
{
    switch (topology)
    {
    case GfxPrimitiveType::Quads:
        // Each whole quad becomes two triangles: 10 indices hold 2 quads and give 12 indices, and
        // the 2 left over are dropped.
        return indexCount / 4 * 6;
    case GfxPrimitiveType::TriangleStrip:
        // The facing of a strip's triangles alternates with position, so the count is rounded up
        // to even and the following strip starts at an even position. Two more indices link a
        // joined strip to the one before: 5 indices count as 6 alone and as 8 when joined.
        return ((indexCount + 1) & ~1u) + (joined ? 2u : 0u);
    default:
        return indexCount;
    }
}

// The source layout of a mesh for the pass: the block of its present channels within the widened
// texture-coordinate range, read from the stream of the first of them.
struct SourceBlock
{
    uint64_t packed = 0;
    uint32_t channels = 0;
};
SourceBlock BlockOf(const VertexData& vertices, uint32_t widenedMask)
{
    SourceBlock block;
    // Normals and tangents stay out of the block, since the transform flags decide on them.
    // Channels that were asked for but are absent from the mesh drop out here too.
    block.channels = widenedMask & vertices.GetChannelMask() & kTexCoordRange;
    uint32_t bytes = 0;
    int32_t first = -1;
    for (int32_t c = 3; c <= 11; ++c)
        if ((block.channels & (1u << c)) != 0)
        {
            if (first < 0)
                first = c;
            // The sizes are summed without looking at the individual offsets, so the block is
            // right for channels that lie back to back in one stream. CanDynamicBatchMesh asks for
            // the standard layout before a mesh gets this far.
            bytes += vertices.m_Channels[c].GetSize();
        }
    const uint32_t positionStride = vertices.GetChannelStride(static_cast<int32_t>(VertexAttribute::Position));
    if (first < 0)
    {
        // With no channel of the range present, the position stride is all the layout carries.
        block.packed = PackBatchSourceLayout(positionStride, 0, 0, 0);
        return block;
    }
    block.packed = PackBatchSourceLayout(positionStride, vertices.GetChannelStride(first), bytes,
                                         vertices.GetChannelOffset(first));
    return block;
}

// The batched vertices' channels, in the order BatchGeometry.h writes them; missing texture-coordinate
// sets read the nearest lower set the vertices have.
VertexChannelsInfo BatchChannels(const VertexData& vertices, uint32_t widenedMask, uint32_t flags)
{
    using namespace BatchTransformFlags;
    VertexChannelsInfo info{};
    constexpr uint8_t kFloat = static_cast<uint8_t>(VertexFormat::Float32);
    // Running byte position in the output vertex. It must end up agreeing with GetBatchVertexSize,
    // which gives the stride. For example position, normal, a 4-byte colour and a two-float
    // texture coordinate lie at 0, 12, 24 and 28, for 36 bytes in total.
    uint8_t offset = 0;
    info.channels[0] = ChannelInfo{0, offset, kFloat, 3};
    offset += 12;
    if ((flags & kOutputNormal) != 0)
    {
        info.channels[1] = ChannelInfo{0, offset, kFloat, 3};
        offset += 12;
    }
    if ((flags & kOutputTangent) != 0)
    {
        info.channels[2] = ChannelInfo{0, offset, kFloat, 4};
        offset += 16;
    }
    const uint32_t block = widenedMask & vertices.GetChannelMask() & kTexCoordRange;
    for (int32_t c = 3; c <= 11; ++c)
        if ((block & (1u << c)) != 0)
        {
            const ChannelInfo& source = vertices.m_Channels[c];
            info.channels[c] = ChannelInfo{0, offset, source.format, source.GetDimension()};
            offset = static_cast<uint8_t>(offset + source.GetSize());
        }
    // A filled-in colour comes behind the copied block and not at the colour's usual place before
    // the texture coordinates, because the block is taken over as one piece.
    if ((flags & kFillColor) != 0)
    {
        info.channels[3] = ChannelInfo{0, offset, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
        offset += 4;
    }
    // This is the last item of the vertex, so the offset need not advance any more.
    if ((flags & kFillTexCoord0) != 0)
        info.channels[4] = ChannelInfo{0, offset, kFloat, 2};
    // Carries the last present set upwards. If channel 4 is present and 5 is requested but
    // missing, 5 gets the same offset and format as 4 and takes no extra bytes. A requested set
    // with no present one below it stays absent.
    ChannelInfo lastUV = info.channels[4];
    for (int32_t c = 4; c <= 11; ++c)
    {
        if (info.channels[c].IsPresent())
            lastUV = info.channels[c];
        else if ((widenedMask & (1u << c)) != 0 && lastUV.IsPresent())
            info.channels[c] = lastUV;
    }
    return info;
}

// One instance of a dynamic-batch job: where its source lies and how it is transformed.
struct BatchInstance
{
    Matrix4x4f matrix;
    const uint16_t* indices = nullptr; // null when the sub-mesh's first index lies outside the data
    // Start of the mesh's whole vertex data, with firstVertex applied later by the transform. The
    // index pointer differs in that it already points at the sub-mesh's first index. Both point
    // into the mesh's CPU copy, so the mesh must outlive the job.
    const uint8_t* vertices = nullptr;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint64_t sourceLayout = 0;
    uint32_t flags = 0;
};

// One job's share of a block. Its instances are a consecutive slice of the block's instance array,
// which works because the latest job is the one that grows while the block is filled.
struct BatchJob
{
    GfxPrimitiveType topology = GfxPrimitiveType::Triangles;
    // The block is drawn with a single base vertex, so a job's indices have to count from the
    // start of the block and not from the job's own first vertex.
    uint32_t vertexOffset = 0; // of the job's first vertex in the batch
    uint32_t channelMask = 0;
    uint32_t outputStride = 0;
    uint32_t instanceCount = 0;
    BatchInstance* instances = nullptr;
};

// A block's job data, one allocation: this header, the descriptors, the jobs and their instances.
struct BatchBlockHeader
{
    DynamicVBOGeometryJobDescriptor* descriptors = nullptr;
    BatchJob* jobs = nullptr;
    BatchInstance* instances = nullptr;
    uint64_t reserved = 0;
};
static_assert(sizeof(BatchBlockHeader) % alignof(DynamicVBOGeometryJobDescriptor) == 0,
              "the descriptors follow the header directly");

// Job and completion function receive just the descriptor pointer, and stepping back by the
// header's size recovers the rest. This holds only for the descriptors of AllocateBlock, and only
// from the start of the array.
BatchBlockHeader& HeaderOf(DynamicVBOGeometryJobDescriptor* descriptors)
{
    return *reinterpret_cast<BatchBlockHeader*>(reinterpret_cast<uint8_t*>(descriptors) - sizeof(BatchBlockHeader));
}

BatchBlockHeader* AllocateBlock(uint32_t jobs, uint32_t instances)
{
    BatchBlockHeader* header = nullptr;
    BatchAllocator allocator;
    const int64_t root = allocator.AllocateRoot(header, 1, 8);
    // Has to remain the first child: HeaderOf expects the descriptors right behind the header, and
    // placing another array before them would make it compute a wrong address.
    allocator.AllocateChild<DynamicVBOGeometryJobDescriptor>(root, offsetof(BatchBlockHeader, descriptors), jobs);
    allocator.AllocateChild<BatchJob>(root, offsetof(BatchBlockHeader, jobs), jobs);
    allocator.AllocateChild<BatchInstance>(root, offsetof(BatchBlockHeader, instances), instances);
    allocator.Commit(kMemTempJobAlloc);
    // The array pointers are read before the header is constructed, because its member
    // initialisers would otherwise replace them with null. They are then passed back in as the
    // initial values.
    DynamicVBOGeometryJobDescriptor* descriptors = header->descriptors;
    BatchJob* batchJobs = header->jobs;
    BatchInstance* batchInstances = header->instances;
    new (header) BatchBlockHeader{descriptors, batchJobs, batchInstances, 0};
    // The allocation is raw memory, so the elements are constructed in place. The fill loop
    // depends on this, as it adds to the counters without setting them first.
    for (uint32_t i = 0; i < jobs; ++i)
    {
        new (&descriptors[i]) DynamicVBOGeometryJobDescriptor();
        new (&batchJobs[i]) BatchJob();
    }
    for (uint32_t i = 0; i < instances; ++i)
        new (&batchInstances[i]) BatchInstance();
    return header;
}

// A run's node drawn alone, with its own matrix and mirroring.
void DrawAlone(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry& entry, uint32_t channels)
{
    const RenderNode& node = queue.GetNode(entry.nodeIndex);
    if (node.drawCallback == nullptr)
        return;
    // The transform type goes to the device together with the matrix, so a mirrored node keeps its
    // mirroring when it is drawn this way.
    device.SetWorldMatrixAndType(node.localToWorld, static_cast<uint32_t>(node.transformType));
    node.drawCallback(queue, entry.nodeIndex, channels, entry.subMeshIndex);
}

// Whether the entry's mesh can join the dynamic batch that began with `first`.
struct DynamicBatchStart
{
    const SharedMeshData* mesh;
    GfxPrimitiveType topology;
    uint32_t present;
    VertexChannelFormats formats;
};
} // namespace RenderMultipleMeshesCpp

using namespace RenderMultipleMeshesCpp;

// Works from the lowest and highest set bit of the range. For 0x48 (channels 3 and 6) low is 3 and
// high is 6, so the filled part is 0x80 - 0x08 = 0x78. Filling the gaps lets the source be
// described as one block from first to last channel.
uint32_t WidenBatchChannelMask(uint32_t channelMask)
{
    const uint32_t range = channelMask & kTexCoordRange;
    if (range == 0)
        return channelMask;
    const uint32_t low = static_cast<uint32_t>(std::countr_zero(range));
    const uint32_t high = 31u - static_cast<uint32_t>(std::countl_zero(range));
    const uint32_t filled = ((high == 31 ? 0u : (1u << (high + 1))) - (1u << low));
    return channelMask | filled;
}

// Callers pass the widened mask, so channels that were merely filled in count towards the
// attribute limit: 3 channels allow the full 300 vertices, 5 channels allow 180.
bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount, uint32_t baseVertex)
{
    const VertexData& vertices = mesh.m_VertexData;
    // The vertex limit is tested before the multiplication, which keeps the product small. Index
    // format and base vertex matter because the job reads the indices as uint16_t and rebases them
    // from firstVertex alone, with no base vertex of the source taken into account.
    return !mesh.m_IndexBuffer.empty() && vertexCount <= kMaxMeshVertices && vertices.GetData() != nullptr &&
           vertexCount * static_cast<uint32_t>(std::popcount(channelMask)) <= kMaxMeshAttributes &&
           vertices.m_IsStandardLayout && mesh.m_IndexFormat == IndexFormat::UInt16 && baseVertex == 0;
}

void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& worldMatrix, const SharedMeshData& mesh,
                     const MeshDrawBuffers& streams, const RenderNodeRunEntry* entries, uint32_t count)
{
    // SubMeshOf returns null for a mesh without sub-meshes and the loop dereferences its result
    // unchecked. A count of at least one also guarantees that ranges[0] exists at the draw.
    if (count == 0 || mesh.m_SubMeshes.empty())
        return;
    // One matrix serves all the entries, so they must share the transform of the first.
    device.SetWorldMatrixAndType(worldMatrix, 0);
    const bool tessellation = IsTessellationActive(device);
    const size_t bytes = static_cast<size_t>(count) * sizeof(DrawBuffersRange);
    alignas(DrawBuffersRange) uint8_t stack[kStackRangeBytes];
    // Sized for the worst case in which nothing merges and each entry needs a range of its own.
    // Longer runs go to the heap, and the pointer comparison at the end tells which of the two was
    // used.
    DrawBuffersRange* ranges = bytes + alignof(DrawBuffersRange) <= kStackRangeBytes
                                   ? reinterpret_cast<DrawBuffersRange*>(stack)
                                   : static_cast<DrawBuffersRange*>(QUARN_MALLOC(kMemTempAlloc, bytes));
    const uint32_t indexSize = mesh.GetIndexSize();
    int32_t used = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const SubMesh& sub = *SubMeshOf(mesh, entries[i].subMeshIndex);
        // The form drawn: quads from their triangle list, strips from theirs under tessellation.
        GfxPrimitiveType topology = sub.topology;
        uint32_t firstByte = sub.firstByte;
        uint32_t indexCount = sub.indexCount;
        // Quads stay quads under tessellation and strips stay strips without it. The other two
        // combinations switch to the converted triangle list, which has its own first byte and
        // count, so all three values must change together.
        if ((!tessellation && topology == GfxPrimitiveType::Quads) ||
            (tessellation && topology == GfxPrimitiveType::TriangleStrip))
        {
            topology = GfxPrimitiveType::Triangles;
            firstByte = sub.convertedFirstByte;
            indexCount = sub.convertedIndexCount;
        }
        if (used > 0)
        {
            DrawBuffersRange& previous = ranges[used - 1];
            // Strips are left out: run together without linking indices, they would grow extra
            // triangles between the end of one and the start of the next.
            const bool mergeable = topology == GfxPrimitiveType::Triangles || topology == GfxPrimitiveType::Quads;
            // The new range must start at the exact byte where the previous one ends. With 2-byte
            // indices, 30 indices from byte 120 end at 180, so a sub-mesh starting at 180 extends
            // the range and one at 184 opens a new one.
            if (mergeable && topology == previous.topology && sub.baseVertex == previous.baseVertex &&
                previous.firstIndexByte + previous.indexCount * indexSize == firstByte)
            {
                // The end is taken before firstVertex is lowered, or the old count would be added
                // to the new start. Vertices 10 to 29 joined with 5 to 14 give first 5, end 30 and
                // count 25.
                const uint32_t end = std::max(previous.firstVertex + previous.vertexCount, sub.firstVertex + sub.vertexCount);
                previous.indexCount += indexCount;
                previous.firstVertex = std::min(previous.firstVertex, sub.firstVertex);
                previous.vertexCount = end - previous.firstVertex;
                continue;
            }
        }
        DrawBuffersRange& range = ranges[used++];
        range = DrawBuffersRange();
        range.topology = topology;
        range.firstIndexByte = firstByte;
        range.indexCount = indexCount;
        range.baseVertex = sub.baseVertex;
        range.firstVertex = sub.firstVertex;
        range.vertexCount = sub.vertexCount;
        range.instanceCount = 0;
    }
    device.DrawBuffers(streams.streams.indexBuffer, ranges[0].topology, streams.streams.vertexBuffers,
                       streams.streams.strides, streams.streams.streamCount, ranges, used, streams.declaration);
    if (reinterpret_cast<uint8_t*>(ranges) != stack)
        QUARN_FREE(kMemTempAlloc, ranges);
}

// Fills one descriptor's share of the chunks. Jobs of a block share the header read-only and write
// through their own descriptor, so they need no lock between them.
void DynamicBatchGeometryJob(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index)
{
    const BatchBlockHeader& header = HeaderOf(descriptors);
    const BatchJob& job = header.jobs[index];
    const DynamicVBOGeometryJobDescriptor& out = descriptors[index];
    if (out.vertexData == nullptr || out.indexData == nullptr)
        return;
    const bool quads = job.topology == GfxPrimitiveType::Quads;
    const bool strip = job.topology == GfxPrimitiveType::TriangleStrip;
    // Quads become triangles first, into one buffer sized for the largest instance.
    uint16_t* triangles = nullptr;
    // The size is the largest expanded instance and not the sum, since the buffer is reused for
    // one instance after another. If no instance holds a whole quad it stays null; the job's index
    // count is then 0 as well, so nothing finds room below.
    if (quads)
    {
        uint32_t largest = 0;
        for (uint32_t i = 0; i < job.instanceCount; ++i)
            largest = std::max(largest, job.instances[i].indexCount / 4 * 6);
        if (largest != 0)
            triangles = static_cast<uint16_t*>(QUARN_MALLOC(kMemTempAlloc, largest * sizeof(uint16_t)));
    }
    uint16_t* indexWrite = static_cast<uint16_t*>(out.indexData);
    uint16_t* const indexEnd = indexWrite + out.indexCount;
    uint8_t* vertexWrite = static_cast<uint8_t*>(out.vertexData);
    // The instance's first source vertex lands at vertexOffset + written within the block. With a
    // job offset of 100 and 20 vertices already written, the source index equal to firstVertex has
    // to become 120.
    uint32_t written = 0; // vertices
    for (uint32_t i = 0; i < job.instanceCount; ++i)
    {
        const BatchInstance& instance = job.instances[i];
        const uint16_t* source = instance.indices;
        uint32_t count = instance.indexCount;
        if (quads && source != nullptr && triangles != nullptr)
        {
            count = ExpandQuadIndices(source, count, triangles);
            source = triangles;
        }
        if (source != nullptr && count != 0)
        {
            const uint32_t room = static_cast<uint32_t>(indexEnd - indexWrite);
            const uint32_t needed = count + (strip ? 3u : 0u);
            if (needed <= room)
                indexWrite += CopyIndicesWithBaseVertex(indexWrite, source, 0, count, instance.firstVertex,
                                                        job.vertexOffset + written, strip);
        }
        // Runs whether or not the instance's indices were copied. The index totals and vertex
        // offsets were fixed when the block was filled, so leaving out vertices here would shift
        // every later instance against its indices.
        vertexWrite += static_cast<size_t>(TransformBatchVertices(vertexWrite, instance.matrix, instance.vertices,
                                                                  instance.firstVertex, instance.vertexCount,
                                                                  instance.sourceLayout, instance.flags)) *
                       job.outputStride;
        written += instance.vertexCount;
    }
    // Indices an instance could not write repeat the last one: degenerate rather than undefined.
    if (indexWrite < indexEnd)
    {
        // With nothing written there is no last index to repeat, so the job's own first vertex is
        // used, which keeps the value inside the block's vertices.
        const uint16_t pad = indexWrite != static_cast<uint16_t*>(out.indexData) ? indexWrite[-1]
                                                                                 : static_cast<uint16_t>(job.vertexOffset);
        std::fill(indexWrite, indexEnd, pad);
    }
    if (triangles != nullptr)
        QUARN_FREE(kMemTempAlloc, triangles);
}

// Runs as the completion function of scheduled jobs, and directly for a block that was not
// scheduled. Freeing the header frees descriptors, jobs and instances at once, as they share its
// allocation; no destructors are run.
void FreeDynamicBatchJobData(DynamicVBOGeometryJobDescriptor* descriptors)
{
    if (descriptors == nullptr)
        return;
    FreeWithLabel(&HeaderOf(descriptors), kMemTempJobAlloc);
}

void DrawDynamicBatchWithJobs(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* entries,
                              uint32_t count, uint32_t channelMask, uint32_t presentChannels,
                              const VertexChannelFormats& sourceFormat, GfxPrimitiveType topology)
{
    if (count == 0)
        return;
    const MeshRenderNodeData* firstData = DataOf(queue.GetNode(entries[0].nodeIndex));
    if (firstData == nullptr || firstData->sharedMesh == nullptr)
        return;
    const VertexData& firstVertices = firstData->sharedMesh->m_VertexData;
    // Computed once for all entries, which is valid because the caller admits only meshes with the
    // same present channels within the widened mask.
    const uint32_t missing = GetMissingDefaultChannels(channelMask, presentChannels);
    const uint32_t baseFlags = MakeBatchTransformFlags(missing, channelMask, presentChannels, 0);
    const SourceBlock firstBlock = BlockOf(firstVertices, channelMask);
    const uint32_t stride = GetBatchVertexSize(firstBlock.packed, baseFlags);
    VertexDeclaration* declaration = device.GetVertexDeclaration(BatchChannels(firstVertices, channelMask, baseFlags));
    const uint32_t workers = static_cast<uint32_t>(std::max(GetJobWorkerCount(), 1));
    // Spreads a full batch over the workers without making jobs too small: 4 workers give 8000
    // indices per job, while 16 would give 2000 and are raised to 4000.
    const uint32_t budget = std::max(kMaxBatchIndices / workers, kMinJobIndexBudget);
    const bool strips = topology == GfxPrimitiveType::TriangleStrip;
    static_cast<void>(sourceFormat);

    // One element per Acquire, so the release loop at the end balances them exactly. A mesh is
    // acquired once per stretch of equal meshes: the order A, A, B, A holds A twice and B once.
    dynamic_array<SharedMeshData*> held(kMemTempAlloc);
    const SharedMeshData* previousMesh = nullptr;
    uint32_t cursor = 0;
    // Each pass fills, schedules and draws one block. The cursor carries over, so entries that did
    // not fit start the next block.
    while (cursor < count)
    {
        const uint32_t remaining = count - cursor;
        const uint32_t jobCapacity = std::min(kMaxJobsPerBlock, remaining);
        // A block holds at most 88 x 64 = 5632 instances. For 200 remaining entries it is
        // allocated with 88 jobs and 200 instances.
        const uint32_t instanceCapacity = std::min(remaining, kMaxJobsPerBlock * kMaxInstancesPerJob);
        BatchBlockHeader* block = AllocateBlock(jobCapacity, instanceCapacity);
        uint32_t jobCount = 0;
        uint32_t instancesUsed = 0;
        uint32_t blockIndices = 0;
        uint32_t blockVertices = 0;
        bool open = false;
        while (cursor < count && instancesUsed < instanceCapacity)
        {
            const RenderNodeRunEntry& entry = entries[cursor];
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            const MeshRenderNodeData* data = DataOf(node);
            const SharedMeshData* mesh = data != nullptr ? data->sharedMesh : nullptr;
            const SubMesh* sub = mesh != nullptr ? SubMeshOf(*mesh, entry.subMeshIndex) : nullptr;
            if (sub == nullptr || sub->indexCount == 0)
            {
                ++cursor;
                continue;
            }
            // The index range reads nothing past the mesh's copy, the vertex range nothing past its vertices.
            const size_t indexBytes = mesh->m_IndexBuffer.size();
            // With 1000 bytes of indices and a first byte of 900, at most 50 indices remain. A
            // start at or beyond the end gives 0, which leaves the instance's index pointer null.
            const uint32_t available = sub->firstByte < indexBytes ? static_cast<uint32_t>((indexBytes - sub->firstByte) / 2) : 0;
            const uint32_t indexCount = std::min(sub->indexCount, available);
            const uint32_t vertexTotal = mesh->m_VertexData.GetVertexCount();
            // The start is clamped before the count, so the subtraction in the next step cannot
            // wrap below zero.
            const uint32_t firstVertex = std::min(sub->firstVertex, vertexTotal);
            const uint32_t vertexCount = std::min(sub->vertexCount, vertexTotal - firstVertex);
            // Taken per mesh, because source strides and offsets may differ within a batch. What
            // has to agree is the size of the output vertex.
            const uint64_t layout = BlockOf(mesh->m_VertexData, channelMask).packed;
            const uint32_t flags =
                MakeBatchTransformFlags(missing, channelMask, presentChannels, static_cast<uint32_t>(node.transformType));
            // A mesh whose vertices would take another size than the batch's is left out, never written.
            if (GetBatchVertexSize(layout, flags) != stride)
            {
                ++cursor;
                continue;
            }
            const bool joined = open && block->jobs[jobCount - 1].instanceCount > 0;
            const uint32_t contribution = BatchedIndexCount(topology, indexCount, joined);
            // The first instance of a block is exempt from the limit. Otherwise an entry that is
            // too large by itself would end each block while it was still empty, and the cursor
            // would never move on.
            if (jobCount > 0 && blockIndices + contribution >= kMaxBatchIndices)
                break;
            if (!open)
            {
                if (jobCount == jobCapacity)
                    break;
                BatchJob& job = block->jobs[jobCount];
                job.topology = topology;
                job.vertexOffset = blockVertices;
                job.channelMask = channelMask;
                job.outputStride = stride;
                job.instances = block->instances + instancesUsed;
                DynamicVBOGeometryJobDescriptor& descriptor = block->descriptors[jobCount];
                descriptor.vertexStride = stride;
                descriptor.indexStride = 2;
                ++jobCount;
                open = true;
            }
            BatchJob& job = block->jobs[jobCount - 1];
            DynamicVBOGeometryJobDescriptor& descriptor = block->descriptors[jobCount - 1];
            const uint32_t added = BatchedIndexCount(topology, indexCount, job.instanceCount > 0);
            if (mesh != previousMesh)
            {
                // The instance keeps raw pointers into this mesh's index and vertex data, so the
                // reference is taken before the job that reads them is scheduled.
                const_cast<SharedMeshData*>(mesh)->Acquire();
                held.push_back(const_cast<SharedMeshData*>(mesh));
                previousMesh = mesh;
            }
            BatchInstance& instance = job.instances[job.instanceCount++];
            ++instancesUsed;
            instance.matrix = node.localToWorld;
            instance.indices = indexCount != 0 ? reinterpret_cast<const uint16_t*>(mesh->m_IndexBuffer.data() + sub->firstByte)
                                               : nullptr;
            instance.vertices = mesh->m_VertexData.GetData();
            instance.indexCount = indexCount;
            instance.firstVertex = firstVertex;
            instance.vertexCount = vertexCount;
            instance.sourceLayout = layout;
            instance.flags = flags;
            descriptor.vertexCount += vertexCount;
            descriptor.indexCount += added;
            blockIndices += added;
            blockVertices += vertexCount;
            ++cursor;
            // Tested after the instance was added, so a job may exceed its index budget by part of
            // one instance.
            if (job.instanceCount == kMaxInstancesPerJob || descriptor.indexCount >= budget)
            {
                open = false;
                // Linking indices are counted only between instances of one job. The whole block
                // is drawn as a single range, so a second strip job would connect to the first
                // without them; the block ends here instead.
                if (strips)
                    break;
            }
        }
        DynamicVBOChunk vertices;
        DynamicVBOChunk indices;
        // No job was scheduled, so no completion function will run and the block is freed here.
        // The cursor has already passed its entries, so the loop goes on with the next ones.
        if (jobCount == 0 || blockIndices == 0 || blockVertices == 0 ||
            !BeginDynamicGeometryChunks(device, blockVertices, stride, blockIndices, vertices, indices))
        {
            FreeDynamicBatchJobData(block->descriptors);
            continue;
        }
        const GeometryJobFence slot = GetGeometryJobTasks().ReserveJobSlot();
        // From here on the completion function owns the block and may free it, so the code below
        // works from local counts and the chunks. The same fence goes to the draw, tying it to the
        // jobs that fill its chunks.
        device.ScheduleDynamicVBOGeometryJobs(slot, &DynamicBatchGeometryJob, &FreeDynamicBatchJobData, block->descriptors,
                                              jobCount, &vertices, &indices);
        // The jobs have already applied each node's matrix, so a world matrix other than identity
        // would transform the vertices twice.
        device.SetWorldMatrixAndType(Matrix4x4f::Identity, 0);
        DrawBuffersRange range;
        range.topology = topology == GfxPrimitiveType::Quads ? GfxPrimitiveType::Triangles : topology;
        range.firstIndexByte = indices.offset;
        range.indexCount = blockIndices;
        // Block indices start at 0 while the chunk lies somewhere inside a larger buffer. At byte
        // 7200 with a stride of 36 the base vertex is 200, which requires the chunk's offset to be
        // a multiple of the stride.
        range.baseVertex = vertices.offset / stride;
        range.vertexCount = blockVertices;
        GeometryJobFence fence = slot;
        device.DrawDynamicGeometry(vertices, stride, indices, 2, fence, &range, 1, declaration);
    }
    // After the draws: on a threaded device the releases run behind them.
    for (SharedMeshData* mesh : held)
        device.ReleaseSharedMeshData(mesh);
}

bool SetupInstancedNode(GfxDevice& device, const RenderNode& node, uintptr_t vertexChannels, int32_t subMeshIndex,
                        MeshDrawBuffers& out)
{
    const MeshRenderNodeData* data = DataOf(node);
    if (data == nullptr)
        return false;
    // Unlike the static path, this passes the node's additional streams on. The channel mask
    // travels through the batcher as a pointer-sized value and is narrowed back here.
    return data->mesh->SetupDrawBuffers(device, static_cast<uint32_t>(vertexChannels), subMeshIndex,
                                        IsTessellationActive(device), data->additionalStreams, out);
}

void RenderMultipleMeshes(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t entryCount,
                          uint32_t vertexChannels, const RenderNodeRunContext& context)
{
    if (entryCount == 0 || entries == nullptr)
        return;
    GfxDevice& device = context.device != nullptr ? *context.device : GetGfxDevice();
    if (context.instancing != nullptr)
    {
        context.instancing->RenderInstances(device, queue, context.instanceUnits, context.instanceUnitCount,
                                            vertexChannels, &SetupInstancedNode);
        return;
    }
    if (entryCount == 1)
    {
        DrawAlone(device, queue, entries[0], vertexChannels);
        return;
    }
    // Set once from the first entry, as the batch draws below set none of their own.
    SetupRenderNodeCustomProps(device, queue.GetNode(entries[0].nodeIndex), entries[0].subMeshIndex);
    // Used for dynamic batches only. Static batches and nodes drawn alone keep the channels the
    // pass asked for.
    const uint32_t widened = WidenBatchChannelMask(vertexChannels);
    const bool tessellation = IsTessellationActive(device);
    for (uint32_t i = 0; i < entryCount;)
    {
        const RenderNode& node = queue.GetNode(entries[i].nodeIndex);
        const MeshRenderNodeData* data = DataOf(node);
        if (data == nullptr || data->mesh->GetSubMeshCount() == 0)
        {
            ++i;
            continue;
        }
        const SharedMeshData* mesh = data->sharedMesh;
        const SubMesh* sub = mesh != nullptr ? SubMeshOf(*mesh, entries[i].subMeshIndex) : nullptr;
        // Without shared mesh data there are no sub-mesh ranges to compare or merge, so the node's
        // own callback has to draw it.
        if (sub == nullptr)
        {
            DrawAlone(device, queue, entries[i], vertexChannels);
            ++i;
            continue;
        }
        const bool strip = sub->topology == GfxPrimitiveType::TriangleStrip;
        const uint32_t indexCount = sub->indexCount + (strip ? 1u : 0u);
        if (node.staticBatchSubMeshCount != 0)
        {
            const uint32_t present = data->mesh->GetChannelMask() & vertexChannels;
            // The first entry is counted but not tested, so a sub-mesh above the limit is still
            // drawn, as a batch of one.
            uint64_t running = sub->indexCount + (strip ? 3u : 0u);
            uint32_t j = i + 1;
            for (; j < entryCount; ++j)
            {
                const RenderNode& next = queue.GetNode(entries[j].nodeIndex);
                const MeshRenderNodeData* nextData = DataOf(next);
                const SubMesh* nextSub = nextData != nullptr && nextData->sharedMesh != nullptr
                                             ? SubMeshOf(*nextData->sharedMesh, entries[j].subMeshIndex)
                                             : nullptr;
                // DrawStaticBatch uses the first entry's mesh, streams and matrix for the whole
                // stretch, so a joining entry must agree in mesh, vertex buffer and present
                // channels.
                if (next.staticBatchSubMeshCount == 0 || next.meshWord != node.meshWord || nextSub == nullptr ||
                    nextSub->topology != sub->topology || VertexBufferOf(*nextData) != VertexBufferOf(*data) ||
                    (nextData->mesh->GetChannelMask() & vertexChannels) != present)
                    break;
                running += nextSub->indexCount + (strip ? 3u : 0u);
                // Leaves the loop before j advances, so the entry that crossed the limit becomes
                // the start of the next stretch.
                if (running > GfxDevice::GetStaticBatchIndexLimit())
                    break;
            }
            MeshDrawBuffers buffers;
            if (data->mesh->SetupDrawBuffers(device, vertexChannels, entries[i].subMeshIndex, tessellation, nullptr,
                                             buffers))
                DrawStaticBatch(device, node.localToWorld, *mesh, buffers, entries + i, j - i);
            i = j;
            continue;
        }
        // A mirroring matrix reverses the winding of triangles. A batch is drawn with the identity
        // matrix and one state for all its nodes, so mirrored nodes are kept out.
        const bool mirrored = (node.transformType & kMirrorBit) != 0;
        if (VertexBufferOf(*data) != nullptr && sub->topology != GfxPrimitiveType::LineStrip &&
            indexCount < kMaxBatchIndices && context.dynamicBatching && data->additionalStreams == nullptr && !mirrored &&
            CanDynamicBatchMesh(*mesh, widened, sub->vertexCount, sub->baseVertex))
        {
            const uint32_t present = mesh->m_VertexData.GetChannelMask();
            const VertexChannelFormats formats = mesh->m_VertexData.GetChannelFormats();
            uint32_t vertices = sub->vertexCount;
            uint32_t indices = sub->indexCount + (strip ? 3u : 0u);
            uint32_t j = i + 1;
            for (; j < entryCount; ++j)
            {
                const RenderNode& next = queue.GetNode(entries[j].nodeIndex);
                const MeshRenderNodeData* nextData = DataOf(next);
                const SharedMeshData* nextMesh = nextData != nullptr ? nextData->sharedMesh : nullptr;
                const SubMesh* nextSub = nextMesh != nullptr ? SubMeshOf(*nextMesh, entries[j].subMeshIndex) : nullptr;
                // The vertex total stays below 65536, so rebased indices fit 16 bits. Quads are
                // counted unexpanded here: 24000 quad indices pass the limit, become 36000 and are
                // then split over blocks by DrawDynamicBatchWithJobs.
                if (next.staticBatchSubMeshCount != 0 || (next.transformType & kMirrorBit) != 0 || nextSub == nullptr ||
                    nextData->additionalStreams != nullptr || nextSub->topology != sub->topology ||
                    !CanDynamicBatchMesh(*nextMesh, widened, nextSub->vertexCount, nextSub->baseVertex) ||
                    vertices + nextSub->vertexCount >= kMaxBatchVertices ||
                    indices + nextSub->indexCount + (strip ? 3u : 0u) > kMaxBatchIndices ||
                    VertexBufferOf(*nextData) == nullptr)
                    break;
                const uint32_t nextPresent = nextMesh->m_VertexData.GetChannelMask();
                // Stride, declaration and default channels come from the first mesh, so a mesh
                // with other channels would not match the vertices the batch describes.
                if ((nextPresent & widened) != (present & widened))
                    break;
                const VertexChannelFormats nextFormats = nextMesh->m_VertexData.GetChannelFormats();
                bool sameFormats = true;
                // Colour and texture coordinates keep their source format in the batch and must
                // match. Position, normal and tangent are written as floats in any case and need
                // no check.
                for (int32_t c = 3; c <= 11 && sameFormats; ++c)
                    if ((widened & (1u << c)) != 0)
                        sameFormats = nextFormats.channels[c] == formats.channels[c];
                if (!sameFormats)
                    break;
                vertices += nextSub->vertexCount;
                indices += nextSub->indexCount + (strip ? 3u : 0u);
            }
            // A stretch of one gains nothing from the jobs and falls through to the node's own
            // callback. A longer one is consumed even when it has no vertices or indices to draw.
            if (j - i > 1)
            {
                if (vertices != 0 && indices != 0)
                    DrawDynamicBatchWithJobs(device, queue, entries + i, j - i, widened, present, formats,
                                             sub->topology);
                i = j;
                continue;
            }
        }
        DrawAlone(device, queue, entries[i], vertexChannels);
        ++i;
    }
}
