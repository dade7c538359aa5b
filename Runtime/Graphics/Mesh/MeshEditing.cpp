// Mesh editing and queries: the vertex layout, the channel setters and converting getters, bone weights,
// indices per sub-mesh, the sub-mesh count and index format, bounds and clearing.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/StoredIndexRange.h"
#include "Runtime/Graphics/Mesh/PointBox.h"
#include "Runtime/Graphics/Mesh/TriangleStrip.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace MeshEditingCpp
{
constexpr uint32_t kPositionBit = ChannelBit(VertexAttribute::Position);
// The two bone channels are added, removed and converted as a pair, since one BoneWeights4 record
// fills both.
constexpr uint32_t kBoneBits = ChannelBit(VertexAttribute::BlendWeights) | ChannelBit(VertexAttribute::BlendIndices);
constexpr uint8_t kFloat32 = static_cast<uint8_t>(VertexFormat::Float32);
constexpr uint8_t kUNorm8 = static_cast<uint8_t>(VertexFormat::UNorm8);
// Limits the index in SetUv and GetUvs. UV set i is reached as channel UV0 + i, so these channels
// have to stay consecutive in VertexAttribute.
constexpr int32_t kTexCoordSets = 8;

constexpr const char* kOutOfBounds =
    "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";
constexpr const char* kVerticesTooSmall = "Mesh.vertices is too small. The supplied vertex array has less vertices "
                                          "than are referenced by the triangles array.";
constexpr const char* kBoneWeightsOutOfBounds =
    "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";
constexpr const char* kTrianglesSubMeshOutOfBounds = "Failed getting triangles. Submesh index is out of bounds.";
constexpr const char* kTrianglesOfLines = "Failed getting triangles. Submesh topology is lines or points.";
constexpr const char* kIndicesSubMeshOutOfBounds = "Failed getting indices. Submesh index is out of bounds.";
constexpr const char* kSetNull = "failed setting triangles. triangles is NULL";
constexpr const char* kSetSubMeshOutOfBounds = "Failed setting triangles. Submesh index is out of bounds.";
constexpr const char* kSetNotMultipleOf3 =
    "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.";
constexpr const char* kSetOutOfRange =
    "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d";

// Indexed by UV set, counted from 0: set 1 is reported as uv2.
const char* const kTexCoordNames[kTexCoordSets] = {"uv", "uv2", "uv3", "uv4", "uv5", "uv6", "uv7", "uv8"};

using Box = PointBox;

// Whether every one of count indices plus baseVertex names one of vertexCount vertices: the allowed
// indices are one unsigned range, one comparison an index without a branch (a mesh has 100,000s).
template <class Index> bool IndicesWithin(const void* indices, size_t count, int32_t baseVertex, uint32_t vertexCount)
{
    // A negative base vertex rules out the low indices, a positive one lowers the end. With 10
    // vertices and base -3 the valid indices are 3 to 12, so lowest is 3, end is 13 and the width
    // is 10.
    const int64_t lowest = std::max<int64_t>(0, -static_cast<int64_t>(baseVertex));
    // No index reaches 2^32, so the range ends there at most (and its width then fits 32 bits).
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(vertexCount) - baseVertex, int64_t{1} << 32);
    // The range is empty when the base vertex lies at or past the vertex count, for instance 4
    // vertices with base 6, where end is -2. Then just an empty list passes.
    if (end <= lowest)
        return count == 0;
    const uint32_t first = static_cast<uint32_t>(lowest);
    const uint32_t width = static_cast<uint32_t>(end - lowest);
    uint32_t outside = 0;
    for (size_t i = 0; i < count; ++i)
    {
        Index index;
        std::memcpy(&index, static_cast<const uint8_t*>(indices) + i * sizeof(Index), sizeof(Index));
        // An index below first wraps round to a large unsigned value, so one comparison catches
        // both ends. With first 3 and width 10, index 2 gives 4294967295 and fails, index 12 gives
        // 9 and passes, index 13 gives 10 and fails.
        outside |= static_cast<uint32_t>(static_cast<uint32_t>(index) - first >= width);
    }
    return outside == 0;
}

// count input indices stored in Stored's width (the low bits of each when it is narrower).
template <class Input, class Stored> void StoreIndices(uint8_t* to, const void* indices, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Input index;
        std::memcpy(&index, static_cast<const uint8_t*>(indices) + i * sizeof(Input), sizeof(Input));
        // Narrowing to 16 bits would turn 65537 into 1, which is why the shorter SetIndices
        // overload widens the buffer for a mesh of more than 65535 vertices.
        const Stored stored = static_cast<Stored>(index);
        std::memcpy(to + i * sizeof(Stored), &stored, sizeof(Stored));
    }
}

// The stored indices a sub-mesh has in the CPU buffer (none when its bytes were freed after upload).
size_t AvailableIndexCount(const SharedMeshData& data, const SubMesh& subMesh)
{
    // Works in bytes: 30 bytes of 16-bit indices with firstByte 12 leave room for 9, so a sub-mesh
    // of 12 gets 9. A start at or past the end returns 0 before the subtraction could wrap.
    const size_t size = data.m_IndexBuffer.size();
    if (subMesh.firstByte >= size)
        return 0;
    return std::min<size_t>(subMesh.indexCount, (size - subMesh.firstByte) / data.GetIndexSize());
}

// The mesh's positions for the bounds: read where they are stored when they are three 32-bit floats (no
// copy for every box), else from the converted copy the caller keeps.
struct Positions
{
    // Borrowed: points into the mesh's vertex data or into the caller's converted array, so
    // neither may be changed or freed while this is in use.
    const uint8_t* bytes = nullptr;
    size_t stride = sizeof(Vector3f);
    size_t count = 0;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Vector3f operator[](size_t i) const
    {
        Vector3f p;
        std::memcpy(&p, bytes + i * stride, sizeof(p));
        return p;
    }
};

// The converted array has to outlive the result, as the fallback points into it. A mesh without
// positions gives a count of 0.
Positions StoredPositions(const Mesh& mesh, dynamic_array<Vector3f>& converted)
{
    const VertexData& data = mesh.GetSharedMeshData().m_VertexData;
    const ChannelInfo& channel = data.GetChannel(VertexAttribute::Position);
    if (data.HasChannel(VertexAttribute::Position) && data.GetData() != nullptr && channel.format == kFloat32 &&
        channel.GetDimension() == 3)
    {
        const int32_t c = static_cast<int32_t>(VertexAttribute::Position);
        return Positions{data.GetData() + data.GetChannelOffset(c), data.GetChannelStride(c), data.GetVertexCount()};
    }
    converted = mesh.GetVertices();
    return Positions{reinterpret_cast<const uint8_t*>(converted.data()), sizeof(Vector3f), converted.size()};
}

// The box of the positions the indices name, read in their stored width (the loop then has no call or
// width test an index).
template <class Index>
Box IndexedBox(const uint8_t* indices, size_t count, uint64_t baseVertex, const Positions& positions)
{
    Box box;
    for (size_t i = 0; i < count; ++i)
    {
        Index stored;
        std::memcpy(&stored, indices + i * sizeof(Index), sizeof(Index));
        const uint64_t index = static_cast<uint64_t>(stored) + baseVertex;
        // Indices past the last position are skipped, since reading them would leave the vertex
        // data.
        if (index < positions.size())
            box.Extend(positions[static_cast<size_t>(index)]);
    }
    return box;
}

