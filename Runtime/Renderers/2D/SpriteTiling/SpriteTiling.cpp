/*
 * Turns a sprite's border and a target size into quads, in two stages that must agree on the
 * count. SetupSpriteTiling cuts the sprite into at most nine slices, counts their quads and sizes
 * the mesh, or writes a single stretched quad when there is nothing to tile or too much.
 * ScheduleSpriteTilingJob then hands a copy of the record to a job, which fills the mesh through
 * GenerateTilingGeometry. Counting and filling both get their tiles from GetSliceTiles, so a
 * change of layout belongs there; made in one stage only, it would leave the buffers at the wrong
 * size.
 */
#include "Runtime/Renderers/2D/SpriteTiling/SpriteTiling.h"

#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace SpriteTilingCpp
{
constexpr uint32_t kPositionAndUV = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::UV0);

// One piece of an axis (index 0 low border, 1 middle, 2 high border) as it lies in the sprite and
// in the target. A recorded span has a positive size in both, which is what lets GetSliceTiles
// divide by the source size.
struct Span
{
    int32_t index = 0;
    float sourceOffset = 0.0f;
    float source = 0.0f;
    float targetOffset = 0.0f;
    float target = 0.0f;
};

// The recorded spans of one axis.
int32_t ComputeSpans(float a, float b, float target, float extent, Span (&spans)[3])
{
    // The sign is dropped here; ComputeNineSlices shifts the positions for a negative size.
    const float t = std::fabs(target);
    // A target too small for both borders shrinks them in proportion and loses the middle: with a
    // = b = 1, extent 4 and target 1, k is 0.5 and the targets are 0.5, -1 and 0.5. Without
    // borders the comparison fails, so a + b = 0 is never a divisor.
    const float k = t < a + b ? t / (a + b) : 1.0f;
    const float sources[3] = {a, extent - (a + b), b};
    const float targets[3] = {a * k, t - (a + b), b * k};
    float sourceOffset = 0.0f;
    float targetOffset = 0.0f;
    int32_t count = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        // The negated tests drop NaN sizes along with zero and negative ones.
        if (!(sources[i] > 0.0f) || !(targets[i] > 0.0f))
        {
            // A dropped span still moves the offsets: in the example above the middle is not
            // recorded, yet the high border gets source offset 3 and target offset 0.5.
            sourceOffset += std::max(sources[i], 0.0f);
            targetOffset += std::max(targets[i], 0.0f);
            continue;
        }
        spans[count++] = Span{i, sourceOffset, sources[i], targetOffset, targets[i]};
        sourceOffset += sources[i];
        targetOffset += targets[i];
    }
    return count;
}

// Tiles per axis of a tiled slice: ceil for continuous tiling, the threshold rule for adaptive.
float TileCount(float ratio, float source, bool adaptive, float threshold)
{
    // A started tile takes a whole quad: a ratio of 2.5 needs 3.
    if (!adaptive)
        return std::ceil(ratio);
    const float whole = std::floor(ratio);
    // The remainder has to exceed source * threshold to earn another tile: with a source of 1 and
    // a threshold of 0.5, a ratio of 2.6 gives 3 tiles and 2.4 gives 2.
    const float count = (ratio - whole) > source * threshold ? whole + 1.0f : whole;
    // A slice smaller than one tile still gets a tile, squeezed to fit, rather than a gap.
    return std::max(count, 1.0f);
}

struct SliceTiles
{
    Vector2f counts;   // fractional for continuous tiling
    Vector2f tileSize;
    uint64_t quads = 0;
};

