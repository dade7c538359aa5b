#pragma once
// The graphics device that runs every device operation on OpenGL ES (and desktop GL levels through
// the same code). This file holds the object, its start-up and destruction, frames and presenting,
// context switches and thread ownership, the plug-in hooks and the CPU-side GPU fences over the
// buffer pool's frames. Buffers take pooled GL storage (BufferGLES.h); vertex layouts come from its
// declaration cache. One thread at a time: the main thread during creation and destruction, then
// the owner of the GL context (the graphics worker when threaded).
#include "Runtime/Allocator/LabelAllocator.h"
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/extensions/ISinglePassStereoImpl.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BlendStateGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/FrameBufferGLES.h"
#include "Runtime/GfxDeviceGLES/TextureLoaderGLES.h"
#include "Runtime/GfxDeviceGLES/VertexDeclarationGLES.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class BufferGLES;
struct ComputeRecordGLES;
class GlslGpuProgramGLES;

class alignas(64) GfxDeviceGLES : public GfxThreadableDevice, public ISinglePassStereoImpl, private FramebufferHooksGLES
{
public:
    // The value of SetActiveContext that names the master context (the one current at start-up).
    static constexpr uintptr_t kMasterContext = 1;

    explicit GfxDeviceGLES(MemLabelId label = kMemGfxDevice);
    // The plug-in "shutdown" event goes before any GL object.
    ~GfxDeviceGLES() override;

    // The start-up, in a fixed order: platform context, API layer and capability probe, master
    // context, default states, shared buffers, then the plug-in "initialize" event. Always true.
    virtual bool Init(GLContextLevel level);

    // --- lifetime, hooks and frames ---
    void InvalidateState() override;
    void BeforePluginRender() override;
    void AfterPluginRender() override;
    int32_t GetDeviceLevel() const override;
    void BlendBarrier() override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValid() const override;
    bool HandleInvalidState() override;
    void Flush() override;
    void FinishRendering() override;
    // No locks: context ownership, handed over through these two, is the synchronisation.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void SetActiveContext(void* context) override;
    bool SetActiveDisplay(int32_t display) override;
    bool HasGPUFencePassed(uint64_t fence) override;
    // The value a GPU fence stores: the buffer pool's current frame.
    uint64_t GetGPUFenceValue() const;
    // Stores GetGPUFenceValue in the fence record.
    void CreateGPUFence(GPUFence* fence) override;
    // As CreateGPUFence: the device only assigns fence values and never waits.
    void InsertGPUFence(GPUFence* fence, int32_t a, uint32_t b) override;

