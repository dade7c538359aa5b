#pragma once
// Meshes and particle buffers for the mesh particle tests: a vertex block built from plain arrays, the
// mesh-table entry that reads it, and a cube whose faces have outward normals.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ParticleMeshTestSupport
{
struct MeshSource
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;    // empty: no normal channel
    std::vector<ColorRGBA32> colors;  // empty: no colour channel
    std::vector<Vector2f> uv0, uv1;   // empty: no such set
    std::vector<uint32_t> indices;
};

// One interleaved block with the source's channels, and its 16- or 32-bit triangle list.
struct TestMesh
{
    VertexData data;
    std::vector<uint8_t> indexBytes;
    int32_t indexFormat = 0;
    int32_t indexCount = 0;

    ParticleMeshEntry Entry() const
    {
        ParticleMeshEntry entry;
        entry.vertexData = &data;
        entry.indexData = indexBytes.data();
        entry.indexCount = indexCount;
        entry.indexFormat = indexFormat;
        return entry;
    }
};

template <class T> void WriteChannel(VertexData& data, VertexAttribute channel, const std::vector<T>& values)
{
    const int32_t c = static_cast<int32_t>(channel);
    for (size_t v = 0; v < values.size(); ++v)
        std::memcpy(data.GetData() + data.GetChannelOffset(c) + v * data.GetChannelStride(c), &values[v], sizeof(T));
}

inline void BuildMesh(TestMesh& mesh, const MeshSource& source, bool index32 = false)
{
    uint32_t mask = ChannelBit(VertexAttribute::Position);
    mask |= source.normals.empty() ? 0 : ChannelBit(VertexAttribute::Normal);
    mask |= source.colors.empty() ? 0 : ChannelBit(VertexAttribute::Color);
    mask |= source.uv0.empty() ? 0 : ChannelBit(VertexAttribute::UV0);
    mask |= source.uv1.empty() ? 0 : ChannelBit(VertexAttribute::UV1);
    mesh.data.RebuildLayout(static_cast<uint32_t>(source.positions.size()), mask, 0, kDefaultChannelOrder,
                            kDefaultChannelFormats);
    mesh.data.AllocateBuffer();
    WriteChannel(mesh.data, VertexAttribute::Position, source.positions);
    WriteChannel(mesh.data, VertexAttribute::Normal, source.normals);
    WriteChannel(mesh.data, VertexAttribute::Color, source.colors);
    WriteChannel(mesh.data, VertexAttribute::UV0, source.uv0);
    WriteChannel(mesh.data, VertexAttribute::UV1, source.uv1);
    mesh.indexFormat = index32 ? 1 : 0;
    mesh.indexCount = static_cast<int32_t>(source.indices.size());
    mesh.indexBytes.resize(source.indices.size() * (index32 ? 4 : 2));
    for (size_t i = 0; i < source.indices.size(); ++i)
    {
        if (index32)
            std::memcpy(mesh.indexBytes.data() + 4 * i, &source.indices[i], 4);
        else
        {
            const auto small = static_cast<uint16_t>(source.indices[i]);
            std::memcpy(mesh.indexBytes.data() + 2 * i, &small, 2);
        }
    }
}

// A unit cube centred on the origin: four vertices a face (24), outward normals, UV set 0, and two
// triangles a face wound counter-clockwise seen from outside.
inline MeshSource CubeSource()
{
    MeshSource cube;
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f})
        {
            const Vector3f n = axes[axis] * sign;
            const Vector3f u = axes[(axis + 1) % 3] * sign;
            const Vector3f w = Cross(n, u);
            const auto base = static_cast<uint32_t>(cube.positions.size());
            const Vector3f corners[4] = {n * 0.5f - u * 0.5f - w * 0.5f, n * 0.5f + u * 0.5f - w * 0.5f,
                                         n * 0.5f + u * 0.5f + w * 0.5f, n * 0.5f - u * 0.5f + w * 0.5f};
            const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
            for (int c = 0; c < 4; ++c)
            {
                cube.positions.push_back(corners[c]);
                cube.normals.push_back(n);
                cube.uv0.push_back(uvs[c]);
            }
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                cube.indices.push_back(base + i);
        }
    return cube;
}
} // namespace ParticleMeshTestSupport
