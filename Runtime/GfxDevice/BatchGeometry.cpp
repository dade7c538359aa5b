#include "Runtime/GfxDevice/BatchGeometry.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace BatchGeometryCpp
{
using namespace BatchTransformFlags;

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

constexpr uint32_t kNormalBit = 1u << 1;
constexpr uint32_t kTangentBit = 1u << 2;
constexpr uint32_t kColorBit = 1u << 3;
constexpr uint32_t kTexCoord0Bit = 1u << 4;
// The bytes of the filled channels: a 4-byte colour and two floats of texture coordinates.
constexpr uint32_t kColorFillBytes = 4;
constexpr uint32_t kTexCoordFillBytes = 8;
// The default stream's tangent (four 0xFF bytes read as normalised values).
constexpr float kTangentFill[4] = {1.0f, 1.0f, 1.0f, 1.0f};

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

void Normalize3(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length <= 0.0f)
        return;
    const float inverse = 1.0f / length;
    v[0] *= inverse;
    v[1] *= inverse;
    v[2] *= inverse;
}

struct Job
{
    uint8_t* destination;
    const Matrix4x4f* matrix;
    const uint8_t* position;
    uint32_t positionStride;
    const uint8_t* texCoords; // null without a block
    uint32_t texCoordStride;
    uint32_t texCoordBytes;
    uint32_t count;
};

constexpr uint32_t kAnySize = 0xFFFFFFFFu;
constexpr uint32_t kMaxKernelBlockBytes = 20;

std::atomic<const BatchStridedKernels*> s_StridedKernels{nullptr};

// The layouts without fills or renormalisation, with copies of constant sizes where the block size
// is a common one.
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
    const uint32_t texCoordStride = job.texCoordStride;
    const uint32_t texCoordBytes = TexCoordBytes == kAnySize ? job.texCoordBytes : TexCoordBytes;
    const uint32_t outputStride = 12 + (Normals ? 12 : 0) + (Tangents ? 16 : 0) + texCoordBytes;
    for (uint32_t v = 0; v < count; ++v)
    {
        float in[4];
        float out[4];
        uint8_t* write = destination;
        const uint8_t* read = position;
        memcpy(in, read, 12);
        TransformPoint(m, in, out);
        memcpy(write, out, 12);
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

// Every other combination of the flags, decided per vertex.
void TransformAny(const Job& job, uint32_t flags)
{
    const Matrix4x4f m = *job.matrix;
    uint8_t* destination = job.destination;
    const uint8_t* position = job.position;
    const uint8_t* texCoords = job.texCoords;
    const uint32_t count = job.count;
    const uint32_t positionStride = job.positionStride;
    const uint32_t texCoordStride = job.texCoordStride;
    const uint32_t texCoordBytes = texCoords != nullptr ? job.texCoordBytes : 0;
    const bool normals = (flags & kOutputNormal) != 0;
    const bool tangents = (flags & kOutputTangent) != 0;
    const bool fillNormal = (flags & kFillNormal) != 0;
    const bool fillTangent = (flags & kFillTangent) != 0;
    const bool normalize = (flags & kNormalizeNormals) != 0;
    const uint32_t skipNormal = !normals && (flags & kSkipSourceNormal) != 0 ? 12u : 0u;
    for (uint32_t v = 0; v < count; ++v)
    {
        float in[4];
        float out[4];
        uint8_t* write = destination;
        const uint8_t* read = position;
        memcpy(in, read, 12);
        TransformPoint(m, in, out);
        memcpy(write, out, 12);
        read += 12 + skipNormal;
        write += 12;
        if (normals)
        {
            if (fillNormal)
                memset(write, 0, 12);
            else
            {
                memcpy(in, read, 12);
                TransformDirection(m, in, out);
                if (normalize)
                    Normalize3(out);
                memcpy(write, out, 12);
                read += 12;
            }
            write += 12;
        }
        if (tangents)
        {
            if (fillTangent)
                memcpy(write, kTangentFill, 16);
            else
            {
                memcpy(in, read, 16);
                TransformDirection(m, in, out);
                if (normalize)
                    Normalize3(out);
                out[3] = in[3];
                memcpy(write, out, 16);
            }
            write += 16;
        }
        if (texCoordBytes != 0)
        {
            memcpy(write, texCoords, texCoordBytes);
            texCoords += texCoordStride;
            write += texCoordBytes;
        }
        if ((flags & kFillColor) != 0)
        {
            memset(write, 0, kColorFillBytes);
            write += kColorFillBytes;
        }
        if ((flags & kFillTexCoord0) != 0)
        {
            memset(write, 0, kTexCoordFillBytes);
            write += kTexCoordFillBytes;
        }
        position += positionStride;
        destination = write;
    }
}

} // namespace BatchGeometryCpp

