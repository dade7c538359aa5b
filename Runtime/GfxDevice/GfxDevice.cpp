#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/AsyncUploadHooks.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/extensions/ISinglePassStereoImpl.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GPUSkinning.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/XRDeviceModule.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <atomic>
#include <cstring>

namespace GfxDeviceCpp
{
// Process-wide: plugin event IDs are unique across devices.
std::atomic<int32_t> s_PluginEventID{0};
IXRDeviceModule* s_XRDeviceModule = nullptr;

// What an index outside the built-in tables reads.
const Vector4f kNoBuiltinVector;
const Matrix4x4f kNoBuiltinMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

bool IsBuiltinIndex(int32_t index, int32_t count)
{
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(count);
}

// Negates one row of a column-major matrix.
void NegateRow(Matrix4x4f& matrix, int row)
{
    for (int column = 0; column < 4; ++column)
        matrix.Get(row, column) = -matrix.Get(row, column);
}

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
} // namespace GfxDeviceCpp

IXRDeviceModule* GetXRDeviceModule()
{
    return GfxDeviceCpp::s_XRDeviceModule;
}

void SetXRDeviceModule(IXRDeviceModule* module)
{
    GfxDeviceCpp::s_XRDeviceModule = module;
}

void InitBuiltinParamState(BuiltinParamState& state)
{
    for (Vector4f& vector : state.vectors)
        vector = Vector4f();
    state.vectors[kShaderVecProjectionParams].x = 1.0f;
    state.vectors[kShaderVecWorldTransformParams].w = 1.0f;
    state.vectors[kShaderVecOcclusionMaskSelector].x = 1.0f;
    state.vectors[kShaderVecProbesOcclusion] = Vector4f(1.0f);
    state.vectors[kShaderVecLightShadowData].x = 1.0f;
    state.builtinParamsChanged = false;
    for (Matrix4x4f& matrix : state.matrices)
        matrix.SetZero();
    for (Matrix4x4f& matrix : state.objectMatrices)
        matrix.SetIdentity();
    state.worldMatrix.SetZero();
    state.projectionMatrix.SetZero();
    state.worldViewMatrix.SetZero();
    state.worldViewChanged = false;
    state.frameActive = false;
    state.mipLevel = 0;
    state.cubeFace = 0;
    state.depthSlice = 0;
    state.stereoRenderMode = 0;
    state.singlePassStereo = 0;
    state.invertProjectionMatrix = false;
    state.userBackfaceMode = false;
    state.forcedCullMode = CullMode::Off; // zero, as the rest
    state.globalDepthBias = 0.0f;
    state.globalSlopeDepthBias = 0.0f;
    state.stateChanged = false;
}

uint32_t GetPrimitiveCount(GfxPrimitiveType topology, uint32_t indexCount)
{
    switch (topology)
    {
    case GfxPrimitiveType::Triangles:
        return indexCount / 3;
    case GfxPrimitiveType::TriangleStrip:
        return indexCount < 2 ? 0 : indexCount - 2;
    case GfxPrimitiveType::Quads:
        return indexCount / 4 * 2;
    case GfxPrimitiveType::Lines:
        return indexCount / 2;
    case GfxPrimitiveType::LineStrip:
        return indexCount == 0 ? 0 : indexCount - 1;
    case GfxPrimitiveType::Points:
        return indexCount;
    }
    return 0;
}

GfxDevice::GfxDevice(MemLabelId label)
    : m_MemoryLabel(label), m_FrameTemporaries(label), m_PendingCallbacks(label), m_OwnedTextureIDs(label)
{
    static std::atomic<uint32_t> s_LastSerial{0};
    m_DeviceSerial = s_LastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    m_RegisteredBuffers.m_Prev = &m_RegisteredBuffers;
    m_RegisteredBuffers.m_Next = &m_RegisteredBuffers;
    m_Immediate = QUARN_NEW_ARGS(ImmediateModeState, label, *this);
    InitBuiltinState();
    InitRenderPasses();
    m_Stereo.Initialize(*this, nullptr);
}

