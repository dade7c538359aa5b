/*
 * Packs mesh data into bit streams and rebuilds it. Floats are quantized over their own range,
 * integers are stored at the width of the largest, and quaternions take 32 bits each. Compress
 * reads the mesh's channels into temporary arrays and packs them; an absent channel leaves an
 * empty vector, which Decompress takes as absence. Decompress checks the counts and indices first,
 * then works out the vertex layout, replaces the buffers and fills the channels. The order of UV
 * sets, sign bits and bone data is a contract between the two, since the streams carry no markers
 * for it.
 */
#include "Runtime/Graphics/Mesh/CompressedMesh.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CompressedMeshCpp
{
// The row is the compression level; from level 1 to level 3 the bits in each column fall.
constexpr MeshCompressionSettings kMeshCompressionSettings[4] = {
    {-1, -1, -1, -1}, {20, 10, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};

// Items of bit size 0 take no bytes, so their count is bounded apart: a count no real mesh reaches,
// below which decoding allocates at most a few hundred megabytes.
constexpr uint64_t kMaxItemsWithoutBits = 1u << 20;

// Bits run from the lowest of each byte upward and may cross bytes: 3 bits from bit 6 are bits 6
// and 7 of byte 0, then bit 0 of byte 1. Nothing is bounds-checked here, so callers first make
// sure that the data covers the read.
uint32_t ReadBits(const uint8_t* data, uint64_t bit, uint32_t count)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i, ++bit)
        value |= static_cast<uint32_t>((data[bit >> 3] >> (bit & 7)) & 1) << i;
    return value;
}

// Only ones are written, so the target bits must already be zero; the packers zero-fill their data
// for this reason.
void WriteBits(uint8_t* data, uint64_t bit, uint32_t value, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i, ++bit)
        if (((value >> i) & 1) != 0)
            data[bit >> 3] = static_cast<uint8_t>(data[bit >> 3] | (1u << (bit & 7)));
}

bool BytesCover(uint64_t items, uint32_t bits, size_t bytes)
{
    if (bits == 0)
        return items <= kMaxItemsWithoutBits;
    // Rounds up to whole bytes: 3 items of 5 bits are 15 bits and need 2 bytes. The 64-bit product
    // cannot overflow for 32-bit counts.
    return (items * bits + 7) / 8 <= bytes;
}

uint32_t SignificantBits(uint32_t value)
{
    // The count of leading zeros is undefined for 0, hence the separate case. The value 5 has 29
    // leading zeros and needs 3 bits.
    return value == 0 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(value));
}

template <class T> void PackIntegers(PackedIntVector& vector, const T* values, size_t count)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    // The largest value sets the width for the whole vector: 1, 5 and 2 take 3 bits each, 9 bits
    // in 2 bytes. If the values are all 0 the width is 0 and only the count is kept.
    vector.m_BitSize = static_cast<uint8_t>(SignificantBits(largest));
    vector.m_NumItems = static_cast<uint32_t>(count);
    vector.m_Data.clear();
    vector.m_Data.resize_initialized((count * vector.m_BitSize + 7) / 8, 0);
    for (size_t i = 0; i < count && vector.m_BitSize != 0; ++i)
        WriteBits(vector.m_Data.data(), i * vector.m_BitSize, values[i], vector.m_BitSize);
}

// A channel's byte address for vertex v.
uint8_t* ChannelAt(VertexData& data, VertexAttribute channel, uint32_t v)
{
    const int32_t c = static_cast<int32_t>(channel);
    return data.GetData() + data.GetChannelOffset(c) + static_cast<size_t>(v) * data.GetChannelStride(c);
}

// Reads a channel as floats (components of the given count) into a temporary, whatever its format.
dynamic_array<float> ReadChannelFloats(const Mesh& mesh, VertexAttribute channel, uint8_t dimension)
{
    dynamic_array<float> values(kMemTempAlloc);
    values.resize_initialized(static_cast<size_t>(mesh.GetVertexCount()) * dimension, 0.0f);
    // An empty result tells the callers that the channel could not be read, and they then store
    // nothing for it.
    if (!mesh.GetChannel(channel, {static_cast<uint8_t>(VertexFormat::Float32), dimension}, values.data()))
        values.clear();
    return values;
}

