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

void TransformDirection(const Matrix4x4f& m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z;
    out[1] = m[1] * x + m[5] * y + m[9] * z;
    out[2] = m[2] * x + m[6] * y + m[10] * z;
}
struct Job
{
    uint8_t* destination;
    uint32_t outputStride;
    const Matrix4x4f* matrix;
    const uint8_t* position;
    uint32_t positionStride;
    const uint8_t* texCoords; // null without texture coordinates
    uint32_t texCoordStride;
    uint32_t texCoordBytes;
    uint32_t count;
};

constexpr uint32_t kAnySize = 0xFFFFFFFFu;

template <bool Normals, bool Tangents, uint32_t TexCoordBytes> void Transform(const Job& job)
{
    // A copy: the output bytes could alias the caller's matrix, which would make every store reload it.
    const Matrix4x4f m = *job.matrix;
    uint8_t* destination = job.destination;
    const uint8_t* position = job.position;
    const uint8_t* texCoords = job.texCoords;
    // Locals for the same reason: the stores must not make the loop read the job again.
    const uint32_t count = job.count;
    const uint32_t positionStride = job.positionStride;
    const uint32_t outputStride = job.outputStride;
    const uint32_t texCoordStride = job.texCoordStride;
    const uint32_t texCoordBytes = job.texCoordBytes;
    for (uint32_t v = 0; v < count; ++v)
    {
        float in[4];
        float out[4];
        uint8_t* write = destination;
        const uint8_t* read = position;
        memcpy(in, read, 12);
        const float px = m[0] * in[0] + m[4] * in[1] + m[8] * in[2] + m[12];
        const float py = m[1] * in[0] + m[5] * in[1] + m[9] * in[2] + m[13];
        const float pz = m[2] * in[0] + m[6] * in[1] + m[10] * in[2] + m[14];
        memcpy(write, &px, 4);
        memcpy(write + 4, &py, 4);
        memcpy(write + 8, &pz, 4);
        read += 12;
        write += 12;
        if constexpr (Normals)
        {
            memcpy(in, read, 12);
            TransformDirection(m, in, out);
            memcpy(write, out, 12);
            read += 12;
            write += 12;
        }
        if constexpr (Tangents)
        {
            memcpy(in, read, 16);
            TransformDirection(m, in, out);
            out[3] = in[3]; // the bitangent's sign
            memcpy(write, out, 16);
            write += 16;
        }
        if constexpr (TexCoordBytes == kAnySize)
        {
            if (texCoords != nullptr)
            {
                memcpy(write, texCoords, texCoordBytes);
                texCoords += texCoordStride;
            }
        }
        else if constexpr (TexCoordBytes != 0)
        {
            memcpy(write, texCoords, TexCoordBytes);
            texCoords += texCoordStride;
        }
        position += positionStride;
        destination += outputStride;
    }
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
    Job job;
    job.destination = destination;
    job.outputStride = outputStride;
    job.matrix = &matrix;
    job.position = vertexData + static_cast<size_t>(firstVertex) * layout.positionStride;
    job.positionStride = layout.positionStride;
    job.texCoords = layout.texCoordBytes != 0 ? vertexData + layout.texCoordOffset +
                                                    static_cast<size_t>(firstVertex) * layout.texCoordStride
                                              : nullptr;
    job.texCoordStride = layout.texCoordStride;
    job.texCoordBytes = layout.texCoordBytes;
    job.count = vertexCount;
    const bool normals = (flags & kBatchTransformNormals) != 0;
    const bool tangents = (flags & kBatchTransformTangents) != 0;
    // The common layouts get loops whose copies have constant sizes.
    if (!normals && !tangents)
    {
        if (layout.texCoordBytes == 0)
            Transform<false, false, 0>(job);
        else if (layout.texCoordBytes == 8)
            Transform<false, false, 8>(job);
        else
            Transform<false, false, kAnySize>(job);
    }
    else if (normals && !tangents)
    {
        if (layout.texCoordBytes == 8)
            Transform<true, false, 8>(job);
        else
            Transform<true, false, kAnySize>(job);
    }
    else if (normals)
        Transform<true, true, kAnySize>(job);
    else
        Transform<false, true, kAnySize>(job);
    return vertexCount;
}