void GfxDevice::InitBuiltinState()
{
    BuiltinParamState fresh;
    InitBuiltinParamState(fresh);
    for (int32_t i = 0; i < kShaderVecCount; ++i)
        m_BuiltinVectors[i] = fresh.vectors[i];
    for (int32_t i = 0; i < kShaderMatCount; ++i)
        m_BuiltinMatrices[i] = fresh.matrices[i];
    for (int32_t i = 0; i < kBuiltinObjectMatrixSlots; ++i)
        m_BuiltinObjectMatrices[i] = fresh.objectMatrices[i];
    // A draw before any camera set its matrices draws in clip space, never through a zero matrix.
    ResetTransformMatrices();
    m_WorldViewChanged = true;
}

GfxDevice::~GfxDevice()
{
    DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr, std::memory_order_acq_rel);
    if (vbo != nullptr)
        QUARN_DELETE(vbo, m_MemoryLabel);
    for (TextureID id : m_OwnedTextureIDs)
        FreeTextureID(id);
    m_OwnedTextureIDs.clear_dealloc();
    // Buffers still registered belong to their device subclass, which has released them; the links
    // are cleared so none points at this device's list head.
    GfxBufferListNode* node = m_RegisteredBuffers.m_Next;
    while (node != &m_RegisteredBuffers)
    {
        GfxBufferListNode* next = node->m_Next;
        node->m_Prev = nullptr;
        node->m_Next = nullptr;
        node = next;
    }
    BeginGeometryJobFrame();
    if (m_Immediate != nullptr)
        QUARN_DELETE(m_Immediate, m_MemoryLabel);
}

// --- lifetime, hooks and settings ---

void GfxDevice::InvalidateState()
{
    m_UserBackfaceMode = false;
    m_ForcedCullMode = CullMode::Unknown;
    m_StateChanged = true;
    m_Immediate->ResetCurrentVertex();
}

void GfxDevice::ResetTransformMatrices()
{
    for (int32_t index : {kShaderMatProj, kShaderMatView, kShaderMatInvView, kShaderMatViewProj})
        m_BuiltinMatrices[index].SetIdentity();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_WorldViewChanged = false;
    m_BuiltinParamsChanged = true;
}

void GfxDevice::BeforePluginRender()
{
    InvalidateState();
}

void GfxDevice::AfterPluginRender()
{
    InvalidateState();
}

int32_t GfxDevice::GetDeviceLevel() const
{
    return 0;
}

void GfxDevice::SetActiveTier(int32_t tier)
{
    GetGraphicsCaps().m_ActiveTier = tier;
}

void GfxDevice::SetMaxBufferedFrames(int32_t count)
{
    m_MaxBufferedFrames = count;
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    m_StateChanged = true;
    m_BuiltinVectors[kShaderVecProjectionParams].x = enable ? -1.0f : 1.0f;
    // Element 1 (row 1 of column 0) stays: projections keep it zero, and switching back restores
    // the matrix exactly either way.
    Matrix4x4f& projection = m_BuiltinMatrices[kShaderMatProj];
    projection[5] = -projection[5];
    projection[9] = -projection[9];
    projection[13] = -projection[13];
    m_MatrixChangedBits |= kGfxProjectionMatrixChanged;
    m_BuiltinParamsChanged = true;
    UpdateViewProjectionMatrix();
    m_Stereo.ApplyInvertProjection(projection, m_BuiltinMatrices[kShaderMatViewProj], m_StereoRenderMode);
}

void GfxDevice::BlendBarrier() {}

int32_t GfxDevice::GetRenderJobCount(int32_t) const
{
    return 1;
}

int32_t GfxDevice::GetMinItemsPerRenderJob() const
{
    return 128;
}

void GfxDevice::SetStencilRefBits(uint32_t bits)
{
    m_StencilRefBits = bits;
}

void GfxDevice::SetStencilReference(int32_t) {}

int32_t GfxDevice::SetupInstancingBatch(const GpuProgramParams& params) const
{
    if ((GetGraphicsCaps().m_ShaderCaps & kShaderCapsInstancing) == 0)
        return 0;
    int32_t batch = 0;
    for (const GpuProgramParams::ConstantBuffer& buffer : params.GetConstantBuffers())
    {
        if (!buffer.boundWhole)
            continue;
        for (const GpuProgramParams::StructParameter& array : buffer.structs)
            if (array.elementCount > 0 && (batch == 0 || array.elementCount < batch))
                batch = array.elementCount;
    }
    return batch;
}

