#include "Runtime/GfxDevice/BatchGeometry.h"

#include <cstring>

namespace BatchGeometryCpp
{
struct Layout
{
    uint32_t positionStride;
    uint32_t texCoordStride;
    uint32_t texCoordBytes;
    uint32_t texCoordOffset;
};

Layout Unpack(uint64_t packed)
{
    return Layout{static_cast<uint32_t>((packed >> 48) & 0xFF), static_cast<uint32_t>((packed >> 40) & 0xFF),
                  static_cast<uint32_t>((packed >> 32) & 0xFF), static_cast<uint32_t>(packed & 0xFFFFFFFFu)};
}

void TransformPoint(const Matrix4x4f& m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

void TransformDirection(const Matrix4x4f& m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z;
    out[1] = m[1] * x + m[5] * y + m[9] * z;
    out[2] = m[2] * x + m[6] * y + m[10] * z;
}
} // namespace BatchGeometryCpp

uint32_t GetBatchVertexSize(uint64_t sourceLayout, uint32_t flags)
{
    uint32_t size = 12;
    if ((flags & kBatchTransformNormals) != 0)
        size += 12;
    if ((flags & kBatchTransformTangents) != 0)
        size += 16;
    return size + BatchGeometryCpp::Unpack(sourceLayout).texCoordBytes;
}

uint32_t CopyIndicesWithBaseVertex(uint16_t* destination, const uint16_t* source, uint32_t sourceOffset,
                                   uint32_t count, uint32_t firstVertex, uint32_t newBase, bool isStrip)
{
    if (count == 0)
        return 0;
    const uint16_t* in = source + sourceOffset;
    const uint16_t delta = static_cast<uint16_t>(newBase - firstVertex);
    uint16_t* out = destination;
    if (isStrip && newBase > 0)
    {
        // The last index written before, then this strip's first: two degenerate triangles join them.
        out[0] = destination[-1];
        out[1] = static_cast<uint16_t>(in[0] + delta);
        out += 2;
    }
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(in[i] + delta);
    out += count;
    if (isStrip && (count & 1u) != 0)
    {
        out[0] = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - destination);
}

uint32_t TransformBatchVertices(uint8_t* destination, uint32_t outputStride, const Matrix4x4f& matrix,
                                const uint8_t* vertexData, uint32_t firstVertex, uint32_t vertexCount,
                                uint64_t sourceLayout, uint32_t flags)
{
    using namespace BatchGeometryCpp;
    const Layout layout = Unpack(sourceLayout);
    const uint8_t* position = vertexData + static_cast<size_t>(firstVertex) * layout.positionStride;
    const uint8_t* texCoords = layout.texCoordBytes != 0 ? vertexData + layout.texCoordOffset +
                                                               static_cast<size_t>(firstVertex) * layout.texCoordStride
                                                         : nullptr;
    const bool normals = (flags & kBatchTransformNormals) != 0;
    const bool tangents = (flags & kBatchTransformTangents) != 0;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float in[4];
        float out[4];
        uint8_t* write = destination;
        const uint8_t* read = position;
        memcpy(in, read, 12);
        TransformPoint(matrix, in, out);
        memcpy(write, out, 12);
        read += 12;
        write += 12;
        if (normals)
        {
            memcpy(in, read, 12);
            TransformDirection(matrix, in, out);
            memcpy(write, out, 12);
            read += 12;
            write += 12;
        }
        if (tangents)
        {
            memcpy(in, read, 16);
            TransformDirection(matrix, in, out);
            out[3] = in[3]; // the bitangent's sign
            memcpy(write, out, 16);
            write += 16;
        }
        if (texCoords != nullptr)
        {
            memcpy(write, texCoords, layout.texCoordBytes);
            texCoords += layout.texCoordStride;
        }
        position += layout.positionStride;
        destination += outputStride;
    }
    return vertexCount;
}
