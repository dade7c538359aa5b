/*
 * Merges placed meshes into one: their vertices are laid end to end in instance order, then each
 * instance's triangles are renumbered to point into that block. CombineMeshes filters its input
 * and runs CombineMeshVertices and CombineMeshIndices over the same list, so the vertex count kept
 * by the second matches the layout made by the first. The StaticBatching functions split the two
 * steps: CombineVertices copies whole meshes, and CombineIndices relies on a vertex offset in each
 * record. An instance may carry a second mesh, whose channels take the place of the first mesh's.
 */
#include "Runtime/Graphics/Mesh/MeshCombiner.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/MatrixOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MeshCombinerCpp
{
constexpr uint8_t kFloat32 = static_cast<uint8_t>(VertexFormat::Float32);
constexpr uint8_t kUNorm8 = static_cast<uint8_t>(VertexFormat::UNorm8);
constexpr int32_t kUvSets = 8;
constexpr int32_t kFirstUv = static_cast<int32_t>(VertexAttribute::UV0);
// Tolerance handed to ClassifyScale when it tells no scale, uniform scale and non-uniform scale
// apart.
constexpr float kScaleEpsilon = 0.00001f;
// A transformed direction no longer than this becomes the zero vector instead of being divided by
// its length.
constexpr float kZeroLength = 0.00001f;

bool IsIdentityScaleOffset(const Vector4f& v)
{
    // Compared exactly: x and y scale, z and w offset, so (1, 1, 0, 0) leaves a coordinate as it
    // is.
    return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f;
}

const VertexData& VerticesOf(const Mesh& mesh)
{
    return mesh.GetSharedMeshData().m_VertexData;
}

bool MeshHas(const Mesh* mesh, VertexAttribute channel)
{
    // Null counts as having no channel, which lets SourceOf test an absent second mesh directly.
    return mesh != nullptr && VerticesOf(*mesh).HasChannel(channel);
}

// The mesh an instance reads a channel from: the second mesh when it has the channel.
const Mesh* SourceOf(const MeshCombineInstance& instance, VertexAttribute channel)
{
    return MeshHas(instance.secondMesh, channel) ? instance.secondMesh : instance.mesh;
}

bool InstanceHas(const MeshCombineInstance& instance, VertexAttribute channel)
{
    // SourceOf falls back to the first mesh even when that lacks the channel too, so its answer
    // has to be tested again.
    return MeshHas(SourceOf(instance, channel), channel);
}

int32_t DimensionOf(const MeshCombineInstance& instance, VertexAttribute channel)
{
    const Mesh* source = SourceOf(instance, channel);
    return MeshHas(source, channel) ? VerticesOf(*source).GetChannel(channel).GetDimension() : 0;
}

VertexAttribute Uv(int32_t k)
{
    // Relies on the UV channels being consecutive enum values: Uv(3) is the third after UV0. k
    // must stay below kUvSets.
    return static_cast<VertexAttribute>(kFirstUv + k);
}

struct VertexRange
{
    uint32_t first = 0;
    uint32_t count = 0;
};

VertexRange RangeOf(const MeshCombineInstance& instance, bool wholeMesh)
{
    if (wholeMesh)
        return {0, static_cast<uint32_t>(instance.mesh->GetVertexCount())};
    const SubMesh& subMesh = instance.mesh->GetSubMesh(instance.subMeshIndex);
    const uint32_t total = static_cast<uint32_t>(instance.mesh->GetVertexCount());
    // Both ends are clamped to the mesh, and first goes first so that total - first cannot wrap
    // below zero. With 100 vertices, a sub-mesh at 90 claiming 20 gives {90, 10}; one at 120 gives
    // {100, 0}.
    const uint32_t first = std::min(subMesh.firstVertex + subMesh.baseVertex, total);
    return {first, std::min(subMesh.vertexCount, total - first)};
}

// A source channel's whole vertex block as float (or byte) components; empty without the channel.
template <class T>
dynamic_array<T> ReadChannel(const MeshCombineInstance& instance, VertexAttribute channel, VertexChannelFormat format,
                             size_t componentsPerVertex)
{
    dynamic_array<T> values(kMemTempAlloc);
    const Mesh* source = SourceOf(instance, channel);
    if (!MeshHas(source, channel))
        return values;
    // Sized in units of T: componentsPerVertex is 1 where T holds a whole vertex (Vector3f) and
    // the dimension where T is a float, so 100 vertices of three floats take 300 elements.
    values.resize_initialized(static_cast<size_t>(source->GetVertexCount()) * componentsPerVertex, T());
    // A failed read ends up like a missing channel: the callers compare against size() and fall
    // back to their default values.
    if (!source->GetChannel(channel, format, values.data()))
        values.clear();
    return values;
}

// How normals and tangents follow the instance's matrix.
struct DirectionTransform
{
    Matrix3x3f matrix;
    bool renormalize = false;
};

// Prepares the matrix once per instance so that the loop over vertices does as little as possible.
// Without scale the upper 3x3 is used as it stands and the vectors keep their stored length.
DirectionTransform MakeDirectionTransform(const Matrix4x4f& transform, bool inverseTransposeForNonUniform)
{
    DirectionTransform result;
    result.matrix.FromMatrix4x4(transform);
    switch (ClassifyScale(transform, kScaleEpsilon))
    {
    case MatrixScaleClass::None:
        break;
    case MatrixScaleClass::Uniform:
        // Unit columns take the uniform scale out of the matrix itself, which spares a square root
        // per vertex: a scale of 2 gives columns of length 2, each divided back to 1.
        for (int32_t c = 0; c < 3; ++c)
            result.matrix.SetColumn(c, Normalize(result.matrix.GetColumn(c)));
        break;
    case MatrixScaleClass::NonUniform:
        // Normals need the inverse transpose to stay perpendicular to the surface; tangents lie in
        // the surface and follow the plain matrix. Under scale (2, 1, 1), normal (0.707, 0.707, 0)
        // becomes (0.354, 0.707, 0), then (0.447, 0.894, 0) at unit length; tangent (0.707,
        // -0.707, 0) becomes (0.894, -0.447, 0), still at right angles to it.
        if (inverseTransposeForNonUniform)
            result.matrix.InvertTranspose();
        // The change in length now depends on the direction, so no single factor can undo it and
        // TransformDirection normalizes each vector.
        result.renormalize = true;
        break;
    }
    return result;
}

Vector3f TransformDirection(const DirectionTransform& transform, const Vector3f& v)
{
    const Vector3f moved = transform.matrix.MultiplyVector3(v);
    if (!transform.renormalize)
        return moved;
    const float length = Magnitude(moved);
    return length > kZeroLength ? moved / length : Vector3f(0, 0, 0);
}

bool IsMirroring(const Matrix4x4f& transform)
{
    Matrix3x3f m;
    m.FromMatrix4x4(transform);
    // A negative determinant means the matrix flips handedness, as a scale of (-1, 1, 1) does; two
    // negative axes cancel out and give a plain rotation.
    return m.GetDeterminant() < 0.0f;
}

bool HasSkin(const Mesh& mesh)
{
    const SharedMeshData& data = mesh.GetSharedMeshData();
    // Influences alone are not enough: without bind poses their bone indices refer to nothing, and
    // the mesh counts as unskinned. The influences may be in the vertex channel or in the
    // variable-count weights.
    return (data.m_VertexData.HasChannel(VertexAttribute::BlendIndices) || !data.m_VariableBoneCountWeights.empty()) &&
           !data.m_BindPoses.empty();
}

// The mesh's four-bone influences of the range, each bone index moved by boneOffset; zeros without any.
void AppendInfluences(const Mesh& mesh, VertexRange range, uint32_t boneOffset, dynamic_array<BoneWeights4>& out)
{
    const size_t start = out.size();
    // The whole range is filled with zeros first, so out gains one entry per vertex even for a
    // mesh without weights and stays parallel to the combined vertices.
    out.resize_initialized(start + range.count, BoneWeights4{});
    SharedMeshData* data = mesh.AcquireSharedMeshData();
    size_t byteSize = 0;
    const BoneWeights4* weights =
        data->HasBoneWeights() ? static_cast<const BoneWeights4*>(data->GetBoneWeights(4, byteSize)) : nullptr;
    // The count comes from the returned byte size, not the vertex count, and bounds the loop;
    // vertices past it keep their zeros.
    const size_t available = weights != nullptr ? byteSize / sizeof(BoneWeights4) : 0;
    for (uint32_t v = 0; v < range.count && range.first + v < available; ++v)
    {
        BoneWeights4 moved = weights[range.first + v];
        for (uint32_t& bone : moved.boneIndex)
            bone += boneOffset;
        out[start + v] = moved;
    }
    // Pairs with the acquire above and comes after the loop, because weights points into memory
    // obtained from data.
    data->Release();
}

// The instance's sub-mesh as a triangle list, offset and, under a mirroring matrix, reversed.
void AppendInstanceIndices(const MeshCombineInstance& instance, bool useVertexOffsets, uint32_t& runningVertex,
                           dynamic_array<uint32_t>& out)
{
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    instance.mesh->GetTriangles(triangles, instance.subMeshIndex, true);
    const VertexRange range = RangeOf(instance, false);
    // Without given offsets, the range's first vertex is moved to where this instance's vertices
    // begin in the target. With range.first 100 and runningVertex 40 the offset is -60, and index
    // 105 becomes 45; the difference can be negative, hence the signed 64-bit type.
    const int64_t offset = useVertexOffsets ? instance.vertexOffset
                                            : static_cast<int64_t>(runningVertex) - static_cast<int64_t>(range.first);
    // Must grow by the same count as the write position in CombineMeshVertices when that copies
    // sub-mesh ranges, or the instances that follow would point at the wrong vertices.
    runningVertex += range.count;
    // Reversing the whole list flips the winding of each triangle and also the order of the
    // triangles: 0 1 2, 2 1 3 becomes 3 1 2, 2 1 0. This works because the list length is a
    // multiple of three.
    if (IsMirroring(instance.transform))
        std::reverse(triangles.begin(), triangles.end());
    for (uint32_t index : triangles)
        out.push_back(static_cast<uint32_t>(static_cast<int64_t>(index) + offset));
}

// Hands 32-bit indices to the target in its own width.
bool SetTargetIndices(Mesh& target, const dynamic_array<uint32_t>& indices, int32_t subMesh, uint32_t flags)
{
    // The target's index format must be settled before this call: it decides whether the list is
    // passed on as it is or narrowed first.
    if (target.GetIndexFormat() == IndexFormat::UInt32)
        return target.SetIndices(indices.data(), indices.size(), subMesh, MeshTopology::Triangles, flags, 0);
    dynamic_array<uint16_t> narrow(kMemTempAlloc);
    narrow.resize_uninitialized(indices.size());
    // The cast keeps the low 16 bits only, so the indices have to be below 65536 for a 16-bit
    // target.
    for (size_t i = 0; i < indices.size(); ++i)
        narrow[i] = static_cast<uint16_t>(indices[i]);
    return target.SetIndices(narrow.data(), narrow.size(), subMesh, MeshTopology::Triangles,
                             flags | MeshIndexFlags::kIndices16, 0);
}
} // namespace MeshCombinerCpp