// --- matrices and stereo ---

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    SetNegativeScaleFlip((transformType & 0x4u) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_WorldViewChanged = true;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_WorldViewChanged = true;
    m_BuiltinParamsChanged = true;
    // Read from the stored copy below: the argument may be one of the device's own matrices.
    Matrix4x4f& view = m_BuiltinMatrices[kShaderMatView];
    view = matrix;
    if (!InvertAffineMatrix(view, &m_BuiltinMatrices[kShaderMatInvView]))
        m_BuiltinMatrices[kShaderMatInvView].SetIdentity();
    m_WorldMatrix.SetIdentity();
    m_BuiltinMatrices[kShaderMatViewProj] = m_BuiltinMatrices[kShaderMatProj];
    m_BuiltinMatrices[kShaderMatViewProj] *= view;
    m_MatrixChangedBits |= kGfxViewMatrixChanged;
    if (IsStereoEnabled())
    {
        SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, view);
        SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, view);
    }
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamsChanged = true;
    // Read from the stored copy below: the argument may be one of the device's own matrices.
    m_ProjectionMatrix = matrix;
    Matrix4x4f& device = m_BuiltinMatrices[kShaderMatProj];
    device = m_ProjectionMatrix;
    CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().m_KeepsDeviceClipSpace, m_InvertProjectionMatrix);
    m_MatrixChangedBits |= kGfxProjectionMatrixChanged;
    if (IsStereoEnabled())
    {
        SetStereoMatrix(kStereoEyeLeft, kStereoMatrixProjection, m_ProjectionMatrix);
        SetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, m_ProjectionMatrix);
    }
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    m_BuiltinMatrices[kShaderMatViewProj] = m_BuiltinMatrices[kShaderMatProj];
    m_BuiltinMatrices[kShaderMatViewProj] *= m_BuiltinMatrices[kShaderMatView];
    m_BuiltinParamsChanged = true;
}

const Matrix4x4f& GfxDevice::GetStereoViewProjectionMatrix(int32_t eye) const
{
    return m_Stereo.GetStereoViewProjectionMatrix(eye);
}

void GfxDevice::SetStereoMatrix(int32_t eye, int32_t matrixType, const Matrix4x4f& matrix)
{
    Matrix4x4f device = matrix;
    if (matrixType == kStereoMatrixProjection)
        CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().m_KeepsDeviceClipSpace, m_InvertProjectionMatrix);
    m_Stereo.SetStereoMatrix(eye, matrixType, matrix, device);
}

void GfxDevice::GetStereoMatrix(int32_t eye, int32_t matrixType, Matrix4x4f& out) const
{
    m_Stereo.GetStereoMatrix(eye, matrixType, out);
}

void GfxDevice::SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags)
{
    m_Stereo.SetStereoViewport(eye, rect, flags, m_StereoRenderMode);
}

void GfxDevice::SetStereoScissorRects(const RectInt rects[2])
{
    m_Stereo.SetStereoScissorRects(rects);
}

// The stereo constant buffers are the stereo support's own, made through its implementation.
void GfxDevice::SetStereoConstantBuffers(uint32_t, uint32_t, uint32_t, size_t) {}

void GfxDevice::SetSinglePassStereo(int32_t mode)
{
    m_SinglePassStereo = mode;
    m_StateChanged = true;
}

void GfxDevice::PushStereoState()
{
    m_Stereo.SaveStereoConstants();
}