// Rebuilds directions from x, y and a sign bit for z. The sign stride is 1 for normals and 2 for
// tangents, whose second bit is the sign of w. The signs must hold n times the stride, which
// Decompress checks before calling.
void DecodeUnitVectors(const PackedFloatVector& xy, const PackedIntVector& signs, uint32_t n, int32_t signStride,
                       dynamic_array<float>& out, int32_t outDimension)
{
    dynamic_array<float> pairs(kMemTempAlloc);
    pairs.resize_initialized(static_cast<size_t>(n) * 2, 0.0f);
    xy.UnpackFloats(pairs.data(), 2, 8, 0, static_cast<int32_t>(n));
    dynamic_array<uint32_t> bits(kMemTempAlloc);
    bits.resize_initialized(signs.GetItemCount(), 0);
    signs.UnpackInts(bits.data());
    out.resize_initialized(static_cast<size_t>(n) * outDimension, 0.0f);
    for (uint32_t v = 0; v < n; ++v)
    {
        const float x = pairs[v * 2];
        const float y = pairs[v * 2 + 1];
        // Unit length gives z: x 0.6 and y 0 leave 0.64, so z is 0.8. Quantizing can push x and y
        // outside the unit circle; 0.8 and 0.61 leave -0.0121, and the pair is then scaled back to
        // length 1 with z at 0, where the square root would give NaN.
        const float zz = 1.0f - x * x - y * y;
        float* o = out.data() + static_cast<size_t>(v) * outDimension;
        if (zz >= 0)
        {
            o[0] = x;
            o[1] = y;
            o[2] = std::sqrt(zz);
        }
        else
        {
            const float length = std::sqrt(x * x + y * y);
            o[0] = x / length;
            o[1] = y / length;
            o[2] = 0.0f;
        }
        if (bits[static_cast<size_t>(v) * signStride] == 0)
            o[2] = -o[2];
        if (outDimension == 4)
            o[3] = bits[static_cast<size_t>(v) * signStride + 1] != 0 ? 1.0f : -1.0f;
    }
}
} // namespace CompressedMeshCpp

MeshCompressionSettings GetMeshCompressionSettings(int32_t level)
{
    // Levels outside 0 to 3 use the nearest row.
    return CompressedMeshCpp::kMeshCompressionSettings[std::clamp(level, 0, 3)];
}

// --- packed vectors ---

void PackedFloatVector::PackFloats(const float* data, int32_t itemsPerChunk, int32_t chunkStride, int32_t chunkCount,
                                   int32_t bitSize, bool adjustBitSize)
{
    using namespace CompressedMeshCpp;
    // Starting from opposite infinities lets the first value set both bounds.
    float lo = __builtin_inff();
    float hi = -__builtin_inff();
    auto at = [&](int32_t chunk, int32_t item)
    {
        float v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(data) + static_cast<size_t>(chunk) * chunkStride + item * 4,
                    4);
        return v;
    };
    for (int32_t c = 0; c < chunkCount; ++c)
        for (int32_t i = 0; i < itemsPerChunk; ++i)
        {
            lo = std::min(lo, at(c, i));
            hi = std::max(hi, at(c, i));
        }
    // Without values the infinities would remain, so both bounds become 0, which gives range 0 and
    // bit size 0.
    if (chunkCount <= 0 || itemsPerChunk <= 0)
        lo = hi = 0;
    m_Range = hi - lo;
    m_Start = lo;
    m_NumItems = static_cast<uint32_t>(std::max(0, itemsPerChunk * chunkCount));
    // The bits asked for apply to a range of up to 1; a wider range gets more, so that the step
    // stays about as fine. Range 5 has log2 of 2.32, adding 3 bits, so 10 becomes 13.
    if (adjustBitSize && m_Range > 0)
        bitSize += std::max(0, static_cast<int32_t>(std::ceil(std::log2(m_Range))));
    // Equal values need no bits, as the start alone restores them. The cap of 24 matches what
    // unpacking accepts.
    m_BitSize = lo == hi ? 0 : static_cast<uint8_t>(std::clamp(bitSize, 0, 24));
    m_Data.clear();
    m_Data.resize_initialized((static_cast<size_t>(m_NumItems) * m_BitSize + 7) / 8, 0);
    // A constant vector is complete here, and returning keeps the range of 0 out of the division
    // below.
    if (bitSize == 0 || lo == hi)
        return;
    const float scale = 1.0f / m_Range;
    const uint32_t maximum = (1u << m_BitSize) - 1;
    uint64_t bit = 0;
    for (int32_t c = 0; c < chunkCount; ++c)
        for (int32_t i = 0; i < itemsPerChunk; ++i, bit += m_BitSize)
        {
            const float t = std::clamp((at(c, i) - m_Start) * scale, 0.0f, 1.0f);
            // Rounds to the nearest step: with 8 bits, start 0 and range 2, the value 0.5 becomes
            // 63.75 and is stored as 64, which reads back as about 0.502. The minimum matters at
            // 24 bits, where 16777215 plus 0.5 rounds to 16777216 as a float, one bit too wide.
            const uint32_t q = std::min(maximum, static_cast<uint32_t>(t * static_cast<float>(maximum) + 0.5f));
            WriteBits(m_Data.data(), bit, q, m_BitSize);
        }
}