// Reads only the draw mode, the adaptive flag and the first threshold lane of the record, so
// callers may leave the rest unset. In tiled mode the slice's source sizes are divisors and must
// be positive.
SliceTiles GetSliceTiles(const SpriteTilingData& data, const SpriteSlice& slice)
{
    SliceTiles tiles;
    if (data.drawMode != SpriteDrawMode::Tiled)
    {
        tiles.counts = Vector2f(1.0f, 1.0f);
        tiles.tileSize = slice.targetSize;
        tiles.quads = 1;
        return tiles;
    }
    const Vector2f ratio(slice.targetSize.x / slice.sourceSize.x, slice.targetSize.y / slice.sourceSize.y);
    const float threshold = data.adaptiveThreshold[0];
    // Counts past any mesh's limits (or not numbers at all) stay at a bound the limits refuse.
    constexpr float kCountBound = 1.0e6f;
    // NaN fails the first comparison and so takes the bound too. Two bounded counts multiply to at
    // most 1e12, which fits the 64-bit quad count.
    const auto bounded = [](float count) { return count >= 1.0f && count <= kCountBound ? count : kCountBound; };
    const float nx = bounded(TileCount(ratio.x, slice.sourceSize.x, data.adaptive, threshold));
    const float ny = bounded(TileCount(ratio.y, slice.sourceSize.y, data.adaptive, threshold));
    tiles.quads = static_cast<uint64_t>(nx) * static_cast<uint64_t>(ny);
    if (data.adaptive)
    {
        tiles.counts = Vector2f(nx, ny);
        tiles.tileSize = Vector2f(slice.targetSize.x / nx, slice.targetSize.y / ny);
    }
    else
    {
        // The unrounded ratio tells the fill loop how much of the last tile shows. Looping while
        // the index is below 2.5 makes 3 passes, the same number that was counted in quads.
        tiles.counts = ratio;
        tiles.tileSize = slice.sourceSize;
    }
    return tiles;
}

// Positions go to channel 0 and texture coordinates to channel 4, each with its own offset and
// stride, so nothing here depends on how the channels are interleaved. The index is not checked;
// callers size the mesh first.
void WriteVertex(uint8_t* base, const VertexData& vertices, uint32_t index, float x, float y, float u, float v)
{
    const float position[3] = {x, y, 0.0f};
    const float uv[2] = {u, v};
    std::memcpy(base + vertices.GetChannelOffset(0) + index * vertices.GetChannelStride(0), position, sizeof(position));
    std::memcpy(base + vertices.GetChannelOffset(4) + index * vertices.GetChannelStride(4), uv, sizeof(uv));
}

// Only those of the two channels that the mesh lacks are passed as additions. The index buffer is
// sized in bytes, two per 16-bit index.
void SizeMesh(SharedMeshData& mesh, uint32_t vertexCount, uint32_t indexCount)
{
    VertexData& vertices = mesh.m_VertexData;
    vertices.Resize(vertexCount, kPositionAndUV & ~vertices.GetChannelMask(), 0, kDefaultChannelOrder,
                    kDefaultChannelFormats);
    mesh.m_IndexFormat = IndexFormat::UInt16;
    mesh.m_IndexBuffer.resize_initialized(static_cast<size_t>(indexCount) * 2, 0);
}

SubMesh TriangleSubMesh(uint32_t indexCount, uint32_t vertexCount)
{
    SubMesh subMesh;
    subMesh.indexCount = indexCount;
    subMesh.vertexCount = vertexCount;
    subMesh.topology = MeshTopology::Triangles;
    return subMesh;
}

// The corners run bottom-left, top-left, top-right, bottom-right, and both triangles wind
// clockwise, as the tiled quads do.
void WriteFallbackQuad(SharedMeshData& mesh, const Vector2f& origin, const Vector2f& size, const Vector4f& uv)
{
    SizeMesh(mesh, 4, 6);
    uint8_t* base = mesh.m_VertexData.GetData();
    if (base != nullptr)
    {
        const VertexData& v = mesh.m_VertexData;
        WriteVertex(base, v, 0, origin.x, origin.y, uv.x, uv.y);
        WriteVertex(base, v, 1, origin.x, origin.y + size.y, uv.x, uv.w);
        WriteVertex(base, v, 2, origin.x + size.x, origin.y + size.y, uv.z, uv.w);
        WriteVertex(base, v, 3, origin.x + size.x, origin.y, uv.z, uv.y);
    }
    const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
    std::memcpy(mesh.m_IndexBuffer.data(), indices, sizeof(indices));
    mesh.m_SubMeshes.clear();
    mesh.m_SubMeshes.push_back(TriangleSubMesh(6, 4));
}

// The job owns the record's memory and frees it under the label it was allocated with. The
// record's destructor does not drop the mesh reference, so ReleaseMesh has to run first.
void SpriteTilingJob(void* userData)
{
    SpriteTilingData* data = static_cast<SpriteTilingData*>(userData);
    GenerateTilingGeometry(*data);
    data->ReleaseMesh();
    data->~SpriteTilingData();
    QUARN_FREE(kMemTempJobAlloc, data);
}
} // namespace SpriteTilingCpp

