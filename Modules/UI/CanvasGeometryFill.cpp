#include "Modules/UI/CanvasGeometryFill.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace CanvasGeometryFillCpp
{
struct SourceChannel
{
    const uint8_t* data = nullptr; // at the item's first vertex; null when the mesh lacks the channel
    uint32_t stride = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;
};

SourceChannel Locate(const VertexData& vertices, VertexAttribute attribute, uint32_t firstVertex)
{
    SourceChannel source;
    const ChannelInfo& channel = vertices.GetChannel(attribute);
    if (!channel.IsPresent() || vertices.GetData() == nullptr)
        return source;
    const int32_t index = static_cast<int32_t>(attribute);
    source.stride = vertices.GetChannelStride(index);
    source.data = vertices.GetData() + vertices.GetChannelOffset(index) + size_t(firstVertex) * source.stride;
    source.format = channel.format;
    source.dimension = channel.GetDimension();
    return source;
}

void ReadFloats(const SourceChannel& source, uint32_t vertex, float* out, int count)
{
    const int available = source.format == static_cast<uint8_t>(VertexFormat::Float32) ? source.dimension : 0;
    if (source.data != nullptr)
        memcpy(out, source.data + size_t(vertex) * source.stride, sizeof(float) * std::min(count, available));
}

void TransformVector(const Matrix4x4f& m, const float* in, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m.Get(r, 0) * in[0] + m.Get(r, 1) * in[1] + m.Get(r, 2) * in[2];
}

uint32_t SourceColor(const SourceChannel& source, uint32_t vertex)
{
    if (source.data == nullptr || source.dimension != 4)
        return 0xFFFFFFFFu;
    const uint8_t* at = source.data + size_t(vertex) * source.stride;
    if (source.format == static_cast<uint8_t>(VertexFormat::UNorm8))
    {
        uint32_t packed;
        memcpy(&packed, at, sizeof(packed));
        return packed;
    }
    if (source.format == static_cast<uint8_t>(VertexFormat::Float32))
    {
        float colour[4];
        memcpy(colour, at, sizeof(colour));
        return ConvertCanvasColorToColor32(colour);
    }
    return 0xFFFFFFFFu;
}
// Items per fill block at least; fewer fill in the geometry job itself.
constexpr uint32_t kCanvasFillMinItemsPerBlock = 128;
// Up to this many items the geometry job fills them itself: the blocks' hand-offs to other workers
// and back cost more than the fill.
constexpr uint32_t kCanvasFillOneBlockItems = 1024;

// Where one item's vertices and indices go in the buffers.
struct CanvasItemPlacement
{
    static constexpr uint32_t kNotWritten = UINT32_MAX;
    uint32_t vertex = kNotWritten; // kNotWritten: the item writes nothing
    uint32_t index = 0;
};

// What every vertex written holds besides position and colour.
struct CanvasFillLayout
{
    uint32_t stride = 0;
    bool normals = false;
    bool tangents = false;
    uint32_t uvSlots = 0;
    uint8_t uvChannels[4] = {}; // the source coordinates of each slot
};
CanvasFillLayout GetCanvasFillLayout(uint32_t channelMask, uint32_t stride);

// The places in the buffers, in item order, as one sequential fill takes them: an inactive item, one
// whose sub-mesh lies past its mesh's data, or all of them when not writable, writes nothing, and
// none does after the first that would pass a capacity.
void PlaceCanvasItems(bool writable, const CanvasDrawItem* items, uint32_t count, CanvasItemPlacement* placements,
                      uint32_t vertexCapacity, uint32_t indexCapacity);
// Writes the placed items of [begin, end); any thread, blocks of one build apart at once.
void FillCanvasItems(uint8_t* vertexOut, uint16_t* indexOut, const CanvasDrawItem* items,
                     const CanvasItemPlacement* placements, uint32_t begin, uint32_t end,
                     const CanvasFillLayout& layout, bool linear);
// Drops the references of the active items of [begin, end).
void ReleaseCanvasItems(const CanvasDrawItem* items, uint32_t begin, uint32_t end);

struct CanvasFillBlocks
{
    const CanvasDrawItem* items = nullptr;
    CanvasItemPlacement* placements = nullptr;
    uint8_t* vertexOut = nullptr;
    uint16_t* indexOut = nullptr;
    CanvasFillLayout layout;
    bool linear = false;
    BlockRange ranges[kMaxBlockRanges];
};
// One block of a geometry job's fill: its items written, then their references dropped.
void FillCanvasBlockJob(void* userData, unsigned block);
void FillBuild(CanvasFillJobData& job);
} // namespace CanvasGeometryFillCpp