void PackedFloatVector::UnpackFloats(float* destination, int32_t itemsPerChunk, int32_t destinationStride,
                                     int32_t firstItem, int32_t chunkCount) const
{
    using namespace CompressedMeshCpp;
    // Also keeps the division below from a zero divisor.
    if (itemsPerChunk <= 0 || firstItem < 0)
        return;
    // A chunk count of -1 asks for as many whole chunks as the vector holds.
    if (chunkCount == -1)
        chunkCount = static_cast<int32_t>(m_NumItems / static_cast<uint32_t>(itemsPerChunk));
    // A bit size above 24 is damaged data: nothing is read, and the scale is not formed from it.
    const bool readable = m_BitSize <= 24 && BytesCover(m_NumItems, m_BitSize, m_Data.size());
    const double scale = m_BitSize == 0 || !readable ? m_Range : m_Range / static_cast<double>((1u << m_BitSize) - 1);
    uint64_t item = static_cast<uint64_t>(firstItem);
    for (int32_t c = 0; c < chunkCount; ++c)
    {
        float* out = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(destination) +
                                              static_cast<size_t>(c) * destinationStride);
        for (int32_t i = 0; i < itemsPerChunk; ++i, ++item)
        {
            // Reading stops at the stored end and leaves the rest of the destination as it was, so
            // a caller that wants zeros there must fill them in beforehand.
            if (item >= m_NumItems || !readable)
                return;
            // At bit size 0 each item equals the start value.
            const uint32_t q = m_BitSize == 0 ? 0 : ReadBits(m_Data.data(), item * m_BitSize, m_BitSize);
            out[i] = static_cast<float>(static_cast<double>(q) * scale + static_cast<double>(m_Start));
        }
    }
}

bool PackedFloatVector::IsConsistent() const
{
    return m_BitSize <= 24 && CompressedMeshCpp::BytesCover(m_NumItems, m_BitSize, m_Data.size());
}

void PackedIntVector::PackInts(const uint32_t* values, size_t count)
{
    CompressedMeshCpp::PackIntegers(*this, values, count);
}

void PackedIntVector::PackInts(const uint16_t* values, size_t count)
{
    CompressedMeshCpp::PackIntegers(*this, values, count);
}

void PackedIntVector::UnpackInts(uint32_t* destination) const
{
    // Damaged data writes nothing, so the caller's initial values remain. Otherwise the
    // destination needs room for the full item count, since no length is passed.
    if (!IsConsistent())
        return;
    for (uint32_t i = 0; i < m_NumItems; ++i)
        destination[i] = m_BitSize == 0 ? 0
                                        : CompressedMeshCpp::ReadBits(m_Data.data(),
                                                                      static_cast<uint64_t>(i) * m_BitSize, m_BitSize);
}