// The lowest and highest of count indices, kept in their stored width (as many a vector as fit).

// Whether the sub-mesh's stored indices name every one of the vertexCount vertices from the first, met
// in their own order: either each vertex once, in order (a list of corners of their own, a ribbon's), or
// the two triangles of each quad of four vertices (c, c + 1, c + 2, c + 2, c + 3, c; a text's, a sprite
// batch's). Then its box is the box of all the vertices: one comparison an index, where the box of the
// used vertices is a look-up an index and a chain of minima.
template <class Index> bool AreStoredIndicesEveryVertexInOrder(const uint8_t* indices, size_t count, size_t vertexCount)
{
    bool same = true;
    // One index a vertex: the list must be 0, 1, 2 and so on. A non-empty list of this length
    // cannot be the quad pattern, which has six indices for four vertices, so the answer is final.
    if (count == vertexCount)
    {
        for (size_t i = 0; i < count; ++i)
        {
            Index stored;
            std::memcpy(&stored, indices + i * sizeof(Index), sizeof(Index));
            same &= stored == i;
        }
        return same;
    }
    constexpr uint32_t kCorner[6] = {0, 1, 2, 2, 3, 0};
    // 8 vertices go with exactly 12 indices. Checking this first also keeps the corner numbers of
    // the loop below vertexCount.
    if (vertexCount % 4 != 0 || count != vertexCount / 4 * 6)
        return false;
    for (size_t q = 0; q < count / 6; ++q)
    {
        Index stored[6];
        std::memcpy(stored, indices + q * 6 * sizeof(Index), sizeof(stored));
        // Quad q starts at vertex q * 4, so the second quad must read 4, 5, 6, 6, 7, 4.
        const uint32_t corner = static_cast<uint32_t>(q) * 4;
        for (int k = 0; k < 6; ++k)
            same &= stored[k] == corner + kCorner[k];
    }
    return same;
}

// Decides whether ComputeBounds may give the sub-mesh the vertices' box instead of calling
// SubMeshBox. A false answer costs time but not correctness, because the box is then taken index
// by index.
bool NamesEveryVertexInOrder(const SharedMeshData& data, const SubMesh& subMesh, size_t vertexCount)
{
    const size_t size = data.GetIndexSize();
    const size_t count = AvailableIndexCount(data, subMesh);
    // A base vertex shifts the indices off the plain order, a count cut short by a freed buffer
    // proves nothing about the rest, and an empty sub-mesh must not get the vertices' box.
    if (subMesh.baseVertex != 0 || count != subMesh.indexCount || count == 0)
        return false;
    const uint8_t* indices = data.m_IndexBuffer.data() + subMesh.firstByte / size * size;
    return size == 4 ? AreStoredIndicesEveryVertexInOrder<uint32_t>(indices, count, vertexCount)
                     : AreStoredIndicesEveryVertexInOrder<uint16_t>(indices, count, vertexCount);
}

// Picks the index width once and leaves the loop to IndexedBox. Blend shapes are not included, and
// a sub-mesh without indices in the CPU buffer gets the box of no points.
AABB SubMeshBox(const SharedMeshData& data, const SubMesh& subMesh, const Positions& positions)
{
    const size_t size = data.GetIndexSize();
    const size_t first = subMesh.firstByte / size;
    const size_t count = AvailableIndexCount(data, subMesh);
    if (count == 0)
        return Box().ToAABB();
    const uint8_t* indices = data.m_IndexBuffer.data() + first * size;
    const Box box = size == 4 ? IndexedBox<uint32_t>(indices, count, subMesh.baseVertex, positions)
                              : IndexedBox<uint16_t>(indices, count, subMesh.baseVertex, positions);
    return box.ToAABB();
}
} // namespace MeshEditingCpp

// --- vertex layout ---

void Mesh::ResizeVertexData(uint32_t count, uint32_t addMask, uint32_t removeMask, const VertexChannelFormats& formats,
                            uint32_t overwrittenMask)
{
    // Resizes in place, so the block must be this mesh's own already; SetVertices and
    // ResizeVerticesWithFormats unshare before they call.
    VertexData& vertices = m_SharedData->m_VertexData;
    const uint32_t oldCount = vertices.GetVertexCount();
    // The channel set after the resize, needed beforehand because the stream placement is chosen
    // from it.
    const uint32_t mask = addMask | (vertices.GetChannelMask() & ~removeMask);
    vertices.Resize(count, addMask, removeMask, GetStreamPlacement(mask), formats, overwrittenMask);
    if (count != oldCount)
        ResizeVariableBoneWeights(oldCount, count);
    m_DirtyFlags |= kMeshVerticesDirty;
}

// Rebuilds the offsets for the new count and keeps the entries of the vertices that remain.
// Offsets {0, 2, 3, 5} with 5 entries for 3 vertices become {0, 2, 3} with 3 entries for 2
// vertices, or {0, 2, 3, 5, 5} with 5 entries for 4, the added vertex having none.
void Mesh::ResizeVariableBoneWeights(uint32_t oldCount, uint32_t newCount)
{
    // Start offsets (into the entries behind them) for each vertex and one past the last, then the entries.
    dynamic_array<uint32_t>& weights = m_SharedData->m_VariableBoneCountWeights;
    // Too short to hold the old offsets, which includes the empty array of a mesh without such
    // weights; it is left as it is.
    if (weights.size() < static_cast<size_t>(oldCount) + 1)
        return;
    const uint32_t kept = std::min(oldCount, newCount);
    // weights[kept] is where the last kept vertex's entries end, thus the number to keep. The cap
    // at the entries present stops the copy below from running past the array.
    const uint32_t keptEntries = std::min<uint32_t>(weights[kept], static_cast<uint32_t>(weights.size() - oldCount - 1));
    dynamic_array<uint32_t> resized(weights.get_memory_label());
    resized.reserve(static_cast<size_t>(newCount) + 1 + keptEntries);
    resized.insert(resized.end(), weights.begin(), weights.begin() + kept + 1);
    for (uint32_t v = kept; v < newCount; ++v)
        resized.push_back(keptEntries);
    // The entries begin behind the old offsets, so the old count and not the new one locates them.
    const auto entries = weights.begin() + oldCount + 1;
    resized.insert(resized.end(), entries, entries + keptEntries);
    weights = std::move(resized);
}

// channelMask is the complete set wanted: present channels outside it are dropped, those inside it
// keep their format, and added ones get the default formats.
void Mesh::ResizeVertices(uint32_t count, uint32_t channelMask)
{
    ResizeVerticesWithFormats(count, channelMask, 0, kDefaultChannelFormats);
}

