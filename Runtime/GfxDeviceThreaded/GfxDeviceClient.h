#pragma once
// The graphics device the main thread talks to whenever graphics does not run directly on the API
// device (threading modes 1 to 4): it implements every GfxDevice operation in front of the real
// device, forwarding each to the real device's same operation or recording it as a command (both at
// the class). Threads: the main thread only (the only writer of the command queue), or the thread
// that holds ownership of the real device. Made by CreateClientGfxDevice; destroyed by the device
// layer's shutdown.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDrawRun.h"
#include "Runtime/GfxDeviceThreaded/ClientDeviceStates.h"
#include "Runtime/GfxDeviceThreaded/ClientRenderSurface.h"
#include "Runtime/GfxDeviceThreaded/GfxCommandItems.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class GfxDeviceWorker;
struct GpuProgramPatchContext;
struct ProfilerMarker;

// Forwarding calls the real device's operation at once, on the calling thread. In modes 2 to 4 the
// worker (GfxDeviceWorker) owns the real device on a thread of its own, so an operation the client
// does not record takes the device from it and gives it back afterwards (one hand-over each way):
// correct, only slower; the client counts these hand-overs by family (plug-in event ids and the
// built-in state hand-overs are the ones left). A few operations call the real device directly even then, because it
// answers them safely from the main thread (buffer creation, the dynamic-geometry buffers, vertex
// declarations, skin-pose buffer allocation, the render-job queries, render-surface texture IDs,
// the default geometry-job sync point). Recorded whenever the client records: frame begins and
// ends, presents, CPU fences, render-thread callbacks, flush, finish and command-buffer submits
// (GfxDeviceClientFrames.cpp); the frame's per-draw calls (world matrix, blend, depth and raster
// states, the draw of one stream and one range: inline below the class; a run of draws:
// GfxDeviceClientDraws.cpp); render state and
// transforms, texture bindings and property sheets, clears (GfxDeviceClientState.cpp); GPU programs with their prepared values and constant buffers
// (GfxDeviceClientPrograms.cpp), buffers (GfxDeviceClientBuffers.cpp), draws, batches and geometry
// jobs (GfxDeviceClientDraws.cpp), skinning (GfxDeviceClientSkinning.cpp); render surfaces, render
// targets and passes, the back buffer (GfxDeviceClientSurfaces.cpp); texture data, copies and
// sparse textures (GfxDeviceClientTextures.cpp); immediate mode, readbacks, grabs, the mirrored
// settings and the statistics (GfxDeviceClientImmediate.cpp); compute buffers, programs, constant
// buffers and dispatches, compute skinning, procedural draws and asynchronous readbacks
// (GfxDeviceClientCompute.cpp, with the objects it hands out in ClientComputeObjects.h); transient geometry
// (ThreadedDynamicVBO.h); debug names, GPU profile samples and registered callbacks
// (GfxDeviceClientServices.cpp); display-list calls (ThreadedDisplayList.h). The client keeps what
// callers read back (state objects, viewport, scissor, matrices, the other render-state values, its
// own render surfaces and the active targets, the statistics) on its own side, so no getter waits;
// only readbacks (of images, compute-buffer data and a waiting asynchronous readback), compute
// program resources, sparse-texture creation and SetActiveContext wait for the worker.
//
// Recording: the primitives below write commands (GfxCommands.h) into the current context's
// ThreadedStreamBuffer, which the worker replays on the real device: the command queue, an 8 MiB
// ring that exists in modes 2 to 4, or the growable buffer of a display-list context (any mode).
//
// One place the client records into: context 0 the command queue, context 1 display lists.
struct ClientRecordingContext
{
    ThreadedStreamBuffer* queue = nullptr;
    // The recorded work must happen once: a display list recorded with it set is not kept.
    bool notCacheable = false;
    // SetShadersMainThread ran in this context, and which stages it left with a program.
    bool shadersSet = false;
    bool activeStages[kShaderStageCount] = {};
    uint32_t stencilRefBits = 0;
    // The patches SetShadersMainThread notes while a display list records, by kind, and the elements
    // (floats, vectors, matrices) or records (textures, integers) they take in each call.
    dynamic_array<DisplayListPatch> patches[kDisplayListPatchKindCount] = {
        dynamic_array<DisplayListPatch>(kMemGfxDevice), dynamic_array<DisplayListPatch>(kMemGfxDevice),
        dynamic_array<DisplayListPatch>(kMemGfxDevice), dynamic_array<DisplayListPatch>(kMemGfxDevice),
        dynamic_array<DisplayListPatch>(kMemGfxDevice)};
    uint64_t patchTotals[kDisplayListPatchKindCount] = {};
};

// The families of operations, as the client counts the calls it still hands over to the main
// thread (forwarded in a threaded mode, the device taken from the worker for each).
enum class GfxClientFamily : int32_t
{
    RenderState = 0,      // state objects, culling, sRGB write, wireframe, clears
    Transforms,           // matrices, stereo state, viewport and scissor
    TexturesAndSheets,    // texture bindings and parameters, shader buffers, property sheets
    Programs,             // GPU programs, their parameters and constant buffers
    Buffers,              // GPU buffers and their writes
    Draws,                // draws, batches, geometry jobs, the draw counter, shared releases, skinning
    Other,                // every other operation (surfaces, textures, compute, plug-ins...)
};
constexpr int32_t kGfxClientFamilyCount = 7;

class GfxDeviceClient : public GfxDevice, public GfxDrawRun
{
public:
    static constexpr uint32_t kCommandQueueSize = 8 * 1024 * 1024;

    // The recording mode follows the process's threading mode: threaded unless it is mode 1. The
    // command queue (queueSize bytes, a ring) exists only when threaded. flags is always 0.
    GfxDeviceClient(MemLabelId label, uint32_t flags, uint32_t queueSize);
    // Releases the buffers it made for itself on the real device (default vertex and quad index
    // buffers), records the quit command while still threaded, then destroys the queues and the
    // worker, which destroys the real device.
    ~GfxDeviceClient() override;

