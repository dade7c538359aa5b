#include "Modules/UI/CanvasGeometryFill.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cstring>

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
    const bool normals = (channelMask & CanvasVertexChannel::kNormal) != 0;
    const bool tangents = (channelMask & CanvasVertexChannel::kTangent) != 0;
    int extraUVs = 0;
    for (uint32_t bit : {CanvasVertexChannel::kUV1, CanvasVertexChannel::kUV2, CanvasVertexChannel::kUV3})
        if ((channelMask & bit) != 0)
            ++extraUVs;
    uint8_t* const vertexBytes = static_cast<uint8_t*>(vertexOut);
    uint32_t verticesWritten = 0;
    uint32_t indicesWritten = 0;
    for (uint32_t i = 0; i < count && vertexOut != nullptr && indexOut != nullptr; ++i)
    {
        const CanvasDrawItem& item = items[i];
        if (item.active == 0 || item.meshData == nullptr)
            continue;
        const VertexData& vertices = item.meshData->m_VertexData;
        const uint32_t firstIndex = item.indexStart / item.meshData->GetIndexSize();
        // A sub-mesh record past its mesh's data, or a build past the mapped range, writes nothing more.
        if (size_t(item.firstVertex) + item.vertexCount > vertices.GetVertexCount() ||
            size_t(firstIndex) + item.indexCount > item.meshData->GetIndexCount())
            continue;
        if (size_t(verticesWritten) + item.vertexCount > vertexCapacity ||
            size_t(indicesWritten) + item.indexCount > indexCapacity)
            break;
        const SourceChannel position = Locate(vertices, VertexAttribute::Position, item.firstVertex);
        const SourceChannel normal = Locate(vertices, VertexAttribute::Normal, item.firstVertex);
        const SourceChannel tangent = Locate(vertices, VertexAttribute::Tangent, item.firstVertex);
        const SourceChannel color = Locate(vertices, VertexAttribute::Color, item.firstVertex);
        SourceChannel uvs[4];
        for (int u = 0; u < 4; ++u)
            uvs[u] = Locate(vertices, static_cast<VertexAttribute>(static_cast<int32_t>(VertexAttribute::UV0) + u),
                            item.firstVertex);
        const Matrix4x4f& m = item.transform;
        // The tinted colour depends only on the vertex's own: an element's vertices mostly share one, so
        // the last conversion is kept.
        bool tinted = false;
        uint32_t tintedSource = 0;
        uint32_t tintedColour = 0;
        for (uint32_t v = 0; v < item.vertexCount; ++v)
        {
            uint8_t* out = vertexBytes + size_t(verticesWritten + v) * stride;
            float p[3] = {0.0f, 0.0f, 0.0f};
            ReadFloats(position, v, p, 3);
            float written[3];
            for (int r = 0; r < 3; ++r)
                written[r] = m.Get(r, 0) * p[0] + m.Get(r, 1) * p[1] + m.Get(r, 2) * p[2] + m.Get(r, 3);
            memcpy(out, written, 12);
            out += 12;
            if (normals)
            {
                float n[3] = {0.0f, 0.0f, -1.0f};
                if (normal.data != nullptr)
                    ReadFloats(normal, v, n, 3);
                TransformVector(m, n, written);
                memcpy(out, written, 12);
                out += 12;
            }
            if (tangents)
            {
                float t[4] = {1.0f, 0.0f, 0.0f, -1.0f};
                if (tangent.data != nullptr)
                    ReadFloats(tangent, v, t, 4);
                float tw[4];
                TransformVector(m, t, tw);
                tw[3] = t[3];
                memcpy(out, tw, 16);
                out += 16;
            }
            const uint32_t source = SourceColor(color, v);
            if (!tinted || source != tintedSource)
            {
                float f[4];
                for (int c = 0; c < 4; ++c)
                {
                    f[c] = static_cast<float>((source >> (8 * c)) & 0xFFu) / 255.0f;
                    if (linear && c < 3)
                        f[c] = CanvasGammaToLinear(f[c]);
                    f[c] *= item.colour[c];
                }
                tinted = true;
                tintedSource = source;
                tintedColour = ConvertCanvasColorToColor32(f);
            }
            memcpy(out, &tintedColour, 4);
            out += 4;
            for (int u = 0; u < 1 + extraUVs; ++u)
            {
                // Coordinates 1 to 3 fill the slots of the selected ones in order.
                int channel = u;
                if (u > 0)
                {
                    int seen = 0;
                    for (int k = 1; k <= 3; ++k)
                        if ((channelMask & (CanvasVertexChannel::kUV0 << k)) != 0 && ++seen == u)
                            channel = k;
                }
                float uv[2] = {0.0f, 0.0f};
                if (uvs[channel].data != nullptr)
                    memcpy(uv, uvs[channel].data + size_t(v) * uvs[channel].stride, sizeof(uv));
                memcpy(out, uv, 8);
                out += 8;
            }
        }
        for (uint32_t j = 0; j < item.indexCount; ++j)
        {
            const uint32_t s = item.meshData->GetIndex(firstIndex + j);
            indexOut[indicesWritten + j] =
                static_cast<uint16_t>(s + verticesWritten - item.firstVertex - static_cast<uint32_t>(item.baseVertex));
        }
        verticesWritten += item.vertexCount;
        indicesWritten += item.indexCount;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (items[i].active != 0 && items[i].meshData != nullptr)
            items[i].meshData->Release();
}

void FillGeometryJob(GeometryJobData* data)
{
    CanvasFillJobData& job = *reinterpret_cast<CanvasFillJobData*>(data);
    SyncFence(job.dependency);
    BatchBuildState* state = job.state;
    FillCanvasGeometry(data->vertexData, static_cast<uint16_t*>(data->indexData), state->drawItems,
                       state->instructionCount, job.channelMask, job.stride, job.linear,
                       job.stride != 0 ? data->vertexBytes / job.stride : 0, data->indexBytes / 2);
    QUARN_FREE(kMemTempJobAlloc, state->drawItems);
    state->~BatchBuildState();
    QUARN_FREE(kMemTempJobAlloc, state);
    QUARN_FREE(kMemTempJobAlloc, &job);
}