void PackedIntVector::UnpackInts(uint16_t* destination) const
{
    if (!IsConsistent())
        return;
    // Values above 65535 keep only their low 16 bits.
    for (uint32_t i = 0; i < m_NumItems; ++i)
        destination[i] = static_cast<uint16_t>(
            m_BitSize == 0
                ? 0
                : CompressedMeshCpp::ReadBits(m_Data.data(), static_cast<uint64_t>(i) * m_BitSize, m_BitSize));
}

bool PackedIntVector::IsConsistent() const
{
    return m_BitSize <= 32 && CompressedMeshCpp::BytesCover(m_NumItems, m_BitSize, m_Data.size());
}

void PackedQuatVector::PackQuats(const float (*quaternions)[4], size_t count)
{
    using namespace CompressedMeshCpp;
    m_NumItems = static_cast<uint32_t>(count);
    m_Data.clear();
    // Each quaternion takes exactly 4 bytes: a 3-bit header, one component of 9 bits and two of
    // 10.
    m_Data.resize_initialized(count * 4, 0);
    uint64_t bit = 0;
    for (size_t q = 0; q < count; ++q)
    {
        const float* c = quaternions[q];
        const float ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]), aw = std::fabs(c[3]);
        // The component of largest magnitude is left out, since unit length gives it back; ties go
        // to the lower index, so four equal components drop the first. The input must be
        // normalized for the rebuilt component to be right.
        uint32_t m = aw > std::max({ax, ay, az}) ? 3 : az > std::max(ax, ay) ? 2 : ay > ax ? 1 : 0;
        // The low two bits name the dropped component and the third holds its sign, which the
        // square root cannot recover.
        const uint32_t header = m | (c[m] < 0 ? 4u : 0u);
        WriteBits(m_Data.data(), bit, header, 3);
        bit += 3;
        for (uint32_t k = 0; k < 4; ++k)
        {
            if (k == m)
                continue;
            // The component after the dropped one, wrapping from 3 to 0, gets the 9 bits;
            // unpacking repeats this choice, so the two must change together.
            const uint32_t bits = k == (m + 1) % 4 ? 9 : 10;
            // Maps -1 to 1 onto 0 to 1, then truncates: at 10 bits a 0 becomes 511 out of 1023 and
            // reads back as about -0.001.
            const float t = std::clamp((c[k] + 1.0f) * 0.5f, 0.0f, 1.0f);
            WriteBits(m_Data.data(), bit, static_cast<uint32_t>(t * static_cast<float>((1u << bits) - 1)), bits);
            bit += bits;
        }
    }
}

void PackedQuatVector::UnpackQuats(float (*destination)[4]) const
{
    using namespace CompressedMeshCpp;
    if (static_cast<uint64_t>(m_NumItems) * 4 > m_Data.size())
        return;
    uint64_t bit = 0;
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t header = ReadBits(m_Data.data(), bit, 3);
        bit += 3;
        const uint32_t m = header & 3;
        float sum = 0;
        for (uint32_t k = 0; k < 4; ++k)
        {
            if (k == m)
                continue;
            const uint32_t bits = k == (m + 1) % 4 ? 9 : 10;
            const uint32_t value = ReadBits(m_Data.data(), bit, bits);
            bit += bits;
            destination[q][k] = static_cast<float>(value / (((1u << bits) - 1) * 0.5) - 1.0);
            sum += destination[q][k] * destination[q][k];
        }
        // Stored components whose squares sum to more than 1 give 0 here instead of NaN.
        const float w = std::sqrt(std::max(0.0f, 1.0f - sum));
        destination[q][m] = (header & 4) != 0 ? -w : w;
    }
}

// --- the mesh codec ---