    // Binds the client to the real device (null: none) and copies the settings callers read from the
    // main-thread device: renderer type, buffered frames, the render-target cache key.
    void AttachRealDevice(GfxDevice* device);
    // The device factory's last steps: the worker and the client take the real device, which
    // becomes the device layer's real device; in the threaded modes the worker thread starts and
    // this returns once it owns the device.
    void StartWithRealDevice(GfxDevice* device);
    // Graphics shutdown: the worker gives the device back and ends, the calling thread owns the real
    // device, and every later operation forwards.
    void StopWorkerThread();

    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker& GetWorker() { return *m_DeviceWorker; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    int32_t GetThreadOwnershipCount() const { return m_ThreadOwnershipCount; }
    bool IsPresentPending() const { return m_PresentPending; }
    uint32_t GetPresentCount() const { return m_PresentCount; }
    uint32_t GetLastCPUFence() const { return m_LastCPUFence; }
    // Tests, once the worker passed every fence: both fence counts as after that many fences.
    void SetLastCPUFenceForTests(uint32_t fence);

    // The time manager's frame-timing hook (TimeManager::OnFrameEvent), installed by the player:
    // told 2 when the main thread starts waiting for the previous present and 3 when the wait ends.
    using FrameEventHook = void (*)(int32_t event);
    static constexpr int32_t kFrameEventPresentWaitBegin = 2;
    static constexpr int32_t kFrameEventPresentWaitEnd = 3;
    static void SetFrameEventHook(FrameEventHook hook);
    static constexpr const char* kPresentWaitMarkerName = "Gfx.WaitForPresentOnGfxThread";
    // The marker around that wait (created on first use).
    static ProfilerMarker& GetPresentWaitMarker();

    // --- display lists ---
    // Display-list recording: the commands that follow go to context 1 until EndRecording. Never
    // nested. True.
    bool BeginRecording();
    // Ends the recording, makes the display list of it and calls it once with the property sheet
    // (may be null): the recorded work is performed now. True when the list was kept and stored
    // through out, with one reference for the caller to release; false with null stored when the
    // recorded work was one-shot (the list is released after its call).
    bool EndRecording(ThreadedDisplayList** out, const ShaderPropertySheet* properties);
    // True exactly while a display list is recorded.
    bool IsRecordingDisplayList() const { return m_RecordingDepth != 0; }

    // Calls of a family handed over to the main thread since construction (or the last reset).
    uint64_t GetHandOverCount(GfxClientFamily family) const { return m_HandOvers[static_cast<int32_t>(family)]; }
    void ResetHandOverCounts();

    // --- a run of the frame's draws ---
    // Recorded through one batch (the queue's write position, the ring's address and the room held in
    // registers, one room check for a draw's commands), each draw of one stream without strides placed
    // as the common draw, any other as the draw of any shape; the draws that may wrap the ring or end
    // a submission block, and every draw while the client forwards or records a display list, one
    // call at a time. The same calls forwarded, the same bytes recorded.
    GfxDrawRun* GetDrawRun() final { return this; }
    void RecordDraws(const GfxDrawRun::Draw* draws, uint32_t count) final;

    // --- recording ---
    // The current context's queue: the command queue (null in mode 1) or the display-list buffer.
    ThreadedStreamBuffer* GetCurrentQueue() const { return m_CurrentQueue; }
    ClientRecordingContext& GetRecordingContext(int index) { return m_RecordingContexts[index]; }
    ClientRecordingContext& GetCurrentContext() { return *m_CurrentContext; }
    // Makes context 0 or 1 current; 1 records (also in mode 1) until context 0 is current again.
    void SetCurrentRecordingContext(int index);

    void WriteCommand(GfxCommand command)
    {
        // The worker reports an unused id and then reads out of step: no writer may produce one.
        QUARN_ASSERT(static_cast<uint32_t>(command) >= kGfxFirstCommand &&
                     static_cast<uint32_t>(command) <= kGfxLastCommand &&
                     !IsUnusedGfxCommand(static_cast<uint32_t>(command)));
        GfxWriteItem(*m_CurrentQueue, static_cast<uint32_t>(command), 4);
    }
    // A command and its payload record (GfxCommands.h) in one write.
    template <class Payload> void WriteCommand(GfxCommand command, const Payload& payload)
    {
        QUARN_ASSERT(static_cast<uint32_t>(command) >= kGfxFirstCommand &&
                     static_cast<uint32_t>(command) <= kGfxLastCommand &&
                     !IsUnusedGfxCommand(static_cast<uint32_t>(command)));
        GfxWriteCommand(*m_CurrentQueue, static_cast<uint32_t>(command), payload);
    }
    // A value of 1 to 64 bytes or a small record, at a 4- or 8-aligned position (1 byte takes 4).
    template <class T> void WriteValue(const T& value, uint32_t alignment = 4)
    {
        GfxWriteItem(*m_CurrentQueue, value, alignment);
    }
    // A command's payload record, item by item (GfxCommands.h).
    template <class Payload> void WritePayload(const Payload& payload) { GfxWritePayload(*m_CurrentQueue, payload); }
    void WriteArray(const void* data, size_t count, size_t elementSize, uint32_t alignment = 4)
    {
        GfxWriteArray(*m_CurrentQueue, data, count, elementSize, alignment);
    }
    // A data block: its address when byAddress (the caller keeps the bytes alive until the worker
    // ran the command); streamed in 4,096-byte pieces when larger than the queue's largest in-place
    // write; else copied in place. Submits.
    void WriteBufferData(const void* data, size_t size, bool byAddress);
    // Publishes what was written and wakes the worker if it sleeps.
    void SubmitCommands() { m_CurrentQueue->SubmitWrite(); }
    // After a draw: the command queue publishes a block of draws at a time (GetSubmissionBlockBytes),
    // and the worker, which sleeps soon after it runs out of commands, is woken at most once a block.
    // Published every few draws, the worker woke or spun for every few; where the scheduler puts it on
    // the main thread's core (a busy machine does), each such turn was taken from the recording, which
    // then cost several times its own work. The draws of a partial block go out with the next
    // publication, which every operation that waits for the worker makes first.
    void SubmitDraw()
    {
        if (m_CurrentQueue != m_RecordingContexts[0].queue ||
            m_CurrentQueue->GetUnsubmittedBytes() >= m_SubmissionBlockBytes)
            SubmitCommands();
    }
    uint32_t GetSubmissionBlockBytes() const { return m_SubmissionBlockBytes; }
    // A thirty-second of the command queue's ring (a quarter of a smaller ring): a frame of 10,000
    // draws (1.7 MB) wakes the worker 7 times.
    static constexpr uint32_t kSubmissionBlockBytes = 256 * 1024;

    // Platform ticks the main thread spent blocked on a full command queue since the last reset,
    // and how many times it blocked (process-wide; the frame statistics read and reset them).
    static uint64_t GetWriterBlockedTicks();
    static uint64_t GetWriterBlockCount();
    static void ResetWriterBlockedTicks();
    // Tests: the clock the blocked time is measured with (null: the platform's tick counter). Set
    // only while no client writes.
    using TickSource = uint64_t (*)();
    static void SetWriterBlockedTickSource(TickSource source);

    // --- GfxDevice ---

    // --- lifetime, hooks and settings ---
    void InvalidateState() override;
    void BeforePluginRender() override;
    void AfterPluginRender() override;
    int32_t GetDeviceLevel() const override;
    void SetActiveTier(int32_t tier) override;
    void SetMaxBufferedFrames(int32_t count) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;
    int32_t GetRenderJobCount(int32_t itemCount) const override;
    int32_t GetMinItemsPerRenderJob() const override;

    // --- render state objects: one object per distinct description, kept by the device ---
    DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override;
    DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override;
    DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override;
    // The frame's per-draw calls are final and inline (below the class): a caller that holds the
    // client by its own type records them without a virtual call or a call into another unit.
    void SetBlendState(const DeviceBlendState* state) final;
    void SetRasterState(const DeviceRasterState* state) final;
    void SetDepthState(const DeviceDepthState* state) final;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetStencilReference(int32_t stencilRef) override;
    void SetInstanceCount(uint32_t count) override;
    void SetStencilRefBits(uint32_t bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode mode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override;

    // --- matrices and stereo: the base operations on the client's copy, which the getters read ---
    void SetWorldMatrix(const Matrix4x4f& matrix) final;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    const Matrix4x4f& GetStereoViewProjectionMatrix(int32_t eye) const override;
    void SetStereoMatrix(int32_t eye, int32_t matrixType, const Matrix4x4f& matrix) override;
    void SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags) override;
    void SetStereoScissorRects(const RectInt rects[2]) override;
    void SetStereoConstantBuffers(uint32_t leftBuffer, uint32_t rightBuffer, uint32_t combinedBuffer,
                                  size_t size) override;
    void SetSinglePassStereo(int32_t mode) override;
    void PushStereoState() override;
    void PopStereoState() override;
    void SetNegativeScaleFlip(bool enable) override;

    // --- viewport, scissor, textures and programs ---
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;
    void SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* bindings) override;
    void SetShaderBuffers(ShaderStage stage, int32_t count, const GfxShaderBufferBinding* bindings) override;
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override;
    void ApplyPropertySheet(const ShaderPropertySheet& sheet) override;
    void ApplyPropertySheetShared(const ShaderPropertySheet& sheet) override;
    GpuProgram* CreateGpuProgram(int32_t programType, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const ShaderPropertyLookup* localProperties,
                              const ShaderPropertyLookup* globalProperties) override;
    bool HasActiveProgramStage(ShaderStage stage) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void DestroyGpuProgramParams(GpuProgramParameters* parameters) override;

