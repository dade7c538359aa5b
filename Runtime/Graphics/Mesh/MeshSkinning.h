#pragma once
// CPU deformation of one skinned mesh: blend shapes first, then bone skinning, from the mesh's skin
// stream (position, then normal and tangent when present, 32-bit floats) into the renderer's skinned
// vertex buffer or a CPU array. One SkinJobData is one unit of work: a mesh is never split across jobs.
// Fixed influence counts with a kernel-shaped stream go through the vector kernels, every other case
// through generic loops of the same arithmetic.
//
// Threads: records are prepared on the main thread and deformed on any thread, never twice at once.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

struct BlendShapeData;
struct SharedMeshData;

// Bones per vertex of the variable-count influence buffer: vertex count + 1 absolute start offsets,
// then entries with the bone index in bits 0-15 and the weight as UNorm16 in bits 16-31.
constexpr int32_t kVariableBonesPerVertex = 255;
// Player-setting clamp of blend-shape weights ("legacyClampBlendShapeWeights"): weights of 0 to 1.
constexpr float kLegacyBlendShapeClampMin = 0.0f;
constexpr float kLegacyBlendShapeClampMax = 1.0f;
// Whether skinning clamps weights that way; the player settings set it when they load (off by default).
void SetLegacyBlendShapeWeightClamp(bool on);
bool IsLegacyBlendShapeWeightClamp();

// One active blend-shape frame and the weight its deltas are added with.
struct BlendShapeFrameWeight
{
    int32_t frame = 0;
    float weight = 0.0f;
};

struct SkinJobData
{
    // First, so the geometry-job queue's data pointer is the record: the device writes the mapped
    // address of the target vertex buffer into deviceDestination.vertexData.
    GeometryJobData deviceDestination;
    const void* sourceVertices = nullptr;
    void* destinationVertices = nullptr;
    int32_t stride = 0; // 12, 24 or 40
    const void* boneInfluences = nullptr;
    int32_t bonesPerVertex = 0; // 1, 2, 4 or kVariableBonesPerVertex; 0 without skin
    int32_t boneCount = 0;
    int32_t vertexCount = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    // Inside this record's block: bone count matrices; or, with no bones, null or the one matrix of
    // root rotation and scale of a cloth-attached renderer whose mesh has no skin (SetRootMatrix).
    Matrix4x4f* skinMatrices = nullptr;
    float* blendShapeWeights = nullptr; // inside this record's block
    int32_t blendShapeWeightCount = 0;
    const BlendShapeData* blendShapes = nullptr; // the shared mesh data's
    float weightClampMin = 0.0f;
    float weightClampMax = 0.0f;
    JobFence matrixFence;
    bool releaseAfterDeform = true;
    SharedMeshData* sharedMeshData = nullptr; // a reference the record holds, or null
    std::atomic<int32_t> referenceCount{1};

    // A zeroed record with one reference, release-after-deform set, in one 64-byte-aligned block of
    // the temporary job allocator: the header, at the next 64-byte boundary the matrices (room for
    // one when boneCount is 0), then the weights.
    static SkinJobData* Allocate(int32_t boneCount, int32_t blendShapeWeightCount);
    // The block's matrix area, cache-line aligned, with room for max(boneCount, 1) matrices.
    Matrix4x4f* GetMatrixArea();
    void SetRootMatrix(const Matrix4x4f& rootRotationScale);
    void Retain() { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The caller that drops the last reference waits for the matrix fence, releases the shared mesh
    // data and frees the block.
    void Release();
    // Holds a reference on the data until the record is freed (replacing any held before).
    void AttachSharedMeshData(SharedMeshData* data);
    // Writes every destination vertex: blend shapes, then bones (waits for the matrix fence first).
    void Deform();

    SkinJobData() = default;
    SkinJobData(const SkinJobData&) = delete;
    SkinJobData& operator=(const SkinJobData&) = delete;
};

// The job function of geometry jobs and job-system jobs: the device destination, when set, becomes
// the destination; then Deform, then Release when release-after-deform is set.
void SkinJobCallback(GeometryJobData* data);
void SkinJobCallback(void* data);
// The vector kernels for 1, 2 or 4 bones per vertex; false for variable-count influences and for
// tangents without normals (other counts are taken and skin nothing).
bool SkinWithNEONKernels(const SkinJobData& job);
// Every case, with the kernels' arithmetic; writes exactly vertexCount destination vertices.
void SkinGeneric(const SkinJobData& job);

// The frames to apply for the weights (one per channel, count of them) under the clamp range.
void ComputeActiveBlendShapes(const BlendShapeData& shapes, const float* weights, int32_t count, float clampMin,
                              float clampMax, dynamic_array<BlendShapeFrameWeight>& out);
// Copies the source vertices to the destination and adds the active frames' deltas.
void ApplyBlendShapesCPU(const SkinJobData& job, void* destination);
// Adds the active frames' deltas at four vertices to positions and normals held component-major (x of
// the four, then y, then z), as particle emission from a skinned mesh samples them.
void ApplyBlendShapesToSamples(const SkinJobData& job, const int32_t (&vertices)[4], float (&positions)[12],
                               float (&normals)[12]);
// The renderer's weights that take part: the count capped at the mesh's channels (0 without blend-shape
// vertices), trailing weights of at most 0.0001 dropped unless a frame's full weight is negative.
int32_t GetActiveBlendShapeWeightCount(const BlendShapeData& shapes, const float* weights, int32_t count);

// The profiler markers of skinning, created once (any later call does nothing).
void CreateMeshSkinningMarkers();
enum class MeshSkinningMarker : int32_t
{
    Update = 0,
    UpdateImmediate,
    Prepare,
    Render,
    WaitForSkinThreads,
    SkinOnGPU,
    CalcMatrices,
    UpdateBoundingVolumes,
};
constexpr int32_t kMeshSkinningMarkerCount = 8;
struct ProfilerMarker;
const ProfilerMarker& GetMeshSkinningMarker(MeshSkinningMarker marker);
