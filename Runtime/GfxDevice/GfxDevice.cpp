#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceImmediateState.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/XRDeviceModule.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <cstring>

namespace GfxDeviceCpp
{
// Process-wide: plugin event IDs are unique across devices.
std::atomic<int32_t> s_PluginEventID{0};
IXRDeviceModule* s_XRDeviceModule = nullptr;
} // namespace GfxDeviceCpp

IXRDeviceModule* GetXRDeviceModule()
{
    return GfxDeviceCpp::s_XRDeviceModule;
}

void SetXRDeviceModule(IXRDeviceModule* module)
{
    GfxDeviceCpp::s_XRDeviceModule = module;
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
    m_RegisteredBuffers.m_Prev = &m_RegisteredBuffers;
    m_RegisteredBuffers.m_Next = &m_RegisteredBuffers;
    m_Immediate = QUARN_NEW_ARGS(GfxDeviceImmediateState, label, label);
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
    m_Immediate->Reset();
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
    m_InvertProjectionMatrix = enable;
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
    m_ViewMatrix = matrix;
    if (!InvertAffineMatrix(matrix, &m_InverseViewMatrix))
        m_InverseViewMatrix.SetIdentity();
    UpdateViewProjectionMatrix();
    m_WorldMatrix.SetIdentity();
    m_WorldViewChanged = true;
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_DeviceProjectionMatrix = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix, false, false);
    UpdateViewProjectionMatrix();
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    m_ViewProjectionMatrix = m_DeviceProjectionMatrix;
    m_ViewProjectionMatrix *= m_ViewMatrix;
}

const Matrix4x4f& GfxDevice::GetStereoViewProjectionMatrix(int32_t) const
{
    return m_ViewProjectionMatrix;
}

void GfxDevice::SetStereoMatrix(int32_t, int32_t, const Matrix4x4f&) {}

void GfxDevice::GetStereoMatrix(int32_t, int32_t, Matrix4x4f& out) const
{
    out.SetIdentity();
}

void GfxDevice::SetStereoViewport(int32_t, const RectInt&, uint32_t) {}
void GfxDevice::SetStereoScissorRects(const RectInt[2]) {}
void GfxDevice::SetStereoConstantBuffers(uint32_t, uint32_t, uint32_t, size_t) {}

void GfxDevice::SetSinglePassStereo(int32_t mode)
{
    m_SinglePassStereo = mode;
    m_StateChanged = true;
}