    // --- constant buffers, buffers and draws ---
    void UpdateConstantBuffer(uint64_t bufferID, const void* data, size_t size) override;
    void SetConstantBuffers(const uint64_t* bufferIDs, const uint64_t* bindings, int32_t count,
                            ShaderStage stage) override;
    void CreateConstantBuffers(void** out, int32_t count, const uint32_t* sizes) override;
    void UpdateConstantBuffers(JobFence& pendingJobs, void* const* data, const uint64_t* bufferIDs,
                               const uint32_t* sizes, int32_t count) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void SetBufferData(GfxBuffer* buffer, const void* data, size_t size) override;
    GfxBuffer* CreateDynamicGeometryBuffer(DynamicGeometryBufferCompanion** companion, size_t size,
                                           uint32_t kind) override;
    void ReallocDynamicGeometryBuffer(DynamicGeometryBufferCompanion* companion, GfxBuffer* buffer,
                                      size_t size) override;
    void* MapDynamicGeometryBuffer(GfxBuffer* buffer) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data) override;
    void UpdateBufferRegions(GfxBuffer* buffer, const GfxBufferRegion* regions, int32_t regionCount, size_t rangeStart,
                             size_t rangeEnd) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void ReleaseBuffer(GfxBuffer* buffer) override;
    void DrawBuffersBatched(const GfxDrawBuffersBatchDesc& batch) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    GfxBuffer* GetDefaultVertexBuffer(int32_t kind, uint32_t vertexCount) override;
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) final;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                             const uint32_t* strides, int32_t streamCount, GfxBuffer* argumentsBuffer,
                             uint32_t argumentsOffset, VertexDeclaration* declaration) override;

    // --- geometry jobs and dynamic batching ---
    DynamicVBOChunk BeginDynamicGeometry(uint32_t kind, size_t count, uint32_t elementSize) override;
    void DrawDynamicGeometry(const DynamicVBOChunk& vertices, uint32_t vertexStride, const DynamicVBOChunk& indices,
                             uint32_t indexSize, GeometryJobFence& fence, const DrawBuffersRange* draws,
                             size_t drawCount, VertexDeclaration* declaration) override;
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                              uint32_t count) override;
    int32_t ScheduleDynamicVBOGeometryJobs(GeometryJobFence fence, DynamicVBOGeometryJobFunc function,
                                           DynamicVBOGeometryJobCompletion completion,
                                           DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count,
                                           const DynamicVBOChunk* vertexChunk,
                                           const DynamicVBOChunk* indexChunk) override;
    void WaitGeometryJob(GeometryJobFence& fence) override;
    void ExecuteGeometryJobs(uint32_t count) override;
    void BeginDynamicBatch(uint32_t shaderChannels, uint32_t channelMask, uint32_t vertexStride,
                           VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                           GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex, uint32_t vertexCount,
                          const uint16_t* indices, uint32_t indexCount, uint64_t sourceLayout,
                          uint64_t transformFlags) override;
    void EndDynamicBatch(uint32_t transformType) override;
    void IncrementDrawCounter() override;
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    void ReleaseSharedData(SharedGfxData* data) override;
    void ReleaseSharedPropertySheet(ShaderPropertySheet* sheet) override;

    // --- GPU skinning (no device here skins on the GPU) ---
    GPUSkinPoseBuffer* AllocGPUSkinPoseBuffer() override;
    void InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const void* poses) override;
    void SkinMeshesOnGPU(const SkinMeshInfo* const* jobs, uint32_t count, GPUSkinPoseBuffer* poses) override;
    void SkinOnGPU(const SkinMeshInfo& job) override;
    void ApplyBlendShapesOnGPU(const BlendShapeJob& job) override;
    void UpdateComputeSkinPoseBuffer(ComputeBufferID* buffer, const void* poses) override;

    // --- render surfaces and render targets ---
    // --- the surfaces are the client's own (ClientRenderSurface.h); the common layer's creation and
    // release run on the client, through its operations below ---
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DestroyRenderTarget(void*& renderTarget) override;
    void ResetRenderTargetClearState() override;
    void ResetRenderSurfaceClearState(RenderSurfaceHandle surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderTargetCount() const override;
    uint16_t GetActiveRenderSurfaceWidth() const override;
    uint16_t GetActiveRenderSurfaceHeight() const override;
    uint8_t GetActiveRenderSurfaceFlags() const override;
    RenderSurfaceHandle GetBackBufferColorSurface() override;
    RenderSurfaceHandle GetBackBufferDepthSurface() override;
    void SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void SetBackBufferScale(const GfxBackBufferScale& scale) override;
    size_t GetRenderSurfaceSize(bool color, RenderSurfaceBase* surface) const override;
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t flags) override;
    bool CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void OnRenderSurfaceReleased(RenderSurfaceBase* surface, bool flag) override;
    void OnResolveSurfaceReleased(RenderSurfaceBase* surface, bool flag) override;
    void OnRenderSurfaceAcquired(RenderSurfaceBase* surface, int32_t a, int32_t b, bool flag, float value) override;
    void OnResolveSurfaceAcquired(RenderSurfaceBase* surface, bool flag, int32_t a, int32_t b, bool secondFlag,
                                  float value) override;
    void SetRenderSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY) override;
    void DestroyRenderSurface(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void AliasRenderSurface(RenderSurfaceBase* surface, TextureID sourceTexture) override;
    void SetRenderSurfaceStoreFlags(RenderSurfaceBase* surface, uint32_t flags) override;

    // --- texture IDs and textures ---
    TextureID AllocTextureID() override;
    void EnsureRenderSurfaceTextureID(RenderSurfaceBase* surface) override;
    void FreeTextureID(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, void* nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void ReplaceTexture(TextureID oldTexture, TextureID newTexture) override;
    bool SupportsThreadedTextureCreation(TextureID texture, TextureDimension dim, int32_t width, int32_t height,
                                         int32_t format, bool* idInUse, bool* supported) override;
    TextureCreationDesc* CreateTextureCreationDesc(TextureID texture, TextureDimension dim, const void* data,
                                                   int32_t width, int32_t height, int32_t format) override;
    bool CreateTextureFromDesc(TextureCreationDesc* desc, PreparedTexture** out) override;
    void DestroyTextureCreationDesc(TextureCreationDesc* desc) override;
    void DestroyPreparedTexture(PreparedTexture*& texture) override;
    void IntegratePreparedTexture(PreparedTexture* texture) override;
    void UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint64_t uploadFlags,
                         int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const void* data, uint32_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, uint64_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const void* data, uint32_t dataSize, uint32_t faceDataSize, int32_t size,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTexture3D(TextureID texture, const void* data, uint32_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, uint64_t mipCountAndFlags) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width, int32_t height,
                              int32_t sliceCount, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const void* data, size_t faceSize, int32_t size, int32_t cubeCount,
                                int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void GenerateMips(RenderSurfaceBase* surface) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                            int32_t destinationElement, int32_t destinationMip) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                           int32_t width, int32_t height, TextureID destination, int32_t destinationElement,
                           int32_t destinationMip, int32_t destinationX, int32_t destinationY) override;
    void CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format, int32_t mipCount,
                             int32_t& tileWidth, int32_t& tileHeight) override;
    void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const void* data,
                                 int32_t dataSize, int32_t rowPitch) override;
    bool SupportsTextureStreaming() const override;
    // The real device's answer: its resources are made on other threads and committed on the
    // thread that owns it, where the upload callbacks run.
    bool SupportsAsyncTextureResources() const override;

    // --- frames, presentation, fences and thread ownership ---
    void SubmitCommandBuffer() override;
    void BeginFrame() override;
    void EndFrame() override;
    void RunOnRenderThread(GfxRenderThreadCallback callback) override;
    void PresentFrame() override;
    void PresentFrameWithParam(int32_t value) override;
    bool IsValid() const override;
    bool HandleInvalidState() override;
    void Flush() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    bool IsFenceDone(uint32_t fence) override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // --- immediate mode: primitives collected vertex by vertex ---
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoord(float x, float y, float z) override;
    void ImmediateTexCoordIndexed(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask) override;
    void ImmediateEnd() override;

    // --- readback, draw hooks and statistics ---
    bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, ImageReference& image) override;
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                    int32_t destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle secondary, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    void BeforeDrawCall() override;
    void PrepareStereoDraw(const void* drawData) override;
    void SetActiveContext(void* window) override;
    void BeginStats() override;
    void BeginStatsTiming() override;
    void EndStatsTiming() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void GetGlobalDepthBias(float& bias, float& slopeBias) const override;
    void BeginGpuProfileSample(const ProfilerMarker* marker) override;
    void EndGpuProfileSample(const ProfilerMarker* marker) override;
    void ReservedOperation1() override;
    void ReservedOperation2() override;
    int32_t ReservedOperation3() override;
    void ReservedOperation4() override;
    void ReservedOperation5() override;
    void ReservedOperation6() override;
    int32_t ReservedOperation7() override;

    // --- debug names and native access ---
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;

    // --- native plugin events ---
    void IssuePluginEventAndData(GfxPluginEventFunc callback, int32_t eventID, void* data, size_t size) override;
    void IssuePluginCustomBlit(GfxPluginEventFunc callback, void* blitDescription) override;
    void IssuePluginCustomTextureUpdate(GfxPluginEventFunc callback, void* updateDescription) override;
    void ProcessUploadCommand(int32_t value) override;
    void IssuePluginEvent(GfxPluginEventFunc callback, int32_t eventID) override;
    int32_t NextPluginEventID() override;
    void OnBufferReleased(void* bufferData) override;

    // --- compute buffers, asynchronous readback and compute programs ---
    void SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(ComputeBufferID* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(ComputeBufferID* buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID* source, ComputeBufferID* destination,
                                uint32_t destinationOffset) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    AsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(AsyncReadbackData*& data) override;
    void RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request) override;
    void UpdateAsyncReadback(AsyncReadbackData* data, bool wait) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    ComputeProgram* CreateComputeProgram(const void* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void ResolveComputeProgramResources(ComputeProgram* program, ComputeShaderKernel* kernel,
                                        ComputeShaderCBList* constantBuffers, ComputeShaderParamList* values,
                                        bool resourcesPresent) override;
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, uint64_t* outIDs) override;
    void DestroyComputeConstantBuffers(int32_t count, uint64_t* ids) override;
    void SetComputeUniform(ComputeProgram* program, const ComputeShaderParam& parameter, size_t size,
                           const void* data) override;
    void UploadComputeConstants(int32_t count, const uint64_t* handles, uint32_t dirtyMask, size_t dataSize,
                                const void* data, const uint32_t* sizes, const uint32_t* offsets,
                                const int32_t* bindPoints) override;
    void SetComputeResources(const ComputeProgramResources& resources) override;
    void SetComputeProgram(ComputeProgram* program) override;
    void DispatchCompute(ComputeProgram* program, int32_t groupsX, int32_t groupsY, int32_t groupsZ) override;
    void DispatchComputeIndirect(ComputeProgram* program, ComputeBufferID* arguments, uint32_t offset) override;
    void ExecuteAsyncComputeCommandBuffer(int32_t value) override;

    // --- procedural draws, stereo and displays ---
    void DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, uint32_t instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID* arguments, uint32_t offset) override;
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                               uint32_t instanceCount) override;
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, ComputeBufferID* arguments,
                                       uint32_t offset) override;
    void SetDrawBuffers(int32_t flag) override;
    void DiscardRenderTargetContents() override;
    void SetStereoRenderMode(int32_t mode) override;
    void NotifyXRDevice(uint32_t request, uint32_t argument) override;
    bool ReservedQuery1() override;
    uint32_t GetRenderTargetCacheKey() override;
    intptr_t ReservedQuery2() override;
    bool SetActiveDisplay(int32_t display) override;

    // --- uploads, built-in state and jobs ---
    void ProcessAsyncUploads(int32_t timeSliceMilliseconds, const AsyncUploadSettings& settings) override;
    void WaitForAsyncUpload(uint64_t requestFirst, uint64_t requestSecond,
                            const AsyncUploadSettings& settings) override;
    void SaveBuiltinParamState(BuiltinParamState& state) const override;
    void RestoreBuiltinParamState(const BuiltinParamState& state) override;
    void CopyBuiltinParamStateFrom(const GfxDevice& other) override;
    void SetRealDeviceThread(ThreadId thread) override;
    void ExecuteRenderJobs(int32_t count, GfxRenderJobFunc function, GfxRenderJob* jobs, void* userData,
                           JobFence& fence) override;
    intptr_t ReservedQuery3() override;
    GfxDeviceClient* GetPreparedThreadedDeviceClient() override;
    GeometryJobSyncPoint GetDefaultGeometryJobSyncPoint() const override;
    void SetFrameTimingManager(FrameTimingManager* manager) override;
    void* AllocRenderSurfaceWrapper() override;
    void InitRenderSurfaceWrapper(void** out, RenderSurfaceBase* surface, int32_t value) override;
    void FreeRenderSurfaceWrapper(void*& wrapper) override;

    // --- GPU fences, render targets and render passes ---
    void CreateGPUFence(GPUFence* fence) override;
    void InsertGPUFence(GPUFence* fence, int32_t a, uint32_t b) override;
    void WaitOnGPUFence(GPUFence* fence, uint32_t stage) override;
    void FlushPendingCallbacks() override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    bool HasGPUFencePassed(uint64_t fence) override;
    void ReleaseGPUFence(uint64_t fence) override;
    void BeginRenderPassImpl(const RenderPassSetup& setup) override;
    void NextSubPassImpl() override;
    void EndRenderPassImpl() override;

    // A surface as the client hands it out (zeros but for sample and mip count 1, dimension 2, the
    // colour flag and the pending mark) and its release, under the given label.
    static ClientRenderSurface* NewClientSurface(bool color, MemLabelId label);
    static void FreeClientSurface(ClientRenderSurface* surface, MemLabelId label);
    // The client's wrappers of the back buffer, pointing at the real device's.
    ClientRenderSurface* GetBackBufferColorWrapper() const { return m_BackBufferColor; }
    ClientRenderSurface* GetBackBufferDepthWrapper() const { return m_BackBufferDepth; }

