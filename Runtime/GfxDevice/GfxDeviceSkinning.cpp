// The device's GPU skinning: the pose buffers a device with its own skinning makes, and compute skinning
// and blend shapes dispatched through the built-in compute shaders.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GPUSkinning.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/Profiler/ProfilerMarker.h"

namespace GfxDeviceSkinningCpp
{
// The skinning kernels' property IDs, resolved once each on first use.
struct SkinningPropertyIDs
{
    int32_t matrices;
    int32_t vertices;
    int32_t skin;
    int32_t output;
    int32_t vertexCount;
};
SkinningPropertyIDs ResolveSkinningPropertyIDs()
{
    return {ResolveGfxPropertyName("inMatrices"), ResolveGfxPropertyName("inVertices"),
            ResolveGfxPropertyName("inSkin"), ResolveGfxPropertyName("outVertices"),
            ResolveGfxPropertyName("g_VertCount")};
}
struct BlendShapePropertyIDs
{
    int32_t meshVertices;
    int32_t blendShapeVertices;
    int32_t firstVertex;
    int32_t vertexCount;
    int32_t weight;
};
BlendShapePropertyIDs ResolveBlendShapePropertyIDs()
{
    return {ResolveGfxPropertyName("inOutMeshVertices"), ResolveGfxPropertyName("inBlendShapeVertices"),
            ResolveGfxPropertyName("g_FirstVert"), ResolveGfxPropertyName("g_VertCount"),
            ResolveGfxPropertyName("g_Weight")};
}

// A skinning dispatch's profiler sample and the GPU profile sample on the main thread's device.
class SkinningSampleScope
{
public:
    explicit SkinningSampleScope(GfxDevice& device)
        : m_Device(GetUncheckedGfxDevice() != nullptr ? *GetUncheckedGfxDevice() : device),
          m_Marker(GetComputeSkinningDispatchMarker())
    {
        ProfilerMarker::Begin(m_Marker);
        m_Device.BeginGpuProfileSample(&m_Marker);
    }
    ~SkinningSampleScope()
    {
        m_Device.EndGpuProfileSample(&m_Marker);
        ProfilerMarker::End(m_Marker);
    }
    SkinningSampleScope(const SkinningSampleScope&) = delete;
    SkinningSampleScope& operator=(const SkinningSampleScope&) = delete;

private:
    GfxDevice& m_Device;
    const ProfilerMarker& m_Marker;
};
} // namespace GfxDeviceSkinningCpp

GPUSkinPoseBuffer* GfxDevice::AllocGPUSkinPoseBuffer()
{
    return nullptr;
}

void GfxDevice::InitGPUSkinPoseBuffer(GPUSkinPoseBuffer*) {}

GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer()
{
    GPUSkinPoseBuffer* buffer = AllocGPUSkinPoseBuffer();
    InitGPUSkinPoseBuffer(buffer);
    return buffer;
}

void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) {}
void GfxDevice::UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer*, const void*) {}
void GfxDevice::SkinMeshesOnGPU(const SkinMeshInfo* const*, uint32_t, GPUSkinPoseBuffer*) {}

// Compute skinning: the built-in compute shaders bound and dispatched on this device, one dispatch
// per mesh or blend shape. A missing shader or channel flags without positions (or with other bits)
// dispatch nothing, and the renderer's vertices stay as they were.
void GfxDevice::SkinOnGPU(const SkinMeshInfo& job)
{
    using namespace GfxDeviceSkinningCpp;
    BuiltinComputeShader* shader = GetBuiltinComputeShader(BuiltinComputeShaderKind::Skinning);
    if (shader == nullptr)
        return;
    static const SkinningPropertyIDs ids = ResolveSkinningPropertyIDs();
    if (!AreGPUSkinChannelsValid(job.channelFlags))
        return;
    SkinningSampleScope sample(*this);
    const int32_t kernel = GPUSkinningKernel(job.bonesPerVertex, job.channelFlags);
    shader->SetInt(ids.vertexCount, static_cast<int32_t>(job.vertexCount));
    shader->SetBuffer(kernel, ids.matrices, job.poses);
    shader->SetBuffer(kernel, ids.vertices, job.sourceVertices);
    shader->SetBuffer(kernel, ids.skin, job.skin);
    shader->SetBuffer(kernel, ids.output, job.output);
    shader->Dispatch(*this, kernel, GPUSkinGroupCount(job.vertexCount), 1, 1);
}

void GfxDevice::ApplyBlendShapesOnGPU(const BlendShapeJob& job)
{
    using namespace GfxDeviceSkinningCpp;
    BuiltinComputeShader* shader = GetBuiltinComputeShader(BuiltinComputeShaderKind::BlendShape);
    if (shader == nullptr)
        return;
    static const BlendShapePropertyIDs ids = ResolveBlendShapePropertyIDs();
    if (!AreGPUSkinChannelsValid(job.channelFlags) || job.vertexCount == 0)
        return;
    SkinningSampleScope sample(*this);
    shader->SetInt(ids.firstVertex, static_cast<int32_t>(job.firstVertex));
    shader->SetInt(ids.vertexCount, static_cast<int32_t>(job.vertexCount));
    shader->SetFloat(ids.weight, job.weight);
    const int32_t kernel = GPUBlendShapeKernel(job.channelFlags);
    shader->SetBuffer(kernel, ids.meshVertices, job.meshVertices);
    shader->SetBuffer(kernel, ids.blendShapeVertices, job.blendShapeVertices);
    shader->Dispatch(*this, kernel, GPUSkinGroupCount(job.vertexCount), 1, 1);
}

void GfxDevice::UpdateComputeSkinPoseBuffer(ComputeBufferID* buffer, const void* poses)
{
    GPUSkinPoseData* data = static_cast<GPUSkinPoseData*>(const_cast<void*>(poses));
    if (data == nullptr)
        return;
    data->pendingUploads.clear();
    SetComputeBufferData(buffer, data->boneMatrices.data(),
                         static_cast<size_t>(data->boneCount) * sizeof(Matrix4x4f), 0);
    ReleaseGPUSkinPoseData(data);
}