void CompressedMesh::Compress(Mesh& mesh, const MeshCompressionSettings& settings)
{
    using namespace CompressedMeshCpp;
    *this = CompressedMesh{};
    // The vectors and the UV info were just reset, so a channel skipped below stays empty and the
    // UV bits can simply be combined in.
    const SharedMeshData& data = mesh.GetSharedMeshData();
    const VertexData& vertices = data.m_VertexData;
    const int32_t n = mesh.GetVertexCount();
    const dynamic_array<float> positions = ReadChannelFloats(mesh, VertexAttribute::Position, 3);
    if (!positions.empty())
        m_Vertices.PackFloats(positions.data(), 3, 12, n, settings.positionBits, false);

    const uint32_t indexCount = data.GetIndexCount();
    // Both widths pack into the same form and the width is not recorded with them; Decompress
    // takes it from the index format of the data it fills.
    if (data.m_IndexFormat == IndexFormat::UInt32)
    {
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        indices.resize_uninitialized(indexCount);
        if (indexCount != 0)
            std::memcpy(indices.data(), data.m_IndexBuffer.data(), static_cast<size_t>(indexCount) * 4);
        m_Triangles.PackInts(indices.data(), indices.size());
    }
    else if (data.m_IndexFormat == IndexFormat::UInt16)
    {
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        indices.resize_uninitialized(indexCount);
        if (indexCount != 0)
            std::memcpy(indices.data(), data.m_IndexBuffer.data(), static_cast<size_t>(indexCount) * 2);
        m_Triangles.PackInts(indices.data(), indices.size());
    }
    else
        ErrorString(Format("Unknown mesh index format %i\n", static_cast<int32_t>(data.m_IndexFormat)).c_str());

    dynamic_array<float> uvs(kMemTempAlloc);
    for (int32_t set = 0; set < 8; ++set)
    {
        const VertexAttribute channel = static_cast<VertexAttribute>(static_cast<int32_t>(VertexAttribute::UV0) + set);
        if (!vertices.HasChannel(channel))
            continue;
        const uint8_t dimension = std::clamp<uint8_t>(vertices.GetChannel(channel).GetDimension(), 1, 4);
        // Each set owns four bits: the low two hold the dimension less one, the next marks the set
        // as present. UV0 with 2 components gives 5 and UV1 with 3 gives 6, together 0x65.
        m_UVInfo |= ((static_cast<uint32_t>(dimension) - 1) | 4u) << (4 * set);
        const dynamic_array<float> values = ReadChannelFloats(mesh, channel, dimension);
        // The sets follow one another whole, in set order, and are packed as one vector, so they
        // share one range and one bit size.
        uvs.insert(uvs.end(), values.begin(), values.end());
    }
    if (!uvs.empty())
        m_UV.PackFloats(uvs.data(), 1, 4, static_cast<int32_t>(uvs.size()), settings.uvBits, true);

    auto packDirections = [&](VertexAttribute channel, uint8_t dimension, PackedFloatVector& xy, PackedIntVector& signs)
    {
        const dynamic_array<float> values = ReadChannelFloats(mesh, channel, dimension);
        if (values.empty())
            return;
        // Packs only x and y of each vector; the stride of 12 or 16 bytes steps over the remaining
        // components.
        xy.PackFloats(values.data(), 2, dimension * 4, n, settings.normalBits, false);
        dynamic_array<uint32_t> bits(kMemTempAlloc);
        for (int32_t v = 0; v < n; ++v)
        {
            // The bit is 1 for a positive z. A tangent adds a second bit for w straight after it,
            // which gives the sign stride of 2 used when decoding.
            bits.push_back(values[static_cast<size_t>(v) * dimension + 2] > 0 ? 1 : 0);
            if (dimension == 4)
                bits.push_back(values[static_cast<size_t>(v) * dimension + 3] > 0 ? 1 : 0);
        }
        signs.PackInts(bits.data(), bits.size());
    };
    packDirections(VertexAttribute::Normal, 3, m_Normals, m_NormalSigns);
    packDirections(VertexAttribute::Tangent, 4, m_Tangents, m_TangentSigns);

    const dynamic_array<float> colors = ReadChannelFloats(mesh, VertexAttribute::Color, 4);
    if (!colors.empty())
        m_FloatColors.PackFloats(colors.data(), 4, 16, n, settings.colorBits, false);

    size_t size = 0;
    const BoneWeights4* weights =
        vertices.HasChannel(VertexAttribute::BlendIndices)
            ? static_cast<const BoneWeights4*>(const_cast<SharedMeshData&>(data).GetBoneWeights(4, size))
            : nullptr;
    if (weights != nullptr)
    {
        dynamic_array<uint32_t> packedWeights(kMemTempAlloc);
        dynamic_array<uint32_t> packedIndices(kMemTempAlloc);
        for (int32_t v = 0; v < n; ++v)
        {
            const BoneWeights4& record = weights[v];
            // Finds the last influence with a weight, so trailing zeros are not stored, while a
            // zero between used slots is kept and holds its place.
            int32_t last = 0;
            for (int32_t s = 3; s >= 1; --s)
                if (record.weight[s] != 0)
                {
                    last = s;
                    break;
                }
            uint32_t total = 0;
            int32_t s = 0;
            // Weights are stored in units of 1/31, rounded down. At most three are written, and
            // fewer once the total reaches 31, which is how the decoder knows that a vertex is
            // complete.
            for (; s <= 2 && s <= last && total <= 30; ++s)
            {
                const uint32_t q = static_cast<uint32_t>(record.weight[s] * 31.0f);
                packedWeights.push_back(q);
                packedIndices.push_back(record.boneIndex[s]);
                total += q;
            }
            // A fourth weight is implied as 31 less the total, so only its bone is stored. With
            // fewer influences the shortfall goes to the last weight: 0.5 and 0.5 become 15 and
            // 15, then 15 and 16. Without that, the decoder would go on and take the next vertex's
            // weights for this one.
            if (last == 3 && total <= 30)
                packedIndices.push_back(record.boneIndex[3]);
            else if (last < 3 && total <= 30 && !packedWeights.empty())
                packedWeights.back() += 31 - total;
        }
        m_Weights.PackInts(packedWeights.data(), packedWeights.size());
        m_BoneIndices.PackInts(packedIndices.data(), packedIndices.size());
    }
}