private:
    class OwnershipScope
    {
    public:
        explicit OwnershipScope(GfxDeviceClient& client) : m_Client(client) { m_Client.AcquireThreadOwnership(); }
        ~OwnershipScope() { m_Client.ReleaseThreadOwnership(); }
        OwnershipScope(const OwnershipScope&) = delete;
        OwnershipScope& operator=(const OwnershipScope&) = delete;

    private:
        GfxDeviceClient& m_Client;
    };

    // Calls the real device on the calling thread, taking it from the worker for the call while the
    // worker owns it (the result is made before the device goes back); such a hand-over is counted
    // under the family.
    template <class Call> decltype(auto) Forward(GfxClientFamily family, Call&& call)
    {
        if (!m_Threaded || !m_Serialize)
            return call(*m_RealDevice);
        ++m_HandOvers[static_cast<int32_t>(family)];
        OwnershipScope scope(*this);
        return call(*m_RealDevice);
    }
    // The per-draw calls' rare paths, out of line so that the inlined common path saves no
    // registers: forwarded to the real device while nothing records, or a draw of another shape
    // than one stream and one range, or one the queue's known free room may not hold
    // (GfxDeviceClientState.cpp, GfxDeviceClientDraws.cpp).
    [[gnu::noinline]] void ForwardWorldMatrix(const Matrix4x4f& matrix);
    [[gnu::noinline]] void WriteWorldMatrixItemByItem(const Matrix4x4f& matrix);
    [[gnu::noinline]] void ForwardBlendState(const ClientBlendState* state);
    [[gnu::noinline]] void ForwardDepthState(const ClientDepthState* state);
    [[gnu::noinline]] void ForwardRasterState(const ClientRasterState* state);
    [[gnu::noinline]] void ForwardDrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                              GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                                              int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                                              VertexDeclaration* declaration);
    [[gnu::noinline]] void DrawBuffersOfAnyShape(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                                 GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                                                 int32_t streamCount, const DrawBuffersRange* ranges,
                                                 int32_t rangeCount, VertexDeclaration* declaration);
    // The common draw's bytes after its id: the record at the next 8-byte position, the stream's
    // address and the range after it, as the draw of any shape places them; with the id and the
    // padding before the record, the most the draw takes.
    static constexpr uint32_t kDrawRecordBytes = GfxItemSlot<GfxCmdDrawBuffers::Rec>::kSize;
    static constexpr uint32_t kSingleDrawBytes = kDrawRecordBytes + 8u + GfxItemSlot<DrawBuffersRange>::kSize;
    static constexpr uint32_t kSingleDrawMostBytes = 4u + 4u + kSingleDrawBytes;
    static_assert(kDrawRecordBytes % 8u == 0, "the stream's address follows the record at its own alignment");
    // The world matrix's command: the id, then the matrix at the next 4-byte position.
    static constexpr uint32_t kWorldMatrixCommandBytes = 4u + GfxItemSlot<Matrix4x4f>::kSize;
    static_assert(GfxItemSlot<Matrix4x4f>::kAlignment == 4u, "the matrix follows its id");
    // The command of the world matrix at position and of the common draw after it; the position after
    // each.
    static uint32_t PlaceWorldMatrix(char* buffer, uint32_t position, const Matrix4x4f& matrix);
    static uint32_t PlaceSingleDraw(char* buffer, uint32_t position, GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                    GfxBuffer* vertexBuffer, const DrawBuffersRange& range,
                                    VertexDeclaration* declaration);
    // The common draw's payload alone, from the place after its id.
    static uint32_t PlaceSingleDrawPayload(char* buffer, uint32_t position, GfxBuffer* indexBuffer,
                                           GfxPrimitiveType topology, GfxBuffer* vertexBuffer,
                                           const DrawBuffersRange& range, VertexDeclaration* declaration);
    // The queue's write position held from BeginDraws to EndDraws, with no other call on the client
    // between them: a draw that fits below limit is written at once, into the open run command,
    // whose count is stored when it closes.
    struct DrawBatch
    {
        char* buffer = nullptr;
        uint32_t position = 0;
        uint32_t limit = 0;
        uint32_t countAt = 0; // the open run's count, then its bytes
        uint32_t count = 0;
    };
    DrawBatch BeginDraws() const;
    void EndDraws(DrawBatch& batch);
    // The run command's id, count and bytes.
    static constexpr uint32_t kRunHeadBytes = 12u;
    // Stores the open run's count and bytes; none is open after it.
    static void CloseRun(DrawBatch& batch)
    {
        GfxStoreItem(batch.buffer + batch.countAt, batch.count);
        GfxStoreItem(batch.buffer + batch.countAt + 4u, batch.position - (batch.countAt + 8u));
        batch.count = 0;
    }
    // The most a run's draw takes before its draw's payload: a run's head and the world matrix.
    static constexpr uint32_t kRunDrawHeadMostBytes = kRunHeadBytes + GfxItemSlot<Matrix4x4f>::kSize;
    // The most the draw's payload takes, with the padding before the record and before the buffers.
    static constexpr uint32_t kSingleDrawPayloadMostBytes = 4u + kSingleDrawBytes;
    // A draw the batch's room may not hold, or one the queue publishes after it, or one while nothing
    // records: written back, the draw's calls one at a time, and the batch from the queue again.
    [[gnu::noinline]] DrawBatch RecordDrawOneCallAtATime(DrawBatch batch, const GfxDrawRun::Draw& draw);

    // The state objects of one kind, one per distinct description (GfxDeviceClientState.cpp).
    struct StateCaches;
    void CreateStateCaches();
    void DestroyStateCaches();
    template <class ClientState, class Description, class Create>
    ClientState* FindOrCreateState(Description desc, GfxCommand command, Create createReal);
    // Writes the prepared values of a stage's program into the queue (GfxDeviceClientPrograms.cpp).
    void WritePreparedValues(const GpuProgramParameters& parameters, const ShaderPropertyLookup* localProperties,
                             const ShaderPropertyLookup* globalProperties, ShaderStage stage);
    // Moves what PrepareValues noted into the recording context's patch lists.
    void KeepPatches(const GpuProgramPatchContext& patch, const uint8_t* prepared, uint64_t base);
    // Draws, geometry jobs, batches, the draw counter, shared releases and skinning belong to the
    // worker's timeline: recorded whenever the client is threaded (also while the main thread owns
    // the device), and into a display list being recorded in any mode, so that the list's draws run
    // after its state, not while it records.
    bool RecordsWorkerTimeline() const { return m_Threaded || m_RecordingDepth != 0; }
    // While the client runs a base operation on its own copy, the operations that one calls (the
    // view-projection update, the stereo matrices) change only the copy: the caller's own command
    // carries them to the real device.
    class OwnCopyScope
    {
    public:
        explicit OwnCopyScope(GfxDeviceClient& client) : m_Client(client), m_Was(client.m_OnOwnCopy)
        {
            client.m_OnOwnCopy = true;
        }
        ~OwnCopyScope() { m_Client.m_OnOwnCopy = m_Was; }
        OwnCopyScope(const OwnCopyScope&) = delete;
        OwnCopyScope& operator=(const OwnCopyScope&) = delete;

    private:
        GfxDeviceClient& m_Client;
        bool m_Was;
    };
    // Work a replay must not repeat (a reference handed over, memory the worker frees, a geometry
    // job's slot): a display list recorded around it runs once and is not kept.
    void MarkRecordingOneShot()
    {
        if (m_RecordingDepth != 0)
            m_CurrentContext->notCacheable = true;
    }
    // The spine's own commands always go to the command queue, whatever context is current.
    void WriteQueueCommandAndWait(GfxCommand command);
    // An operation whose caller waits for the worker's answer: write records it into the command
    // queue (also while a display list records: the list would not run before the wait ends), then
    // the client submits and waits for the worker's signal.
    template <class Write> void RecordAndWait(Write write)
    {
        ThreadedStreamBuffer* const current = m_CurrentQueue;
        m_CurrentQueue = m_RecordingContexts[0].queue;
        write();
        SubmitCommands();
        m_CurrentQueue = current;
        WaitForWorkerSignal();
    }
    void WaitForWorkerSignal();
    // The operations that wait record only with a worker to answer them; otherwise they forward.
    bool RecordsAndWaits() const { return m_Threaded && m_Serialize; }
    // The client surfaces' side (GfxDeviceClientSurfaces.cpp): a new surface as the client hands it
    // out, the back-buffer wrappers, the render-target setups and passes for the real device.
    void CreateBackBufferWrappers();
    void PointBackBufferWrappersAtRealDevice();
    // The real device rebuilt its back buffer in a present (the main display's new size): the
    // wrappers take its sizes. At the points the client waits for the worker, or after a forwarded
    // present.
    void FollowPresentedBackBuffer();
    void TakeBackBufferSizes(const RenderSurfaceBase& color, const RenderSurfaceBase& depth);
    bool CreateRenderSurface(GfxCommand command, RenderSurfaceBase* surface, uint32_t flags);
    void SetContentsOfActiveTargets(SurfaceContentsState colorState, bool colors, bool depth);
    // The statistics' timer runs: the contents of the active surfaces are tracked.
    bool IsTrackingContents() const { return GetStats().timingActive; }
    // Waits once for the worker to have run the last present recorded (the frame boundary's wait).
    void WaitForPreviousPresent();

    GfxDevice* m_RealDevice = nullptr;
    GfxDeviceWorker* m_DeviceWorker = nullptr;
    // Threaded: commands that only make sense on the worker's timeline are recorded.
    bool m_Threaded = false;
    // Operations are recorded rather than forwarded (false while the main thread owns the device).
    bool m_Serialize = false;
    ClientRecordingContext m_RecordingContexts[2];
    ClientRecordingContext* m_CurrentContext = nullptr;
    ThreadedStreamBuffer* m_CurrentQueue = nullptr;
    int32_t m_RecordingDepth = 0;
    uint32_t m_SubmissionBlockBytes = kSubmissionBlockBytes;
    int32_t m_ThreadOwnershipCount = 0;
    uint32_t m_RenderTargetCacheKey = 0;
    // The default vertex buffers are the real device's (its capabilities fix them), not the client's.
    bool m_AdoptedDefaultVertexBuffers = false;
    StateCaches* m_StateCaches = nullptr;
    // What callers read back without the worker: the viewport, the scissor (-1 unknown, 0 disabled,
    // 1 enabled), sRGB write and wireframe; the other values live in the GfxDevice base.
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    int32_t m_ScissorState = -1;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_OnOwnCopy = false;
    uint64_t m_HandOvers[kGfxClientFamilyCount] = {};
    // A present was recorded whose completion the main thread has not waited for.
    bool m_PresentPending = false;
    uint32_t m_PresentCount = 0;
    // 0 until the first fence; 0 is never a fence.
    uint32_t m_LastCPUFence = 0;
    // The active render targets as the last SetRenderTargetsImpl left them (client surfaces).
    ClientRenderSurface* m_ActiveColorSurfaces[kMaxSupportedRenderTargets] = {};
    ClientRenderSurface* m_ActiveDepthSurface = nullptr;
    int32_t m_ActiveColorCount = 1;
    ClientRenderSurface* m_BackBufferColor = nullptr; // owned
    ClientRenderSurface* m_BackBufferDepth = nullptr; // owned
    uint32_t m_SeenBackBufferChanges = 0; // the worker's count of rebuilding presents, as followed
    // The per-frame statistics SaveStats keeps for RestoreStats.
    GfxDeviceStats m_SavedFrameStats;
    bool m_RandomWriteTargets = false;
};

