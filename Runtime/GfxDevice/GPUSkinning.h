#pragma once
// What the skinned-mesh renderer hands the device to deform a mesh on the GPU (SkinOnGPU,
// ApplyBlendShapesOnGPU, UpdateComputeSkinPoseBuffer), and the built-in compute shaders the base
// device dispatches for it. The renderer owns every buffer; the device only binds and dispatches.
// The compute-shader system, which lies above the device, installs the lookup of built-in compute
// shaders by resource name; without it no shader is found and nothing is skinned on the GPU.
//
// Threads: the jobs are made and used on the thread that owns the device; the lookup is installed
// on the main thread while no device runs.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class GfxDevice;

// Bits of a job's channel flags: positions are required, normals and tangents optional; no other
// bit may be set.
enum GPUSkinChannelBits : uint32_t
{
    kGPUSkinPositions = 0x1u,
    kGPUSkinNormals = 0x2u,
    kGPUSkinTangents = 0x4u,
};
// The bones-per-vertex code of a variable number of bones per vertex.
constexpr int32_t kGPUSkinVariableBones = 255;
// Vertices per thread group of both kernels.
constexpr uint32_t kGPUSkinGroupSize = 64;

// One mesh to skin: the source vertices, the skin (bone indices and weights) and the bone matrices
// in, the deformed vertices out.
struct SkinMeshInfo
{
    ComputeBufferID* sourceVertices = nullptr;
    ComputeBufferID* skin = nullptr;
    ComputeBufferID* poses = nullptr;
    ComputeBufferID* output = nullptr;
    uint32_t vertexCount = 0;
    int32_t bonesPerVertex = 0; // 1, 2, 4 or kGPUSkinVariableBones
    uint32_t channelFlags = 0;  // GPUSkinChannelBits
};

// One blend shape added with its weight to the vertices [firstVertex, firstVertex + vertexCount) of
// the mesh's vertex buffer, which is read and written.
struct BlendShapeJob
{
    ComputeBufferID* meshVertices = nullptr;
    ComputeBufferID* blendShapeVertices = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t channelFlags = 0; // GPUSkinChannelBits
    float weight = 0.0f;
};

// A pose the renderer shares with the device's upload of it (UpdateComputeSkinPoseBuffer): the
// upload drops one reference, and the last reference frees the record under its label.
struct GPUSkinPoseData
{
    explicit GPUSkinPoseData(MemLabelId memLabel)
        : label(memLabel), boneMatrices(memLabel), pendingUploads(memLabel)
    {
    }
    MemLabelId label;
    std::atomic<int32_t> referenceCount{1};
    dynamic_array<Matrix4x4f> boneMatrices;
    int32_t boneCount = 0;
    // The pose buffers still waiting for this pose; the upload clears it.
    dynamic_array<ComputeBufferID*> pendingUploads;
};
// Drops one reference; the last one frees the record.
void ReleaseGPUSkinPoseData(GPUSkinPoseData* data);

// The compute-shader services the skinning kernels need (a compute shader's values, its kernels'
// buffers and its dispatch): the values are the shader's, the buffers each kernel's, and a dispatch
// binds the kernel's state on the given device and dispatches there.
class BuiltinComputeShader
{
public:
    virtual void SetInt(int32_t nameID, int32_t value) = 0;
    virtual void SetFloat(int32_t nameID, float value) = 0;
    virtual void SetBuffer(int32_t kernel, int32_t nameID, ComputeBufferID* buffer) = 0;
    virtual void Dispatch(GfxDevice& device, int32_t kernel, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) = 0;

protected:
    ~BuiltinComputeShader() = default;
};

// The built-in compute shader of the resource name, or null; the shader stays for the process.
using BuiltinComputeShaderLookup = BuiltinComputeShader* (*)(const char* resourceName);
// Null removes the lookup.
void SetBuiltinComputeShaderLookup(BuiltinComputeShaderLookup lookup);
BuiltinComputeShader* FindBuiltinComputeShader(const char* resourceName);

constexpr const char* kSkinningComputeShaderName = "Internal-Skinning.compute";
constexpr const char* kBlendShapeComputeShaderName = "Internal-BlendShape.compute";
enum class BuiltinComputeShaderKind : int32_t
{
    Skinning = 0,
    BlendShape = 1,
};
// The kind's shader, looked up on first use and kept until the lookup changes; a failed lookup is
// tried again on the next call. Any thread.
BuiltinComputeShader* GetBuiltinComputeShader(BuiltinComputeShaderKind kind);

// The skinning kernel of a bones-per-vertex code and channel flags: four groups of four (variable,
// 1, 2 and 4 bones), the low two bits positions only, with normals, with tangents, with both.
int32_t GPUSkinningKernel(int32_t bonesPerVertex, uint32_t channelFlags);
// The blend-shape kernel of the channel flags: 0 positions, 1 with normals, 2 with both.
int32_t GPUBlendShapeKernel(uint32_t channelFlags);
// The channel flags name positions and nothing but normals and tangents besides.
inline bool AreGPUSkinChannelsValid(uint32_t channelFlags)
{
    return (channelFlags & ~(kGPUSkinNormals | kGPUSkinTangents)) == kGPUSkinPositions;
}
// Thread groups for the vertex count: one per 64 vertices begun.
inline uint32_t GPUSkinGroupCount(uint32_t vertexCount)
{
    return (vertexCount + kGPUSkinGroupSize - 1) / kGPUSkinGroupSize;
}