    // --- render state (kept in the state record) ---
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    // Blend states carry their GL values (BlendStateGLES); the other kinds are the common ones.
    DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    // The common kinds' count and this device's own blend states.
    size_t GetStateObjectCount() const override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetStencilReference(int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode mode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override;
    void SetNegativeScaleFlip(bool enable) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;

    // --- programs, textures and surfaces ---
    void SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override;
    void ApplyPropertySheet(const ShaderPropertySheet& sheet) override;
    bool HasActiveProgramStage(ShaderStage stage) override;
    void DestroyGpuProgram(GpuProgram* program) override;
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
    bool SupportsTextureStreaming() const override;
    // Textures made by the loader (TextureLoaderGLES.h) on the thread that creates the resource or
    // copies its pixels, while the device's thread goes on; the commit, on the device's thread,
    // takes the texture under its ID. A format the loader cannot make has its pixels copied and
    // uploaded at the commit. Creation and copy: any thread while the device lives.
    bool SupportsAsyncTextureResources() const override;
    TextureAsyncResource* CreateTextureAsyncResource(const TextureUploadItem& item) override;
    bool BeginTextureAsyncResourceUpload(TextureAsyncResource* resource, TextureAsyncUploadHandle** handle) override;
    void UploadTextureAsyncResource(TextureAsyncUploadHandle* handle, const TextureUploadItem& item) override;
    void EndTextureAsyncResourceUpload(TextureAsyncUploadHandle* handle) override;
    void CommitAsyncResourceUpload(TextureID texture, TextureAsyncResource* resource) override;
    // --- textures (GfxDeviceGLESTextures.cpp) ---
    void UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width, int32_t height,
                              int32_t sliceCount, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const void* data, size_t faceSize, int32_t size, int32_t cubeCount,
                                int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void RegisterNativeTexture(TextureID texture, void* nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                            int32_t destinationElement, int32_t destinationMip) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                           int32_t sourceY, int32_t width, int32_t height, TextureID destination,
                           int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                           int32_t destinationY) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    // Texture regions read into a pixel-pack buffer with a GL fence, copied out once the fence passed
    // (AsyncReadbackGLES.cpp); compute buffer ranges through a GPU copy into a staging buffer.
    AsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(AsyncReadbackData*& data) override;
    void RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request) override;
    void UpdateAsyncReadback(AsyncReadbackData* data, bool wait) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    // updateDescription is a GfxPluginTextureUpdate.
    void IssuePluginCustomTextureUpdate(GfxPluginEventFunc callback, void* updateDescription) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderTargetCount() const override;
    size_t GetRenderSurfaceSize(bool color, RenderSurfaceBase* surface) const override;
    bool CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t flags) override;
    bool CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurface(RenderSurfaceBase* surface) override;
    // Stores the surface again at ceil(width x scaleX) by ceil(height x scaleY) (scale 1 restores);
    // width and height stay the logical size, the scaled ones record the stored size.
    void SetRenderSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY) override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, ImageReference& image) override;
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                    int32_t destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle secondary, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;

    // --- buffers, declarations and draws ---
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void SetBufferData(GfxBuffer* buffer, const void* data, size_t size) override;
    // Storage taken from the buffer pool on the device's thread (where the device answers as the
    // real one and has its loader), filled by the loader's thread (TextureLoaderGLES.h) and taken
    // by the buffer at the commit. Only the static vertex and index kinds; others are refused.
    // Filling: any thread while the device lives.
    BufferAsyncResource* CreateBufferAsyncResource(const GfxBufferDesc& desc) override;
    bool FillBufferAsyncResource(BufferAsyncResource* resource, const void* data) override;
    bool IsBufferAsyncResourcePending(const BufferAsyncResource* resource) const override;
    bool CommitBufferAsyncResource(GfxBuffer* buffer, BufferAsyncResource* resource) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void ReleaseBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                             const uint32_t* strides, int32_t streamCount, GfxBuffer* argumentsBuffer,
                             uint32_t argumentsOffset, VertexDeclaration* declaration) override;
    void BeforeDrawCall() override;
    void DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, uint32_t instanceCount) override;
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                               uint32_t instanceCount) override;
    // The per-record loop of a buffer draw, once per eye pass (doubleInstances: both eyes at once).
    void DrawStereoBuffers(GfxBuffer* indexBuffer, uint32_t indexFormat, GfxBuffer* const* vertexBuffers,
                           const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                           int32_t rangeCount, VertexDeclaration* declaration, uint32_t maxVertices,
                           bool doubleInstances);

    // --- compute buffers, images and random-write targets (GfxDeviceGLESCompute.cpp) ---
    // Without compute shaders no buffer is a compute buffer, so every operation finds nothing.
    // Every shader write is stamped with a barrier serial; uses mark barrier bits pending, and only
    // CPU reads and writes and counter moves issue a barrier at once.
    void SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(ComputeBufferID* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(ComputeBufferID* buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID* source, ComputeBufferID* destination,
                                uint32_t destinationOffset) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    // The compute buffer of the ID; null for 0 and unknown IDs.
    BufferGLES* FindComputeBuffer(uint32_t bufferID) const;
    // Binds the texture for shader writes at the image unit (an sRGB texture through one linear
    // view made at its first bind).
    void BindImageTexture(TextureID texture, int32_t unit, int32_t level);
    // The binding code: kComputeBindNothing, kComputeBindSampledBit | unit (a buffer texture
    // sampled), kComputeBindImageBit | unit (a buffer texture as an image), else a storage
    // binding. The counter pair (binding, byte offset in the counter block) is ignored when either
    // is negative.
    static constexpr uint32_t kComputeBindNothing = 0x7FFFFFFF;
    static constexpr uint32_t kComputeBindSampledBit = 0x80000000u;
    static constexpr uint32_t kComputeBindImageBit = 0x40000000u;
    void BindComputeBuffer(uint32_t bufferID, uint32_t code, int32_t counterBinding, int32_t counterOffset,
                           bool markRendered, bool markWritten);
    static constexpr int32_t kRandomWriteTargetCount = 8;
    int32_t GetRandomWriteMaxIndex() const { return m_RandomWriteMaxIndex; }
    const DataBufferGLES* GetCounterBlock() const { return m_CounterBuffer; }
    // The buffer whose counter the block holds at byte offset 4 x slot; null when none.
    const BufferGLES* GetCounterSlot(int32_t slot) const { return m_ComputeBufferSlots[slot]; }
    uint32_t GetRandomWriteTexture(int32_t index) const { return m_RandomWriteTextures[index]; }
    uint32_t GetRandomWriteBuffer(int32_t index) const { return m_RandomWriteBuffers[index]; }

    // --- compute programs and dispatch (GfxDeviceGLESComputePrograms.cpp) ---
    // Programs from GLSL ES compute text, only with compute support. Constant-buffer storage comes
    // from the pool; a dirty upload of storage the GPU may still read takes fresh storage instead of
    // waiting. A dispatch binds the program and issues the pending barriers of the dispatch mask.
    ComputeProgram* CreateComputeProgram(const void* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void ResolveComputeProgramResources(ComputeProgram* program, ComputeShaderKernel* kernel,
                                        ComputeShaderCBList* constantBuffers, ComputeShaderParamList* values,
                                        bool resourcesPresent) override;
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, uint64_t* outIDs) override;
    void DestroyComputeConstantBuffers(int32_t count, uint64_t* ids) override;
    // A 1 x n parameter (a vector as reflected) is set as an n-wide vector; array size 0 is one element.
    void SetComputeUniform(ComputeProgram* program, const ComputeShaderParam& parameter, size_t size,
                           const void* data) override;
    void UploadComputeConstants(int32_t count, const uint64_t* handles, uint32_t dirtyMask, size_t dataSize,
                                const void* data, const uint32_t* sizes, const uint32_t* offsets,
                                const int32_t* bindPoints) override;
    void SetComputeResources(const ComputeProgramResources& resources) override;
    void DispatchCompute(ComputeProgram* program, int32_t groupsX, int32_t groupsY, int32_t groupsZ) override;
    void DispatchComputeIndirect(ComputeProgram* program, ComputeBufferID* arguments, uint32_t offset) override;
    // The storage behind a constant-buffer handle; null for handles the device does not hold.
    const DataBufferGLES* FindComputeConstantBuffer(uint64_t handle) const;
    size_t GetComputeConstantBufferCount() const { return m_ComputeConstantBuffers.size(); }

    // --- render targets, resolves and read-backs (GfxDeviceGLESTargets.cpp) ---
    void SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void ResolveDepthSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void SetDrawBuffers(int32_t rightEye) override;
    // Another surface shares the surface's GL texture under the ID (0: only counted).
    void RegisterRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID texture);
    void DiscardRenderSurfaceContents(RenderSurfaceBase* surface);
    // Drops the bound target's depth and stencil (never its colours) where GL can.
    void InvalidateActiveRenderTarget();
    // The back buffer as RGBA8, top row first; false when it has no size.
    bool ReadBackBufferRGBA8(dynamic_array<uint8_t>& pixels, int32_t& width, int32_t& height);
    uint32_t GetRenderTargetChangeCount() const { return m_RenderTargetChanges; }

    // --- program binding, constant buffers and built-in matrices (GfxDeviceGLESPrograms.cpp) ---
    void SetShadersWorker(GpuProgram* const programs[kShaderStageCount],
                          const GpuProgramParameters* const parameters[kShaderStageCount],
                          const uint8_t* const parameterValues[kShaderStageCount]) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetStereoConstantBuffers(uint32_t leftBuffer, uint32_t rightBuffer, uint32_t combinedBuffer,
                                  size_t size) override;
    // The instancing batcher's buffers: an update registers the key's record with the data; a rebind
    // remaps each old key's binding to its new key, and the next draws take the program variant whose
    // instancing arrays fill the new buffers (the first variant for the program's own keys).
    void UpdateConstantBuffer(uint64_t bufferID, const void* data, size_t size) override;
    void SetConstantBuffers(const uint64_t* bufferIDs, const uint64_t* bindings, int32_t count,
                            ShaderStage stage) override;
    // The record index of the key's constant buffer (made when absent), with the data copied in.
    uint32_t RegisterConstantBuffer(uint64_t key, const void* data, size_t size);
    // Each new key's record takes its old key's binding; the instancing array size is kept for the
    // next draws' variant selection.
    void RemapConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int32_t count,
                              uint32_t instancingArraySize);
    void AfterDrawCall();
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_Program; }
    uint32_t GetParameterStamp() const { return m_ParameterStamp; }

    // --- single-pass stereo (ISinglePassStereoImpl) ---
    void ApplyViewport(const RectInt& rect) override;
    void EnableScissor() override;
    void ApplyScissorRect(const RectInt& rect) override;
    void BindEyeConstantBuffers(int32_t eye, bool onlyIfChanged) override;
    void CreateConstantBuffer(int32_t index, const char* name, size_t size, const void* data) override;
    void ReplaceConstantBuffer(int32_t index, const void* data) override;
    void WriteConstantBuffer64(int32_t index, uint32_t offset, const void* data) override;
    void WriteConstantBuffer16(int32_t index, uint32_t offset, const void* data) override;
    void DrawPending(bool doubleInstances) override;
    // The current program's view, inverse view, projection and view-projection built-ins from eye 0's
    // or 1's stereo matrices.
    void WriteEyeBuiltinMatrices(int32_t eye);

    // --- the device's own ---
    ApiGLES& GetApi() { return m_Api; }
    DeviceStateGLES& GetState() { return m_State; }
    GLESContextHandle GetMasterContext() const { return m_MasterContext; }
    // glMemoryBarrier where the level and the probe allow it (ES 3.1 and later); null otherwise.
    void (*GetMemoryBarrierCall() const)(uint32_t bits);
    // Flushes the barrier tracker with that call.
    void FlushMemoryBarriers();
    uint32_t GetFrameCount() const { return m_Frames; }

    // The framebuffer states of the contexts the device has rendered with.
    FramebufferTableGLES& GetFramebuffers() { return m_Framebuffers; }
    FramebufferStateGLES& GetFramebufferState() { return m_Framebuffers.GetCurrentState(); }

