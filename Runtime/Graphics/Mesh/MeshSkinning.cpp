/*
 * Deforms mesh vertices on the CPU, blend shape deltas first and bone matrices second. A
 * SkinJobData record carries the input, and Deform, called directly or through SkinJobCallback,
 * waits for the matrices and then copies, blends or skins. Skinning uses a kernel for fixed bone
 * counts, and the generic loops for variable counts or tangents without normals.
 * ComputeActiveBlendShapes turns weights into frames with shares, for the whole-mesh and the
 * four-sample paths alike. Records are reference counted and free themselves, so a record must not
 * be touched after its last Release.
 */
#include "Runtime/Graphics/Mesh/MeshSkinning.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexKernels.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Profiler/ProfilerCategory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace MeshSkinningCpp
{
constexpr size_t kCacheLine = 64;
// Compared with a frame's share after division by its full weight, not with the weight the caller
// passes in.
constexpr float kMinimumFrameWeight = 0.000001f;
// Once the upper frame's share reaches this, the lower frame's remainder is at most about a
// millionth and is dropped.
constexpr float kMaximumPartialWeight = 0.999999f;
// Measured in the caller's own weight units, unlike the two limits above.
constexpr float kTrailingWeightEpsilon = 0.0001f;

// The record's size rounded up to a whole cache line, so that matrices placed there are aligned
// whenever the block is. A record of 200 bytes would give (200 + 63) & ~63 = 256.
size_t MatrixOffset()
{
    return (sizeof(SkinJobData) + kCacheLine - 1) & ~(kCacheLine - 1);
}

// The blend of the vertex's influences, as the kernels blend: per element, the first matrix times its
// weight, the following ones added in order.
struct Blended
{
    float m[16];
};

// The first influence overwrites and later ones add, so the caller may pass an uninitialised
// Blended.
inline void AddWeighted(Blended& out, const Matrix4x4f& matrix, float weight, bool first)
{
    for (int32_t e = 0; e < 16; ++e)
        out.m[e] = first ? matrix.m_Data[e] * weight : out.m[e] + matrix.m_Data[e] * weight;
}

template <int32_t Bones> inline void BlendFixed(const Matrix4x4f* skin, const uint8_t* record, Blended& out)
{
    // A one-bone record is only a 4-byte bone index. It has no weight, so the matrix is taken
    // unscaled.
    if constexpr (Bones == 1)
    {
        uint32_t bone;
        std::memcpy(&bone, record, 4);
        std::memcpy(out.m, skin[bone].m_Data, sizeof(out.m));
    }
    else
    {
        // All the weights come first and the bone indices after them: with four bones, floats in
        // bytes 0 to 15 and indices in bytes 16 to 31. The weights are used as stored, without
        // being made to sum to one.
        float weight[Bones];
        uint32_t bone[Bones];
        std::memcpy(weight, record, sizeof(weight));
        std::memcpy(bone, record + sizeof(weight), sizeof(bone));
        for (int32_t k = 0; k < Bones; ++k)
            AddWeighted(out, skin[bone[k]], weight[k], k == 0);
    }
}

inline void BlendVariable(const Matrix4x4f* skin, const uint32_t* buffer, int32_t vertex, Blended& out)
{
    // The buffer starts with one offset per vertex plus a closing one, and the offsets index this
    // same buffer. Offsets 10 and 13 mean that the vertex's influences are entries 10, 11 and 12.
    const uint32_t begin = buffer[vertex];
    const uint32_t end = buffer[vertex + 1];
    for (uint32_t i = begin; i < end; ++i)
    {
        const uint32_t entry = buffer[i];
        // The high 16 bits are the weight and the low 16 the bone: 0xFFFF0003 is bone 3 at weight
        // 1.0.
        const float weight = static_cast<float>(entry >> 16) / 65535.0f;
        AddWeighted(out, skin[entry & 0xFFFFu], weight, i == begin);
    }
    // With no influences AddWeighted never ran and the blend is still uninitialised. Zeroing it
    // sends the vertex's position to the origin.
    if (begin >= end)
        std::memset(out.m, 0, sizeof(out.m));
}

// Matrices are column by column, so elements 12 to 14 are the translation. The bottom row is not
// read and there is no perspective divide.
inline void TransformPoint(const Blended& b, const float* p, float* out)
{
    for (int32_t r = 0; r < 3; ++r)
        out[r] = b.m[r] * p[0] + b.m[4 + r] * p[1] + b.m[8 + r] * p[2] + b.m[12 + r];
}

// Leaves out the translation. The result is not normalised, so scale in the matrices also changes
// the length of normals and tangents.
inline void TransformDirection(const Blended& b, const float* d, float* out)
{
    for (int32_t r = 0; r < 3; ++r)
        out[r] = b.m[r] * d[0] + b.m[4 + r] * d[1] + b.m[8 + r] * d[2];
}

// Floats of the vertex (12, 24 or 40 bytes) read and written through a local copy, so a
// destination that is the source is deformed from the vertex as it was.
template <KernelChannels C> inline void DeformVertex(const Blended& b, const uint8_t* source, uint8_t* destination)
{
    constexpr int32_t kFloats = C == KernelChannels::Position ? 3 : C == KernelChannels::PositionNormal ? 6 : 10;
    float in[kFloats];
    float out[kFloats];
    std::memcpy(in, source, sizeof(in));
    TransformPoint(b, in, out);
    if constexpr (C != KernelChannels::Position)
        TransformDirection(b, in + 3, out + 3);
    if constexpr (C == KernelChannels::PositionNormalTangent)
    {
        TransformDirection(b, in + 6, out + 6);
        // The tangent's fourth float is not part of the direction, so it passes through unchanged.
        out[9] = in[9];
    }
    std::memcpy(destination, out, sizeof(out));
}

template <KernelChannels C, int32_t Bones> void GenericLoop(const SkinJobData& job)
{
    const Matrix4x4f* skin = job.skinMatrices;
    const uint8_t* source = static_cast<const uint8_t*>(job.sourceVertices);
    uint8_t* destination = static_cast<uint8_t*>(job.destinationVertices);
    const uint8_t* influences = static_cast<const uint8_t*>(job.boneInfluences);
    constexpr size_t kRecordBytes = Bones == 1 ? 4 : Bones == 2 ? sizeof(BoneWeights2) : sizeof(BoneWeights4);
    const size_t stride = static_cast<size_t>(job.stride);
    for (int32_t v = 0; v < job.vertexCount; ++v)
    {
        Blended b;
        // Variable influences are found through the offsets at the buffer's start, so the buffer
        // is passed whole; fixed records are equally long and are reached by multiplication.
        if constexpr (Bones == kVariableBonesPerVertex)
            BlendVariable(skin, reinterpret_cast<const uint32_t*>(influences), v, b);
        else
            BlendFixed<Bones>(skin, influences + kRecordBytes * static_cast<size_t>(v), b);
        DeformVertex<C>(b, source + stride * static_cast<size_t>(v), destination + stride * static_cast<size_t>(v));
    }
}

template <KernelChannels C> void GenericByBones(const SkinJobData& job)
{
    switch (job.bonesPerVertex)
    {
    case 1:
        GenericLoop<C, 1>(job);
        break;
    case 2:
        GenericLoop<C, 2>(job);
        break;
    case 4:
        GenericLoop<C, 4>(job);
        break;
    // Every count other than 1, 2 and 4 is read as the variable layout, so boneInfluences must
    // then start with the offset table.
    default:
        GenericLoop<C, kVariableBonesPerVertex>(job);
        break;
    }
}

inline void AddScaled(float* target, const Vector3f& delta, float weight)
{
    target[0] += delta.x * weight;
    target[1] += delta.y * weight;
    target[2] += delta.z * weight;
}

// The frame's deltas times the weight added to the vertices they index (the destination holds floats:
// every stride is a multiple of 4); indices past the vertices are skipped.
template <bool kNormals, bool kTangents>
void AddDeltas(const BlendShapeVertex* first, const BlendShapeVertex* end, float weight, uint8_t* out, size_t stride,
               size_t vertexCount)
{
    for (const BlendShapeVertex* delta = first; delta != end; ++delta)
    {
        if (delta->index >= vertexCount)
            continue;
        float* vertex = reinterpret_cast<float*>(out + stride * delta->index);
        AddScaled(vertex, delta->vertex, weight);
        if constexpr (kNormals)
            AddScaled(vertex + 3, delta->normal, weight);
        // Positions are floats 0 to 2, normals 3 to 5 and tangents 6 to 8. Float 9, the tangent's
        // fourth, gets no delta.
        if constexpr (kTangents)
            AddScaled(vertex + 6, delta->tangent, weight);
    }
}

// Calls fn(shape, first delta, end of deltas, weight) for each active frame of the record's weights.
template <class Fn> void ForEachActiveFrame(const SkinJobData& job, Fn fn)
{
    const BlendShapeData& shapes = *job.blendShapes;
    dynamic_array<BlendShapeFrameWeight> active(kMemTempJobAlloc);
    ComputeActiveBlendShapes(shapes, job.blendShapeWeights, job.blendShapeWeightCount, job.weightClampMin,
                             job.weightClampMax, active);
    for (const BlendShapeFrameWeight& frame : active)
    {
        if (frame.frame < 0 || static_cast<size_t>(frame.frame) >= shapes.shapes.size())
            continue;
        const MeshBlendShape& shape = shapes.shapes[frame.frame];
        // The range is cut to the deltas that exist: with 100 stored, a shape starting at 90 with
        // 20 deltas yields 10. A start past the end is pulled back to last, which gives an empty
        // range.
        const size_t last = std::min<size_t>(static_cast<size_t>(shape.firstVertex) + shape.vertexCount,
                                             shapes.vertices.size());
        const BlendShapeVertex* first = shapes.vertices.data() + std::min<size_t>(shape.firstVertex, last);
        fn(shape, first, shapes.vertices.data() + last, frame.weight);
    }
}

// Positions only: each position of the destination replaced by the matrix's 3x3 part applied to the
// source's (the cloth's root rotation and scale), normals and tangents as copied.
void ApplyRootRotationScale(const SkinJobData& job, uint8_t* destination)
{
    Blended b;
    std::memcpy(b.m, job.skinMatrices->m_Data, sizeof(b.m));
    const uint8_t* source = static_cast<const uint8_t*>(job.sourceVertices);
    for (int32_t v = 0; v < job.vertexCount; ++v)
    {
        float in[3];
        float out[3];
        std::memcpy(in, source + static_cast<size_t>(job.stride) * v, sizeof(in));
        // Only the 3x3 part is applied, so a translation in the root matrix has no effect here.
        TransformDirection(b, in, out);
        std::memcpy(destination + static_cast<size_t>(job.stride) * v, out, sizeof(out));
    }
}

ProfilerMarker s_Markers[kMeshSkinningMarkerCount];
// Only stored and returned here. ComputeActiveBlendShapes takes its clamp range from its
// arguments, so changing this flag does not alter a record already filled in.
bool s_LegacyBlendShapeClamp = false;
bool s_MarkersCreated = false;
} // namespace MeshSkinningCpp
using namespace MeshSkinningCpp;