// Brings count, channel set and formats to the requested state in one resize. channelMask is the
// whole set wanted afterwards, and reformatMask names those in it that must have the given format.
void Mesh::ResizeVerticesWithFormats(uint32_t count, uint32_t channelMask, uint32_t reformatMask,
                                     const VertexChannelFormats& formats, uint32_t overwrittenMask)
{
    const VertexData& vertices = m_SharedData->m_VertexData;
    const uint32_t present = vertices.GetChannelMask();
    channelMask &= kVertexChannelMaskAll;
    // Without this, a present channel that is to be dropped could be in the add and the remove
    // mask of the same resize.
    reformatMask &= channelMask;
    bool reformat = false;
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
        if ((reformatMask & (1u << c)) != 0 &&
            (vertices.m_Channels[c].format != formats.channels[c].format ||
             vertices.m_Channels[c].GetDimension() != formats.channels[c].dimension))
            reformat = true;
    // Leaving here spares a shared block its copy and keeps the dirty flags as they were.
    if (count == vertices.GetVertexCount() && channelMask == present && !reformat)
        return;
    UnshareMeshData();
    // A channel that changes format goes through the add mask although it is present. The masks
    // use the value of present read before the unsharing, since the vertices reference may name
    // the old block by now.
    ResizeVertexData(count, (channelMask & ~present) | reformatMask, present & ~channelMask, formats,
                     overwrittenMask & channelMask);
}

// Adds what is missing in the default formats and leaves present channels in the format they have.
// The dirty flags are left to the caller.
void Mesh::AddChannels(uint32_t channelMask)
{
    const uint32_t missing = channelMask & kVertexChannelMaskAll & ~m_SharedData->m_VertexData.GetChannelMask();
    if (missing == 0)
        return;
    // A no-op for the callers that made the block private; a job's block stays as it was. New channels
    // change neither normals nor bounds, so their pending work waits.
    UnshareForEdit(MeshPendingWork::kAll);
    VertexData& vertices = m_SharedData->m_VertexData;
    const uint32_t mask = vertices.GetChannelMask() | missing;
    vertices.Resize(vertices.GetVertexCount(), missing, 0, GetStreamPlacement(mask), kDefaultChannelFormats);
}

// Unlike in AddChannels, a present channel is added again when its format or dimension differs.
// SetChannelFromArray and SetChannel rely on this to store their input in the format it came in.
void Mesh::AddChannelsWithFormats(uint32_t channelMask, const VertexChannelFormats& formats)
{
    const VertexData& vertices = m_SharedData->m_VertexData;
    uint32_t add = 0;
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& channel = vertices.m_Channels[c];
        if (!channel.IsPresent() || channel.format != formats.channels[c].format ||
            channel.GetDimension() != formats.channels[c].dimension)
            add |= 1u << c;
    }
    if (add == 0)
        return;
    UnshareForEdit(MeshPendingWork::kAll);
    // A second reference, because the first one names the block from before the unsharing.
    VertexData& own = m_SharedData->m_VertexData;
    const uint32_t mask = own.GetChannelMask() | add;
    own.Resize(own.GetVertexCount(), add, 0, GetStreamPlacement(mask), formats);
}

// Channels in the mask that the mesh lacks are ignored. The dirty flags are not touched;
// SetChannelFromArray and RemoveChannel set them after the call.
void Mesh::RemoveChannels(uint32_t channelMask)
{
    const VertexData& vertices = m_SharedData->m_VertexData;
    const uint32_t remove = channelMask & vertices.GetChannelMask();
    if (remove == 0)
        return;
    UnshareMeshData();
    VertexData& own = m_SharedData->m_VertexData;
    const uint32_t mask = own.GetChannelMask() & ~remove;
    own.Resize(own.GetVertexCount(), 0, remove, GetStreamPlacement(mask), kDefaultChannelFormats);
}

// --- vertex setters ---

void Mesh::SetVertices(const Vector3f* vertices, size_t count)
{
    // A null array counts as empty whatever count says, so the call asks for zero vertices.
    if (vertices == nullptr)
        count = 0;
    const uint32_t oldCount = static_cast<uint32_t>(GetVertexCount());
    const uint32_t n = static_cast<uint32_t>(count);
    // A smaller count is accepted when the stored indices stay within it. With 8 vertices, highest
    // index 5 and no base vertex, a call with 6 passes and one with 5 is refused before anything
    // changes.
    QUARN_FAIL_RETURN_VOID_IF(n < oldCount && !IndicesWithinVertexCount(n), MeshEditingCpp::kVerticesTooSmall, GetInstanceID());
    // A new count recalculates the bounds below, so bounds asked for before wait for that.
    UnshareForEdit(n != oldCount ? MeshPendingWork::kBounds : 0);
    VertexData& data = m_SharedData->m_VertexData;
    if (n != oldCount)
    {
        const uint32_t others = data.GetChannelMask() & ~MeshEditingCpp::kPositionBit;
        ResizeVertexData(n, MeshEditingCpp::kPositionBit & ~data.GetChannelMask(), 0, kDefaultChannelFormats);
        // Growing from 4 to 6 vertices fills 2 vertices from number 4 on. Positions are left out,
        // as the conversion below writes them.
        if (oldCount != 0 && n > oldCount && others != 0)
            data.FillDefaultValues(others, oldCount, n - oldCount);
    }
    // Matters when the count stayed the same; otherwise the resize above has added the positions
    // already.
    AddChannels(MeshEditingCpp::kPositionBit);
    const uint32_t copied = std::min(n, data.GetVertexCount());
    if (copied != 0)
    {
        // Describes the caller's array as vertex data of one channel, so the conversion can write
        // into the format and stride the mesh has; present positions are not reformatted.
        VertexData single;
        single.SetSingleChannel(copied, 0, {MeshEditingCpp::kFloat32, 3});
        ConvertVertexChannels(copied, MeshEditingCpp::kPositionBit, single, reinterpret_cast<const uint8_t*>(vertices), data,
                              data.GetData());
    }
    SetChannelsDirty(MeshEditingCpp::kPositionBit, false);
    // With an equal count the boxes stay as they were until RecalculateBounds is called.
    if (n != oldCount)
        RecalculateBounds();
}

// Shared path of the setters for normals, tangents, colours and UVs. channel must be a valid
// channel number, as it is used unchecked as a shift and an array index, and values must hold
// count elements of the given format.
void Mesh::SetChannelFromArray(int32_t channel, VertexChannelFormat format, const void* values, size_t count,
                               const char* name)
{
    const uint32_t bit = 1u << channel;
    // Null or empty input removes the channel. This comes before the count check, so an empty
    // array works on a mesh with vertices.
    if (values == nullptr || count == 0)
    {
        UnshareMeshData();
        RemoveChannels(bit);
        SetChannelsDirty(bit, false);
        return;
    }
    // This one message names no object.
    QUARN_FAIL_RETURN_VOID_IF(count != static_cast<size_t>(GetVertexCount()),
                              Format(MeshEditingCpp::kOutOfBounds, name).c_str());
    // Normals asked for before are worked out first (this may be their channel); bounds wait unless
    // these are positions.
    UnshareForEdit(channel != static_cast<int32_t>(VertexAttribute::Position) ? MeshPendingWork::kBounds : 0);
    VertexChannelFormats formats = kDefaultChannelFormats;
    formats.channels[channel] = format;
    AddChannelsWithFormats(bit, formats);
    VertexData& data = m_SharedData->m_VertexData;
    VertexData single;
    single.SetSingleChannel(static_cast<uint32_t>(count), channel, format);
    ConvertVertexChannels(static_cast<uint32_t>(count), bit, single, static_cast<const uint8_t*>(values), data,
                          data.GetData());
    SetChannelsDirty(bit, false);
}

