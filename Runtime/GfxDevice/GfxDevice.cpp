/*
 * Provides the graphics device's default behaviour. Work meant for a render thread or job worker
 * runs at once on the caller, fences count as passed, and many optional features do nothing,
 * return null or log an error. What the class really carries out is shared bookkeeping: frame
 * statistics, the registered-buffer list, immediate mode, constant-buffer blocks and plugin
 * events. Plugin events drop remembered state around the callback through InvalidateState.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/AsyncUploadHooks.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/extensions/ISinglePassStereoImpl.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/XRDeviceModule.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <atomic>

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

// Counts whole primitives and drops leftover indices: 7 triangle indices give 2, a 5-index strip
// gives 3, and 10 quad indices give 10 / 4 * 2 = 4, since a quad counts as two triangles.
uint32_t GetPrimitiveCount(GfxPrimitiveType topology, uint32_t indexCount)
{
    switch (topology)
    {
    case GfxPrimitiveType::Triangles:
        return indexCount / 3;
    case GfxPrimitiveType::TriangleStrip:
        // The subtraction is unsigned: without the guard, 1 index would wrap to 4294967295
        // primitives.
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
    // fetch_add returns the old value, so the first device gets serial 1. Relaxed order is enough
    // because the counter only has to give distinct numbers.
    m_DeviceSerial = s_LastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    // The destructor's walk stops on reaching the head, so it needs these self-links even when no
    // buffer was ever registered.
    m_RegisteredBuffers.m_Prev = &m_RegisteredBuffers;
    m_RegisteredBuffers.m_Next = &m_RegisteredBuffers;
    m_Immediate = QUARN_NEW_ARGS(ImmediateModeState, label, *this);
    InitBuiltinState();
    InitRenderPasses();
    m_Stereo.Initialize(*this, nullptr);
}

GfxDevice::~GfxDevice()
{
    // Null is swapped in before the delete, so a later load of m_DynamicVBO does not get a pointer
    // to freed memory.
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
        // Read before the links are cleared, since the walk continues from it. A null m_Next also
        // makes IsRegistered return false.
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
    // Native code may have changed what these members remember, so they go back to neutral values
    // and m_StateChanged is raised.
    m_UserBackfaceMode = false;
    m_ForcedCullMode = CullMode::Unknown;
    m_StateChanged = true;
    m_Immediate->ResetCurrentVertex();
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

// Returns the batch size: the smallest positive element count among the struct arrays of constant
// buffers bound whole. Arrays of 128 and 64 there give 64, while a 32-element array in a buffer
// not bound whole is ignored. The result is 0 when the caps lack instancing or no such array
// exists.
int32_t GfxDevice::SetupInstancingBatch(const GpuProgramParams& params) const
{
    if ((GetGraphicsCaps().m_ShaderCaps & kShaderCapsInstancing) == 0)
        return 0;
    int32_t batch = 0;
    for (const GpuProgramParams::ConstantBuffer& buffer : params.GetConstantBuffers())
    {
        if (!buffer.boundWhole)
            continue;
        // A batch of 0 means nothing found yet. The minimum is kept so that an instance index
        // stays inside every array counted.
        for (const GpuProgramParams::StructParameter& array : buffer.structs)
            if (array.elementCount > 0 && (batch == 0 || array.elementCount < batch))
                batch = array.elementCount;
    }
    return batch;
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
    // The :: is needed: unqualified lookup would stop at this member, whose parameters differ from
    // the free function's.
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

// Hands out one 16-byte-aligned block per size for jobs to fill. UpdateConstantBuffers frees the
// blocks, so each must be passed to it exactly once.
void GfxDevice::CreateConstantBuffers(void** out, int32_t count, const uint32_t* sizes)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizes[i], 16);
}

// Waits for the writing jobs, then uploads and frees each block in turn. The caller's data array
// still holds the old pointers on return, and they must not be used again.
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
        // The label must match the one in CreateConstantBuffers. The block goes away right after
        // the upload call, so an UpdateConstantBuffer override must not keep the pointer.
        QUARN_FREE(kMemTempJobAlloc, data[i]);
    }
}

// --- frames, presentation, fences and thread ownership ---

void GfxDevice::SubmitCommandBuffer() {}

// The callback runs on the calling thread and has finished when this returns. AddPendingCallback
// is the deferred way.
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

// Adds the ranges to the frame statistics, one draw per range. A triangle range with 24 vertices,
// 36 indices and 10 instances adds 240 vertices and 36 / 3 * 10 = 120 primitives.
void GfxDevice::CountDrawRanges(const DrawBuffersRange* ranges, int32_t rangeCount)
{
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // An instance count of 0 is counted as 1, so a range without instancing still adds its
        // vertices and primitives.
        const uint32_t instances = range.instanceCount > 1 ? range.instanceCount : 1u;
        // An index count of 0 marks a range drawn straight from its vertices, so primitives are
        // then derived from the vertex count.
        const uint32_t elements = range.indexCount != 0 ? range.indexCount : range.vertexCount;
        IncrementDrawCounter();
        m_Stats.vertices += range.vertexCount * instances;
        m_Stats.primitives += GetPrimitiveCount(range.topology, elements) * instances;
    }
}

// This class defers no commands, so fence 0 is handed out, IsFenceDone answers true for every
// value and WaitOnCPUFence returns at once. A device that defers work has to override the three
// together.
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
    // The reset also clears the timing fields, so it belongs outside a BeginStatsTiming and
    // EndStatsTiming pair; inside one, the start time would be lost.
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
    // Added, not assigned, so separate stretches sum up: 2 and then 3 leave 5. Stretches cannot
    // nest, because a second BeginStatsTiming overwrites timingStart.
    m_Stats.timingTotal += GetTimeSinceStartup() - m_Stats.timingStart;
}

void GfxDevice::SaveStats()
{
    // There is one saved copy, so a second save before RestoreStats replaces the first.
    m_SavedStats = m_Stats;
}

void GfxDevice::RestoreStats()
{
    m_Stats = m_SavedStats;
}

void GfxDevice::SynchronizeStats() {}

// Stores the values and raises m_StateChanged without a native call. InvalidateState leaves both
// values alone, so they outlast plugin events.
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
    // The size is not handed on, so the callback has to know the layout behind data itself.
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

// State is invalidated again after the callback because it may have changed native state in the
// meantime. A null callback still invalidates.
void GfxDevice::IssuePluginEvent(GfxPluginEventFunc callback, int32_t eventID)
{
    BeforePluginRender();
    if (callback != nullptr)
        callback(eventID, nullptr);
    AfterPluginRender();
}

int32_t GfxDevice::NextPluginEventID()
{
    // The first ID is 1. The atomic add gives threads that ask at the same time different IDs.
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

// The record starts idle with no destination. It is allocated under m_MemoryLabel, so it must go
// back through DeleteAsyncReadbackData of the same device.
AsyncReadbackData* GfxDevice::CreateAsyncReadbackData()
{
    return QUARN_NEW(GfxAsyncReadbackData, m_MemoryLabel);
}

void GfxDevice::DeleteAsyncReadbackData(AsyncReadbackData*& data)
{
    QUARN_DELETE(data, m_MemoryLabel);
    // The parameter is a reference, so this clears the caller's own pointer; other copies of it
    // still dangle.
    data = nullptr;
}

void GfxDevice::RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest&)
{
    if (data == nullptr)
        return;
    ErrorString("This GfxDevice does not support asynchronous readback");
    // Idle, not pending, shows the caller that the request failed. A pending status would never
    // change, as UpdateAsyncReadback does nothing here.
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

// --- procedural draws and displays ---

void GfxDevice::DrawProceduralNullGeometry(GfxPrimitiveType, int32_t, uint32_t) {}
void GfxDevice::DrawProceduralIndirect(GfxPrimitiveType, ComputeBufferID*, uint32_t) {}
void GfxDevice::DrawProceduralIndexed(GfxBuffer*, GfxPrimitiveType, int32_t, uint32_t) {}
void GfxDevice::DrawProceduralIndexedIndirect(GfxBuffer*, GfxPrimitiveType, ComputeBufferID*, uint32_t) {}
void GfxDevice::SetDrawBuffers(int32_t) {}
void GfxDevice::DiscardRenderTargetContents() {}

void GfxDevice::NotifyXRDevice(uint32_t request, uint32_t argument)
{
    // The module is optional; without one the request is dropped silently.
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

// --- uploads and jobs ---

// The asynchronous upload manager drains its queue through the device it is given; it is reached
// through the texture subsystem, which runs its uploads on the main thread on this host.
namespace GfxDeviceCpp
{
// Borrowed, so the struct must outlive its registration. While this is null, ProcessAsyncUploads
// does nothing and WaitForAsyncUpload returns without waiting.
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

void GfxDevice::SetRealDeviceThread(ThreadId) {}

// Runs the jobs in array order on the calling thread, so all have finished on return. The fence is
// an input here: it stands for earlier work, which is waited for first, and no new job is put into
// it.
void GfxDevice::ExecuteRenderJobs(int32_t count, GfxRenderJobFunc function, GfxRenderJob* jobs, void* userData,
                                  JobFence& fence)
{
    if (fence.HasJob())
        SyncFence(fence);
    for (int32_t i = 0; i < count; ++i)
    {
        GfxRenderJob& job = jobs[i];
        // Set before the call, because the function receives just the job and userData and can
        // find its device there.
        job.device = this;
        function(job, userData);
        // Runs before the next job starts, so completions come in job order.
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
    // Borrowed: the destructor does not free it.
    m_FrameTimingManager = manager;
}

// The three wrapper methods belong together: nothing is allocated here, InitRenderSurfaceWrapper
// makes the wrapper the surface pointer itself, and FreeRenderSurfaceWrapper just nulls it. The
// surface lives on and its owner still has to destroy it.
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

// Calls each callback twice in a row, with false and then with true, before going on to the next.
void GfxDevice::FlushPendingCallbacks()
{
    // The size is read afresh each round and entries are fetched by index, so a callback may add
    // another: it is reached in this same pass, even if the array was reallocated.
    for (size_t i = 0; i < m_PendingCallbacks.size(); ++i)
    {
        m_PendingCallbacks[i](*this, false);
        m_PendingCallbacks[i](*this, true);
    }
}

bool GfxDevice::HasGPUFencePassed(uint64_t)
{
    // InsertGPUFence does nothing here, so every fence counts as passed and a loop polling one
    // ends at once.
    return true;
}

void GfxDevice::ReleaseGPUFence(uint64_t) {}

void GfxDevice::AddPendingCallback(GfxRenderThreadCallback callback)
{
    // Null is refused here, which lets FlushPendingCallbacks call its entries without a test.
    if (callback != nullptr)
        m_PendingCallbacks.push_back(callback);
}