// Works in two passes over the instances: the first finds the vertex count, channels and UV
// dimensions that suit them all, the second fills one temporary array per channel, which is then
// written to the target in a single call. Each instance must have a mesh. useWholeMeshes copies
// the mesh's full vertex block instead of the sub-mesh's range.
void CombineMeshVertices(const dynamic_array<MeshCombineInstance>& instances, const char* name, Mesh& target,
                         bool useMatrices, bool useWholeMeshes)
{
    using namespace MeshCombinerCpp;
    uint32_t vertexCount = 0;
    uint32_t mask = ChannelBit(VertexAttribute::Position);
    int32_t uvDimensions[kUvSets] = {};
    bool skinned = false;
    for (const MeshCombineInstance& instance : instances)
    {
        vertexCount += RangeOf(instance, useWholeMeshes).count;
        const uint32_t present =
            VerticesOf(*instance.mesh).GetChannelMask() | (instance.secondMesh != nullptr ? VerticesOf(*instance.secondMesh).GetChannelMask() : 0);
        // A channel found in one instance is given to the whole result. Bone channels are left out
        // of the mask, since SetBoneWeights supplies the influences at the end.
        mask |= present & (kVertexChannelMaskAll & ~(ChannelBit(VertexAttribute::BlendWeights) | ChannelBit(VertexAttribute::BlendIndices)));
        for (int32_t k = 0; k < kUvSets; ++k)
            uvDimensions[k] = std::max(uvDimensions[k], DimensionOf(instance, Uv(k)));
        const bool hasUv0 = InstanceHas(instance, Uv(0));
        const int32_t uv0Dimension = DimensionOf(instance, Uv(0));
        const Vector4f* scaleOffsets[2] = {&instance.lightmapScaleOffset, &instance.realtimeLightmapScaleOffset};
        // A lightmap scale and offset needs a UV set to be applied to. An instance with UV0 but no
        // UV1 (or UV2) and a non-identity value therefore makes the target have that set, as wide
        // as its UV0, to be filled from a lower set below.
        for (int32_t k = 1; k <= 2; ++k)
            if (hasUv0 && !InstanceHas(instance, Uv(k)) && !IsIdentityScaleOffset(*scaleOffsets[k - 1]))
            {
                mask |= ChannelBit(Uv(k));
                uvDimensions[k] = std::max(uvDimensions[k], uv0Dimension);
            }
        skinned = skinned || HasSkin(*instance.mesh);
    }
    // An instance lacking set k is filled from a lower set, so no set may be narrower than the one
    // before it. Dimensions 2, 0, 3 become 2, 2, 3, and the widening carries on through sets that
    // the mask leaves out.
    for (int32_t k = 1; k < kUvSets; ++k)
        uvDimensions[k] = std::max(uvDimensions[k], uvDimensions[k - 1]);

    VertexChannelFormats formats = kDefaultChannelFormats;
    // A set with dimension 0 is still described with one component; its mask bit is clear, so it
    // gets no data.
    for (int32_t k = 0; k < kUvSets; ++k)
        formats.channels[kFirstUv + k] = {kFloat32, static_cast<uint8_t>(std::max(uvDimensions[k], 1))};
    target.Clear(true);
    target.ResizeVerticesWithFormats(vertexCount, mask, mask, formats);
    target.SetName(name);

    const bool wantNormals = (mask & ChannelBit(VertexAttribute::Normal)) != 0;
    const bool wantTangents = (mask & ChannelBit(VertexAttribute::Tangent)) != 0;
    const bool wantColors = (mask & ChannelBit(VertexAttribute::Color)) != 0;
    dynamic_array<Vector3f> positions(vertexCount, kMemTempAlloc);
    dynamic_array<Vector3f> normals(wantNormals ? vertexCount : 0, kMemTempAlloc);
    dynamic_array<Vector4f> tangents(wantTangents ? vertexCount : 0, kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(wantColors ? vertexCount : 0, kMemTempAlloc);
    dynamic_array<float> uvs[kUvSets];
    // An array left empty here marks a set that the target does not have, and the loops below skip
    // it on that test.
    for (int32_t k = 0; k < kUvSets; ++k)
        if ((mask & ChannelBit(Uv(k))) != 0)
            uvs[k].resize_initialized(static_cast<size_t>(vertexCount) * uvDimensions[k], 0.0f);
    dynamic_array<BoneWeights4> influences(kMemTempAlloc);
    dynamic_array<Matrix4x4f> bindPoses(kMemTempAlloc);
    dynamic_array<uint32_t> boneHashes(kMemTempAlloc);

    // Where the current instance's first vertex goes in the combined arrays; it moves on by the
    // range's count after all channels are done.
    uint32_t at = 0;
    for (const MeshCombineInstance& instance : instances)
    {
        const VertexRange range = RangeOf(instance, useWholeMeshes);
        const dynamic_array<Vector3f> sourcePositions =
            ReadChannel<Vector3f>(instance, VertexAttribute::Position, {kFloat32, 3}, 1);
        for (uint32_t v = 0; v < range.count; ++v)
        {
            // The index is checked against the channel actually read, so a failed read gives the
            // origin rather than reading past the end.
            const Vector3f p = range.first + v < sourcePositions.size() ? sourcePositions[range.first + v] : Vector3f(0, 0, 0);
            positions[at + v] = useMatrices ? instance.transform.MultiplyPoint3(p) : p;
        }
        if (wantNormals)
        {
            const dynamic_array<Vector3f> source = ReadChannel<Vector3f>(instance, VertexAttribute::Normal, {kFloat32, 3}, 1);
            const DirectionTransform transform = MakeDirectionTransform(instance.transform, true);
            for (uint32_t v = 0; v < range.count; ++v)
            {
                // The target has normals as soon as one instance has them; an instance without
                // gets a fixed upward normal, which is not turned by its matrix.
                if (range.first + v >= source.size())
                    normals[at + v] = Vector3f(0, 1, 0);
                else
                    normals[at + v] = useMatrices ? TransformDirection(transform, source[range.first + v]) : source[range.first + v];
            }
        }
        if (wantTangents)
        {
            const dynamic_array<Vector4f> source = ReadChannel<Vector4f>(instance, VertexAttribute::Tangent, {kFloat32, 4}, 1);
            const DirectionTransform transform = MakeDirectionTransform(instance.transform, false);
            for (uint32_t v = 0; v < range.count; ++v)
            {
                if (range.first + v >= source.size())
                {
                    // The same fallback for tangents: the x axis with w = 1, untransformed.
                    tangents[at + v] = Vector4f(1, 0, 0, 1);
                    continue;
                }
                const Vector4f t = source[range.first + v];
                const Vector3f xyz = useMatrices ? TransformDirection(transform, Vector3f(t.x, t.y, t.z)) : Vector3f(t.x, t.y, t.z);
                // Only xyz is a direction; w is carried over as stored.
                tangents[at + v] = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
            }
        }
        for (int32_t k = 0; k < kUvSets; ++k)
        {
            if (uvs[k].empty())
                continue;
            const int32_t dimension = uvDimensions[k];
            int32_t from = k;
            // Looks downward for the nearest set the instance has: with UV0 and UV1 present, set 3
            // is read from UV1. The search can end at set 0 without finding one, and then the
            // source stays empty and zeros are written.
            while (from > 0 && !InstanceHas(instance, Uv(from)))
                --from;
            const dynamic_array<float> source =
                InstanceHas(instance, Uv(from))
                    ? ReadChannel<float>(instance, Uv(from), {kFloat32, static_cast<uint8_t>(dimension)}, dimension)
                    : dynamic_array<float>(kMemTempAlloc);
            // Components past the source's own dimension read as zero.
            const int32_t sourceDimension = InstanceHas(instance, Uv(from)) ? DimensionOf(instance, Uv(from)) : 0;
            // Chosen by the set being filled, not by the set read, so UV0 coordinates copied into
            // set 1 get the lightmap transform and those copied into set 2 the realtime one.
            const Vector4f* scaleOffset = k == 1 ? &instance.lightmapScaleOffset
                                          : k == 2 ? &instance.realtimeLightmapScaleOffset
                                                   : nullptr;
            // Two components are needed, as the transform writes out[0] and out[1].
            const bool moved = scaleOffset != nullptr && dimension > 1 && !IsIdentityScaleOffset(*scaleOffset);
            for (uint32_t v = 0; v < range.count; ++v)
            {
                float* out = &uvs[k][static_cast<size_t>(at + v) * dimension];
                // Source and target share the same number of floats per vertex, because the
                // channel was requested at the target's dimension.
                const size_t read = static_cast<size_t>(range.first + v) * dimension;
                for (int32_t c = 0; c < dimension; ++c)
                    out[c] = c < sourceDimension && read + c < source.size() ? source[read + c] : 0.0f;
                if (moved)
                {
                    // With scale (0.25, 0.25) and offset (0.5, 0), coordinate (0.5, 0.5) becomes
                    // (0.625, 0.125).
                    out[0] = out[0] * scaleOffset->x + scaleOffset->z;
                    out[1] = out[1] * scaleOffset->y + scaleOffset->w;
                }
            }
        }
        if (wantColors)
        {
            const dynamic_array<ColorRGBA32> source = ReadChannel<ColorRGBA32>(instance, VertexAttribute::Color, {kUNorm8, 4}, 1);
            // White, so that a shader multiplying by vertex color leaves instances without colors
            // unchanged.
            for (uint32_t v = 0; v < range.count; ++v)
                colors[at + v] = range.first + v < source.size() ? source[range.first + v] : ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF);
        }
        if (skinned)
        {
            // The bind poses collected so far give the bone offset, so this must run before the
            // instance's own are appended. After a first mesh with 20 poses, bone 3 of the second
            // becomes bone 23.
            AppendInfluences(*instance.mesh, range, static_cast<uint32_t>(bindPoses.size()), influences);
            const SharedMeshData& data = instance.mesh->GetSharedMeshData();
            bindPoses.insert(bindPoses.end(), data.m_BindPoses.begin(), data.m_BindPoses.end());
            const dynamic_array<uint32_t>& hashes = instance.mesh->GetBoneNameHashes();
            // Hashes are kept parallel to the bind poses. A mesh whose hash count differs
            // contributes zeros, one per pose, or the hashes of later meshes would belong to the
            // wrong bones.
            if (hashes.size() == data.m_BindPoses.size())
                boneHashes.insert(boneHashes.end(), hashes.begin(), hashes.end());
            else
                boneHashes.resize_initialized(boneHashes.size() + data.m_BindPoses.size(), 0u);
        }
        at += range.count;
    }

    if (vertexCount != 0)
    {
        target.SetChannel(VertexAttribute::Position, {kFloat32, 3}, positions.data(), vertexCount);
        if (wantNormals)
            target.SetChannel(VertexAttribute::Normal, {kFloat32, 3}, normals.data(), vertexCount);
        if (wantTangents)
            target.SetChannel(VertexAttribute::Tangent, {kFloat32, 4}, tangents.data(), vertexCount);
        if (wantColors)
            target.SetChannel(VertexAttribute::Color, {kUNorm8, 4}, colors.data(), vertexCount);
        for (int32_t k = 0; k < kUvSets; ++k)
            if (!uvs[k].empty())
                target.SetChannel(Uv(k), {kFloat32, static_cast<uint8_t>(uvDimensions[k])}, uvs[k].data(), vertexCount);
    }
    if (skinned)
    {
        target.SetBindPoses(bindPoses.data(), bindPoses.size());
        target.SetBoneNameHashes(boneHashes.data(), boneHashes.size());
        if (vertexCount != 0)
            target.SetBoneWeights(influences.data(), influences.size());
        // The result has one root bone, and it comes from the first instance even if another one
        // made it skinned. Index 0 exists, because skinned is set only inside the loop over
        // instances.
        target.SetRootBoneNameHash(instances[0].mesh->GetRootBoneNameHash());
    }
}