// --- the per-draw calls ---

// The recorded setters carry the client object, whose real object the worker makes only when it
// replays the creation; forwarding passes the real object. Only objects this client handed out are
// ever given here.
inline void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    const auto* client = static_cast<const ClientBlendState*>(state);
    if (!m_Serialize)
        return ForwardBlendState(client);
    WriteCommand(GfxCommand::SetBlendState, GfxCmdBlendState{const_cast<ClientBlendState*>(client)});
}

inline void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const auto* client = static_cast<const ClientDepthState*>(state);
    if (!m_Serialize)
        return ForwardDepthState(client);
    WriteCommand(GfxCommand::SetDepthState, GfxCmdDepthState{const_cast<ClientDepthState*>(client)});
}

inline void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const auto* client = static_cast<const ClientRasterState*>(state);
    if (!m_Serialize)
        return ForwardRasterState(client);
    WriteCommand(GfxCommand::SetRasterState, GfxCmdRasterState{const_cast<ClientRasterState*>(client)});
}

inline void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    if (!m_Serialize)
        return ForwardWorldMatrix(matrix);
    GfxDevice::SetWorldMatrix(matrix);
    // Copied from the caller's matrix: a payload record made first would be stored on the stack on
    // the way.
    ThreadedStreamBuffer& queue = *m_CurrentQueue;
    const uint32_t position = queue.GetWritePosition();
    if (position + kWorldMatrixCommandBytes > queue.GetWritableEnd())
        return WriteWorldMatrixItemByItem(matrix);
    queue.SetWritePosition(PlaceWorldMatrix(queue.GetWriteBuffer(), position, matrix));
}