private:
    // The main display's context draws into its back-buffer framebuffer object; other contexts
    // into their own default framebuffer.
    ContextBoundName DisplayFramebufferFor(GLESContextHandle context) const;
    // Gives the current context's framebuffer state the device's back-buffer records.
    void RefreshBackBuffer();
    // The main display's rebuilt surface as the back buffer: its size, and its framebuffer in its context.
    void TakeMainDisplaySurface();
    // The pending mip list: render textures whose mips are regenerated before their next use.
    void OnTargetApplied(const RenderTargetSetup& bound) override;
    void OnSurfaceDestroyed(const RenderSurfaceBase* surface) override;
    bool ClearWithState(bool color, bool depth, bool stencil, const float colour[4], int32_t stencilValue,
                        uint32_t targetCount, float depthValue) override;
    void DrainPendingMips();
    void AssignRenderSurfaceTextureID(RenderSurfaceBase* surface);
    bool CreateSurfaceWithFormat(RenderSurfaceBase* surface, int32_t graphicsFormat);
    // GL's sRGB writes: on when asked for and the bound targets allow them.
    void ApplySRGBWrite();
    void CountBufferUpload(const GfxBuffer& buffer, size_t bytes);
    uint32_t CurrentChannelMask() const;
    void CheckGeometryTopology(GfxPrimitiveType topology);
    // The buffer draw the stereo support's DrawPending runs.
    struct PendingDrawGLES
    {
        GfxBuffer* indexBuffer = nullptr;
        uint32_t indexFormat = 0;
        GfxBuffer* const* vertexBuffers = nullptr;
        const uint32_t* strides = nullptr;
        int32_t streamCount = 0;
        const DrawBuffersRange* ranges = nullptr;
        int32_t rangeCount = 0;
        VertexDeclaration* declaration = nullptr;
        uint32_t maxVertices = 0;
    };
    PendingDrawGLES m_PendingDraw;