void GfxDevice::PopStereoState()
{
    m_Stereo.RestoreStereoConstants();
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix() const
{
    if (m_WorldViewChanged)
    {
        m_WorldViewMatrix = m_BuiltinMatrices[kShaderMatView];
        m_WorldViewMatrix *= m_WorldMatrix;
        m_WorldViewChanged = false;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const
{
    return m_BuiltinMatrices[kShaderMatView];
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const
{
    return m_BuiltinMatrices[kShaderMatProj];
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool keepClipSpace, bool flipY) const
{
    const bool reversedZ = GetGraphicsCaps().m_UsesReverseZ;
    if (keepClipSpace)
    {
        if (reversedZ)
            GfxDeviceCpp::NegateRow(matrix, 2);
        return;
    }
    if (flipY)
        GfxDeviceCpp::NegateRow(matrix, 1);
    const float scale = reversedZ ? -0.5f : 0.5f;
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = scale * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}

bool GfxDevice::IsEyeInMask(bool stereoFlag, uint32_t eyeMask, bool perEyeFlag) const
{
    if (m_StereoRenderMode != kStereoRenderModeDoubleWide)
        return true;
    const uint32_t eyeBit = stereoFlag != perEyeFlag ? 0x2u : 0x1u;
    return (eyeMask & eyeBit) != 0;
}

const Vector4f& GfxDevice::GetBuiltinParamVector(int32_t index) const
{
    return GfxDeviceCpp::IsBuiltinIndex(index, kShaderVecCount) ? m_BuiltinVectors[index]
                                                                : GfxDeviceCpp::kNoBuiltinVector;
}

void GfxDevice::SetBuiltinParamVector(int32_t index, const Vector4f& value)
{
    if (!GfxDeviceCpp::IsBuiltinIndex(index, kShaderVecCount))
        return;
    m_BuiltinVectors[index] = value;
    m_BuiltinParamsChanged = true;
}

const Matrix4x4f& GfxDevice::GetBuiltinParamMatrix(int32_t index) const
{
    return GfxDeviceCpp::IsBuiltinIndex(index, kShaderMatCount) ? m_BuiltinMatrices[index]
                                                                : GfxDeviceCpp::kNoBuiltinMatrix;
}

void GfxDevice::SetBuiltinParamMatrix(int32_t index, const Matrix4x4f& value)
{
    if (!GfxDeviceCpp::IsBuiltinIndex(index, kShaderMatCount))
        return;
    m_BuiltinMatrices[index] = value;
    m_BuiltinParamsChanged = true;
}

// --- viewport, scissor, textures and programs ---

RectInt GfxDevice::GetCurrentViewport() const
{
    return GetViewport();
}

void GfxDevice::SetShaderBuffers(ShaderStage, int32_t, const GfxShaderBufferBinding*) {}

void GfxDevice::ApplyPropertySheetShared(const ShaderPropertySheet& sheet)
{
    ApplyPropertySheet(sheet);
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const dynamic_array<uint8_t>& source,
                                        CreateGpuProgramOutput& output)
{
    return ::CreateGpuProgram(GetRenderer(), GetGraphicsCaps(), programType, source, output);
}

void GfxDevice::DestroyGpuProgramParams(GpuProgramParameters* parameters)
{
    if (parameters != nullptr)
        QUARN_DELETE(parameters, m_MemoryLabel);
}

// --- constant buffers ---

void GfxDevice::UpdateConstantBuffer(uint64_t, const void*, size_t) {}
void GfxDevice::SetConstantBuffers(const uint64_t*, const uint64_t*, int32_t, ShaderStage) {}

void GfxDevice::CreateConstantBuffers(void** out, int32_t count, const uint32_t* sizes)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizes[i], 16);
}

void GfxDevice::UpdateConstantBuffers(JobFence& pendingJobs, void* const* data, const uint64_t* bufferIDs,
                                      const uint32_t* sizes, int32_t count)
{
    // The blocks are written by jobs: they must be done before the device reads them.
    if (pendingJobs.HasJob())
        SyncFence(pendingJobs);
    pendingJobs.Clear();
    for (int32_t i = 0; i < count; ++i)
    {
        UpdateConstantBuffer(bufferIDs[i], data[i], sizes[i]);
        QUARN_FREE(kMemTempJobAlloc, data[i]);
    }
}

// --- GPU skinning ---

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
    using namespace GfxDeviceCpp;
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
    using namespace GfxDeviceCpp;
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

// --- frames, presentation, fences and thread ownership ---

void GfxDevice::SubmitCommandBuffer() {}

void GfxDevice::RunOnRenderThread(GfxRenderThreadCallback callback)
{
    if (callback != nullptr)
        callback(*this, true);
}

void GfxDevice::PresentFrameWithParam(int32_t)
{
    PresentFrame();
}

bool GfxDevice::IsValid() const
{
    return true;
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::Flush() {}

void GfxDevice::CountDrawRanges(const DrawBuffersRange* ranges, int32_t rangeCount)
{
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        const uint32_t instances = range.instanceCount > 1 ? range.instanceCount : 1u;
        const uint32_t elements = range.indexCount != 0 ? range.indexCount : range.vertexCount;
        IncrementDrawCounter();
        m_Stats.vertices += range.vertexCount * instances;
        m_Stats.primitives += GetPrimitiveCount(range.topology, elements) * instances;
    }
}

uint32_t GfxDevice::InsertCPUFence()
{
    return 0;
}

bool GfxDevice::IsFenceDone(uint32_t)
{
    return true;
}

void GfxDevice::WaitOnCPUFence(uint32_t) {}
void GfxDevice::AcquireThreadOwnership() {}
void GfxDevice::ReleaseThreadOwnership() {}

// --- immediate mode ---

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    m_Immediate->Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    m_Immediate->Normal(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate->Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoord(float x, float y, float z)
{
    m_Immediate->TexCoord(x, y, z);
}

void GfxDevice::ImmediateTexCoordIndexed(int32_t unit, float x, float y, float z)
{
    m_Immediate->TexCoordIndexed(static_cast<uint32_t>(unit), x, y, z);
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask)
{
    m_Immediate->Begin(type, channelMask);
}

void GfxDevice::ImmediateEnd()
{
    m_Immediate->End();
}

// --- readback, draw hooks and statistics ---

void GfxDevice::PrepareStereoDraw(const void*) {}
void GfxDevice::SetActiveContext(void*) {}

void GfxDevice::BeginStats()
{
    // Memory held by live surfaces is not a per-frame count.
    const int64_t renderTextureBytes = m_Stats.renderTextureBytes;
    m_Stats = GfxDeviceStats();
    m_Stats.renderTextureBytes = renderTextureBytes;
}

void GfxDevice::BeginStatsTiming()
{
    m_Stats.timingActive = true;
    m_Stats.timingStart = GetTimeSinceStartup();
}

void GfxDevice::EndStatsTiming()
{
    m_Stats.timingActive = false;
    m_Stats.timingTotal += GetTimeSinceStartup() - m_Stats.timingStart;
}

void GfxDevice::SaveStats()
{
    m_SavedStats = m_Stats;
}

void GfxDevice::RestoreStats()
{
    m_Stats = m_SavedStats;
}

void GfxDevice::SynchronizeStats() {}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_StateChanged = true;
}

void GfxDevice::GetGlobalDepthBias(float& bias, float& slopeBias) const
{
    bias = m_GlobalDepthBias;
    slopeBias = m_GlobalSlopeDepthBias;
}

void GfxDevice::BeginGpuProfileSample(const ProfilerMarker*) {}
void GfxDevice::EndGpuProfileSample(const ProfilerMarker*) {}
void GfxDevice::ReservedOperation1() {}
void GfxDevice::ReservedOperation2() {}
int32_t GfxDevice::ReservedOperation3()
{
    return 0;
}
void GfxDevice::ReservedOperation4() {}
void GfxDevice::ReservedOperation5() {}
void GfxDevice::ReservedOperation6() {}
int32_t GfxDevice::ReservedOperation7()
{
    return 0;
}

// --- debug names and native access ---

void GfxDevice::SetTextureName(TextureID, const char*) {}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceBase*, const char*) {}
void GfxDevice::SetBufferName(GfxBuffer*, const char*) {}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}