// Makes one block that holds the record, padding up to a cache line, the matrices and then the
// weights. Release frees them all together, so skinMatrices and blendShapeWeights must not be
// freed on their own or used afterwards.
SkinJobData* SkinJobData::Allocate(int32_t boneCount, int32_t blendShapeWeightCount)
{
    // One matrix is reserved even without bones, because SetRootMatrix writes to that place.
    const size_t matrices = static_cast<size_t>(std::max(boneCount, 1));
    const size_t weights = static_cast<size_t>(std::max(blendShapeWeightCount, 0));
    const size_t size = MatrixOffset() + matrices * sizeof(Matrix4x4f) + weights * sizeof(float);
    void* block = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, size, kCacheLine);
    // Clears the matrices and weights, which the record's constructor does not reach.
    std::memset(block, 0, size);
    SkinJobData* job = new (block) SkinJobData();
    uint8_t* bytes = static_cast<uint8_t*>(block);
    job->boneCount = boneCount;
    // Stays null without bones. Deform takes a non-null pointer together with a bone count of 0 as
    // the sign that SetRootMatrix was called.
    job->skinMatrices = boneCount > 0 ? job->GetMatrixArea() : nullptr;
    if ((reinterpret_cast<uintptr_t>(job->GetMatrixArea()) & (kCacheLine - 1)) != 0)
        LogWithMode(kLogAssert, "cachedPose should be cache line aligned", __FILE__, __LINE__, 0);
    job->blendShapeWeightCount = blendShapeWeightCount;
    job->blendShapeWeights = weights != 0 ? reinterpret_cast<float*>(bytes + MatrixOffset() + matrices * sizeof(Matrix4x4f))
                                          : nullptr;
    return job;
}

