#pragma once
// The one abstract graphics device: every renderer, camera, mesh, texture and script binding draws
// through it, whatever API runs underneath. It declares every device operation as a virtual
// operation, in one fixed order that every device and the threaded client follow, and implements
// the part that does not depend on the API (at the class). Callers reach a device only through
// GetGfxDevice and GetRealGfxDevice (GfxDeviceSetup.h). A device is used by the thread that owns it
// (GfxDeviceSetup.h); the exceptions are marked. An operation a device does not support does
// nothing, returns null, false or 0, or reports one error naming the operation, and the caller goes
// on.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/GfxDevice/BatchTransformPlan.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDevice/TextureUploadItem.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class DynamicVBO;
class DynamicVBOScratchMemory;
class GfxDrawRun;
class GpuProgramParams;
class GfxDevice;
class ShaderPropertyLookup;
namespace GfxDeviceAsyncCommand
{
class Arg;
}
class ImmediateModeState;
struct DynamicVBOChunk;
struct BufferAsyncResource;

// Frame events the device sends to its frame callbacks.
enum GfxDeviceFrameEvent : int32_t
{
    kGfxFrameEventBeginFrame = 0,
    kGfxFrameEventEndFrame = 1,
    kGfxFrameEventShutdown = 2,
};

// Bits of ReloadGraphicsResources' flags.
enum GfxReloadFlags : uint32_t
{
    kGfxReloadRenderTextures = 0x1, // rebind the back buffer, recreate every render texture
    kGfxReloadShaders = 0x2,
    kGfxReloadTextures = 0x4,       // every texture recreates its GPU data
    kGfxReloadAll = 0x7,
};

// Where the device's geometry jobs are ended each frame (GfxDeviceSetup.h).
enum class GeometryJobSyncPoint : uint8_t
{
    EndOfFrame = 0,
    AfterScriptUpdate = 1,
    AfterScriptLateUpdate = 2,
    WaitForPresent = 3,
    Always = 4, // the caller's request: end them now, whatever the device's own point
};

// A callback RunOnRenderThread and the pending callbacks take: the device, and whether it runs on
// the thread that owns the real device.
using GfxRenderThreadCallback = void (*)(GfxDevice& device, bool onRenderThread);
// A render job of ExecuteRenderJobs: the job function runs each job with the user data; the job's
// completion runs after it.
struct GfxRenderJob
{
    GfxDevice* device = nullptr;
    void (*completion)(GfxRenderJob& job) = nullptr;
    void* jobData = nullptr;
};
using GfxRenderJobFunc = void (*)(GfxRenderJob& job, void* userData);
// A plugin callback of IssuePluginEvent and kin: the event ID and its data.
using GfxPluginEventFunc = void (*)(int32_t eventID, void* data);

// Bits of GetMatrixChangedBits: which of the caller's matrices changed since the device last
// cleared them.
enum GfxMatrixChangedBits : uint32_t
{
    kGfxViewMatrixChanged = 0x1,
    kGfxProjectionMatrixChanged = 0x2,
};

// The per-draw object matrices of the built-in parameters (object-to-world and world-to-object, at
// their object-matrix indices); the object-matrix set's other names are built-in matrices.
constexpr int32_t kBuiltinObjectMatrixSlots = 2;

// The kind of fixed-function vertex lights last set, as the device's 5-bit vertex-light kind keeps
// it: spot lights win over point lights; directional lights alone are no kind.
enum class VertexLightKind : uint8_t
{
    kNone = 0,
    kSpot = 1,
    kPoint = 8,
};
constexpr uint8_t kVertexLightKindMask = 0x1Fu;

// The built-in state one device hands another (SaveBuiltinParamState, RestoreBuiltinParamState):
// the built-in parameters, the caller's matrices and the render-state values, in this order.
struct BuiltinParamState
{
    Vector4f vectors[kShaderVecCount]; // by built-in vector index
    bool builtinParamsChanged;
    Matrix4x4f matrices[kShaderMatCount]; // by built-in matrix index: device projection, view...
    Matrix4x4f objectMatrices[kBuiltinObjectMatrixSlots];
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix; // as the caller set it
    Matrix4x4f worldViewMatrix;
    bool worldViewChanged;
    bool frameActive;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t depthSlice;
    int32_t stereoRenderMode;
    int32_t singlePassStereo;
    bool invertProjectionMatrix;
    bool userBackfaceMode;
    CullMode forcedCullMode;
    float globalDepthBias;
    float globalSlopeDepthBias;
    bool stateChanged;
};

// A fresh record: everything zero but the neutral values shaders expect of parameters nobody set
// (the projection not inverted, no mirroring transform, nothing occluded or in shadow: x of
// "_ProjectionParams", w of "quarn_WorldTransformParams", x of "quarn_OcclusionMaskSelector", all
// four of "quarn_ProbesOcclusion" and x of "_LightShadowData" are 1) and identity object matrices.
void InitBuiltinParamState(BuiltinParamState& state);

// A subclass override takes its place in the fixed order. The part implemented here: the matrices
// with the built-in shader parameters and the stereo state, render-state values and statistics,
// render-surface bookkeeping, quad index and default vertex buffers, dynamic batching into the
// dynamic vertex buffer, buffer registration, pending callbacks and owned texture IDs.
//
// Three families derive from it: GfxThreadableDevice (GfxThreadableDevice.h) and the real devices
// below it (the null device, OpenGL ES, Metal); and the threaded client that records the main
// thread's calls for a worker.
class GfxDevice
{
public:
    using FrameCallbackArray = CallbackArray<GfxDevice&, int32_t>;