// Expects the target's vertices to be laid out already. With useVertexOffsets each instance says
// where its mesh begins; otherwise the position is counted up, which needs the same instances in
// the same order as the vertex pass.
void CombineMeshIndices(const dynamic_array<MeshCombineInstance>& instances, Mesh& target, bool mergeSubMeshes,
                        bool useVertexOffsets)
{
    using namespace MeshCombinerCpp;
    using namespace MeshIndexFlags;
    uint32_t runningVertex = 0;
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    if (mergeSubMeshes)
    {
        for (const MeshCombineInstance& instance : instances)
            if (instance.mesh != nullptr)
                AppendInstanceIndices(instance, useVertexOffsets, runningVertex, indices);
        target.SetSubMeshCount(1, false);
        SetTargetIndices(target, indices, 0, kSkipRangeCheck | kWholeMeshSubMesh | kKeepSubMeshBounds);
        // SetTargetIndices was told to keep the sub-mesh bounds, so they are worked out here once
        // the indices are in place.
        target.RecalculateSubMeshBounds(0);
        return;
    }
    target.SetSubMeshCount(static_cast<int32_t>(instances.size()), false);
    for (size_t j = 0; j < instances.size(); ++j)
    {
        if (instances[j].mesh == nullptr)
            continue; // its sub-mesh stays empty
        // The buffer is reused but runningVertex is not reset, since the sub-meshes share one
        // vertex block.
        indices.clear();
        AppendInstanceIndices(instances[j], useVertexOffsets, runningVertex, indices);
        // The sub-mesh number is the instance's place in the list, so a skipped entry does not
        // shift the ones after it.
        SetTargetIndices(target, indices, static_cast<int32_t>(j), kSkipRangeCheck);
    }
}