void GfxDevice::PushStereoState() {}
void GfxDevice::PopStereoState() {}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix() const
{
    if (m_WorldViewChanged)
    {
        m_WorldViewMatrix = m_ViewMatrix;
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
    return m_ViewMatrix;
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const
{
    return m_DeviceProjectionMatrix;
}

// The caller's matrix is kept as it is: the clip-space conversion comes with the built-in state.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f&, bool, bool) const {}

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

// No program factory exists in this layer: devices that compile programs override it.
GpuProgram* GfxDevice::CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, CreateGpuProgramOutput&)
{
    return nullptr;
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
// Compute skinning runs only on devices with compute programs; none here has them.
void GfxDevice::SkinOnGPU(const SkinMeshInfo&) {}
void GfxDevice::ApplyBlendShapesOnGPU(const BlendShapeJob&) {}
void GfxDevice::UpdateComputeSkinPoseBuffer(ComputeBufferID*, const void*) {}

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
    m_Immediate->AddVertex(Vector3f(x, y, z));
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    m_Immediate->SetNormal(Vector3f(x, y, z));
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate->SetColor(ColorRGBAf(r, g, b, a));
}

void GfxDevice::ImmediateTexCoord(float x, float y, float z)
{
    m_Immediate->SetAllTexCoords(Vector3f(x, y, z));
}

void GfxDevice::ImmediateTexCoordIndexed(int32_t unit, float x, float y, float z)
{
    m_Immediate->SetTexCoord(unit, Vector3f(x, y, z));
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask)
{
    m_Immediate->Begin(type, channelMask);
}

// The primitive is one draw of its vertices.
void GfxDevice::ImmediateEnd()
{
    if (!m_Immediate->IsBuilding())
        return;
    const uint32_t vertices = static_cast<uint32_t>(m_Immediate->GetVertices().size());
    if (vertices > 0)
    {
        IncrementDrawCounter();
        m_Stats.vertices += vertices;
        m_Stats.primitives += GetPrimitiveCount(m_Immediate->GetType(), vertices);
    }
    m_Immediate->End();
}

// --- readback, draw hooks and statistics ---

void GfxDevice::PrepareStereoDraw(const void*) {}
void GfxDevice::SetActiveContext(void*) {}

void GfxDevice::BeginStats()
{
    m_Stats = GfxDeviceStats();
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
    ErrorString("This GfxDevice does not support asynchronous readback");
    return nullptr;
}

void GfxDevice::DeleteAsyncReadbackData(AsyncReadbackData*& data)
{
    data = nullptr;
}

void GfxDevice::RequestAsyncReadback(AsyncReadbackData*, const AsyncReadbackRequest&)
{
    ErrorString("This GfxDevice does not support asynchronous readback");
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
void GfxDevice::ResolveComputeProgramResources(ComputeProgram*, ComputeProgramResources*) {}
void GfxDevice::CreateComputeConstantBuffers(int32_t, const uint32_t*, uint64_t*) {}
void GfxDevice::DestroyComputeConstantBuffers(int32_t, const uint64_t*) {}
void GfxDevice::SetComputeUniform(ComputeProgram*, int32_t, size_t, const void*) {}
void GfxDevice::UploadComputeConstants(int32_t, const uint64_t*, const void*) {}
void GfxDevice::SetComputeResources(const ComputeProgramResources&) {}
void GfxDevice::SetComputeProgram(ComputeProgram*) {}
void GfxDevice::DispatchCompute(ComputeProgram*, int32_t, int32_t, int32_t) {}
void GfxDevice::DispatchComputeIndirect(ComputeProgram*, ComputeBufferID*, uint32_t) {}
void GfxDevice::ExecuteAsyncComputeCommandBuffer(void*) {}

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
    m_StereoRenderMode = mode;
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
void GfxDevice::ProcessAsyncUploads(int32_t, const AsyncUploadSettings&) {}
void GfxDevice::WaitForAsyncUpload(uint64_t, uint64_t, const AsyncUploadSettings&) {}

void GfxDevice::SaveBuiltinParamState(BuiltinParamState& state) const
{
    state.world = m_WorldMatrix;
    state.view = m_ViewMatrix;
    state.projection = m_ProjectionMatrix;
}

void GfxDevice::RestoreBuiltinParamState(const BuiltinParamState& state)
{
    m_ViewMatrix = state.view;
    if (!InvertAffineMatrix(state.view, &m_InverseViewMatrix))
        m_InverseViewMatrix.SetIdentity();
    m_ProjectionMatrix = state.projection;
    m_DeviceProjectionMatrix = state.projection;
    CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix, false, false);
    UpdateViewProjectionMatrix();
    m_WorldMatrix = state.world;
    m_WorldViewChanged = true;
}

void GfxDevice::CopyBuiltinParamStateFrom(const GfxDevice& other)
{
    BuiltinParamState state;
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

// A pass on a device without native passes is its subpasses' render targets set one after another;
// the setups come with the render-target layer, so the base keeps only the subpass count.
void GfxDevice::BeginRenderPassImpl(const RenderPassSetup&) {}
void GfxDevice::NextSubPassImpl() {}
void GfxDevice::EndRenderPassImpl() {}

void GfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    SetRenderTargetsImpl(setup);
}

void GfxDevice::BeginRenderPass(const RenderPassSetup& setup)
{
    m_CurrentSubPass = 0;
    BeginRenderPassImpl(setup);
}

void GfxDevice::NextSubPass()
{
    if (m_CurrentSubPass < 0)
        return;
    ++m_CurrentSubPass;
    NextSubPassImpl();
}

void GfxDevice::EndRenderPass()
{
    if (m_CurrentSubPass < 0)
        return;
    EndRenderPassImpl();
    m_CurrentSubPass = -1;
}

void GfxDevice::AddPendingCallback(GfxRenderThreadCallback callback)
{
    if (callback != nullptr)
        m_PendingCallbacks.push_back(callback);
}