uint32_t MakeBatchTransformFlags(uint32_t missing, uint32_t passChannels, uint32_t presentChannels,
                                 uint32_t transformType)
{
    using namespace BatchGeometryCpp;
    uint32_t flags = (passChannels >> 1) & 0x3u;
    if ((missing & kNormalBit) != 0)
        flags |= kFillNormal;
    flags |= ((missing >> 3) & 0x3u) << 4;
    if ((missing & kTangentBit) != 0)
        flags |= kFillTangent;
    if ((passChannels & kNormalBit) != 0)
    {
        if ((transformType & 0x2u) != 0)
            flags |= kNormalizeNormals;
    }
    else if ((presentChannels & kNormalBit) != 0)
        flags |= kSkipSourceNormal;
    return flags;
}

uint32_t GetBatchVertexSize(uint64_t sourceLayout, uint32_t flags)
{
    using namespace BatchGeometryCpp;
    uint32_t size = 12;
    if ((flags & kOutputNormal) != 0)
        size += 12;
    if ((flags & kOutputTangent) != 0)
        size += 16;
    if ((flags & kFillColor) != 0)
        size += kColorFillBytes;
    if ((flags & kFillTexCoord0) != 0)
        size += kTexCoordFillBytes;
    return size + Unpack(sourceLayout).texCoordBytes;
}

uint32_t ExpandQuadIndices(const uint16_t* quads, uint32_t count, uint16_t* triangles)
{
    const uint32_t quadCount = count / 4;
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        const uint16_t* in = quads + q * 4;
        uint16_t* out = triangles + q * 6;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = in[0];
        out[4] = in[2];
        out[5] = in[3];
    }
    return quadCount * 6;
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
    // Each index wraps in its own 16 bits; the compiler packs the additions eight to a vector.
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

void TransformVerticesStrided(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                              const uint8_t* positionSource, uint32_t positionStride, const uint8_t* blockSource,
                              uint32_t blockStride, uint32_t blockBytes, uint32_t flags)
{
    using namespace BatchGeometryCpp;
    Job job;
    job.destination = destination;
    job.matrix = &matrix;
    job.position = positionSource;
    job.positionStride = positionStride;
    job.texCoords = blockBytes != 0 ? blockSource : nullptr;
    job.texCoordStride = blockStride;
    job.texCoordBytes = blockBytes;
    job.count = vertexCount;
    const bool normals = (flags & kOutputNormal) != 0;
    const bool tangents = (flags & kOutputTangent) != 0;
    // Without fills, skips or renormalisation the common layouts get loops whose copies have constant
    // sizes.
    const bool plain = (flags & ~(kOutputNormal | kOutputTangent)) == 0 && (!tangents || normals);
    const BatchStridedKernels* kernels = s_StridedKernels.load(std::memory_order_acquire);
    if (plain && kernels != nullptr && vertexCount != 0 && blockBytes % 4 == 0 && blockBytes <= kMaxKernelBlockBytes &&
        (blockBytes == 0 || blockStride == positionStride))
    {
        const int32_t set = !normals ? 0 : !tangents ? 1 : 2;
        kernels->kernels[set][blockBytes / 4](positionSource,
                                              positionSource + static_cast<size_t>(vertexCount) * positionStride,
                                              job.texCoords, &matrix, destination, positionStride);
    }
    else if (!plain)
        TransformAny(job, flags);
    else if (!normals && blockBytes == 0)
        Transform<false, false, 0>(job);
    else if (!normals && blockBytes == 4)
        Transform<false, false, 4>(job);
    else if (!normals && blockBytes == 8)
        Transform<false, false, 8>(job);
    else if (!normals && blockBytes == 12)
        Transform<false, false, 12>(job);
    else if (!normals)
        Transform<false, false, kAnySize>(job);
    else if (!tangents && blockBytes == 8)
        Transform<true, false, 8>(job);
    else if (!tangents)
        Transform<true, false, kAnySize>(job);
    else
        Transform<true, true, kAnySize>(job);
}

void SetBatchStridedKernels(const BatchStridedKernels* kernels)
{
    BatchGeometryCpp::s_StridedKernels.store(kernels, std::memory_order_release);
}

uint32_t TransformBatchVertices(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* vertexData,
                                uint32_t firstVertex, uint32_t vertexCount, uint64_t sourceLayout, uint32_t flags)
{
    using namespace BatchGeometryCpp;
    const Layout layout = Unpack(sourceLayout);
    const uint8_t* position = vertexData + static_cast<size_t>(firstVertex) * layout.positionStride;
    const uint8_t* block = layout.texCoordBytes != 0 ? vertexData + layout.texCoordOffset +
                                                           static_cast<size_t>(firstVertex) * layout.texCoordStride
                                                     : nullptr;
    TransformVerticesStrided(destination, matrix, vertexCount, position, layout.positionStride, block,
                             layout.texCoordStride, layout.texCoordBytes, flags);
    return vertexCount;
}