// Unusable instances are dropped with a warning, or silently when they have no vertices, and the
// rest are combined. If none is left the target ends up empty. Without merging, sub-meshes are
// numbered by the accepted instances, not by the caller's list.
void CombineMeshes(const dynamic_array<MeshCombineInstance>& instances, Mesh& target, bool mergeSubMeshes,
                   bool useMatrices)
{
    using namespace MeshCombinerCpp;
    QUARN_FAIL_RETURN_VOID_IF(!target.GetIsReadable(),
                              Format("Cannot combine into mesh that does not allow access: %s", target.GetName()).c_str(),
                              target.GetInstanceID());
    // Starts from the target's own format and can only widen: one accepted 32-bit source is
    // enough, while a skipped one has no say.
    IndexFormat format = target.GetIndexFormat();
    dynamic_array<MeshCombineInstance> valid(kMemTempAlloc);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const MeshCombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            WarningString(Format("Combine mesh instance %zu is null.", i).c_str());
            continue;
        }
        // Ends the whole call instead of skipping the instance, because the target is cleared
        // before the sources are read. Nothing has been changed at this point.
        QUARN_FAIL_RETURN_VOID_IF(
            mesh == &target,
            Format("Cannot combine into a mesh that is also in the CombineInstances input: %s", target.GetName()).c_str(),
            target.GetInstanceID());
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh->GetSubMeshCount())
        {
            WarningStringObject(
                Format("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName()).c_str(),
                mesh->GetInstanceID());
            continue;
        }
        if (!mesh->GetIsReadable())
        {
            WarningStringObject(Format("Cannot combine mesh that does not allow access: %s", mesh->GetName()).c_str(),
                                mesh->GetInstanceID());
            continue;
        }
        if (mesh->GetVertexCount() == 0)
            continue;
        // One vertex range, taken from the first mesh, is used to read both, so their vertices
        // must correspond one to one.
        const bool secondFits = instance.secondMesh == nullptr || instance.secondMesh->GetVertexCount() == mesh->GetVertexCount();
        if (!secondFits || VerticesOf(*mesh).GetData() == nullptr)
        {
            WarningStringObject(Format("Cannot combine mesh: %s", mesh->GetName()).c_str(), mesh->GetInstanceID());
            continue;
        }
        valid.push_back(instance);
        if (mesh->GetIndexFormat() == IndexFormat::UInt32)
            format = IndexFormat::UInt32;
    }
    // Set before the indices are written, as SetTargetIndices reads it to choose their width.
    target.SetIndexFormat(format);
    // A copy of its own, since CombineMeshVertices clears the target before it sets this name on
    // it.
    const core::string name(target.GetName());
    CombineMeshVertices(valid, name.c_str(), target, useMatrices, false);
    CombineMeshIndices(valid, target, mergeSubMeshes, false);
    target.RecalculateBounds();
    target.ConvertToSupportedVertexFormats();
}