Matrix4x4f* SkinJobData::GetMatrixArea()
{
    return reinterpret_cast<Matrix4x4f*>(reinterpret_cast<uint8_t*>(this) + MatrixOffset());
}

// Meant for a record with no bones: it writes over the first matrix of the area, which on a record
// with bones is the first bone's.
void SkinJobData::SetRootMatrix(const Matrix4x4f& rootRotationScale)
{
    skinMatrices = GetMatrixArea();
    *skinMatrices = rootRotationScale;
}

void SkinJobData::Release()
{
    // fetch_sub returns the count before the subtraction, so only the caller that sees 1 goes on
    // to destroy the record.
    if (referenceCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // A matrix job still running must end before the block that contains the matrix area is freed.
    if (matrixFence.HasJob())
        SyncFence(matrixFence);
    if (sharedMeshData != nullptr)
        sharedMeshData->Release();
    // The record was built by placement new inside a raw block, so its destructor is called by
    // hand and the block then goes back to the allocator it came from.
    this->~SkinJobData();
    QUARN_FREE(kMemTempJobAlloc, this);
}

void SkinJobData::AttachSharedMeshData(SharedMeshData* data)
{
    // The new data is acquired before the old is released, so attaching the same data again cannot
    // drop its last reference in between. Null just detaches.
    if (data != nullptr)
        data->Acquire();
    if (sharedMeshData != nullptr)
        sharedMeshData->Release();
    sharedMeshData = data;
}

void SkinJobData::Deform()
{
    // Must come before any use of skinMatrices, since the job behind the fence may still be
    // filling them.
    if (matrixFence.HasJob())
        SyncFence(matrixFence);
    if (destinationVertices == nullptr)
        return;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(std::max(vertexCount, 0));
    const bool hasBones = bonesPerVertex != 0 && boneInfluences != nullptr;
    const bool hasBlendShapes = blendShapeWeightCount > 0 && blendShapes != nullptr;
    if (!hasBones && !hasBlendShapes)
    {
        // Without bones or shapes the vertices are copied whole; memmove allows the source and
        // destination to overlap.
        std::memmove(destinationVertices, sourceVertices, bytes);
        if (skinMatrices != nullptr && boneCount == 0)
            ApplyRootRotationScale(*this, static_cast<uint8_t*>(destinationVertices));
        return;
    }
    void* blended = nullptr;
    const void* originalSource = sourceVertices;
    if (hasBlendShapes)
    {
        if (!hasBones)
        {
            // With shapes alone the result can go straight to the destination, and no temporary
            // buffer is needed.
            ApplyBlendShapesCPU(*this, destinationVertices);
            return;
        }
        // The running thread's own temporary allocator: released below, so the next record reuses the
        // same (cache-warm) memory.
        blended = QUARN_MALLOC_ALIGNED(kMemTempAlloc, std::max<size_t>(bytes, 16), 16);
        // The deltas belong to the unskinned mesh, so they are added before the bones are applied.
        // The result goes to a temporary buffer and the source vertices stay unmodified.
        ApplyBlendShapesCPU(*this, blended);
        sourceVertices = blended;
    }
    if (!SkinWithNEONKernels(*this))
        SkinGeneric(*this);
    // sourceVertices pointed at the temporary buffer for the skinning step. It is put back before
    // that buffer is freed, so the record keeps no dangling pointer.
    sourceVertices = originalSource;
    if (blended != nullptr)
        QUARN_FREE(kMemTempAlloc, blended);
}

void SkinJobCallback(GeometryJobData* data)
{
    // The cast relies on the GeometryJobData lying at the very start of the SkinJobData.
    SkinJobData* job = reinterpret_cast<SkinJobData*>(data);
    // A device buffer, when given, takes the place of the destination set earlier.
    if (job->deviceDestination.vertexData != nullptr)
        job->destinationVertices = job->deviceDestination.vertexData;
    job->Deform();
    // This may free the record, so the flag is read first and nothing touches the job afterwards.
    if (job->releaseAfterDeform)
        job->Release();
}

void SkinJobCallback(void* data)
{
    SkinJobCallback(static_cast<GeometryJobData*>(data));
}

// Returns false only for the two layouts that are left to SkinGeneric: variable influences, and
// tangents without normals. True means that the caller must not run the generic loops as well.
bool SkinWithNEONKernels(const SkinJobData& job)
{
    if (job.bonesPerVertex == kVariableBonesPerVertex || (job.skinTangents && !job.skinNormals))
        return false;
    if (job.vertexCount < 1)
        return true;
    const KernelChannels channels = job.skinTangents  ? KernelChannels::PositionNormalTangent
                                    : job.skinNormals ? KernelChannels::PositionNormal
                                                      : KernelChannels::Position;
    const SkinVerticesKernel kernel = GetSkinVerticesKernel(job.bonesPerVertex, channels);
    if (kernel == nullptr)
        return true;
    const float* source = static_cast<const float*>(job.sourceVertices);
    // The kernel is given the end of the source instead of a count. The stride is in bytes, so the
    // sum is done on a byte pointer: 100 vertices of 24 bytes end 2400 bytes on.
    const float* end = reinterpret_cast<const float*>(static_cast<const uint8_t*>(job.sourceVertices) +
                                                      static_cast<size_t>(job.stride) * job.vertexCount);
    kernel(job.skinMatrices, source, end, job.boneInfluences, static_cast<float*>(job.destinationVertices));
    return true;
}

void SkinGeneric(const SkinJobData& job)
{
    if (job.vertexCount < 1)
        return;
    // A stream of tangents without normals has no loop of its own: its positions are skinned in
    // place of their 28-byte vertices, the rest copied.
    if (job.skinTangents && !job.skinNormals)
    {
        // The copy brings the tangents across; the position loop then writes only the first 12
        // bytes of each vertex.
        if (job.sourceVertices != job.destinationVertices)
            std::memmove(job.destinationVertices, job.sourceVertices,
                         static_cast<size_t>(job.stride) * static_cast<size_t>(job.vertexCount));
        // Holds just the fields that GenericByBones and GenericLoop read. A field newly read there
        // must be copied here too.
        SkinJobData positions;
        positions.sourceVertices = job.sourceVertices;
        positions.destinationVertices = job.destinationVertices;
        positions.stride = job.stride;
        positions.boneInfluences = job.boneInfluences;
        positions.bonesPerVertex = job.bonesPerVertex;
        positions.vertexCount = job.vertexCount;
        positions.skinMatrices = job.skinMatrices;
        GenericByBones<KernelChannels::Position>(positions);
        return;
    }
    if (job.skinTangents)
        GenericByBones<KernelChannels::PositionNormalTangent>(job);
    else if (job.skinNormals)
        GenericByBones<KernelChannels::PositionNormal>(job);
    else
        GenericByBones<KernelChannels::Position>(job);
}

void ComputeActiveBlendShapes(const BlendShapeData& shapes, const float* weights, int32_t count, float clampMin,
                              float clampMax, dynamic_array<BlendShapeFrameWeight>& out)
{
    out.clear();
    const int32_t channels = std::min(count, static_cast<int32_t>(shapes.channels.size()));
    for (int32_t i = 0; i < channels; ++i)
    {
        const MeshBlendShapeChannel& channel = shapes.channels[i];
        // A channel with no frames, or whose frames run past the full weights, adds nothing.
        if (channel.frameCount <= 0 || channel.frameIndex < 0 ||
            static_cast<size_t>(channel.frameIndex) + channel.frameCount > shapes.fullWeights.size())
            continue;
        const float* full = shapes.fullWeights.data() + channel.frameIndex;
        const float w = std::max(weights[i], clampMin);
        // Below the first frame, or with a single frame, there is no pair to blend between, so the
        // first frame is scaled by the weight's fraction of its full weight.
        if (w < full[0] || channel.frameCount == 1)
        {
            const float t = std::clamp(w / full[0], clampMin, clampMax);
            if (std::fabs(t) > kMinimumFrameWeight)
                out.push_back({channel.frameIndex, t});
            continue;
        }
        int32_t j = 0;
        // Stops at the last but one frame, so full[j + 1] always exists. A weight beyond the last
        // frame therefore stays in the last segment with t above 1.
        while (j + 1 < channel.frameCount - 1 && w > full[j + 1])
            ++j;
        const float t = (w - full[j]) / (full[j + 1] - full[j]);
        if (t < kMaximumPartialWeight)
            out.push_back({channel.frameIndex + j, 1.0f - t});
        // clampMax limits overshoot: with full weights 60 and 100 last, a weight of 120 gives t =
        // 1.5, which becomes 1 when clampMax is 1.
        if (t > kMinimumFrameWeight)
            out.push_back({channel.frameIndex + j + 1, std::min(t, clampMax)});
    }
}

void ApplyBlendShapesCPU(const SkinJobData& job, void* destination)
{
    const size_t stride = static_cast<size_t>(job.stride);
    const size_t vertexCount = static_cast<size_t>(std::max(job.vertexCount, 0));
    // Deltas are added to what the destination holds, so it needs the source vertices first,
    // unless it already is the source.
    if (destination != job.sourceVertices)
        std::memmove(destination, job.sourceVertices, stride * vertexCount);
    if (job.blendShapes == nullptr)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    ForEachActiveFrame(job, [&](const MeshBlendShape& shape, const BlendShapeVertex* first,
                                const BlendShapeVertex* end, float weight) {
        const bool normals = job.skinNormals && shape.hasNormals;
        // Tangent deltas are written at float 6, which is right only when normals lie between
        // position and tangent. A stream of tangents without normals gets position deltas only.
        const bool tangents = normals && job.skinTangents && shape.hasTangents;
        if (tangents)
            AddDeltas<true, true>(first, end, weight, out, stride, vertexCount);
        else if (normals)
            AddDeltas<true, false>(first, end, weight, out, stride, vertexCount);
        else
            AddDeltas<false, false>(first, end, weight, out, stride, vertexCount);
    });
}

// Adds the deltas for four chosen vertices without deforming the mesh. Both arrays hold four x
// values, then four y, then four z, so sample k is at k, 4 + k and 8 + k.
void ApplyBlendShapesToSamples(const SkinJobData& job, const int32_t (&vertices)[4], float (&positions)[12],
                               float (&normals)[12])
{
    if (job.blendShapes == nullptr)
        return;
    ForEachActiveFrame(job, [&](const MeshBlendShape& shape, const BlendShapeVertex* first,
                                const BlendShapeVertex* end, float weight) {
        for (int32_t k = 0; k < 4; ++k)
        {
            const uint32_t index = static_cast<uint32_t>(vertices[k]);
            // The binary search needs each frame's deltas sorted by vertex index. A vertex the
            // frame does not move is simply not found and keeps its value.
            const BlendShapeVertex* found = std::lower_bound(
                first, end, index, [](const BlendShapeVertex& v, uint32_t i) { return v.index < i; });
            if (found == end || found->index != index)
                continue;
            const Vector3f& p = found->vertex;
            positions[k] += p.x * weight;
            positions[4 + k] += p.y * weight;
            positions[8 + k] += p.z * weight;
            if (job.skinNormals && shape.hasNormals)
            {
                const Vector3f& n = found->normal;
                normals[k] += n.x * weight;
                normals[4 + k] += n.y * weight;
                normals[8 + k] += n.z * weight;
            }
        }
    });
}

// Gives the length of the weight list once trailing near-zero weights are cut. Zeros before an
// active weight stay, since a weight's position is its channel: 0, 50, 0, 0 gives 2.
int32_t GetActiveBlendShapeWeightCount(const BlendShapeData& shapes, const float* weights, int32_t count)
{
    if (shapes.vertices.empty())
        return 0;
    int32_t active = std::min(count, static_cast<int32_t>(shapes.channels.size()));
    const bool anyNegative = std::any_of(shapes.fullWeights.begin(), shapes.fullWeights.end(),
                                         [](float full) { return full < 0.0f; });
    // With a negative full weight, zero can be an active value: between frames at -100 and 100, a
    // weight of 0 blends both at 0.5. So nothing is trimmed.
    if (anyNegative)
        return active;
    while (active > 0 && std::fabs(weights[active - 1]) <= kTrailingWeightEpsilon)
        --active;
    return active;
}

void SetLegacyBlendShapeWeightClamp(bool on)
{
    s_LegacyBlendShapeClamp = on;
}

bool IsLegacyBlendShapeWeightClamp()
{
    return s_LegacyBlendShapeClamp;
}

void CreateMeshSkinningMarkers()
{
    if (s_MarkersCreated)
        return;
    // A marker linked twice would tie the global marker list into a cycle.
    s_MarkersCreated = true;
    // GetMeshSkinningMarker indexes the markers by the enum's value, so these names must stay in
    // the order of MeshSkinningMarker.
    static const char* const kNames[kMeshSkinningMarkerCount] = {
        "MeshSkinning.Update",           "MeshSkinning.UpdateImmediate", "MeshSkinning.Prepare",
        "MeshSkinning.Render",           "MeshSkinning.WaitForSkinThreads", "MeshSkinning.SkinOnGPU",
        "MeshSkinning.CalcMatrices",     "UpdateSkinnedMeshBoundingVolumes"};
    for (int32_t i = 0; i < kMeshSkinningMarkerCount; ++i)
        ProfilerMarker::Create(s_Markers[i], kProfilerCategoryRender, kNames[i], 0);
}

const ProfilerMarker& GetMeshSkinningMarker(MeshSkinningMarker marker)
{
    // Creates the markers on first use, so callers need no separate setup call; later calls return
    // at the flag.
    CreateMeshSkinningMarkers();
    return s_Markers[static_cast<int32_t>(marker)];
}