inline uint32_t GfxDeviceClient::PlaceWorldMatrix(char* buffer, uint32_t position, const Matrix4x4f& matrix)
{
    GfxStoreItem(buffer + position, static_cast<uint32_t>(GfxCommand::SetWorldMatrix));
    GfxStoreItem(buffer + position + 4u, matrix);
    return position + kWorldMatrixCommandBytes;
}

// The common draw, one stream without strides and one range, at places known at compile time.
inline void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                         GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                                         int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                                         VertexDeclaration* declaration)
{
    if (!RecordsWorkerTimeline())
        return ForwardDrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                  declaration);
    ThreadedStreamBuffer& queue = *m_CurrentQueue;
    const uint32_t position = queue.GetWritePosition();
    if (streamCount != 1 || strides != nullptr || rangeCount != 1 ||
        position + kSingleDrawMostBytes > queue.GetWritableEnd())
        return DrawBuffersOfAnyShape(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                     declaration);
    queue.SetWritePosition(
        PlaceSingleDraw(queue.GetWriteBuffer(), position, indexBuffer, topology, vertexBuffers[0], ranges[0], declaration));
    SubmitDraw();
}

inline uint32_t GfxDeviceClient::PlaceSingleDraw(char* buffer, uint32_t position, GfxBuffer* indexBuffer,
                                                 GfxPrimitiveType topology, GfxBuffer* vertexBuffer,
                                                 const DrawBuffersRange& range, VertexDeclaration* declaration)
{
    GfxStoreItem(buffer + position, static_cast<uint32_t>(GfxCommand::DrawBuffers));
    return PlaceSingleDrawPayload(buffer, position + 4u, indexBuffer, topology, vertexBuffer, range, declaration);
}