public:
    size_t GetPendingMipCount() const { return m_PendingMips.size(); }

private:
    // The upload of every dimension: layers (faces, slices) of mip chains, layerStride apart.
    void UploadTextureLayers(TextureID texture, uint32_t target, int32_t format, const void* data, size_t dataSize,
                             size_t layerStride, int32_t width, int32_t height, int32_t depth, int32_t mipCount);
    // The format's channel swizzle on the texture bound to target, where it takes one.
    void ApplyFormatSwizzle(uint32_t target, int32_t format, int32_t uploadFormat);
    struct AsyncTextureGLES;
    // The item's texture made by the loader, or its pixels copied for the commit; false when the
    // item has no pixels for its chain.
    bool FillAsyncTexture(AsyncTextureGLES& resource, const TextureUploadItem& item);
    void TakeLoadedTexture(TextureID texture, AsyncTextureGLES& resource);
    // Stops the loader and deletes the textures it made that were never committed.
    void DiscardAsyncTextures();
    struct AsyncBufferGLES;
    // Gives back to the pool the storage set aside and never committed (after the loader stopped).
    void DiscardAsyncBuffers();
    // The record of an ID with a GL name of the target, made fresh when it was made with another.
    TextureRecordGLES* PrepareTextureRecord(TextureID texture, uint32_t target);
    // A debug label of the object kind (ObjectLabelKind) where the context has labels.
    void LabelObject(int32_t kind, uint32_t name, const char* text);
    // The two records of a copy, or false with the copy's error reported.
    bool FindCopyRecords(TextureID source, TextureID destination, const TextureRecordGLES*& from,
                         const TextureRecordGLES*& to);

    void CreateDefaultStateObjects();
    void ApplyFrontFace();
    void ReportUnsupportedOnce(int32_t operation, const char* name);

    // GL is reached only through m_Api, which caches what GL has bound; m_State filters redundant
    // changes above that.
    ApiGLES m_Api;
    DeviceStateGLES m_State;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    FramebufferTableGLES m_Framebuffers;
    dynamic_array<RenderSurfaceBase*> m_PendingMips;
    GLESContextHandle m_MasterContext = kInvalidContext;
    GLESContextHandle m_ActiveContext = kInvalidContext;
    // Compute buffers join the table when their data is first set and leave it on release.
    void RegisterComputeBuffer(BufferGLES& buffer);
    void UnregisterComputeBuffer(BufferGLES& buffer);
    // The random-write entries, bound before each draw where shaders write.
    void BindRandomWriteTargets();
    void MoveCounterIntoBlock(BufferGLES& buffer, ComputeRecordGLES& record, int32_t binding, int32_t offset);
    BufferGLES* m_ComputeBufferSlots[256] = {};
    DataBufferGLES* m_CounterBuffer = nullptr; // the counter block, made by the first counter bind
    using ComputeBufferTableGLES = std::map<uint32_t, BufferGLES*, std::less<uint32_t>,
                                            LabelAllocator<std::pair<const uint32_t, BufferGLES*>>>;
    ComputeBufferTableGLES m_ComputeBuffers{std::less<uint32_t>(), ComputeBufferTableGLES::allocator_type(kMemGfxDevice)};
    // Binds the program and issues the pending barriers of a dispatch; false for a null handle.
    bool PrepareDispatch(ComputeProgram* program);
    void ReleaseComputeConstantBuffers();
    using ComputeConstantTableGLES = std::map<uint32_t, DataBufferGLES*, std::less<uint32_t>,
                                              LabelAllocator<std::pair<const uint32_t, DataBufferGLES*>>>;
    ComputeConstantTableGLES m_ComputeConstantBuffers{std::less<uint32_t>(),
                                                      ComputeConstantTableGLES::allocator_type(kMemGfxDevice)};
    uint32_t m_LastComputeConstantBufferID = 0;
    int32_t m_RandomWriteMaxIndex = -1;
    uint32_t m_RandomWriteTextures[kRandomWriteTargetCount] = {};
    uint32_t m_RandomWriteBuffers[kRandomWriteTargetCount] = {};
    // The threaded client makes buffers on its own thread while the worker releases them.
    Mutex m_BuffersMutex;
    dynamic_array<BufferGLES*> m_Buffers; // guarded by m_BuffersMutex
    TextureLoaderGLES m_TextureLoader;
    // Asynchronous textures and buffers made and not committed, deleted with the device: creation
    // runs on other threads.
    Mutex m_AsyncResourcesMutex;
    dynamic_array<AsyncTextureGLES*> m_AsyncTextures{kMemGfxDevice}; // guarded by m_AsyncResourcesMutex
    dynamic_array<AsyncBufferGLES*> m_AsyncBuffers{kMemGfxDevice};   // guarded by m_AsyncResourcesMutex
    const DeviceDepthState* m_DefaultDepthState = nullptr;
    const DeviceBlendState* m_DefaultBlendState = nullptr;
    dynamic_array<BlendStateGLES*> m_BlendStatesGLES{kMemGfxDevice};
    const DeviceRasterState* m_RequestedRasterState = nullptr; // before bias and forced culling
    uint32_t m_MainDisplayChanges = 0; // the surface changes the back buffer follows
    RenderSurfaceGLES m_BackBufferColorRecord{};
    RenderSurfaceGLES m_BackBufferDepthRecord{};
    void WriteBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix);
    GlslGpuProgramGLES* m_Program = nullptr;
    const GpuProgramParams* m_ProgramParams = nullptr;
    // The bound parameters' built-in object matrices (GpuProgramParams::GetBuiltinMatrixMask).
    uint32_t m_BuiltinMask = 0;
    uint32_t m_ParameterStamp = 0;
    uint32_t m_InstancingArraySize = 0;
    uint32_t m_BuiltinChanges = 0; // GfxMatrixChangedBits and the program binding's own
    bool m_MatricesDirty = true;
    // The world matrix the last draw sent to the current program (while m_MatricesDirty stays
    // false): the same bits set again leave nothing to send.
    Matrix4x4f m_SentWorldMatrix;
    bool m_SentWorldMatrixValid = false;
    uint32_t m_StereoConstantSlots[2] = {ConstantBufferSetGLES::kNotFound, ConstantBufferSetGLES::kNotFound};
    uint64_t m_ReportedUnsupported = 0; // one bit per operation reported
    // OpenGL ES measures no frame times: the plain manager, which reports none.
    FrameTimingManager m_FrameTiming;
    uint32_t m_Frames = 0;
    uint32_t m_RenderTargetChanges = 0;
    bool m_TargetForbidsSRGB = false;
    bool m_ReportedTopologyMismatch = false;
    bool m_SRGBWrite = false;
    bool m_Initialized = false;
};

// The creator the player registers for "OpenGL ES 2" (8), "OpenGL ES 3" (11) and "OpenGL Core"
// (17): the level from the renderer and the platform's chosen API, a device started at it; null
// when the start-up fails.
GfxDevice* CreateGfxDeviceGLES(int32_t renderer);