void Mesh::SetNormals(const Vector3f* normals, size_t count)
{
    SetChannelFromArray(static_cast<int32_t>(VertexAttribute::Normal), {MeshEditingCpp::kFloat32, 3}, normals, count, "normals");
}

void Mesh::SetTangents(const Vector4f* tangents, size_t count)
{
    SetChannelFromArray(static_cast<int32_t>(VertexAttribute::Tangent), {MeshEditingCpp::kFloat32, 4}, tangents, count, "tangents");
}

// The channel follows the input's format: four bytes a colour here, four floats after SetColors.
void Mesh::SetColors32(const ColorRGBA32* colors, size_t count)
{
    SetChannelFromArray(static_cast<int32_t>(VertexAttribute::Color), {MeshEditingCpp::kUNorm8, 4}, colors, count, "colors");
}

void Mesh::SetColors(const ColorRGBAf* colors, size_t count)
{
    SetChannelFromArray(static_cast<int32_t>(VertexAttribute::Color), {MeshEditingCpp::kFloat32, 4}, colors, count, "colors");
}

// The stored set takes on the given dimension, so another call can turn 2 floats a vertex into 4.
// A bad set index or dimension is ignored without a message.
void Mesh::SetUv(int32_t index, const float* uvs, int32_t dimension, size_t count)
{
    if (index < 0 || index >= MeshEditingCpp::kTexCoordSets || dimension < 1 || dimension > 4)
        return;
    SetChannelFromArray(static_cast<int32_t>(VertexAttribute::UV0) + index, {MeshEditingCpp::kFloat32, static_cast<uint8_t>(dimension)},
                        uvs, count, MeshEditingCpp::kTexCoordNames[index]);
}

bool Mesh::SetBoneWeights(const BoneWeights4* weights, size_t count)
{
    if (weights == nullptr || count == 0)
    {
        UnshareMeshData();
        RemoveChannels(MeshEditingCpp::kBoneBits);
        return true;
    }
    QUARN_FAIL_RETURN_IF(count != static_cast<size_t>(GetVertexCount()), false, MeshEditingCpp::kBoneWeightsOutOfBounds,
                         GetInstanceID());
    UnshareMeshData();
    ClearCaches();
    m_SharedData->ClearBoneCaches();
    // Weights with a variable number a vertex are dropped, so the mesh does not hold two
    // descriptions of its influences.
    m_SharedData->m_VariableBoneCountWeights.clear();
    SetBoneWeightsUnchecked(weights, count);
    m_DirtyFlags |= kMeshVerticesDirty;
    NotifyObjectUsers(kOnDidModifyMesh);
    return true;
}

// Leaves the count check, cache clearing and dirty flags to the caller. When both channels already
// have the default formats AddChannelsWithFormats returns without unsharing, so the block must be
// private before this call.
void Mesh::SetBoneWeightsUnchecked(const BoneWeights4* weights, size_t count)
{
    AddChannelsWithFormats(MeshEditingCpp::kBoneBits, kDefaultChannelFormats);
    VertexData& vertices = m_SharedData->m_VertexData;
    // Never more records than vertices, whatever the caller passes.
    const uint32_t copied = static_cast<uint32_t>(std::min<size_t>(count, vertices.GetVertexCount()));
    if (weights == nullptr || copied == 0)
        return;
    // Maps a BoneWeights4 record onto both channels, which lets one conversion split weights and
    // indices.
    const VertexLayout source = MakeBoneWeights4Layout(copied);
    ConvertVertexChannels(copied, MeshEditingCpp::kBoneBits, source, reinterpret_cast<const uint8_t*>(weights), vertices,
                          vertices.GetData());
}

// Stores the channel in exactly the format given. In contrast to SetChannelFromArray a null array
// is an error and does not remove the channel; RemoveChannel is there for that.
bool Mesh::SetChannel(VertexAttribute channel, VertexChannelFormat format, const void* data, size_t count)
{
    const int32_t c = static_cast<int32_t>(channel);
    QUARN_FAIL_RETURN_IF(format.format >= kVertexFormatCodeCount || format.dimension < 1 || format.dimension > 4, false,
                         Format("Mesh '%s': channel %s cannot take format %d with dimension %d", GetName(),
                                GetVertexChannelMessageName(c), format.format, format.dimension)
                             .c_str(),
                         GetInstanceID());
    QUARN_FAIL_RETURN_IF(count != static_cast<size_t>(GetVertexCount()) || data == nullptr, false,
                         Format(MeshEditingCpp::kOutOfBounds, GetVertexChannelMessageName(c)).c_str(), GetInstanceID());
    UnshareMeshData();
    VertexChannelFormats formats = kDefaultChannelFormats;
    formats.channels[c] = format;
    AddChannelsWithFormats(1u << c, formats);
    VertexData& vertices = m_SharedData->m_VertexData;
    VertexData single;
    single.SetSingleChannel(static_cast<uint32_t>(count), c, format);
    ConvertVertexChannels(static_cast<uint32_t>(count), 1u << c, single, static_cast<const uint8_t*>(data), vertices,
                          vertices.GetData());
    SetChannelsDirty(1u << c, false);
    return true;
}

void Mesh::RemoveChannel(VertexAttribute channel)
{
    if (!m_SharedData->m_VertexData.HasChannel(channel))
        return;
    UnshareMeshData();
    RemoveChannels(ChannelBit(channel));
    SetChannelsDirty(ChannelBit(channel), false);
}

// --- vertex getters ---

bool Mesh::GetChannel(VertexAttribute channel, VertexChannelFormat format, void* out) const
{
    // Normals may still be waiting to be worked out, so they are finished before they are read.
    if (channel == VertexAttribute::Normal)
        FinishPendingWork(MeshPendingWork::kNormals);
    // Fetched after the pending work, which unshares the block and can replace it.
    const VertexData& vertices = m_SharedData->m_VertexData;
    const int32_t c = static_cast<int32_t>(channel);
    if (!vertices.HasChannel(channel) || vertices.GetData() == nullptr || out == nullptr)
        return false;
    VertexData single;
    single.SetSingleChannel(vertices.GetVertexCount(), c, format);
    // Bytes the conversion does not write are thus zero. out must have room for the whole vertex
    // count in the requested format.
    std::memset(out, 0, static_cast<size_t>(single.GetDataSize()));
    ConvertVertexChannels(vertices.GetVertexCount(), 1u << c, vertices, vertices.GetData(), single,
                          static_cast<uint8_t*>(out));
    return true;
}

// A mesh without positions gives zeros, so the caller's buffer of GetVertexCount elements is
// filled either way. The array overload gives an empty array instead.
void Mesh::GetVertices(Vector3f* out) const
{
    if (out != nullptr && !GetChannel(VertexAttribute::Position, {MeshEditingCpp::kFloat32, 3}, out))
        std::memset(static_cast<void*>(out), 0, sizeof(Vector3f) * static_cast<size_t>(GetVertexCount()));
}