void* GfxDevice::GetNativeGfxDevice()
{
    return nullptr;
}

void* GfxDevice::GetNativeTexturePointer(TextureID)
{
    return nullptr;
}

void* GfxDevice::GetNativeBufferPointer(GfxBuffer*)
{
    return nullptr;
}

// --- native plugin events ---

void GfxDevice::IssuePluginEventAndData(GfxPluginEventFunc callback, int32_t eventID, void* data, size_t)
{
    if (callback != nullptr)
        callback(eventID, data);
}

void GfxDevice::IssuePluginCustomBlit(GfxPluginEventFunc callback, void* blitDescription)
{
    IssuePluginEventAndData(callback, 6, blitDescription, 32);
}

void GfxDevice::IssuePluginCustomTextureUpdate(GfxPluginEventFunc, void*)
{
    ErrorString("IssuePluginCustomTextureUpdate is not supported by this GfxDevice");
}

// Upload callbacks come with the plugin interface; the hooks still run so the state stays valid.
void GfxDevice::ProcessUploadCommand(int32_t)
{
    BeforePluginRender();
    AfterPluginRender();
}

void GfxDevice::IssuePluginEvent(GfxPluginEventFunc callback, int32_t eventID)
{
    BeforePluginRender();
    if (callback != nullptr)
        callback(eventID, nullptr);
    AfterPluginRender();
}