using namespace CanvasGeometryFillCpp;

uint32_t ConvertCanvasColorToColor32(const float (&colour)[4])
{
    uint32_t packed = 0;
    for (int c = 0; c < 4; ++c)
    {
        const float clamped = std::clamp(colour[c], 0.0f, 1.0f);
        packed |= (static_cast<uint32_t>(clamped * 255.0f + 0.5f) & 0xFFu) << (8 * c);
    }
    return packed;
}

void FillCanvasGeometry(void* vertexOut, uint16_t* indexOut, const CanvasDrawItem* items, uint32_t count,
                        uint32_t channelMask, uint32_t stride, bool linear, uint32_t vertexCapacity,
                        uint32_t indexCapacity)
{
    CanvasItemPlacement* placements = static_cast<CanvasItemPlacement*>(QUARN_MALLOC_ALIGNED(
        kMemTempJobAlloc, sizeof(CanvasItemPlacement) * std::max<uint32_t>(count, 1), alignof(CanvasItemPlacement)));
    PlaceCanvasItems(vertexOut != nullptr && indexOut != nullptr, items, count, placements, vertexCapacity,
                     indexCapacity);
    const CanvasFillLayout layout = GetCanvasFillLayout(channelMask, stride);
    FillCanvasItems(static_cast<uint8_t*>(vertexOut), indexOut, items, placements, 0, count, layout, linear);
    ReleaseCanvasItems(items, 0, count);
    QUARN_FREE(kMemTempJobAlloc, placements);
}

CanvasFillLayout CanvasGeometryFillCpp::GetCanvasFillLayout(uint32_t channelMask, uint32_t stride)
{
    CanvasFillLayout layout;
    layout.stride = stride;
    layout.normals = (channelMask & CanvasVertexChannel::kNormal) != 0;
    layout.tangents = (channelMask & CanvasVertexChannel::kTangent) != 0;
    // Coordinates 1 to 3 fill the slots after the first one in order.
    layout.uvChannels[layout.uvSlots++] = 0;
    for (uint32_t k = 1; k <= 3; ++k)
        if ((channelMask & (CanvasVertexChannel::kUV0 << k)) != 0)
            layout.uvChannels[layout.uvSlots++] = static_cast<uint8_t>(k);
    return layout;
}

void CanvasGeometryFillCpp::PlaceCanvasItems(bool writable, const CanvasDrawItem* items, uint32_t count,
                                             CanvasItemPlacement* placements, uint32_t vertexCapacity,
                                             uint32_t indexCapacity)
{
    uint32_t verticesWritten = 0;
    uint32_t indicesWritten = 0;
    bool full = !writable;
    for (uint32_t i = 0; i < count; ++i)
    {
        CanvasItemPlacement& placement = placements[i];
        placement.vertex = CanvasItemPlacement::kNotWritten;
        const CanvasDrawItem& item = items[i];
        if (full || item.active == 0 || item.meshData == nullptr)
            continue;
        const uint32_t firstIndex = item.indexStart / item.meshData->GetIndexSize();
        // A sub-mesh record past its mesh's data, or a build past the mapped range, writes nothing more.
        if (size_t(item.firstVertex) + item.vertexCount > item.meshData->m_VertexData.GetVertexCount() ||
            size_t(firstIndex) + item.indexCount > item.meshData->GetIndexCount())
            continue;
        if (size_t(verticesWritten) + item.vertexCount > vertexCapacity ||
            size_t(indicesWritten) + item.indexCount > indexCapacity)
        {
            full = true;
            continue;
        }
        placement.vertex = verticesWritten;
        placement.index = indicesWritten;
        verticesWritten += item.vertexCount;
        indicesWritten += item.indexCount;
    }
}