    // --- lifetime, hooks and settings ---
    virtual ~GfxDevice();
    virtual void InvalidateState();
    virtual void BeforePluginRender();
    virtual void AfterPluginRender();
    virtual int32_t GetDeviceLevel() const;
    virtual void SetActiveTier(int32_t tier);
    virtual void SetMaxBufferedFrames(int32_t count);
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) = 0;
    // Rendering into a flipped target: the device projection's row 1 is negated (its first element
    // left as it is), x of "_ProjectionParams" becomes -1 (1 again when switched back) and the
    // view-projection follows. Nothing when the flag is already so.
    virtual void SetInvertProjectionMatrix(bool enable);
    virtual void BlendBarrier();
    virtual int32_t GetRenderJobCount(int32_t itemCount) const;
    virtual int32_t GetMinItemsPerRenderJob() const;

    // --- render state objects: one object per distinct description, kept by the device ---
    virtual DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) = 0;
    virtual DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) = 0;
    virtual DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) = 0;
    virtual DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    // Devices add the global depth bias and slope bias to the state's own.
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) = 0;
    // Render loops OR these bits into the reference values they pass to SetStencilState.
    virtual void SetStencilRefBits(uint32_t bits);
    // The reference value alone, the stencil state object kept; devices that draw nothing ignore it.
    virtual void SetStencilReference(int32_t stencilRef);
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetForceCullMode(CullMode mode) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // --- matrices and stereo ---
    // The device keeps the caller's world, view and projection, the projection in its clip space
    // (the device projection, built-in matrix 0, what the GPU receives) and the products shaders
    // read; every change marks the built-in parameters changed, for the real device to upload.
    // Bit 2 of the transform type is a mirroring transform: SetNegativeScaleFlip with it.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
    // Inline: a device that records the frame's calls keeps this copy for its getters, once a draw.
    virtual void SetWorldMatrix(const Matrix4x4f& matrix)
    {
        m_WorldMatrix = matrix;
        m_WorldViewChanged = true;
    }
    // Also resets the world matrix to identity and refreshes the inverse view and the
    // view-projection; with stereo enabled both eyes take the view.
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    // The device projection follows (CalculateDeviceProjectionMatrix with the clip-space capability
    // and the inverted-projection flag); the view-projection waits for UpdateViewProjectionMatrix.
    // With stereo enabled both eyes take the projection.
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    // View-projection := device projection x view.
    virtual void UpdateViewProjectionMatrix();
    // Eye 2 counts as eye 0.
    virtual const Matrix4x4f& GetStereoViewProjectionMatrix(int32_t eye) const;
    // An eye's matrix of a stereo matrix type (StereoSupportExt.h; a projection is also kept in the
    // device's clip space); unsupported types and eyes are reported.
    virtual void SetStereoMatrix(int32_t eye, int32_t matrixType, const Matrix4x4f& matrix);
    virtual void GetStereoMatrix(int32_t eye, int32_t matrixType, Matrix4x4f& out) const;
    // Applied at once in the double-wide render mode for the current eye, unless flags hold
    // kStereoViewportStoreOnly.
    virtual void SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags);
    virtual void SetStereoScissorRects(const RectInt rects[2]);
    virtual void SetStereoConstantBuffers(uint32_t leftBuffer, uint32_t rightBuffer, uint32_t combinedBuffer, size_t size);
    // 3 is the multiview mode of the draw paths.
    virtual void SetSinglePassStereo(int32_t mode);
    // Saves the stereo constant block and the eyes' matrices on the stereo support's stack; the pop
    // restores the newest and uploads the block again.
    virtual void PushStereoState();
    virtual void PopStereoState();
    // View x world, computed when either changed.
    virtual const Matrix4x4f& GetWorldViewMatrix() const;
    virtual const Matrix4x4f& GetWorldMatrix() const;
    virtual const Matrix4x4f& GetViewMatrix() const;
    virtual const Matrix4x4f& GetProjectionMatrix() const;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const;
    // In place, to the device's clip space. keepClipSpace: only the depth flip of reversed depth
    // (row 2 negated). Otherwise row 1 negated when flipY, then depth mapped from -1..1 to 0..1
    // (1..0 with reversed depth): row 2 := +-0.5 row 2 + 0.5 row 3.
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool keepClipSpace, bool flipY) const;
    virtual void SetNegativeScaleFlip(bool enable) = 0;

    // --- viewport, scissor, textures and programs ---
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual RectInt GetCurrentViewport() const;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;
    virtual void SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* bindings) = 0;
    virtual void SetShaderBuffers(ShaderStage stage, int32_t count, const GfxShaderBufferBinding* bindings);
    virtual void SetTextureParams(TextureID texture, const GfxTextureParams& params) = 0;
    virtual void ApplyPropertySheet(const ShaderPropertySheet& sheet) = 0;
    // A sheet shared with other threads (reference counted by its owner).
    virtual void ApplyPropertySheetShared(const ShaderPropertySheet& sheet);
    // The program factory (GpuProgram.h) for this device's renderer and the process's capabilities.
    virtual GpuProgram* CreateGpuProgram(int32_t programType, const dynamic_array<uint8_t>& source,
                                         CreateGpuProgramOutput& output);
    // Each stage's parameter values come from the local properties, then the global ones (either may
    // be null).
    virtual void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParameters* const parameters[kShaderStageCount],
                                      const ShaderPropertyLookup* localProperties,
                                      const ShaderPropertyLookup* globalProperties) = 0;
    virtual bool HasActiveProgramStage(ShaderStage stage) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program) = 0;
    virtual void DestroyGpuProgramParams(GpuProgramParameters* parameters);

    // --- constant buffers, buffers and draws ---
    virtual void UpdateConstantBuffer(uint64_t bufferID, const void* data, size_t size);
    virtual void SetConstantBuffers(const uint64_t* bufferIDs, const uint64_t* bindings, int32_t count,
                                    ShaderStage stage);
    // One 16-byte-aligned block per size (TempJobAlloc), for the caller to fill.
    virtual void CreateConstantBuffers(void** out, int32_t count, const uint32_t* sizes);
    // Waits for the jobs that fill the blocks, then updates each buffer and frees its block.
    virtual void UpdateConstantBuffers(JobFence& pendingJobs, void* const* data, const uint64_t* bufferIDs,
                                       const uint32_t* sizes, int32_t count);
    // Null when the device cannot make the buffer.
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) = 0;
    // Gives the buffer its storage; null data leaves the contents undefined.
    virtual void SetBufferData(GfxBuffer* buffer, const void* data, size_t size) = 0;
    // Buffers filled off the render thread. A device without them answers null; the bytes then go
    // through SetBufferData.
    // Render thread: storage to be made for a buffer of the description, or null.
    virtual BufferAsyncResource* CreateBufferAsyncResource(const GfxBufferDesc& desc) { return nullptr; }
    // Any thread, once: queues the fill with the description's size of bytes, which stay valid
    // while the resource is pending; false when it was refused.
    virtual bool FillBufferAsyncResource(BufferAsyncResource* resource, const void* data) { return false; }
    // Any thread: the queued fill has not finished.
    virtual bool IsBufferAsyncResourcePending(const BufferAsyncResource* resource) const { return false; }
    // Render thread: the buffer (of the same description) takes the filled storage as its data; the
    // resource is freed either way (a null buffer only frees it, a pending fill withdrawn or finished
    // first), and false leaves the buffer as it was.
    virtual bool CommitBufferAsyncResource(GfxBuffer* buffer, BufferAsyncResource* resource) { return false; }
    virtual GfxBuffer* CreateDynamicGeometryBuffer(DynamicGeometryBufferCompanion** companion, size_t size,
                                                   uint32_t kind);
    virtual void ReallocDynamicGeometryBuffer(DynamicGeometryBufferCompanion* companion, GfxBuffer* buffer,
                                              size_t size);
    virtual void* MapDynamicGeometryBuffer(GfxBuffer* buffer);
    // A per-thread transient geometry buffer of at least size bytes. A device with per-frame memory
    // may pair it with scratch memory (*scratch), which then gives the buffer its storage at each
    // AcquireTransientChunk and which the caller destroys (label kMemGfxDevice) before releasing the
    // buffer; here *scratch is null and the buffer has no storage until SetBufferData.
    virtual GfxBuffer* CreateTransientBuffer(uint64_t size, uint32_t target, DynamicVBOScratchMemory** scratch);
    // Fresh memory of size bytes behind a transient buffer made with scratch memory.
    virtual void AcquireTransientChunk(DynamicVBOScratchMemory* scratch, GfxBuffer* buffer, uint32_t size);
    // Replaces the whole contents (null data: undefined contents of the buffer's size).
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data) = 0;
    virtual void UpdateBufferRegions(GfxBuffer* buffer, const GfxBufferRegion* regions, int32_t regionCount,
                                     size_t rangeStart, size_t rangeEnd);
    // A write pointer for [offset, offset + size) (null on failure), until EndBufferWrite.
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) = 0;
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) = 0;
    virtual void ReleaseBuffer(GfxBuffer* buffer) = 0;
    virtual void DrawBuffersBatched(const GfxDrawBuffersBatchDesc& batch);
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);
    // Kind 0: 20-byte vertices, kind 1: 28-byte vertices, of constant default channel values.
    virtual GfxBuffer* GetDefaultVertexBuffer(int32_t kind, uint32_t vertexCount);
    virtual void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                             const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                             int32_t rangeCount, VertexDeclaration* declaration);
    // The device's run of world matrices and draws (GfxDrawRun.h), null where it has none and the loop
    // makes the calls one by one. A loop asks once a run.
    virtual GfxDrawRun* GetDrawRun() { return nullptr; }
    virtual void DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                     GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                                     GfxBuffer* argumentsBuffer, uint32_t argumentsOffset,
                                     VertexDeclaration* declaration);

    // --- geometry jobs and dynamic batching ---
    virtual DynamicVBOChunk BeginDynamicGeometry(uint32_t kind, size_t count, uint32_t elementSize);
    virtual void DrawDynamicGeometry(const DynamicVBOChunk& vertices, uint32_t vertexStride,
                                     const DynamicVBOChunk& indices, uint32_t indexSize, GeometryJobFence& fence,
                                     const DrawBuffersRange* draws, size_t drawCount, VertexDeclaration* declaration);
    virtual void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                      uint32_t count);
    virtual int32_t ScheduleDynamicVBOGeometryJobs(GeometryJobFence fence, DynamicVBOGeometryJobFunc function,
                                                   DynamicVBOGeometryJobCompletion completion,
                                                   DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count,
                                                   const DynamicVBOChunk* vertexChunk, const DynamicVBOChunk* indexChunk);
    // Nothing for kNoGeometryJob; else waits for the job and sets the fence to kNoGeometryJob.
    virtual void WaitGeometryJob(GeometryJobFence& fence);
    // Frees the frame's temporary allocations (newest first).
    virtual void BeginGeometryJobFrame();
    virtual void ExecuteGeometryJobs(uint32_t count);
    // The two values are kept for the draw; quads ask for indexCount / 4 * 6 indices.
    virtual void BeginDynamicBatch(uint32_t shaderChannels, uint32_t channelMask, uint32_t vertexStride,
                                   VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                   GfxPrimitiveType topology);
    // Appends one mesh: indices rebased by the vertices written before it, vertices transformed by the
    // matrix as the packed source layout and the transform flags say (BatchGeometry.h). A mesh whose
    // layout and flags give another vertex size than the batch's stride is left out.
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex,
                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                  uint64_t sourceLayout, uint64_t transformFlags);
    virtual void EndDynamicBatch(uint32_t transformType);
    virtual void IncrementDrawCounter();
    // Drops one reference of a mesh's geometry block (through the service hook of the meshes' layer).
    virtual void ReleaseSharedMeshData(SharedMeshData* data);
    // Drops one reference of a record shared with render jobs (SharedGfxData.h); null does nothing.
    virtual void ReleaseSharedData(SharedGfxData* data);
    virtual void ReleaseSharedPropertySheet(ShaderPropertySheet* sheet);
    // Drops one reference of a render-job loop object (GfxDeviceAsyncCommand.h) the way shared
    // records go; null does nothing.
    void ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg);

    // --- GPU skinning ---
    // The per-device pose buffers are implemented by no device here. SkinOnGPU and
    // ApplyBlendShapesOnGPU dispatch the built-in compute shaders on this device (GPUSkinning.h);
    // UpdateComputeSkinPoseBuffer uploads a GPUSkinPoseData's matrices and drops its reference.
    virtual GPUSkinPoseBuffer* AllocGPUSkinPoseBuffer();
    virtual void InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer);
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer);
    virtual void UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const void* poses);
    virtual void SkinMeshesOnGPU(const SkinMeshInfo* const* jobs, uint32_t count, GPUSkinPoseBuffer* poses);
    virtual void SkinOnGPU(const SkinMeshInfo& job);
    virtual void ApplyBlendShapesOnGPU(const BlendShapeJob& job);
    virtual void UpdateComputeSkinPoseBuffer(ComputeBufferID* buffer, const void* poses);

    // --- render surfaces and render targets ---
    virtual RenderSurfaceHandle CreateColorRenderSurfaceAllMips(TextureID texture, int32_t width, int32_t height,
                                                                int32_t samples, int32_t depth, TextureDimension dim,
                                                                uint32_t flags);
    // Mip limit -1: all mips.
    virtual RenderSurfaceHandle CreateColorRenderSurface(TextureID texture, int32_t width, int32_t height,
                                                         int32_t samples, int32_t depth, int32_t mipLimit,
                                                         TextureDimension dim, uint32_t flags);
    // The same with the surface's graphics format (CreateRenderColorSurface receives it in place of
    // the flags); 0 takes the device's default colour format.
    RenderSurfaceHandle CreateColorRenderSurfaceWithFormat(TextureID texture, int32_t width, int32_t height,
                                                           int32_t samples, int32_t depth, int32_t mipLimit,
                                                           TextureDimension dim, int32_t format, uint32_t flags);
    virtual RenderSurfaceHandle CreateDepthRenderSurface(TextureID texture, int32_t width, int32_t height,
                                                         int32_t samples, int32_t depth, TextureDimension dim,
                                                         int32_t depthFormat, uint32_t flags);
    // Leaves back-buffer surfaces and null handles alone; clears the handle.
    virtual void ReleaseRenderSurfaceData(RenderSurfaceHandle& handle);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void ResolveDepthSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination);
    virtual void DestroyRenderTarget(void*& renderTarget) = 0;
    virtual void ResetRenderTargetClearState();
    virtual void ResetRenderSurfaceClearState(RenderSurfaceHandle surface);
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    virtual int32_t GetActiveRenderTargetCount() const = 0;
    virtual void GetActiveRenderSurfaces(RenderSurfaceHandle* colors, RenderSurfaceHandle& depth) const;
    virtual uint16_t GetActiveRenderSurfaceWidth() const;
    virtual uint16_t GetActiveRenderSurfaceHeight() const;
    virtual uint8_t GetActiveRenderSurfaceFlags() const;
    virtual RenderSurfaceHandle GetBackBufferColorSurface();
    virtual RenderSurfaceHandle GetBackBufferDepthSurface();
    virtual void SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    // Counts SetBackBufferSurfaces calls: a device that rebuilds its own back buffer (at a present)
    // tells the threaded client so. Read on the thread that runs the device.
    uint32_t GetBackBufferChangeCount() const { return m_BackBufferChanges; }
    virtual void SetBackBufferScale(const GfxBackBufferScale& scale);
    virtual size_t GetRenderSurfaceSize(bool color, RenderSurfaceBase* surface) const = 0;
    virtual RenderSurfaceBase* AllocRenderSurface(bool color);
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    virtual bool CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t flags) = 0;
    virtual bool CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat) = 0;
    virtual void OnRenderSurfaceReleased(RenderSurfaceBase* surface, bool flag);
    virtual void OnResolveSurfaceReleased(RenderSurfaceBase* surface, bool flag);
    virtual void OnRenderSurfaceAcquired(RenderSurfaceBase* surface, int32_t a, int32_t b, bool flag, float value);
    virtual void OnResolveSurfaceAcquired(RenderSurfaceBase* surface, bool flag, int32_t a, int32_t b,
                                          bool secondFlag, float value);
    virtual void SetRenderSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY);
    virtual void DestroyRenderSurface(RenderSurfaceBase* surface) = 0;
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    virtual void AliasRenderSurface(RenderSurfaceBase* surface, TextureID sourceTexture);
    virtual void SetRenderSurfaceStoreFlags(RenderSurfaceBase* surface, uint32_t flags);

    // --- texture IDs and textures ---
    virtual TextureID AllocTextureID();
    virtual void EnsureRenderSurfaceTextureID(RenderSurfaceBase* surface);
    virtual void FreeTextureID(TextureID texture);
    virtual void RegisterNativeTexture(TextureID texture, void* nativeTexture);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void ReplaceTexture(TextureID oldTexture, TextureID newTexture);
    virtual bool SupportsThreadedTextureCreation(TextureID texture, TextureDimension dim, int32_t width,
                                                 int32_t height, int32_t format, bool* idInUse, bool* supported);
    virtual TextureCreationDesc* CreateTextureCreationDesc(TextureID texture, TextureDimension dim, const void* data,
                                                           int32_t width, int32_t height, int32_t format);
    virtual bool CreateTextureFromDesc(TextureCreationDesc* desc, PreparedTexture** out);
    virtual void DestroyTextureCreationDesc(TextureCreationDesc* desc);
    virtual void DestroyPreparedTexture(PreparedTexture*& texture);
    virtual void IntegratePreparedTexture(PreparedTexture* texture);
    virtual void UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t dataSize, int32_t width,
                                 int32_t height, int32_t format, int32_t mipCount, uint64_t uploadFlags,
                                 int32_t colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const void* data, uint32_t dataSize, int32_t mipLevel,
                                        int32_t x, int32_t y, int32_t width, int32_t height, uint64_t format,
                                        int32_t colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const void* data, uint32_t dataSize, uint32_t faceDataSize,
                                   int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags) = 0;
    virtual void UploadTexture3D(TextureID texture, const void* data, uint32_t dataSize, int32_t width, int32_t height,
                                 int32_t depth, int32_t format, uint64_t mipCountAndFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual void UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width,
                                      int32_t height, int32_t sliceCount, int32_t format, int32_t mipCount,
                                      uint32_t uploadFlags);
    virtual void UploadTextureCubeArray(TextureID texture, const void* data, size_t faceSize, int32_t size,
                                        int32_t cubeCount, int32_t format, int32_t mipCount, uint32_t uploadFlags);
    // Textures made off the render thread (the asynchronous texture upload). A device without them
    // answers false and null throughout; the upload then goes through the upload calls above.
    virtual bool SupportsAsyncTextureResources() const { return false; }
    // Any thread: the resource for the item (its pixels copied now unless item.keepData), or null.
    virtual TextureAsyncResource* CreateTextureAsyncResource(const TextureUploadItem& item) { return nullptr; }
    // Render thread: false refuses the copy; true with a null handle asks to be called again later.
    virtual bool BeginTextureAsyncResourceUpload(TextureAsyncResource* resource, TextureAsyncUploadHandle** handle)
    {
        *handle = nullptr;
        return false;
    }
    // Any thread, between begin and end: copies the item's pixels into the resource.
    virtual void UploadTextureAsyncResource(TextureAsyncUploadHandle* handle, const TextureUploadItem& item) {}
    virtual void EndTextureAsyncResourceUpload(TextureAsyncUploadHandle* handle) {}
    // Render thread: binds the resource's texture to the ID and frees the resource.
    virtual void CommitAsyncResourceUpload(TextureID texture, TextureAsyncResource* resource) {}
    virtual void GenerateMips(RenderSurfaceBase* surface);
    virtual void CopyTexture(TextureID source, TextureID destination);
    virtual void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                                    int32_t destinationElement, int32_t destinationMip);
    virtual void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                                   int32_t sourceY, int32_t width, int32_t height, TextureID destination,
                                   int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                   int32_t destinationY);
    // The tile size (width, height); 1 x 1 without sparse textures.
    virtual void CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                     int32_t mipCount, int32_t& tileWidth, int32_t& tileHeight);
    virtual void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip,
                                         const void* data, int32_t dataSize, int32_t rowPitch);
    virtual bool SupportsTextureStreaming() const = 0;

    // --- frames, presentation, fences and thread ownership ---
    virtual void SubmitCommandBuffer();
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // Calls the callback with (this device, true).
    virtual void RunOnRenderThread(GfxRenderThreadCallback callback);
    virtual void PresentFrame() = 0;
    // Callers pass -1.
    virtual void PresentFrameWithParam(int32_t value);
    virtual bool IsValid() const;
    virtual bool HandleInvalidState();
    virtual void Flush();
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence();
    virtual bool IsFenceDone(uint32_t fence);
    virtual void WaitOnCPUFence(uint32_t fence);
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();

    // --- immediate mode: primitives given vertex by vertex (DrawImmediate.h) ---
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoord(float x, float y, float z);
    virtual void ImmediateTexCoordIndexed(int32_t unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask);
    virtual void ImmediateEnd();

    // --- readback, draw hooks and statistics ---
    virtual bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, ImageReference& image) = 0;
    virtual bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t destinationX, int32_t destinationY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle secondary, int32_t x,
                                       int32_t y, int32_t width, int32_t height) = 0;
    // Devices apply pending state before each draw.
    virtual void BeforeDrawCall() = 0;
    virtual void PrepareStereoDraw(const void* drawData);
    // 1 is the main window.
    virtual void SetActiveContext(void* window);
    virtual void BeginStats();
    virtual void BeginStatsTiming();
    virtual void EndStatsTiming();
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void SynchronizeStats();
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void GetGlobalDepthBias(float& bias, float& slopeBias) const;
    virtual void BeginGpuProfileSample(const ProfilerMarker* marker);
    virtual void EndGpuProfileSample(const ProfilerMarker* marker);
    // Operations no caller uses and no device overrides; they keep later slots in place.
    virtual void ReservedOperation1();
    virtual void ReservedOperation2();
    virtual int32_t ReservedOperation3();
    virtual void ReservedOperation4();
    virtual void ReservedOperation5();
    virtual void ReservedOperation6();
    virtual int32_t ReservedOperation7();

    // --- debug names and native access ---
    virtual void SetTextureName(TextureID texture, const char* name);
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name);
    virtual void SetBufferName(GfxBuffer* buffer, const char* name);
    virtual void SetGpuProgramName(GpuProgram* program, const char* name);
    virtual void* GetNativeGfxDevice();
    virtual void* GetNativeTexturePointer(TextureID texture);
    virtual void* GetNativeBufferPointer(GfxBuffer* buffer);

    // --- native plugin events ---
    virtual void IssuePluginEventAndData(GfxPluginEventFunc callback, int32_t eventID, void* data, size_t size);
    // The 32-byte blit description goes to the callback as event 6.
    virtual void IssuePluginCustomBlit(GfxPluginEventFunc callback, void* blitDescription);
    virtual void IssuePluginCustomTextureUpdate(GfxPluginEventFunc callback, void* updateDescription);
    virtual void ProcessUploadCommand(int32_t value);
    virtual void IssuePluginEvent(GfxPluginEventFunc callback, int32_t eventID);
    virtual int32_t NextPluginEventID();
    virtual void OnBufferReleased(void* bufferData);

    // --- compute buffers, asynchronous readback and compute programs ---
    virtual void SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset);
    virtual void GetComputeBufferData(ComputeBufferID* buffer, void* destination, size_t size, size_t offset);
    virtual void SetComputeBufferCounterValue(ComputeBufferID* buffer, uint32_t value);
    virtual void CopyComputeBufferCount(ComputeBufferID* source, ComputeBufferID* destination,
                                        uint32_t destinationOffset);
    virtual void CopyBuffer(GfxBuffer* source, GfxBuffer* destination);
    // A base record under the device's label; Delete destroys it (null allowed) and clears the
    // pointer. The base device reads nothing back: a request is reported and leaves the record idle.
    virtual AsyncReadbackData* CreateAsyncReadbackData();
    virtual void DeleteAsyncReadbackData(AsyncReadbackData*& data);
    virtual void RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request);
    virtual void UpdateAsyncReadback(AsyncReadbackData* data, bool wait);
    virtual void SetRandomWriteTargetTexture(int32_t index, TextureID texture);
    virtual void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID* buffer);
    virtual void ClearRandomWriteTargets();
    virtual bool HasRandomWriteTargets() const;
    virtual ComputeProgram* CreateComputeProgram(const void* code, size_t size, const char* name);
    virtual void DestroyComputeProgram(ComputeProgram*& program);
    // Fills the compute-shader system's records of the program's kernel: its kernel record, the
    // shader's constant-buffer list and the kernel's plain values (all three opaque here), built from
    // the program unless resourcesPresent says they come filled from the shader's data.
    virtual void ResolveComputeProgramResources(ComputeProgram* program, ComputeShaderKernel* kernel,
                                                ComputeShaderCBList* constantBuffers, ComputeShaderParamList* values,
                                                bool resourcesPresent);
    // At most 16 buffers a call.
    virtual void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, uint64_t* outIDs);
    // The handles are cleared.
    virtual void DestroyComputeConstantBuffers(int32_t count, uint64_t* ids);
    // A plain value of the program (one of the kernel's resolved values).
    virtual void SetComputeUniform(ComputeProgram* program, const ComputeShaderParam& parameter, size_t size,
                                   const void* data);
    // Entry i: its handle, its size and offset into the data block and its bind point (negative:
    // skipped); bit i of the dirty mask asks for its upload before it is bound.
    virtual void UploadComputeConstants(int32_t count, const uint64_t* handles, uint32_t dirtyMask, size_t dataSize,
                                        const void* data, const uint32_t* sizes, const uint32_t* offsets,
                                        const int32_t* bindPoints);
    // ComputeProgramResources.h.
    virtual void SetComputeResources(const ComputeProgramResources& resources);
    virtual void SetComputeProgram(ComputeProgram* program);
    virtual void DispatchCompute(ComputeProgram* program, int32_t groupsX, int32_t groupsY, int32_t groupsZ);
    virtual void DispatchComputeIndirect(ComputeProgram* program, ComputeBufferID* arguments, uint32_t offset);
    virtual void ExecuteAsyncComputeCommandBuffer(int32_t value);

    // --- procedural draws, stereo and displays ---
    virtual void DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, uint32_t instanceCount);
    virtual void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID* arguments, uint32_t offset);
    virtual void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                                       uint32_t instanceCount);
    virtual void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                               ComputeBufferID* arguments, uint32_t offset);
    virtual void SetDrawBuffers(int32_t flag);
    virtual void DiscardRenderTargetContents();
    // 0 off, 1 one eye at a time, 2 and 3 both eyes in one pass (StereoRenderMode). Nothing when it
    // is the current mode; otherwise the stereo support switches eyes and viewports
    // (StereoSupportExt::SetSinglePassStereoMode) and the state is marked changed.
    virtual void SetStereoRenderMode(int32_t mode);
    virtual void NotifyXRDevice(uint32_t request, uint32_t argument);
    virtual bool ReservedQuery1();
    // Hashed into reflection-probe cache keys.
    virtual uint32_t GetRenderTargetCacheKey();
    virtual intptr_t ReservedQuery2();
    virtual bool SetActiveDisplay(int32_t display);

    // --- uploads, built-in state and jobs ---
    virtual void ProcessAsyncUploads(int32_t timeSliceMilliseconds, const AsyncUploadSettings& settings);
    virtual void WaitForAsyncUpload(uint64_t requestFirst, uint64_t requestSecond, const AsyncUploadSettings& settings);
    // The built-in state listed in BuiltinParamState, out of the device and back, bit for bit.
    virtual void SaveBuiltinParamState(BuiltinParamState& state) const;
    virtual void RestoreBuiltinParamState(const BuiltinParamState& state);
    // The other device's saved state, restored here.
    virtual void CopyBuiltinParamStateFrom(const GfxDevice& other);
    virtual void SetRealDeviceThread(ThreadId thread);
    // Waits for the fence, then runs each job in order with this device.
    virtual void ExecuteRenderJobs(int32_t count, GfxRenderJobFunc function, GfxRenderJob* jobs, void* userData,
                                   JobFence& fence);
    virtual intptr_t ReservedQuery3();
    virtual GfxDeviceClient* GetPreparedThreadedDeviceClient();
    virtual GeometryJobSyncPoint GetDefaultGeometryJobSyncPoint() const;
    virtual void SetFrameTimingManager(FrameTimingManager* manager);
    virtual void* AllocRenderSurfaceWrapper();
    virtual void InitRenderSurfaceWrapper(void** out, RenderSurfaceBase* surface, int32_t value);
    virtual void FreeRenderSurfaceWrapper(void*& wrapper);

    // --- GPU fences, render targets and render passes ---
    // Writes into the fence record the device's value for it (the point of the GPU's work that must
    // complete before HasGPUFencePassed answers true); nothing on a device without fences.
    virtual void CreateGPUFence(GPUFence* fence);
    virtual void InsertGPUFence(GPUFence* fence, int32_t a, uint32_t b);
    virtual void WaitOnGPUFence(GPUFence* fence, uint32_t stage);
    // Every registered callback twice, first with false, then with true, in registration order.
    virtual void FlushPendingCallbacks();
    // Binds the setup, which SetRenderTargets has checked.
    virtual void SetRenderTargetsImpl(const RenderTargetSetup& setup) = 0;
    virtual bool HasGPUFencePassed(uint64_t fence);
    virtual void ReleaseGPUFence(uint64_t fence);
    // The emulation of devices without native passes (GfxDeviceRenderPasses.cpp): the begin plans
    // each subpass's effective load and store actions and starts subpass 0; a subpass start sets its
    // render targets, clears what it clears and binds its input attachments as global textures
    // (GfxGlobalTextureHook.h); the end resolves the attachments that ask for it.
    virtual void BeginRenderPassImpl(const RenderPassSetup& setup);
    virtual void NextSubPassImpl();
    virtual void EndRenderPassImpl();

    // --- non-virtual entries ---
    // Temporary-memory geometry jobs through the engine's queue: each job fills job memory that is
    // uploaded into its compute buffer when the slot is ended. The fence callback may be null.
    void ScheduleCPUGeometryJobs(CPUGeometryJobFunc function, GeometryJobFenceCallback fenceCallback,
                                 const CPUGeometryJobInstruction* instructions, uint32_t count);
    // A colour surface given as depth or a depth surface as colour is refused with an error and
    // nothing is applied; otherwise the device keeps the setup's face, mip level and slice.
    void SetRenderTargets(const RenderTargetSetup& setup);
    // Checks the setup (the first failure is reported, false returned and the device stays outside a
    // pass), copies it into the device and starts subpass 0.
    bool BeginRenderPass(const RenderPassSetup& setup);
    void NextSubPass();
    void EndRenderPass();
    // -1 outside a pass.
    int32_t GetCurrentSubPass() const { return m_CurrentSubPass; }
    const RenderPassState& GetRenderPassState() const { return m_RenderPass; }
    // The pass the device is in, over the device's own copies.
    RenderPassSetup GetCurrentRenderPassSetup() const;
    // The property IDs of "_QuarnFBInput0" to "_QuarnFBInput7", resolved when the device was made.
    int32_t GetInputAttachmentPropertyID(int32_t index) const { return m_InputAttachmentPropertyIDs[index]; }
    // The face, mip level and slice of the last render targets set.
    int32_t GetCurrentCubemapFace() const { return m_CurrentCubeFace; }
    int32_t GetCurrentMipLevel() const { return m_CurrentMipLevel; }
    int32_t GetCurrentDepthSlice() const { return m_CurrentDepthSlice; }
    // Created on first use, once, under a process-wide lock: any thread may ask. Null for a device
    // that makes none.
    DynamicVBO* GetDynamicVBO();
    // The instances each following draw of the dynamic vertex buffer makes (0 and 1: one).
    virtual void SetInstanceCount(uint32_t count) { m_InstanceCount = count; }
    uint32_t GetInstanceCount() const { return m_InstanceCount; }
    // The instances one batch of the program can draw: the fewest elements among the per-instance
    // arrays of its instancing buffers; 0 when the device has no instancing or the program no such
    // array.
    int32_t SetupInstancingBatch(const GpuProgramParams& params) const;
    // The layout's declaration through the caller's most-recently-used cache (0 to 3, one per
    // thread that draws), in front of GetVertexDeclaration.
    VertexDeclaration* GetCachedVertexDeclaration(const VertexChannelsInfo& channels, int32_t cacheIndex);
    static constexpr int32_t kVertexDeclarationCacheCount = 4;
    // Up to 16384 quads the shared 16-bit buffer; more need 32-bit indices (null without them).
    GfxBuffer* GetQuadIndexBuffer(uint32_t quadCount);
    void RegisterBuffer(GfxBuffer* buffer);
    void UnregisterBuffer(GfxBuffer* buffer);
    size_t GetRegisteredBufferCount() const;
    // Callbacks are kept for the device's life; each FlushPendingCallbacks runs every one.
    void AddPendingCallback(GfxRenderThreadCallback callback);
    // An ID the device gives back to the pool when it goes.
    TextureID CreateOwnedTextureID();
    size_t GetOwnedTextureIDCount() const { return m_OwnedTextureIDs.size(); }
    RenderSurfaceHandle CreateAliasedRenderSurface(TextureID texture, const RenderSurfaceBase* source);
    void CreateDefaultVertexBuffers();
    // Real devices call it first in their destructor, while buffers can still be released.
    void ReleaseDeviceResources();
    // For back buffers and flipped surfaces: rect's y and height measured from the other edge.
    void FlipRectForSurface(RectInt& rect, const RenderSurfaceBase* surface) const;
    void ReloadGraphicsResources(uint32_t flags);
    // The largest running index count the batch renderer puts into one static-batch draw.
    static constexpr uint32_t GetStaticBatchIndexLimit() { return 0x60000; }
    static constexpr uint32_t kMaxQuads16Bit = 0x4000;

    int32_t GetRenderer() const { return m_Renderer; }
    // A number no earlier device of the process had: a cache of one device's objects kept beyond it
    // (the mesh formats' declarations) sees a later device by it.
    uint32_t GetDeviceSerial() const { return m_DeviceSerial; }
    MemLabelId GetMemoryLabel() const { return m_MemoryLabel; }
    bool IsThreadable() const { return m_IsThreadable; }
    const GfxDeviceStats& GetStats() const { return m_Stats; }
    GfxDeviceStats& GetStats() { return m_Stats; }
    uint32_t GetStencilRefBits() const { return m_StencilRefBits; }
    int32_t GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    int32_t GetSinglePassStereo() const { return m_SinglePassStereo; }
    int32_t GetStereoRenderMode() const { return m_StereoRenderMode; }
    // The eyes single-pass stereo draws (StereoEyeMask bits, both at start); setting it marks the
    // state changed.
    void SetStereoEyeMask(uint32_t mask);
    uint32_t GetStereoEyeMask() const { return m_StereoEyeMask; }
    // While enabled, the view and projection setters also set both eyes' matrices.
    void SetStereoEnabled(bool enabled) { m_Stereo.SetStereoActive(enabled); }
    bool IsStereoEnabled() const { return m_Stereo.IsStereoActive(); }
    StereoSupportExt& GetStereoSupport() { return m_Stereo; }
    const StereoSupportExt& GetStereoSupport() const { return m_Stereo; }
    // Whether the draw paths draw the selected eye: always, unless the stereo render mode is
    // double-wide and the eye mask lacks the eye's bit. The eye is the right one (bit 1) when exactly
    // one of the flags is set: stereoFlag says the current eye is the right one, perEyeFlag asks
    // for the other eye.
    bool IsEyeInMask(bool stereoFlag, uint32_t eyeMask, bool perEyeFlag) const;
    // The built-in parameters by built-in index (BuiltinShaderParamIndices.h). Setting one marks the
    // built-in parameters changed; an index outside the table is ignored (and reads zero).
    const Vector4f& GetBuiltinParamVector(int32_t index) const;
    void SetBuiltinParamVector(int32_t index, const Vector4f& value);
    const Matrix4x4f& GetBuiltinParamMatrix(int32_t index) const;
    void SetBuiltinParamMatrix(int32_t index, const Matrix4x4f& value);
    // The fixed-function vertex lights: their values are the built-in vectors "quarn_LightColor0" to
    // "quarn_LightAtten7", their count x of "quarn_VertexLightParams"; the kind is kept here.
    // Setting it marks the device state changed.
    VertexLightKind GetVertexLightKind() const { return static_cast<VertexLightKind>(m_VertexLightKind); }
    void SetVertexLightKind(VertexLightKind kind)
    {
        m_VertexLightKind = static_cast<uint8_t>(kind) & kVertexLightKindMask;
        m_StateChanged = true;
    }
    // Set by every change of a built-in parameter; the real device uploads them and clears it.
    bool AreBuiltinParamsChanged() const { return m_BuiltinParamsChanged; }
    void ClearBuiltinParamsChanged() { m_BuiltinParamsChanged = false; }
    uint32_t GetMatrixChangedBits() const { return m_MatrixChangedBits; }
    void ClearMatrixChangedBits() { m_MatrixChangedBits = 0; }
    bool IsWorldViewChanged() const { return m_WorldViewChanged; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    bool GetUserBackfaceFlag() const { return m_UserBackfaceMode; }
    CullMode GetForcedCullMode() const { return m_ForcedCullMode; }
    bool IsStateChanged() const { return m_StateChanged; }
    bool IsInsideFrame() const { return m_FrameActive; }
    void ClearStateChanged() { m_StateChanged = false; }
    FrameTimingManager* GetFrameTimingManager() const { return m_FrameTimingManager; }
    GeometryJobSyncPoint GetGeometryJobSyncPoint() const { return m_GeometryJobSyncPoint; }
    void SetGeometryJobSyncPoint(GeometryJobSyncPoint point) { m_GeometryJobSyncPoint = point; }
    // Where a threaded client waits for the previous present: 0 at frame begin, 1 at frame end.
    int32_t GetPresentWaitMode() const { return m_PresentWaitMode; }
    void SetPresentWaitMode(int32_t mode) { m_PresentWaitMode = mode; }
    // Per-frame temporary memory, freed by BeginGeometryJobFrame.
    void* AllocateFrameTemporary(size_t size);
    size_t GetFrameTemporaryCount() const { return m_FrameTemporaries.size(); }

    // Whether buffers may stay mapped across a frame: the device supports it, is not lost, and
    // nothing (a capture, a threaded client waiting on its worker) holds it back.
    bool AllowsPreMappedBuffers() const
    {
        return m_SupportsPreMappedBuffers && !m_IsLost && !m_PreMappedBuffersBlocked;
    }
    void SetSupportsPreMappedBuffers(bool supports) { m_SupportsPreMappedBuffers = supports; }
    void SetLost(bool lost) { m_IsLost = lost; }
    // The device can draw: it is not lost.
    bool IsValidState() const { return !m_IsLost; }
    void SetPreMappedBuffersBlocked(bool blocked) { m_PreMappedBuffersBlocked = blocked; }
    // Called with the device and the frame event on the device's thread.
    FrameCallbackArray& GetFrameCallbacks() { return m_FrameCallbacks; }
    void SendFrameEvent(int32_t event) { m_FrameCallbacks.Invoke(*this, event); }
    // Called just before the device goes away, while buffers can still be released.
    CallbackArray<GfxDevice&>& GetShutdownCallbacks() { return m_ShutdownCallbacks; }

protected:
    explicit GfxDevice(MemLabelId label = kMemGfxDevice);
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
    // Runs the shutdown callbacks; a concrete device calls it first in its destructor.
    void NotifyShutdown() { m_ShutdownCallbacks.Invoke(*this); }
    void SetRenderer(int32_t renderer) { m_Renderer = renderer; }
    // The common state a real device's frames and start-up set.
    void SetInsideFrame(bool inside) { m_FrameActive = inside; }
    void MarkStateChanged() { m_StateChanged = true; }
    // The statistics of the ranges' draws: one draw call each, their vertices and primitives.
    void CountDrawRanges(const DrawBuffersRange* ranges, int32_t rangeCount);
    // The view, inverse view, device projection and view-projection built-ins, and the world,
    // projection and world-view matrices, back to identity with the world-view product current; the
    // built-in parameters count as changed (the threaded client's InvalidateState).
    void ResetTransformMatrices();
    void SetUserBackfaceFlag(bool enable) { m_UserBackfaceMode = enable; }
    void SetForcedCullModeValue(CullMode mode) { m_ForcedCullMode = mode; }
    void SetThreadable(bool threadable) { m_IsThreadable = threadable; }
    // Makes the device's kind of dynamic vertex buffer on first use (GetDynamicVBO).
    using DynamicVBOFactory = DynamicVBO* (*)(GfxDevice& device);
    void SetDynamicVBOFactory(DynamicVBOFactory factory) { m_DynamicVBOFactory = factory; }
    ImmediateModeState& GetImmediateState() { return *m_Immediate; }
    // The callbacks AddPendingCallback registered, in order.
    const dynamic_array<GfxRenderThreadCallback>& GetPendingCallbacks() const { return m_PendingCallbacks; }
    // Another device's default vertex buffers as this one's (kinds 0 and 1), for GetDefaultVertexBuffer
    // to hand out when the capabilities fix them.
    void AdoptDefaultVertexBuffers(GfxBuffer* kind0, GfxBuffer* kind1)
    {
        m_DefaultVertexBuffers[0] = kind0;
        m_DefaultVertexBuffers[1] = kind1;
    }

private:
    struct DynamicBatchState
    {
        double startTime = 0.0;
        GfxPrimitiveType topology = GfxPrimitiveType::Triangles;
        uint32_t shaderChannels = 0;
        uint32_t channelMask = 0;
        uint32_t vertexStride = 0;
        VertexDeclaration* declaration = nullptr;
        size_t vertexCapacity = 0;
        size_t indexCapacity = 0;
        uint32_t verticesWritten = 0;
        uint32_t indicesWritten = 0;
        uint32_t sourceIndices = 0; // as the meshes gave them (quads before their expansion)
        uint32_t meshes = 0;
        uint8_t* vertexWrite = nullptr;
        uint16_t* indexWrite = nullptr;
        // The last mesh's layout and flags resolved; the meshes of a batch mostly share them.
        BatchTransformPlan plan;
        bool chunkGranted = false;
    };
    // The built-in parameters as a fresh saved state has them, the caller's matrices and their
    // products identity.
    void InitBuiltinState();
    // The pass state's label and the input attachments' property IDs.
    void InitRenderPasses();
    bool ValidateRenderPass(const RenderPassSetup& setup) const;
    template <class Index> GfxBuffer* CreateQuadIndexBuffer(uint32_t quadCount);
    RenderSurfaceHandle CreateSurface(bool color, TextureID texture, int32_t width, int32_t height, int32_t samples,
                                      int32_t depth, int32_t mipLimit, TextureDimension dim, int32_t depthFormat,
                                      uint32_t flags);

    StereoSupportExt m_Stereo;
    MemLabelId m_MemoryLabel;
    // Built-in parameters: the device projection, view, inverse view and view-projection are
    // built-in matrices 0 to 3.
    bool m_BuiltinParamsChanged = true;
    Vector4f m_BuiltinVectors[kShaderVecCount];
    Matrix4x4f m_BuiltinMatrices[kShaderMatCount];
    Matrix4x4f m_BuiltinObjectMatrices[kBuiltinObjectMatrixSlots];
    uint32_t m_MatrixChangedBits = 0; // GfxMatrixChangedBits
    uint8_t m_VertexLightKind : 5 = 0;  // VertexLightKind
    // The caller's matrices.
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable bool m_WorldViewChanged = true;
    // Render-state values.
    bool m_FrameActive = false;
    int32_t m_CurrentCubeFace = -1;
    int32_t m_CurrentMipLevel = 0;
    int32_t m_CurrentDepthSlice = 0;
    int32_t m_StereoRenderMode = 0;
    int32_t m_SinglePassStereo = 3;
    uint32_t m_StereoEyeMask = kStereoEyeMaskBoth;
    bool m_InvertProjectionMatrix = false;
    bool m_UserBackfaceMode = false;
    CullMode m_ForcedCullMode = CullMode::Unknown;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    bool m_StateChanged = true;
    // Statistics: the current frame's record and a saved copy.
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    // Default vertex buffers (kinds 0 and 1) and the quad index buffers.
    GfxBuffer* m_DefaultVertexBuffers[2] = {nullptr, nullptr};
    GfxBuffer* m_QuadIndexBuffer16 = nullptr;
    GfxBuffer* m_QuadIndexBuffer32 = nullptr;
    uint32_t m_QuadIndexBuffer32Quads = 0;
    uint32_t m_StencilRefBits = 0;
    uint32_t m_InstanceCount = 0;
    int32_t m_Renderer = 0;
    uint32_t m_DeviceSerial = 0;
    int32_t m_MaxBufferedFrames = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr; // owned copies (SetBackBufferSurfaces)
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    uint32_t m_BackBufferChanges = 0;
    ImmediateModeState* m_Immediate = nullptr; // owned
    FrameTimingManager* m_FrameTimingManager = nullptr;
    dynamic_array<void*> m_FrameTemporaries;
    int32_t m_CurrentSubPass = -1;
    RenderPassState m_RenderPass;
    int32_t m_InputAttachmentPropertyIDs[kMaxRenderPassIndices];
    std::atomic<DynamicVBO*> m_DynamicVBO{nullptr}; // owned; written once under the process-wide lock
    DynamicVBOFactory m_DynamicVBOFactory = nullptr;
    dynamic_array<GfxRenderThreadCallback> m_PendingCallbacks;
    GfxBufferListNode m_RegisteredBuffers; // links to itself when empty
    dynamic_array<TextureID> m_OwnedTextureIDs;
    GeometryJobSyncPoint m_GeometryJobSyncPoint = GeometryJobSyncPoint::AfterScriptUpdate;
    int32_t m_PresentWaitMode = 0;
    DynamicBatchState m_Batch;
    VertexDeclarationMRUCache m_VertexDeclarationCaches[kVertexDeclarationCacheCount];
    bool m_IsThreadable = false;
    // Pre-mapped buffer checks and the frame and shutdown callbacks of the buffer pools.
    FrameCallbackArray m_FrameCallbacks;
    CallbackArray<GfxDevice&> m_ShutdownCallbacks;
    bool m_SupportsPreMappedBuffers = false;
    bool m_IsLost = false;
    bool m_PreMappedBuffersBlocked = false;
};