inline uint32_t GfxDeviceClient::PlaceSingleDrawPayload(char* buffer, uint32_t position, GfxBuffer* indexBuffer,
                                                        GfxPrimitiveType topology, GfxBuffer* vertexBuffer,
                                                        const DrawBuffersRange& range, VertexDeclaration* declaration)
{
    const uint32_t record = GfxAlignPosition(position, 8u);
    // Filled in place: a record assembled on the stack from its byte fields would be read back whole
    // before those stores reach it. Its four counts and flags share one word, stored at once.
    auto* draw = reinterpret_cast<GfxCmdDrawBuffers::Rec*>(buffer + record);
    draw->indexBuffer = indexBuffer;
    static_assert(offsetof(GfxCmdDrawBuffers::Rec, topology) == 8 && offsetof(GfxCmdDrawBuffers::Rec, hasStrides) == 9 &&
                      offsetof(GfxCmdDrawBuffers::Rec, streamCount) == 10 &&
                      offsetof(GfxCmdDrawBuffers::Rec, drawCount) == 12 && std::endian::native == std::endian::little,
                  "the counts' word: topology, no strides, one stream, one range");
    const uint64_t counts = uint64_t{static_cast<uint8_t>(topology)} | (uint64_t{1} << 16) | (uint64_t{1} << 32);
    std::memcpy(reinterpret_cast<char*>(draw) + offsetof(GfxCmdDrawBuffers::Rec, topology), &counts, sizeof(counts));
    draw->declaration = declaration;
    GfxStoreItem(buffer + record + kDrawRecordBytes, vertexBuffer);
    GfxStoreItem(buffer + record + kDrawRecordBytes + 8u, range);
    return record + kSingleDrawBytes;
}