void CanvasGeometryFillCpp::FillCanvasItems(uint8_t* vertexOut, uint16_t* indexOut, const CanvasDrawItem* items,
                                            const CanvasItemPlacement* placements, uint32_t begin, uint32_t end,
                                            const CanvasFillLayout& fillLayout, bool linear)
{
    // What the vertex loop reads is held in locals: it writes through bytes, which could alias any
    // record it reads from memory, so those would be loaded again after every store.
    const CanvasFillLayout layout = fillLayout;
    const uint32_t stride = layout.stride;
    // The last item's mesh channels, found once for the items that share its mesh.
    const SharedMeshData* located = nullptr;
    SourceChannel position, normal, tangent, color, uvs[4];
    bool plainPositions = false;
    for (uint32_t i = begin; i < end; ++i)
    {
        const CanvasItemPlacement& placement = placements[i];
        if (placement.vertex == CanvasItemPlacement::kNotWritten)
            continue;
        const CanvasDrawItem& item = items[i];
        const SharedMeshData& mesh = *item.meshData;
        if (located != &mesh)
        {
            const VertexData& vertices = mesh.m_VertexData;
            position = Locate(vertices, VertexAttribute::Position, 0);
            normal = Locate(vertices, VertexAttribute::Normal, 0);
            tangent = Locate(vertices, VertexAttribute::Tangent, 0);
            color = Locate(vertices, VertexAttribute::Color, 0);
            for (int u = 0; u < 4; ++u)
                uvs[u] =
                    Locate(vertices, static_cast<VertexAttribute>(static_cast<int32_t>(VertexAttribute::UV0) + u), 0);
            plainPositions = position.data != nullptr && position.dimension >= 3 &&
                             position.format == static_cast<uint8_t>(VertexFormat::Float32);
            located = &mesh;
        }
        auto from = [&item](const SourceChannel& channel)
        {
            SourceChannel at = channel;
            if (at.data != nullptr)
                at.data += size_t(item.firstVertex) * at.stride;
            return at;
        };
        const SourceChannel itemPosition = from(position), itemColor = from(color);
        const Matrix4x4f& m = item.transform;
        float rows[3][4];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                rows[r][c] = m.Get(r, c);
        float tint[4];
        std::copy(item.colour, item.colour + 4, tint);
        // The tinted colour depends only on the vertex's own: an element's vertices mostly share one, so
        // the last conversion is kept.
        bool tinted = false;
        uint32_t tintedSource = 0;
        uint32_t tintedColour = 0;
        uint8_t* out = vertexOut + size_t(placement.vertex) * stride;
        for (uint32_t v = 0; v < item.vertexCount; ++v, out += stride)
        {
            uint8_t* write = out;
            // Each coordinate read and written alone: a copy through a small array stalls on the
            // store it was just made from.
            float p0 = 0.0f, p1 = 0.0f, p2 = 0.0f;
            if (plainPositions)
            {
                const uint8_t* at = itemPosition.data + size_t(v) * itemPosition.stride;
                memcpy(&p0, at, 4);
                memcpy(&p1, at + 4, 4);
                memcpy(&p2, at + 8, 4);
            }
            else
            {
                float p[3] = {0.0f, 0.0f, 0.0f};
                ReadFloats(itemPosition, v, p, 3);
                p0 = p[0];
                p1 = p[1];
                p2 = p[2];
            }
            for (int r = 0; r < 3; ++r)
            {
                const float w = rows[r][0] * p0 + rows[r][1] * p1 + rows[r][2] * p2 + rows[r][3];
                memcpy(write + 4 * r, &w, 4);
            }
            write += 12;
            float written[3];
            if (layout.normals)
            {
                float n[3] = {0.0f, 0.0f, -1.0f};
                if (normal.data != nullptr)
                    ReadFloats(from(normal), v, n, 3);
                TransformVector(m, n, written);
                memcpy(write, written, 12);
                write += 12;
            }
            if (layout.tangents)
            {
                float t[4] = {1.0f, 0.0f, 0.0f, -1.0f};
                if (tangent.data != nullptr)
                    ReadFloats(from(tangent), v, t, 4);
                float tw[4];
                TransformVector(m, t, tw);
                tw[3] = t[3];
                memcpy(write, tw, 16);
                write += 16;
            }
            const uint32_t source = SourceColor(itemColor, v);
            if (!tinted || source != tintedSource)
            {
                float f[4];
                for (int c = 0; c < 4; ++c)
                {
                    f[c] = static_cast<float>((source >> (8 * c)) & 0xFFu) / 255.0f;
                    if (linear && c < 3)
                        f[c] = CanvasGammaToLinear(f[c]);
                    f[c] *= tint[c];
                }
                tinted = true;
                tintedSource = source;
                tintedColour = ConvertCanvasColorToColor32(f);
            }
            memcpy(write, &tintedColour, 4);
            write += 4;
            for (uint32_t u = 0; u < layout.uvSlots; ++u)
            {
                const SourceChannel& channel = uvs[layout.uvChannels[u]];
                uint64_t uv = 0; // the two coordinates' bytes as they lie
                if (channel.data != nullptr)
                    memcpy(&uv, channel.data + (size_t(item.firstVertex) + v) * channel.stride, sizeof(uv));
                memcpy(write, &uv, 8);
                write += 8;
            }
        }
        const uint32_t firstIndex = item.indexStart / mesh.GetIndexSize();
        const uint32_t shift = placement.vertex - item.firstVertex - static_cast<uint32_t>(item.baseVertex);
        uint16_t* indices = indexOut + placement.index;
        if (mesh.m_IndexFormat == IndexFormat::UInt32)
            for (uint32_t j = 0; j < item.indexCount; ++j)
                indices[j] = static_cast<uint16_t>(mesh.GetIndex(firstIndex + j) + shift);
        else
        {
            const uint8_t* source = mesh.m_IndexBuffer.data() + size_t(firstIndex) * 2;
            for (uint32_t j = 0; j < item.indexCount; ++j)
            {
                uint16_t index;
                memcpy(&index, source + size_t(j) * 2, 2);
                indices[j] = static_cast<uint16_t>(index + shift);
            }
        }
    }
}