void SpriteTilingData::ReleaseMesh()
{
    if (mesh != nullptr)
        mesh->Release();
    // Clearing the pointer makes a second call do nothing.
    mesh = nullptr;
}

void ComputeNineSlices(const Vector4f& border, const Vector2f& origin, const Vector2f& targetSize,
                       const Vector2f& spriteSize, SpriteSlice (&slices)[9], int32_t& count)
{
    using namespace SpriteTilingCpp;
    Span columns[3];
    Span rows[3];
    const int32_t columnCount = ComputeSpans(border.x, border.z, targetSize.x, spriteSize.x, columns);
    const int32_t rowCount = ComputeSpans(border.y, border.w, targetSize.y, spriteSize.y, rows);
    count = 0;
    for (int32_t r = 0; r < rowCount; ++r)
        for (int32_t c = 0; c < columnCount; ++c)
        {
            SpriteSlice& slice = slices[count++];
            // The place in the array is not the place in the grid: without borders only the middle
            // slice exists, stored first but with index 4.
            slice.index = columns[c].index + 3 * rows[r].index;
            slice.sourceOffset = Vector2f(columns[c].sourceOffset, rows[r].sourceOffset);
            slice.sourceSize = Vector2f(columns[c].source, rows[r].source);
            slice.targetSize = Vector2f(columns[c].target, rows[r].target);
            // Spans are measured with the absolute size, so for a negative size the layout starts
            // at origin + size: size -4 with origin 2 covers -2 to 2.
            slice.targetPosition = Vector2f(origin.x + columns[c].targetOffset + (targetSize.x < 0.0f ? targetSize.x : 0.0f),
                                            origin.y + rows[r].targetOffset + (targetSize.y < 0.0f ? targetSize.y : 0.0f));
        }
}

void GetSliceTileLayout(SpriteDrawMode mode, bool adaptive, float adaptiveThreshold, const SpriteSlice& slice,
                        Vector2f& counts, Vector2f& tileSize)
{
    // A temporary record gives outside callers the same GetSliceTiles result the mesh is built
    // from.
    SpriteTilingData data;
    data.drawMode = mode;
    data.adaptive = adaptive;
    data.adaptiveThreshold[0] = adaptiveThreshold;
    const SpriteTilingCpp::SliceTiles tiles = SpriteTilingCpp::GetSliceTiles(data, slice);
    counts = tiles.counts;
    tileSize = tiles.tileSize;
}

void CountTilingGeometry(float adaptiveThreshold, SpriteDrawMode mode, bool adaptive, const SpriteSlice* slices,
                         int32_t count, uint32_t& indexCount, uint32_t& vertexCount)
{
    SpriteTilingData data;
    data.drawMode = mode;
    data.adaptive = adaptive;
    data.adaptiveThreshold[0] = adaptiveThreshold;
    uint64_t quads = 0;
    // Capping the sum after each slice keeps the 32-bit results from wrapping: 0x10000000 quads
    // make 1,610,612,736 indices, which still fits.
    for (int32_t i = 0; i < count; ++i)
        quads = std::min<uint64_t>(quads + SpriteTilingCpp::GetSliceTiles(data, slices[i]).quads, 0x10000000u);
    // Beyond the limits either way: the caller refuses both.
    quads = std::min<uint64_t>(quads, 0x10000000u);
    vertexCount = static_cast<uint32_t>(quads * 4);
    indexCount = static_cast<uint32_t>(quads * 6);
}