// Rebuilds the geometry into the given data, whose index format must already be set because it
// picks the width of the index buffer. The mesh supplies the stream placement and the instance ID
// for errors. False means the stored data was refused and the target is unchanged.
bool CompressedMesh::Decompress(const Mesh& mesh, SharedMeshData& data) const
{
    using namespace CompressedMeshCpp;
    const uint32_t n = m_Vertices.GetItemCount() / 3;
    // Besides each vector's own size, the counts must fit the vertex count: normals have two
    // floats and one sign, tangents two of each, colors four floats. UV and bone counts are not
    // tied to it here; their reads below stop at the end of the stored items.
    const bool consistent =
        m_Vertices.GetItemCount() % 3 == 0 && m_Vertices.IsConsistent() && m_UV.IsConsistent() &&
        m_Normals.IsConsistent() && m_Tangents.IsConsistent() && m_FloatColors.IsConsistent() &&
        m_Weights.IsConsistent() && m_NormalSigns.IsConsistent() && m_TangentSigns.IsConsistent() &&
        m_BoneIndices.IsConsistent() && m_Triangles.IsConsistent() &&
        (m_Normals.GetItemCount() == 0 || (m_Normals.GetItemCount() == 2 * n && m_NormalSigns.GetItemCount() == n)) &&
        (m_Tangents.GetItemCount() == 0 ||
         (m_Tangents.GetItemCount() == 2 * n && m_TangentSigns.GetItemCount() == 2 * n)) &&
        (m_FloatColors.GetItemCount() == 0 || m_FloatColors.GetItemCount() == 4 * n);
    QUARN_FAIL_RETURN_IF(!consistent, false, "Corrupt compressed mesh", mesh.GetInstanceID());
    // Indices are checked before anything changes, so a refused mesh keeps its geometry.
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    indices.resize_initialized(m_Triangles.GetItemCount(), 0);
    m_Triangles.UnpackInts(indices.data());
    // With no vertices, even index 0 is out of range and refuses the mesh.
    for (uint32_t index : indices)
        QUARN_FAIL_RETURN_IF(index >= n, false, "Corrupt compressed mesh", mesh.GetInstanceID());

    VertexChannelFormats formats = kDefaultChannelFormats;
    uint32_t mask = n > 0 ? ChannelBit(VertexAttribute::Position) : 0;
    if (m_Normals.GetItemCount() != 0)
        mask |= ChannelBit(VertexAttribute::Normal);
    if (m_Tangents.GetItemCount() != 0)
        mask |= ChannelBit(VertexAttribute::Tangent);
    // Start plus range is the largest component. Colors within 0 to 1 keep the default channel
    // format; a start of 0 with range 1.5 needs floats to hold the values above 1.
    const bool floatColors = m_FloatColors.GetStart() < 0 || m_FloatColors.GetStart() + m_FloatColors.GetRange() > 1;
    if (m_FloatColors.GetItemCount() != 0)
    {
        mask |= ChannelBit(VertexAttribute::Color);
        if (floatColors)
            formats.channels[3] = {static_cast<uint8_t>(VertexFormat::Float32), 4};
    }
    if (m_Weights.GetItemCount() != 0)
        mask |= ChannelBit(VertexAttribute::BlendWeights) | ChannelBit(VertexAttribute::BlendIndices);
    uint8_t uvDimensions[8] = {};
    // Without UV info the layout is inferred from the count, at two components a set: for 100
    // vertices, 200 items mean UV0 alone and 400 mean UV0 and UV1.
    if (m_UVInfo == 0)
    {
        if (m_UV.GetItemCount() != 0)
            uvDimensions[0] = 2;
        if (m_UV.GetItemCount() == 4 * n && n != 0)
            uvDimensions[1] = 2;
    }
    else
        for (int32_t set = 0; set < 8; ++set)
        {
            // Undoes the packing of four bits a set: 6 has the presence bit and a low part of 2,
            // so the set has 3 components.
            const uint32_t nibble = (m_UVInfo >> (4 * set)) & 0xF;
            if ((nibble & 4) != 0)
                uvDimensions[set] = static_cast<uint8_t>((nibble & 3) + 1);
        }
    for (int32_t set = 0; set < 8; ++set)
        if (uvDimensions[set] != 0)
        {
            mask |= 1u << (4 + set);
            formats.channels[4 + set] = {static_cast<uint8_t>(VertexFormat::Float32), uvDimensions[set]};
        }

    // The old bone data belongs to the vertices being replaced, so it goes before the new ones are
    // built.
    data.m_VariableBoneCountWeights.clear();
    data.ClearBoneCaches();
    if (data.m_IndexFormat == IndexFormat::UInt32)
    {
        data.m_IndexBuffer.resize_uninitialized(indices.size() * 4);
        if (!indices.empty())
            std::memcpy(data.m_IndexBuffer.data(), indices.data(), indices.size() * 4);
    }
    else
    {
        data.m_IndexBuffer.resize_uninitialized(indices.size() * 2);
        for (size_t i = 0; i < indices.size(); ++i)
        {
            const uint16_t narrow = static_cast<uint16_t>(indices[i]);
            std::memcpy(data.m_IndexBuffer.data() + i * 2, &narrow, 2);
        }
    }
    VertexData& vertices = data.m_VertexData;
    // The placement depends on which channels exist, so it is asked for only once the mask is
    // complete.
    const VertexChannelOrder order = mesh.GetStreamPlacement(mask);
    vertices = VertexData(data.GetLabel());
    vertices.Resize(n, mask, 0, order, formats);
    // An empty mesh counts as success, as does one whose vertex buffer has no memory; the index
    // buffer is already replaced by then.
    if (n == 0 || vertices.GetData() == nullptr)
        return true;
    m_Vertices.UnpackFloats(reinterpret_cast<float*>(ChannelAt(vertices, VertexAttribute::Position, 0)), 3,
                            static_cast<int32_t>(vertices.GetChannelStride(0)), 0, -1);
    // Counts the floats used by earlier sets, in the order Compress joined them. For 100 vertices
    // with a 2-component UV0 and a 3-component UV1, UV1 starts at item 200. Skipped sets must not
    // advance it.
    int32_t item = 0;
    for (int32_t set = 0; set < 8; ++set)
    {
        if (uvDimensions[set] == 0)
            continue;
        const VertexAttribute channel = static_cast<VertexAttribute>(4 + set);
        m_UV.UnpackFloats(reinterpret_cast<float*>(ChannelAt(vertices, channel, 0)), uvDimensions[set],
                          static_cast<int32_t>(vertices.GetChannelStride(4 + set)), item, static_cast<int32_t>(n));
        item += static_cast<int32_t>(n) * uvDimensions[set];
    }
    // Describes a tight float array as vertex data with a single channel, so that the converter
    // can write it in whatever format and stride the target channel has.
    auto writeFloats = [&](VertexAttribute channel, const dynamic_array<float>& values, uint8_t dimension)
    {
        VertexData single;
        single.SetSingleChannel(n, static_cast<int32_t>(channel),
                                {static_cast<uint8_t>(VertexFormat::Float32), dimension});
        ConvertVertexChannels(n, ChannelBit(channel), single, reinterpret_cast<const uint8_t*>(values.data()), vertices,
                              vertices.GetData());
    };
    dynamic_array<float> values(kMemTempAlloc);
    if (m_Normals.GetItemCount() != 0)
    {
        DecodeUnitVectors(m_Normals, m_NormalSigns, n, 1, values, 3);
        writeFloats(VertexAttribute::Normal, values, 3);
    }
    if (m_Tangents.GetItemCount() != 0)
    {
        DecodeUnitVectors(m_Tangents, m_TangentSigns, n, 2, values, 4);
        writeFloats(VertexAttribute::Tangent, values, 4);
    }
    if (m_FloatColors.GetItemCount() != 0)
    {
        // Zeroing also clears normals or tangents left in the shared temporary.
        values.resize_initialized(static_cast<size_t>(n) * 4, 0.0f);
        m_FloatColors.UnpackFloats(values.data(), 4, 16, 0, static_cast<int32_t>(n));
        writeFloats(VertexAttribute::Color, values, 4);
    }
    if (m_Weights.GetItemCount() != 0)
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        weights.resize_initialized(m_Weights.GetItemCount(), 0);
        m_Weights.UnpackInts(weights.data());
        dynamic_array<uint32_t> bones(kMemTempAlloc);
        bones.resize_initialized(m_BoneIndices.GetItemCount(), 0);
        m_BoneIndices.UnpackInts(bones.data());
        dynamic_array<BoneWeights4> records(kMemTempAlloc);
        records.resize_initialized(n, BoneWeights4{});
        // Bones need a cursor of their own: a vertex with four influences takes three weights but
        // four bone indices.
        size_t cursor = 0;
        uint32_t v = 0, s = 0, total = 0;
        for (size_t w = 0; w < weights.size() && v < n; ++w)
        {
            records[v].weight[s] = static_cast<float>(weights[w] / 31.0);
            // If the bone indices run out, bone 0 is used and nothing is read past the end.
            records[v].boneIndex[s] = cursor < bones.size() ? bones[cursor++] : 0;
            total += weights[w];
            if (total < 31)
            {
                // Three weights that total less than 31 imply a fourth: 12, 9 and 6 leave 4, so
                // the last weight is 4/31, or about 0.129, and its bone is the next index.
                if (++s == 3)
                {
                    records[v].weight[3] = static_cast<float>((31 - total) / 31.0);
                    records[v].boneIndex[3] = cursor < bones.size() ? bones[cursor++] : 0;
                    ++v;
                    s = total = 0;
                }
            }
            else
            {
                // A total of 31 ends the vertex early, and its unused slots keep the zeros they
                // were given.
                ++v;
                s = total = 0;
            }
        }
        // The records become a source layout, so weights and bone indices are converted together
        // into the target's own formats.
        const VertexLayout source = MakeBoneWeights4Layout(n);
        ConvertVertexChannels(n, ChannelBit(VertexAttribute::BlendWeights) | ChannelBit(VertexAttribute::BlendIndices),
                              source, reinterpret_cast<const uint8_t*>(records.data()), vertices, vertices.GetData());
    }
    return true;
}