void CanvasGeometryFillCpp::ReleaseCanvasItems(const CanvasDrawItem* items, uint32_t begin, uint32_t end)
{
    // Items in a row often draw one mesh: its references go in one step.
    SharedMeshData* run = nullptr;
    int32_t runCount = 0;
    for (uint32_t i = begin; i < end; ++i)
    {
        if (items[i].active == 0 || items[i].meshData == nullptr)
            continue;
        if (items[i].meshData != run)
        {
            if (run != nullptr)
                run->Release(runCount);
            run = items[i].meshData;
            runCount = 0;
        }
        ++runCount;
    }
    if (run != nullptr)
        run->Release(runCount);
}

// Places and fills the build's items into the mapped buffers, in blocks on the workers when there are
// many, and drops their references.
void CanvasGeometryFillCpp::FillBuild(CanvasFillJobData& job)
{
    GeometryJobData* data = &job.head;
    BatchBuildState* state = job.state;
    const uint32_t count = state->instructionCount;
    CanvasFillBlocks blocks;
    blocks.items = state->drawItems;
    blocks.placements = static_cast<CanvasItemPlacement*>(QUARN_MALLOC_ALIGNED(
        kMemTempJobAlloc, sizeof(CanvasItemPlacement) * std::max<uint32_t>(count, 1), alignof(CanvasItemPlacement)));
    blocks.vertexOut = static_cast<uint8_t*>(data->vertexData);
    blocks.indexOut = static_cast<uint16_t*>(data->indexData);
    blocks.layout = GetCanvasFillLayout(job.channelMask, job.stride);
    blocks.linear = job.linear;
    PlaceCanvasItems(blocks.vertexOut != nullptr && blocks.indexOut != nullptr, blocks.items, count, blocks.placements,
                     job.stride != 0 ? data->vertexBytes / job.stride : 0, data->indexBytes / 2);
    // Each item's place is known: blocks of items fill their parts of the buffers on the workers.
    const size_t blockCount = count <= kCanvasFillOneBlockItems
                                  ? SplitIntoBlockRanges(blocks.ranges, count, 1)
                                  : SplitIntoBlockRangesForWorkers(blocks.ranges, count, kCanvasFillMinItemsPerBlock);
    if (blockCount > 1)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &FillCanvasBlockJob, &blocks, static_cast<uint32_t>(blockCount));
        SyncFence(fence);
    }
    else if (blockCount == 1)
        FillCanvasBlockJob(&blocks, 0);
    QUARN_FREE(kMemTempJobAlloc, blocks.placements);
}