namespace StaticBatching
{
// Returns null when no record resolves to a mesh with vertex data or the mesh cannot be created.
// The result has vertices and bounds but no triangles yet; CombineIndices adds those.
Mesh* CombineVertices(const dynamic_array<StaticBatchMeshRecord>& records, const core::string& name)
{
    dynamic_array<MeshCombineInstance> instances(kMemTempAlloc);
    for (const StaticBatchMeshRecord& record : records)
    {
        MeshCombineInstance instance;
        instance.mesh = PPtr<Mesh>(record.meshID).Resolve();
        if (instance.mesh == nullptr || instance.mesh->GetVertexCount() == 0 ||
            instance.mesh->GetSharedMeshData().m_VertexData.GetData() == nullptr)
            continue;
        instance.secondMesh = record.additionalVertexStreamsID != 0 ? PPtr<Mesh>(record.additionalVertexStreamsID).Resolve() : nullptr;
        // A second mesh of another size is ignored and the record is still used, whereas
        // CombineMeshes skips such an instance.
        if (instance.secondMesh != nullptr && instance.secondMesh->GetVertexCount() != instance.mesh->GetVertexCount())
            instance.secondMesh = nullptr;
        instance.transform = record.transform;
        instance.lightmapScaleOffset = record.lightmapScaleOffset;
        instance.realtimeLightmapScaleOffset = record.realtimeLightmapScaleOffset;
        instances.push_back(instance);
    }
    if (instances.empty())
        return nullptr;
    Mesh* combined = Mesh::CreateMesh(name.c_str());
    if (combined == nullptr)
        return nullptr;
    uint32_t total = 0;
    for (const MeshCombineInstance& instance : instances)
        total += static_cast<uint32_t>(instance.mesh->GetVertexCount());
    // 65535 vertices need indices up to 65534 and leave the format as created; one more vertex
    // switches to 32 bits.
    if (total > 0xFFFF)
        combined->SetIndexFormat(IndexFormat::UInt32);
    // Whole meshes are copied, so several sub-meshes can share one copy of the vertices through
    // the same vertex offset.
    CombineMeshVertices(instances, name.c_str(), *combined, true, true);
    combined->RecalculateBounds();
    return combined;
}

void CombineIndices(const dynamic_array<StaticBatchSubMeshRecord>& records, Mesh& combined)
{
    dynamic_array<MeshCombineInstance> instances(kMemTempAlloc);
    for (const StaticBatchSubMeshRecord& record : records)
    {
        MeshCombineInstance instance;
        instance.mesh = PPtr<Mesh>(record.meshID).Resolve();
        // A bad record is turned into a null mesh but still added, so that sub-mesh j of the
        // result always belongs to record j.
        if (instance.mesh != nullptr && (record.subMeshIndex < 0 || record.subMeshIndex >= instance.mesh->GetSubMeshCount()))
            instance.mesh = nullptr;
        instance.subMeshIndex = record.subMeshIndex;
        // Added to the mesh's indices without subtracting the sub-mesh's first vertex: for a mesh
        // placed at vertex 300, index 12 becomes 312.
        instance.vertexOffset = record.vertexOffset;
        // Used here only to tell whether the triangles need their winding reversed; this step does
        // not touch positions.
        instance.transform = record.transform;
        instances.push_back(instance);
    }
    CombineMeshIndices(instances, combined, false, true);
}
} // namespace StaticBatching