dynamic_array<Vector3f> Mesh::GetVertices() const
{
    dynamic_array<Vector3f> result(kMemGeometry);
    // Left uninitialised because GetChannel clears and fills it; on failure the array is emptied,
    // so raw memory is not handed out.
    result.resize_uninitialized(static_cast<size_t>(GetVertexCount()));
    if (!GetChannel(VertexAttribute::Position, {MeshEditingCpp::kFloat32, 3}, result.data()))
        result.clear();
    return result;
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    if (out != nullptr && !GetChannel(VertexAttribute::Color, {MeshEditingCpp::kUNorm8, 4}, out))
        std::memset(static_cast<void*>(out), 0, sizeof(ColorRGBA32) * static_cast<size_t>(GetVertexCount()));
}

void Mesh::GetColors(ColorRGBAf* out) const
{
    if (out != nullptr && !GetChannel(VertexAttribute::Color, {MeshEditingCpp::kFloat32, 4}, out))
        std::memset(static_cast<void*>(out), 0, sizeof(ColorRGBAf) * static_cast<size_t>(GetVertexCount()));
}

dynamic_array<ColorRGBAf> Mesh::GetColors() const
{
    dynamic_array<ColorRGBAf> result(kMemGeometry);
    // Tests for the channel first, because the other overload would fill in zeros, while this one
    // reports missing colours by an empty array.
    if (!HasColors())
        return result;
    result.resize_uninitialized(static_cast<size_t>(GetVertexCount()));
    GetColors(result.data());
    return result;
}

// out needs dimension * GetVertexCount floats, 12 for 4 vertices and dimension 3. A bad argument
// leaves it untouched, while a missing UV set fills it with zeros.
void Mesh::GetUvs(int32_t index, float* out, int32_t dimension) const
{
    if (out == nullptr || index < 0 || index >= MeshEditingCpp::kTexCoordSets || dimension < 1 || dimension > 4)
        return;
    const VertexAttribute channel = static_cast<VertexAttribute>(static_cast<int32_t>(VertexAttribute::UV0) + index);
    if (!GetChannel(channel, {MeshEditingCpp::kFloat32, static_cast<uint8_t>(dimension)}, out))
        std::memset(out, 0, sizeof(float) * static_cast<size_t>(dimension) * static_cast<size_t>(GetVertexCount()));
}

// --- indices and sub-meshes ---

void Mesh::AppendTriangles(dynamic_array<uint32_t>& out, int32_t subMeshIndex, bool applyBaseVertex) const
{
    // Triangles go to the end of out, so GetAllTriangles can collect several sub-meshes; a refused
    // call leaves out as it was.
    QUARN_FAIL_RETURN_VOID_IF(subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount(), MeshEditingCpp::kTrianglesSubMeshOutOfBounds,
                              GetInstanceID());
    const SharedMeshData& data = *m_SharedData;
    const SubMesh& subMesh = data.m_SubMeshes[subMeshIndex];
    QUARN_FAIL_RETURN_VOID_IF(IsLineOrPointTopology(subMesh.topology), MeshEditingCpp::kTrianglesOfLines, GetInstanceID());
    const size_t n = MeshEditingCpp::AvailableIndexCount(data, subMesh);
    const size_t first = subMesh.firstByte / data.GetIndexSize();
    // Added with 32-bit wrap-around, so a negative base vertex stored as unsigned comes out right:
    // index 5 with base -3 gives 2.
    const uint32_t offset = applyBaseVertex ? subMesh.baseVertex : 0;
    auto at = [&](size_t i) { return data.GetIndex(first + i); };
    switch (subMesh.topology)
    {
    case MeshTopology::Triangles:
        out.reserve(out.size() + n);
        for (size_t i = 0; i < n; ++i)
            out.push_back(at(i) + offset);
        break;
    case MeshTopology::Quads:
        out.reserve(out.size() + n / 4 * 6);
        // An incomplete quad at the end is dropped: 10 indices give quads at 0 and 4, thus 12
        // triangle indices, the amount reserved above.
        for (size_t q = 0; q + 3 < n; q += 4)
        {
            const uint32_t a = at(q), b = at(q + 1), c = at(q + 2), d = at(q + 3);
            for (uint32_t index : {a, b, c, a, c, d})
                out.push_back(index + offset);
        }
        break;
    case MeshTopology::TriangleStrip:
    {
        // The strip's triangles arrive with their stored indices, so the offset is added
        // afterwards and from start on; what out held before must not be moved again.
        const size_t start = out.size();
        const uint8_t* strip = data.m_IndexBuffer.data() + first * data.GetIndexSize();
        if (data.GetIndexSize() == 2)
            AppendTrianglesFromStrip(reinterpret_cast<const uint16_t*>(strip), n, out);
        else
            AppendTrianglesFromStrip(reinterpret_cast<const uint32_t*>(strip), n, out);
        for (size_t i = start; i < out.size(); ++i)
            out[i] += offset;
        break;
    }
    default:
        break;
    }
}

void Mesh::GetTriangles(dynamic_array<uint32_t>& out, int32_t subMesh, bool applyBaseVertex) const
{
    out.clear();
    AppendTriangles(out, subMesh, applyBaseVertex);
}

// Base vertices are applied, since the merged list no longer shows which sub-mesh an index came
// from. A sub-mesh of lines or points logs the error, adds nothing, and the loop goes on.
void Mesh::GetAllTriangles(dynamic_array<uint32_t>& out) const
{
    out.clear();
    for (int32_t s = 0; s < GetSubMeshCount(); ++s)
        AppendTriangles(out, s, true);
}

// Keeps the topology's own indices, where GetTriangles turns quads and strips into triangles. out
// is cleared before the check, so it is empty after an error.
void Mesh::GetIndices(dynamic_array<uint32_t>& out, int32_t subMeshIndex, bool applyBaseVertex) const
{
    out.clear();
    QUARN_FAIL_RETURN_VOID_IF(subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount(), MeshEditingCpp::kIndicesSubMeshOutOfBounds,
                              GetInstanceID());
    out.resize_uninitialized(GetAvailableIndexCount(subMeshIndex));
    CopyIndices(out.data(), subMeshIndex, applyBaseVertex);
}

// Tells how much room CopyIndices needs, which can be less than indexCount once the CPU buffer was
// freed. subMeshIndex must be valid, as it is not checked.
size_t Mesh::GetAvailableIndexCount(int32_t subMeshIndex) const
{
    return MeshEditingCpp::AvailableIndexCount(*m_SharedData, m_SharedData->m_SubMeshes[subMeshIndex]);
}