void MeetCanvasGeometryJob(CanvasFillJobData& job)
{
    const uint32_t before = job.meeting.fetch_or(kCanvasBatchesMade, std::memory_order_acq_rel);
    if ((before & kCanvasGeometryWaiting) == 0)
        return;
    FillBuild(job);
    job.meeting.fetch_or(kCanvasGeometryFilled, std::memory_order_release);
}

void FillGeometryJob(GeometryJobData* data)
{
    CanvasFillJobData& job = *reinterpret_cast<CanvasFillJobData*>(data);
    // The buffers are mapped: a batch step still running fills them itself when it ends, on the thread
    // that holds its draw items in cache, and this job only waits for that (running other jobs, or
    // giving up its core so that the batch step's thread gets one).
    const uint32_t before = job.meeting.fetch_or(kCanvasGeometryWaiting, std::memory_order_acq_rel);
    if ((before & kCanvasBatchesMade) != 0)
    {
        SyncFence(job.dependency);
        FillBuild(job);
    }
    else
    {
        while ((job.meeting.load(std::memory_order_acquire) & kCanvasGeometryFilled) == 0)
            if (!RunOneQueuedJob())
                std::this_thread::yield();
        SyncFence(job.dependency);
    }
    BatchBuildState* state = job.state;
    QUARN_FREE(kMemTempJobAlloc, state->drawItems);
    state->~BatchBuildState();
    QUARN_FREE(kMemTempJobAlloc, state);
    job.~CanvasFillJobData();
    QUARN_FREE(kMemTempJobAlloc, &job);
}

void CanvasGeometryFillCpp::FillCanvasBlockJob(void* userData, unsigned block)
{
    const CanvasFillBlocks& blocks = *static_cast<const CanvasFillBlocks*>(userData);
    const BlockRange& range = blocks.ranges[block];
    const uint32_t begin = static_cast<uint32_t>(range.m_StartIndex);
    const uint32_t end = static_cast<uint32_t>(range.m_StartIndex + range.m_RangeSize);
    FillCanvasItems(blocks.vertexOut, blocks.indexOut, blocks.items, blocks.placements, begin, end, blocks.layout,
                    blocks.linear);
    ReleaseCanvasItems(blocks.items, begin, end);
}