int32_t GfxDevice::NextPluginEventID()
{
    return GfxDeviceCpp::s_PluginEventID.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void GfxDevice::OnBufferReleased(void*) {}

// --- compute buffers, asynchronous readback and compute programs ---

void GfxDevice::SetComputeBufferData(ComputeBufferID*, const void*, size_t, size_t) {}
void GfxDevice::GetComputeBufferData(ComputeBufferID*, void*, size_t, size_t) {}
void GfxDevice::SetComputeBufferCounterValue(ComputeBufferID*, uint32_t) {}
void GfxDevice::CopyComputeBufferCount(ComputeBufferID*, ComputeBufferID*, uint32_t) {}

void GfxDevice::CopyBuffer(GfxBuffer*, GfxBuffer*)
{
    ErrorString("CopyBuffer is not supported by this GfxDevice");
}

AsyncReadbackData* GfxDevice::CreateAsyncReadbackData()
{
    return QUARN_NEW(GfxAsyncReadbackData, m_MemoryLabel);
}

void GfxDevice::DeleteAsyncReadbackData(AsyncReadbackData*& data)
{
    QUARN_DELETE(data, m_MemoryLabel);
    data = nullptr;
}

void GfxDevice::RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest&)
{
    if (data == nullptr)
        return;
    ErrorString("This GfxDevice does not support asynchronous readback");
    data->m_Status = GfxAsyncReadbackData::kStatusIdle;
}

void GfxDevice::UpdateAsyncReadback(AsyncReadbackData*, bool) {}
void GfxDevice::SetRandomWriteTargetTexture(int32_t, TextureID) {}
void GfxDevice::SetRandomWriteTargetBuffer(int32_t, ComputeBufferID*) {}
void GfxDevice::ClearRandomWriteTargets() {}

bool GfxDevice::HasRandomWriteTargets() const
{
    return false;
}

ComputeProgram* GfxDevice::CreateComputeProgram(const void*, size_t, const char*)
{
    return nullptr;
}

void GfxDevice::DestroyComputeProgram(ComputeProgram*&) {}
void GfxDevice::ResolveComputeProgramResources(ComputeProgram*, ComputeShaderKernel*, ComputeShaderCBList*,
                                               ComputeShaderParamList*, bool)
{
}
void GfxDevice::CreateComputeConstantBuffers(int32_t, const uint32_t*, uint64_t*) {}
void GfxDevice::DestroyComputeConstantBuffers(int32_t, uint64_t*) {}
void GfxDevice::SetComputeUniform(ComputeProgram*, const ComputeShaderParam&, size_t, const void*) {}
void GfxDevice::UploadComputeConstants(int32_t, const uint64_t*, uint32_t, size_t, const void*, const uint32_t*,
                                       const uint32_t*, const int32_t*)
{
}
void GfxDevice::SetComputeResources(const ComputeProgramResources&) {}
void GfxDevice::SetComputeProgram(ComputeProgram*) {}
void GfxDevice::DispatchCompute(ComputeProgram*, int32_t, int32_t, int32_t) {}
void GfxDevice::DispatchComputeIndirect(ComputeProgram*, ComputeBufferID*, uint32_t) {}
void GfxDevice::ExecuteAsyncComputeCommandBuffer(int32_t) {}

// --- procedural draws, stereo and displays ---