// to must have room for GetAvailableIndexCount indices and subMeshIndex must be in range; neither
// is checked here.
void Mesh::CopyIndices(uint32_t* to, int32_t subMeshIndex, bool applyBaseVertex) const
{
    const SharedMeshData& data = *m_SharedData;
    const SubMesh& subMesh = data.m_SubMeshes[subMeshIndex];
    const size_t n = MeshEditingCpp::AvailableIndexCount(data, subMesh);
    const size_t first = subMesh.firstByte / data.GetIndexSize();
    const uint32_t offset = applyBaseVertex ? subMesh.baseVertex : 0;
    // One loop per index size over the buffer: a mesh read back whole has hundreds of thousands.
    const uint8_t* from = data.m_IndexBuffer.data() + first * data.GetIndexSize();
    if (data.m_IndexFormat == IndexFormat::UInt32)
        for (size_t i = 0; i < n; ++i)
        {
            uint32_t index;
            std::memcpy(&index, from + i * 4, 4);
            to[i] = index + offset;
        }
    else
        for (size_t i = 0; i < n; ++i)
        {
            uint16_t index;
            std::memcpy(&index, from + i * 2, 2);
            to[i] = index + offset;
        }
}

dynamic_array<uint32_t> Mesh::GetSubMeshIndices(int32_t subMesh, bool applyBaseVertex) const
{
    dynamic_array<uint32_t> out(kMemTempAlloc);
    GetIndices(out, subMesh, applyBaseVertex);
    return out;
}

bool Mesh::SetIndices(const void* indices, size_t count, int32_t subMeshIndex, MeshTopology topology, uint32_t flags,
                      int32_t baseVertex)
{
    using namespace MeshIndexFlags;
    // Null is accepted with a count of 0, which empties the sub-mesh, and with kReserveOnly, which
    // makes room without reading indices.
    QUARN_FAIL_RETURN_IF(indices == nullptr && count > 0 && (flags & kReserveOnly) == 0, false, MeshEditingCpp::kSetNull,
                         GetInstanceID());
    QUARN_FAIL_RETURN_IF(subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount(), false,
                         MeshEditingCpp::kSetSubMeshOutOfBounds, GetInstanceID());
    QUARN_FAIL_RETURN_IF(topology == MeshTopology::Triangles && count % 3 != 0, false,
                         MeshEditingCpp::kSetNotMultipleOf3, GetInstanceID());
    const uint32_t vertexCount = static_cast<uint32_t>(GetVertexCount());
    // The base vertex is part of the check, so an index may exceed the vertex count when a
    // negative base brings it back. kReserveOnly has no indices to look at.
    if ((flags & (kReserveOnly | kSkipRangeCheck)) == 0)
        QUARN_FAIL_RETURN_IF(
            !((flags & kIndices16) != 0
                  ? MeshEditingCpp::IndicesWithin<uint16_t>(indices, count, baseVertex, vertexCount)
                  : MeshEditingCpp::IndicesWithin<uint32_t>(indices, count, baseVertex, vertexCount)),
            false,
            Format(MeshEditingCpp::kSetOutOfRange, static_cast<int32_t>(count), static_cast<int32_t>(vertexCount))
                .c_str(),
            GetInstanceID());
    // Pending bounds recompute this sub-mesh's box from the new indices, as the write would, unless it
    // keeps the box or takes the whole mesh's.
    const bool boundsWait = (flags & (kKeepSubMeshBounds | kWholeMeshSubMesh)) == 0;
    UnshareForEdit(boundsWait ? MeshPendingWork::kBounds : 0);
    // Edits the index buffer in place, hence after the unsharing. The checks are finished by now,
    // so a refused call has changed nothing.
    WriteSubMeshIndices(subMeshIndex, indices, count, topology, flags);
    SharedMeshData& data = *m_SharedData;
    if ((flags & kWholeMeshSubMesh) != 0)
    {
        // Describes the sub-mesh as spanning the mesh without scanning indices. The record written
        // is that of sub-mesh 0, so the flag belongs with that index. m_LocalAABB is current,
        // because boundsWait was false and pending bounds were finished above.
        SubMesh& whole = data.m_SubMeshes[0];
        whole.baseVertex = static_cast<uint32_t>(baseVertex);
        whole.firstVertex = 0;
        whole.vertexCount = vertexCount;
        whole.localAABB = m_LocalAABB;
    }
    else
    {
        // Set before the range update, which resets it to 0 for a sub-mesh without indices.
        data.m_SubMeshes[subMeshIndex].baseVertex = static_cast<uint32_t>(baseVertex);
        UpdateSubMeshVertexRange(subMeshIndex);
        if ((flags & kKeepSubMeshBounds) == 0)
        {
            // With bounds pending, ComputeBounds will work out this box along with the others.
            if ((m_PendingWork & MeshPendingWork::kBounds) == 0)
                RecalculateSubMeshBounds(subMeshIndex);
            NotifyObjectUsers(kOnDidModifyMeshBounds);
        }
    }
    if ((flags & kMarkCollisionStale) != 0)
        m_CollisionData.MarkStale();
    SetChannelsDirty(0, true);
    return true;
}

// Resizes the sub-mesh's byte range, moves what follows it and copies the indices in. It relies on
// the sub-meshes lying back to back in order, and on the block being private.
void Mesh::WriteSubMeshIndices(int32_t subMeshIndex, const void* indices, size_t count, MeshTopology topology,
                               uint32_t flags)
{
    SharedMeshData& data = *m_SharedData;
    dynamic_array<uint8_t>& buffer = data.m_IndexBuffer;
    const size_t z = data.GetIndexSize();
    SubMesh& target = data.m_SubMeshes[subMeshIndex];
    const size_t first = target.firstByte;
    const size_t oldEnd = first + z * target.indexCount;
    // A range behind the buffer's end (indices freed after upload) is rebuilt over zero bytes.
    if (buffer.size() < oldEnd)
        buffer.resize_initialized(oldEnd, 0);
    // With 2-byte indices, first 12 and 6 old indices, oldEnd is 24; a buffer of 36 bytes has a
    // tail of 12. Setting 9 indices gives newEnd 30, so the buffer grows to 42 and the tail moves
    // from 24 to 30.
    const size_t tail = buffer.size() - oldEnd;
    const size_t newEnd = first + z * count;
    if (newEnd > oldEnd)
    {
        // Growth comes before the move, so the tail has somewhere to go. The gap is zeroed, or
        // stale bytes of the tail would show as indices after kReserveOnly.
        buffer.resize_initialized(buffer.size() + (newEnd - oldEnd), 0);
        std::memmove(buffer.data() + newEnd, buffer.data() + oldEnd, tail);
        std::memset(buffer.data() + oldEnd, 0, newEnd - oldEnd);
    }
    else if (newEnd < oldEnd)
    {
        // When shrinking, the tail moves first, as cutting the buffer first would lose its end.
        std::memmove(buffer.data() + newEnd, buffer.data() + oldEnd, tail);
        buffer.resize_uninitialized(newEnd + tail);
    }
    target.indexCount = static_cast<uint32_t>(count);
    target.topology = topology;
    target.convertedFirstByte = target.convertedIndexCount = 0;
    // Goes upward, so a start is built from a predecessor already corrected: the sub-mesh that
    // followed at byte 24 now starts at 12 + 2 * 9 = 30.
    for (size_t s = static_cast<size_t>(subMeshIndex) + 1; s < data.m_SubMeshes.size(); ++s)
    {
        const SubMesh& previous = data.m_SubMeshes[s - 1];
        data.m_SubMeshes[s].firstByte = previous.firstByte + static_cast<uint32_t>(z) * previous.indexCount;
    }
    if ((flags & MeshIndexFlags::kReserveOnly) != 0 || count == 0)
        return;
    const bool sixteenBitInput = (flags & MeshIndexFlags::kIndices16) != 0;
    uint8_t* write = buffer.data() + first;
    if (z == 2)
        (sixteenBitInput ? MeshEditingCpp::StoreIndices<uint16_t, uint16_t>
                         : MeshEditingCpp::StoreIndices<uint32_t, uint16_t>)(write, indices, count);
    else
        (sixteenBitInput ? MeshEditingCpp::StoreIndices<uint16_t, uint32_t>
                         : MeshEditingCpp::StoreIndices<uint32_t, uint32_t>)(write, indices, count);
}