inline GfxDeviceClient::DrawBatch GfxDeviceClient::BeginDraws() const
{
    if (!m_Serialize || !RecordsWorkerTimeline() || m_CurrentQueue != m_RecordingContexts[0].queue)
        return DrawBatch{};
    const ThreadedStreamBuffer& queue = *m_CurrentQueue;
    const uint32_t position = queue.GetWritePosition();
    const uint32_t unsubmitted = queue.GetUnsubmittedBytes();
    DrawBatch batch{queue.GetWriteBuffer(), position, 0u};
    // A draw that may end at the submission block's end goes one call at a time, which publishes it.
    if (unsubmitted < m_SubmissionBlockBytes)
        batch.limit = std::min(queue.GetWritableEnd(), position + (m_SubmissionBlockBytes - unsubmitted) - 1u);
    return batch;
}

inline void GfxDeviceClient::EndDraws(DrawBatch& batch)
{
    if (batch.buffer == nullptr)
        return;
    if (batch.count != 0)
        CloseRun(batch);
    m_CurrentQueue->SetWritePosition(batch.position);
}

// Creates the device for the current threading mode: the real device alone in modes 0 and 5, else
// a client in front of it, with the worker thread started in modes 2 to 4 ("GfxDevice: creating
// device client; threaded=%i"). Null when the real device cannot be made (no client is left).
// flags is always 0. Installed as the device layer's client creator (SetGfxDeviceClientCreator).
GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags);
// Graphics shutdown: when the main-thread device is a client in front of the real device, its
// worker gives the real device back to the calling thread and ends (nothing otherwise).
void StopGfxDeviceClientWorker();