void GfxDevice::DrawProceduralNullGeometry(GfxPrimitiveType, int32_t, uint32_t) {}
void GfxDevice::DrawProceduralIndirect(GfxPrimitiveType, ComputeBufferID*, uint32_t) {}
void GfxDevice::DrawProceduralIndexed(GfxBuffer*, GfxPrimitiveType, int32_t, uint32_t) {}
void GfxDevice::DrawProceduralIndexedIndirect(GfxBuffer*, GfxPrimitiveType, ComputeBufferID*, uint32_t) {}
void GfxDevice::SetDrawBuffers(int32_t) {}
void GfxDevice::DiscardRenderTargetContents() {}

void GfxDevice::SetStereoRenderMode(int32_t mode)
{
    if (mode == m_StereoRenderMode)
        return;
    m_Stereo.SetSinglePassStereoMode(m_StereoRenderMode, mode, GetViewport());
    m_StereoRenderMode = mode;
    m_StateChanged = true;
}

void GfxDevice::SetStereoEyeMask(uint32_t mask)
{
    m_StereoEyeMask = mask;
    m_StateChanged = true;
}

void GfxDevice::NotifyXRDevice(uint32_t request, uint32_t argument)
{
    if (IXRDeviceModule* module = GetXRDeviceModule())
        module->OnDeviceRequest(request, argument);
}

bool GfxDevice::ReservedQuery1()
{
    return true;
}

uint32_t GfxDevice::GetRenderTargetCacheKey()
{
    return 0;
}

intptr_t GfxDevice::ReservedQuery2()
{
    return 0;
}

bool GfxDevice::SetActiveDisplay(int32_t)
{
    return false;
}

// --- uploads, built-in state and jobs ---

// The asynchronous upload manager drains its queue through the device it is given; it is reached
// through the texture subsystem, which runs its uploads on the main thread on this host.
namespace GfxDeviceCpp
{
const AsyncUploadHooks* s_AsyncUploadHooks = nullptr;
} // namespace GfxDeviceCpp

void SetAsyncUploadHooks(const AsyncUploadHooks* hooks)
{
    GfxDeviceCpp::s_AsyncUploadHooks = hooks;
}

const AsyncUploadHooks* GetAsyncUploadHooks()
{
    return GfxDeviceCpp::s_AsyncUploadHooks;
}

void GfxDevice::ProcessAsyncUploads(int32_t timeSliceMilliseconds, const AsyncUploadSettings& settings)
{
    if (const AsyncUploadHooks* hooks = GfxDeviceCpp::s_AsyncUploadHooks)
        hooks->timeSlicedUpdate(*this, timeSliceMilliseconds, settings);
}

void GfxDevice::WaitForAsyncUpload(uint64_t requestFirst, uint64_t requestSecond, const AsyncUploadSettings& settings)
{
    if (const AsyncUploadHooks* hooks = GfxDeviceCpp::s_AsyncUploadHooks)
        hooks->waitForUpload(*this, requestFirst, requestSecond, settings);
}

void GfxDevice::SaveBuiltinParamState(BuiltinParamState& state) const
{
    for (int32_t i = 0; i < kShaderVecCount; ++i)
        state.vectors[i] = m_BuiltinVectors[i];
    state.builtinParamsChanged = m_BuiltinParamsChanged;
    for (int32_t i = 0; i < kShaderMatCount; ++i)
        state.matrices[i] = m_BuiltinMatrices[i];
    for (int32_t i = 0; i < kBuiltinObjectMatrixSlots; ++i)
        state.objectMatrices[i] = m_BuiltinObjectMatrices[i];
    state.worldMatrix = m_WorldMatrix;
    state.projectionMatrix = m_ProjectionMatrix;
    state.worldViewMatrix = m_WorldViewMatrix;
    state.worldViewChanged = m_WorldViewChanged;
    state.frameActive = m_FrameActive;
    state.mipLevel = m_CurrentMipLevel;
    state.cubeFace = m_CurrentCubeFace;
    state.depthSlice = m_CurrentDepthSlice;
    state.stereoRenderMode = m_StereoRenderMode;
    state.singlePassStereo = m_SinglePassStereo;
    state.invertProjectionMatrix = m_InvertProjectionMatrix;
    state.userBackfaceMode = m_UserBackfaceMode;
    state.forcedCullMode = m_ForcedCullMode;
    state.globalDepthBias = m_GlobalDepthBias;
    state.globalSlopeDepthBias = m_GlobalSlopeDepthBias;
    state.stateChanged = m_StateChanged;
}