bool Mesh::SetIndices(const uint32_t* indices, size_t count, int32_t subMesh, MeshTopology topology)
{
    // With 65535 vertices the highest index is 65534 and 16 bits are enough; from 65536 vertices
    // on the buffer becomes 32-bit.
    if (m_SharedData->m_IndexFormat == IndexFormat::UInt16 && GetVertexCount() > 0xFFFF)
        WidenIndicesTo32Bits();
    // Six arguments choose the other overload, without flags: 32-bit input, range check on, base
    // vertex 0.
    if (!SetIndices(indices, count, subMesh, topology, 0, 0))
        return false;
    RecalculateBounds();
    return true;
}

void Mesh::WidenIndicesTo32Bits()
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const uint32_t count = data.GetIndexCount();
    dynamic_array<uint8_t> widened(data.GetLabel());
    widened.resize_initialized(static_cast<size_t>(count) * 4, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Still read in the old width, which is why the format is switched after the loop.
        const uint32_t index = data.GetIndex(i);
        std::memcpy(widened.data() + static_cast<size_t>(i) * 4, &index, 4);
    }
    // Starts are in bytes and double with the index width: a sub-mesh at index 6 moves from byte
    // 12 to byte 24.
    for (SubMesh& subMesh : data.m_SubMeshes)
        subMesh.firstByte *= 2;
    data.m_IndexBuffer = std::move(widened);
    data.m_IndexFormat = IndexFormat::UInt32;
    m_DirtyFlags |= kMeshIndicesDirty;
}

// Throws the indices away when the format changes and leaves one empty sub-mesh, in contrast to
// WidenIndicesTo32Bits, which converts them. The same format is a no-op.
void Mesh::SetIndexFormat(IndexFormat format)
{
    if (m_SharedData->m_IndexFormat == format)
        return;
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    data.m_IndexBuffer.clear();
    data.m_SubMeshes.clear();
    data.m_SubMeshes.push_back(SubMesh{});
    data.m_IndexFormat = format;
}

void Mesh::SetSubMeshCount(int32_t count, bool recalculateBounds)
{
    QUARN_FAIL_RETURN_VOID_IF(count < 0, "subMeshCount can't be set to negative value", GetInstanceID());
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const size_t k = static_cast<size_t>(count);
    if (k == 0)
    {
        data.m_IndexBuffer.clear();
        data.m_SubMeshes.clear();
    }
    else if (k < data.m_SubMeshes.size())
    {
        // The kept part ends where the first removed sub-mesh starts, which holds because they lie
        // in order. The minimum covers a buffer whose bytes were freed, so the resize cannot
        // enlarge it.
        const size_t cut = std::min<size_t>(data.m_SubMeshes[k].firstByte, data.m_IndexBuffer.size());
        data.m_IndexBuffer.resize_uninitialized(cut);
        data.m_SubMeshes.resize_uninitialized(k);
    }
    else if (k > data.m_SubMeshes.size())
    {
        while (data.m_SubMeshes.size() < k)
        {
            SubMesh subMesh;
            // An added sub-mesh is empty and starts at the buffer's end, where WriteSubMeshIndices
            // can later put its indices.
            subMesh.firstByte = static_cast<uint32_t>(data.m_IndexBuffer.size());
            data.m_SubMeshes.push_back(subMesh);
        }
        if (recalculateBounds)
            RecalculateBounds();
    }
}

// Leaves the sub-mesh records alone, so the caller has to make them match. Added bytes are zero.
void Mesh::ResizeIndexBuffer(size_t indexCount)
{
    const size_t bytes = indexCount * m_SharedData->GetIndexSize();
    if (bytes == m_SharedData->m_IndexBuffer.size())
        return;
    UnshareMeshData();
    m_SharedData->m_IndexBuffer.resize_initialized(bytes, 0);
}

// The span comes from the stored indices without the base vertex: indices 4, 7 and 5 give
// firstVertex 4 and vertexCount 4, although vertex 6 is not used.
void Mesh::UpdateSubMeshVertexRange(int32_t subMeshIndex)
{
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
        return;
    SharedMeshData& data = *m_SharedData;
    SubMesh& subMesh = data.m_SubMeshes[subMeshIndex];
    const size_t n = MeshEditingCpp::AvailableIndexCount(data, subMesh);
    if (subMesh.indexCount == 0 || n == 0)
    {
        subMesh.baseVertex = subMesh.firstVertex = subMesh.vertexCount = 0;
        return;
    }
    const uint8_t* indices = data.m_IndexBuffer.data() + subMesh.firstByte / data.GetIndexSize() * data.GetIndexSize();
    const auto [lowest, highest] = data.GetIndexSize() == 4 ? StoredIndexRange<uint32_t>(indices, n)
                                                            : StoredIndexRange<uint16_t>(indices, n);
    subMesh.firstVertex = lowest;
    subMesh.vertexCount = highest - lowest + 1;
}

// Lets SetVertices refuse a vertex count that the stored indices would exceed. The first index
// past the count ends the scan, and a mesh without indices passes.
bool Mesh::IndicesWithinVertexCount(uint32_t vertexCount) const
{
    const SharedMeshData& data = *m_SharedData;
    for (const SubMesh& subMesh : data.m_SubMeshes)
    {
        const size_t first = subMesh.firstByte / data.GetIndexSize();
        const size_t n = MeshEditingCpp::AvailableIndexCount(data, subMesh);
        for (size_t i = 0; i < n; ++i)
            if (static_cast<uint64_t>(data.GetIndex(first + i)) + subMesh.baseVertex >= vertexCount)
                return false;
    }
    return true;
}