bool SetupSpriteTiling(SharedMeshData* mesh, const Vector2f& size, SpriteDrawMode mode, bool adaptive,
                       const Sprite& sprite, SpriteTilingData& data, float adaptiveThreshold)
{
    using namespace SpriteTilingCpp;
    const float pixelsPerUnit = sprite.GetPixelsToUnits();
    // Without a usable scale nothing is tiled: the fallback quad stands in.
    const float s = pixelsPerUnit > 0.0f && std::isfinite(pixelsPerUnit) ? pixelsPerUnit : std::numeric_limits<float>::infinity();
    const Rectf& rect = sprite.GetRect();
    const Vector2f pivot = sprite.GetPivot();
    Vector4f border = sprite.GetBorder();
    // A border wider or taller than the sprite would sample outside it: shrink it to fit.
    for (int axis = 0; axis < 2; ++axis)
    {
        const float extent = axis == 0 ? rect.width : rect.height;
        float& low = axis == 0 ? border.x : border.y;
        float& high = axis == 0 ? border.z : border.w;
        low = std::max(low, 0.0f);
        high = std::max(high, 0.0f);
        if (low + high > extent)
        {
            ErrorStringObject(Format("The border (%g, %g) of sprite '%s' is wider than the sprite (%g pixels); "
                                     "it is shrunk to fit",
                                     low, high, sprite.GetName(), extent)
                                  .c_str(),
                              sprite.GetInstanceID());
            // Both borders shrink by the same factor: 3 and 5 on a sprite of 4 pixels become 1.5
            // and 2.5. The message is built before this, so it shows the larger values.
            const float k = extent > 0.0f ? extent / (low + high) : 0.0f;
            low *= k;
            high *= k;
        }
    }
    const Vector4f borderUnits(border.x / s, border.y / s, border.z / s, border.w / s);
    data.spriteSize = Vector2f(rect.width / s, rect.height / s);
    const Vector2f origin(-(pivot.x * size.x), -(pivot.y * size.y));
    ComputeNineSlices(borderUnits, origin, size, data.spriteSize, data.slices, data.sliceCount);
    for (float& lane : data.adaptiveThreshold)
        lane = adaptiveThreshold;
    data.adaptive = adaptive;
    data.drawMode = mode;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    CountTilingGeometry(adaptiveThreshold, mode, adaptive, data.slices, data.sliceCount, indexCount, vertexCount);

    Vector4f uv(0.0f, 0.0f, 0.0f, 0.0f);
    const SpriteRenderData& own = sprite.GetRenderData();
    if (const Texture2D* texture = own.GetTexture())
    {
        // The UVs of two opposite corners of the rectangle, looked up by their positions in units
        // from the pivot. Without a texture they stay 0.
        const SpriteUVSource source = own.MakeUVSource(*texture, pivot, rect);
        const Vector2f low = ComputeSpriteUV(source, Vector2f(-rect.width * pivot.x / s, -rect.height * pivot.y / s));
        const Vector2f high = ComputeSpriteUV(
            source, Vector2f((rect.width - rect.width * pivot.x) / s, (rect.height - rect.height * pivot.y) / s));
        uv = Vector4f(low.x, low.y, high.x, high.y);
    }
    // The vertex limit is reached first: 65534 / 4 allows 16383 quads, which need only 98298
    // indices. It also keeps each vertex index within 16 bits.
    if (vertexCount >= 1 && vertexCount <= kMaxTilingVertices && indexCount >= 1 && indexCount <= kMaxTilingIndices)
    {
        data.uvRect = uv;
        // The record lets go of the mesh it held and takes over the caller's reference, which is
        // why there is no Acquire.
        data.ReleaseMesh();
        data.mesh = mesh;
        SizeMesh(*mesh, vertexCount, indexCount);
        mesh->m_SubMeshes.clear();
        mesh->m_SubMeshes.push_back(TriangleSubMesh(indexCount, vertexCount));
        return true;
    }
    // Zero counts, such as those of a zero size, fall back without a message.
    if (vertexCount != 0 && indexCount != 0)
        ErrorString(Format("Cannot generate 9 slice most likely because the size is too big. Requires %d vertices and "
                           "%d indices",
                           static_cast<int>(vertexCount), static_cast<int>(indexCount))
                        .c_str());
    WriteFallbackQuad(*mesh, origin, size, uv);
    mesh->Release();
    return false;
}