void GfxDevice::RestoreBuiltinParamState(const BuiltinParamState& state)
{
    for (int32_t i = 0; i < kShaderVecCount; ++i)
        m_BuiltinVectors[i] = state.vectors[i];
    m_BuiltinParamsChanged = state.builtinParamsChanged;
    for (int32_t i = 0; i < kShaderMatCount; ++i)
        m_BuiltinMatrices[i] = state.matrices[i];
    for (int32_t i = 0; i < kBuiltinObjectMatrixSlots; ++i)
        m_BuiltinObjectMatrices[i] = state.objectMatrices[i];
    m_WorldMatrix = state.worldMatrix;
    m_ProjectionMatrix = state.projectionMatrix;
    m_WorldViewMatrix = state.worldViewMatrix;
    m_WorldViewChanged = state.worldViewChanged;
    m_FrameActive = state.frameActive;
    m_CurrentMipLevel = state.mipLevel;
    m_CurrentCubeFace = state.cubeFace;
    m_CurrentDepthSlice = state.depthSlice;
    m_StereoRenderMode = state.stereoRenderMode;
    m_SinglePassStereo = state.singlePassStereo;
    m_InvertProjectionMatrix = state.invertProjectionMatrix;
    m_UserBackfaceMode = state.userBackfaceMode;
    m_ForcedCullMode = state.forcedCullMode;
    m_GlobalDepthBias = state.globalDepthBias;
    m_GlobalSlopeDepthBias = state.globalSlopeDepthBias;
    m_StateChanged = state.stateChanged;
}

void GfxDevice::CopyBuiltinParamStateFrom(const GfxDevice& other)
{
    BuiltinParamState state;
    InitBuiltinParamState(state);
    other.SaveBuiltinParamState(state);
    RestoreBuiltinParamState(state);
}

void GfxDevice::SetRealDeviceThread(ThreadId) {}

void GfxDevice::ExecuteRenderJobs(int32_t count, GfxRenderJobFunc function, GfxRenderJob* jobs, void* userData,
                                  JobFence& fence)
{
    if (fence.HasJob())
        SyncFence(fence);
    for (int32_t i = 0; i < count; ++i)
    {
        GfxRenderJob& job = jobs[i];
        job.device = this;
        function(job, userData);
        if (job.completion != nullptr)
            job.completion(job);
    }
}

intptr_t GfxDevice::ReservedQuery3()
{
    return 0;
}

GfxDeviceClient* GfxDevice::GetPreparedThreadedDeviceClient()
{
    ErrorString("GetPreparedThreadedDeviceClient is not supported by this GfxDevice");
    return nullptr;
}

GeometryJobSyncPoint GfxDevice::GetDefaultGeometryJobSyncPoint() const
{
    return GeometryJobSyncPoint::AfterScriptUpdate;
}

void GfxDevice::SetFrameTimingManager(FrameTimingManager* manager)
{
    m_FrameTimingManager = manager;
}

void* GfxDevice::AllocRenderSurfaceWrapper()
{
    return nullptr;
}

void GfxDevice::InitRenderSurfaceWrapper(void** out, RenderSurfaceBase* surface, int32_t)
{
    *out = surface;
}

void GfxDevice::FreeRenderSurfaceWrapper(void*& wrapper)
{
    wrapper = nullptr;
}

// --- GPU fences, render targets and render passes ---

void GfxDevice::CreateGPUFence(GPUFence*) {}
void GfxDevice::InsertGPUFence(GPUFence*, int32_t, uint32_t) {}
void GfxDevice::WaitOnGPUFence(GPUFence*, uint32_t) {}

void GfxDevice::FlushPendingCallbacks()
{
    for (size_t i = 0; i < m_PendingCallbacks.size(); ++i)
    {
        m_PendingCallbacks[i](*this, false);
        m_PendingCallbacks[i](*this, true);
    }
}

bool GfxDevice::HasGPUFencePassed(uint64_t)
{
    return true;
}

void GfxDevice::ReleaseGPUFence(uint64_t) {}

void GfxDevice::AddPendingCallback(GfxRenderThreadCallback callback)
{
    if (callback != nullptr)
        m_PendingCallbacks.push_back(callback);
}