// Counts from indexCount and not from the bytes present, so the result is the same after the CPU
// indices were freed.
int32_t Mesh::GetPrimitiveCount() const
{
    int64_t total = 0;
    for (const SubMesh& subMesh : m_SharedData->m_SubMeshes)
    {
        const int64_t n = subMesh.indexCount;
        switch (subMesh.topology)
        {
        case MeshTopology::Triangles:
            total += n / 3;
            break;
        case MeshTopology::TriangleStrip:
            // Degenerate triangles of the strip are counted too.
            total += n > 2 ? n - 2 : 0;
            break;
        case MeshTopology::Quads:
            // A quad counts as two triangles: 10 indices are 2 whole quads, thus 4.
            total += n / 4 * 2;
            break;
        case MeshTopology::Lines:
            total += n / 2;
            break;
        case MeshTopology::LineStrip:
            total += n > 1 ? n - 1 : 0;
            break;
        case MeshTopology::Points:
            total += n;
            break;
        default:
            break;
        }
    }
    // Summed in 64 bits and capped, so a huge total gives INT32_MAX and not a negative number.
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// --- bounds, clearing ---

void Mesh::SetBounds(const AABB& bounds)
{
    // Sub-mesh boxes asked for before are kept; the whole box is this one.
    FinishPendingWork(MeshPendingWork::kBounds);
    // Stored after the pending bounds are finished, as ComputeBounds run later would overwrite
    // this box.
    m_LocalAABB = bounds;
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    for (MeshCallbackUser* user : m_CallbackUsers)
        user->OnMeshBoundsChanged(*this);
}

// Marks the work and returns; ComputeBounds runs later through DoPendingWork, so several edits in
// a row can share one pass.
void Mesh::RecalculateBounds()
{
    // kAll lets pending work wait, since bounds finished now would be replaced at once.
    UnshareForEdit(MeshPendingWork::kAll);
    m_PendingWork |= MeshPendingWork::kBounds;
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    for (MeshCallbackUser* user : m_CallbackUsers)
        user->OnMeshBoundsChanged(*this);
}

// Writes the boxes in place, so the block must be private, which DoPendingWork sees to.
void Mesh::ComputeBounds()
{
    // Positions in another format than floats are read converted, so packed meshes get their true box.
    dynamic_array<Vector3f> converted(kMemGeometry);
    const MeshEditingCpp::Positions positions = MeshEditingCpp::StoredPositions(*this, converted);
    MeshEditingCpp::Box box;
    for (size_t i = 0; i < positions.size(); ++i)
        box.Extend(positions[i]);
    // A sub-mesh that names every vertex in order takes the vertices' box, taken once.
    const AABB verticesBox = box.ToAABB();
    // Extends the mesh's box by where a shape's full offset takes its vertex, one shape vertex at
    // a time; offsets of several shapes are not summed. verticesBox was taken before this, so the
    // sub-mesh boxes describe the unshaped mesh.
    for (const BlendShapeVertex& shaped : m_SharedData->m_BlendShapes.vertices)
        if (shaped.index < positions.size())
            box.Extend(positions[shaped.index] + shaped.vertex);
    SharedMeshData& data = *m_SharedData;
    for (SubMesh& subMesh : data.m_SubMeshes)
        subMesh.localAABB = MeshEditingCpp::NamesEveryVertexInOrder(data, subMesh, positions.size())
                                ? verticesBox
                                : MeshEditingCpp::SubMeshBox(data, subMesh, positions);
    m_LocalAABB = positions.empty() ? AABB() : box.ToAABB();
}

void Mesh::DoPendingWork(uint8_t work)
{
    work &= m_PendingWork;
    // Cleared before the work is done, so a nested request from ComputeNormals or ComputeBounds
    // finds its bit gone and does not start over.
    m_PendingWork &= static_cast<uint8_t>(~work);
    UnshareForEdit(MeshPendingWork::kAll);
    if ((work & MeshPendingWork::kNormals) != 0)
        ComputeNormals();
    if ((work & MeshPendingWork::kBounds) != 0)
        ComputeBounds();
}

void Mesh::SetBlendShapes(const BlendShapeData& shapes)
{
    UnshareMeshData();
    m_SharedData->m_BlendShapes = shapes;
    ClearCaches();
    m_DirtyFlags |= kMeshVerticesDirty;
    NotifyObjectUsers(kOnDidModifyMesh);
}

// Works out one box at once, where RecalculateBounds defers them all. SetIndices uses it when no
// bounds are pending.
void Mesh::RecalculateSubMeshBounds(int32_t subMeshIndex)
{
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
        return;
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    SubMesh& subMesh = data.m_SubMeshes[subMeshIndex];
    dynamic_array<Vector3f> converted(kMemGeometry);
    subMesh.localAABB = subMesh.indexCount == 0
                            ? AABB()
                            : MeshEditingCpp::SubMeshBox(data, subMesh, MeshEditingCpp::StoredPositions(*this, converted));
}

void Mesh::Clear(bool keepVertexLayout)
{
    ClearBlock(keepVertexLayout, LeftBlock::kGivenUp);
}

// For a mesh refilled repeatedly while something else holds its previous block: the layout stays,
// and a shared block is remembered so that a later clear can take over its vertex buffer.
void Mesh::ClearForRefill()
{
    ClearBlock(true, LeftBlock::kKept);
}

// Empties the mesh down to one sub-mesh without indices. A block of its own is emptied in place; a
// shared one is replaced by a reduced clone, and the other owners go on with the old contents.
void Mesh::ClearBlock(bool keepVertexLayout, LeftBlock left)
{
    // Normals asked for go with the vertices a clear without the layout throws away; the bounds stay, so
    // they are worked out first.
    if (!keepVertexLayout)
        m_PendingWork &= static_cast<uint8_t>(~MeshPendingWork::kNormals);
    FinishPendingWork();
    // A shared block is left to its other owners without a copy of what the clear throws away (a
    // canvas renderer's mesh is shared with the renderer at every rebuild).
    if (m_SharedData->GetRefCount() != 1)
    {
        SharedMeshData* kept = m_SharedData->CloneKeptByClear();
        // Blocks take turns. The first clear leaves block A in m_LeftBlock and goes on with B. If
        // A's other owners have released it by the next clear, the new block C takes A's vertex
        // buffer, A is released and B becomes the left block.
        if (left == LeftBlock::kKept)
        {
            // The block left at the last refill is this mesh's alone once its other owners let it go.
            if (m_LeftBlock != nullptr && m_LeftBlock->GetRefCount() == 1)
                kept->m_VertexData.TakeBufferOf(m_LeftBlock->m_VertexData);
            if (m_LeftBlock != nullptr)
                m_LeftBlock->Release();
            // The reference held by m_SharedData passes to m_LeftBlock, so nothing is released
            // here, unlike in the other branch.
            m_LeftBlock = m_SharedData;
        }
        else
            m_SharedData->Release();
        m_SharedData = kept;
    }
    SharedMeshData& data = *m_SharedData;
    // Noted before the resize, which may remove the channels; SetChannelsDirty at the end needs
    // those that were there.
    const uint32_t mask = data.m_VertexData.GetChannelMask();
    data.m_SubMeshes.clear();
    // One empty sub-mesh stays, so SetIndices for sub-mesh 0 works straight after a clear.
    data.m_SubMeshes.push_back(SubMesh{});
    data.m_BlendShapes = BlendShapeData{};
    data.m_IndexBuffer.clear();
    if (data.m_VertexData.GetVertexCount() != 0)
    {
        // Either way the vertex buffer stays for the next fill (a mesh rebuilt every frame).
        const VertexChannelOrder order = data.m_VertexData.GetChannelOrder();
        data.m_VertexData.Resize(0, 0, keepVertexLayout ? 0 : mask, order, kDefaultChannelFormats);
        if (!keepVertexLayout)
            m_DirtyFlags |= kMeshVerticesDirty;
    }
    // Bone influences describe the vertices that are gone.
    data.m_VariableBoneCountWeights.clear();
    data.ClearBoneCaches();
    ClearCaches();
    SetChannelsDirty(mask, true);
}