void GenerateTilingGeometry(const SpriteTilingData& data)
{
    using namespace SpriteTilingCpp;
    // The mesh must be set and already sized by SetupSpriteTiling; nothing is allocated while
    // filling.
    SharedMeshData& mesh = *data.mesh;
    VertexData& vertices = mesh.m_VertexData;
    uint8_t* base = vertices.GetData();
    const uint32_t vertexCapacity = vertices.GetVertexCount();
    const uint32_t indexCapacity = mesh.GetIndexCount();
    uint16_t* indices = reinterpret_cast<uint16_t*>(mesh.m_IndexBuffer.data());
    uint32_t vertexCursor = 0;
    uint32_t indexCursor = 0;
    const Vector4f& uv = data.uvRect;
    const Vector2f& extent = data.spriteSize;
    for (int32_t s = 0; s < data.sliceCount; ++s)
    {
        const SpriteSlice& slice = data.slices[s];
        const SliceTiles tiles = GetSliceTiles(data, slice);
        // Checked before a slice writes its first quad, so a mismatch ends the fill between slices
        // and never writes past the buffers. The sums are 64-bit because the quad count is.
        QUARN_FAIL_RETURN_VOID_IF(
            base == nullptr || vertexCursor + tiles.quads * 4 > vertexCapacity ||
                indexCursor + tiles.quads * 6 > indexCapacity,
            Format("Only allocated %d,%d but needs %d, %d for Sprite tiling generation",
                   static_cast<int>(vertexCapacity), static_cast<int>(indexCapacity),
                   static_cast<int>(std::min<uint64_t>(vertexCursor + tiles.quads * 4, INT32_MAX)),
                   static_cast<int>(std::min<uint64_t>(indexCursor + tiles.quads * 6, INT32_MAX)))
                .c_str());
        // The slice's share of the sprite's UV rectangle: an offset of 1 and a size of 2 in a
        // sprite 4 units wide run from 25% to 75% of it.
        const float uL = uv.x + (uv.z - uv.x) * slice.sourceOffset.x / extent.x;
        const float uR = uv.x + (uv.z - uv.x) * (slice.sourceOffset.x + slice.sourceSize.x) / extent.x;
        const float vB = uv.y + (uv.w - uv.y) * slice.sourceOffset.y / extent.y;
        const float vT = uv.y + (uv.w - uv.y) * (slice.sourceOffset.y + slice.sourceSize.y) / extent.y;
        const float tw = tiles.tileSize.x;
        const float th = tiles.tileSize.y;
        for (int32_t j = 0; static_cast<float>(j) < tiles.counts.y; ++j)
        {
            const float rowsLeft = tiles.counts.y - static_cast<float>(j);
            // With 2.5 rows, row 2 has 0.5 left and is drawn at half height.
            const float fy = rowsLeft > 1.0f || data.adaptive ? 1.0f : rowsLeft;
            for (int32_t i = 0; static_cast<float>(i) < tiles.counts.x; ++i)
            {
                const float columnsLeft = tiles.counts.x - static_cast<float>(i);
                const float fx = columnsLeft > 1.0f || data.adaptive ? 1.0f : columnsLeft;
                const float x0 = slice.targetPosition.x + static_cast<float>(i) * tw;
                const float x1 = x0 + fx * tw;
                const float y0 = slice.targetPosition.y + static_cast<float>(j) * th;
                const float y1 = y0 + fy * th;
                // A cut tile shows only part of its texture, so the far UV moves back by the same
                // fraction; otherwise the image would be squeezed into the smaller quad.
                const float uP = uR * fx + uL * (1.0f - fx);
                const float vP = vT * fy + vB * (1.0f - fy);
                const uint32_t b = vertexCursor;
                WriteVertex(base, vertices, b + 0, x0, y0, uL, vB);
                WriteVertex(base, vertices, b + 1, x1, y0, uP, vB);
                WriteVertex(base, vertices, b + 2, x1, y1, uP, vP);
                WriteVertex(base, vertices, b + 3, x0, y1, uL, vP);
                // The corners were written counter-clockwise from the bottom left; this order
                // makes both triangles clockwise.
                const uint16_t quad[6] = {static_cast<uint16_t>(b), static_cast<uint16_t>(b + 2),
                                          static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b),
                                          static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2)};
                std::memcpy(indices + indexCursor, quad, sizeof(quad));
                vertexCursor += 4;
                indexCursor += 6;
            }
        }
    }
}

void ScheduleSpriteTilingJob(JobFence& fence, const SpriteTilingData& data)
{
    // A record without a mesh schedules nothing and leaves the fence as it was.
    if (data.mesh == nullptr)
        return;
    SharedMeshData& mesh = *data.mesh;
    mesh.m_SubMeshes.clear();
    mesh.m_SubMeshes.push_back(SpriteTilingCpp::TriangleSubMesh(mesh.GetIndexCount(), mesh.m_VertexData.GetVertexCount()));
    void* block = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SpriteTilingData), 16);
    SpriteTilingData* copy = new (block) SpriteTilingData(data);
    // Copying the record copies only the pointer, so the job's own reference is taken here. It has
    // to come before scheduling, since the job may run and release it at once; the caller's record
    // keeps its reference.
    copy->mesh->Acquire();
    ScheduleJob(fence, &SpriteTilingCpp::SpriteTilingJob, copy);
}
