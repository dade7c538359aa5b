#pragma once
// The Metal device: GfxDeviceMetalBase holds the command context, the lazy render passes and the
// placeholder operations; GfxDeviceMetal, the only class made, adds frames under the frame
// semaphore, the scratch buffers and the back-buffer records. CreateGfxDeviceMetal makes it for
// renderer 16 over the platform's Metal device (the stand-in here); plugins get event 0 when it is
// built and event 1 when it goes. The threaded client sits in front of it unchanged.
//
// Threads: the real device's owner (GfxDeviceSetup.h); completion handlers only publish the
// completed frame index and signal the semaphore.
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDeviceMetal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDeviceMetal/MetalBlitter.h"
#include "Runtime/GfxDeviceMetal/MetalCommandContext.h"
#include "Runtime/GfxDeviceMetal/MetalDepthStencilCache.h"
#include "Runtime/GfxDeviceMetal/MetalFormatSets.h"
#include "Runtime/GfxDeviceMetal/MetalPipelineStates.h"
#include "Runtime/GfxDeviceMetal/MetalTextureCopies.h"
#include "Runtime/GfxDeviceMetal/MetalTextureBindings.h"
#include "Runtime/GfxDeviceMetal/RenderSurfaceMetal.h"
#include "Runtime/GfxDeviceMetal/TexturesMetal.h"
#include "Runtime/GfxDeviceMetal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/GfxStateKeepingDevice.h"
#include "Runtime/GfxDevice/extensions/ISinglePassStereoImpl.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/ThreadPrimitives/CappedSemaphore.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class MTLDepthStencilState;
class BufferMetal;
class GpuProgramMetal;
class MTLDevice;
class MTLRenderCommandEncoder;
class MTLRenderPassDescriptor;
class MTLRenderPipelineState;
class DynamicVBOScratchMemory;
class MetalHeapAllocator;
class MetalScratchBuffer;
class MemoryPool;
struct GPUFence;

class GfxDeviceMetalBase : public GfxStateKeepingDevice
{
public:
    explicit GfxDeviceMetalBase(MemLabelId label = kMemGfxDevice);
    ~GfxDeviceMetalBase() override;

    // Placeholders the full device replaces: each reports its error and does nothing else.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void SetBufferData(GfxBuffer* buffer, const void* data, size_t size) override;
    void ReleaseBuffer(GfxBuffer* buffer) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;

    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode mode) override;
    void SetNegativeScaleFlip(bool enable) override;
    void SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override;
    void ApplyPropertySheet(const ShaderPropertySheet& sheet) override;
    bool HasActiveProgramStage(ShaderStage stage) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                             const uint32_t* strides, int32_t streamCount, GfxBuffer* argumentsBuffer,
                             uint32_t argumentsOffset, VertexDeclaration* declaration) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderTargetCount() const override;
    size_t GetRenderSurfaceSize(bool color, RenderSurfaceBase* surface) const override;
    bool CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t flags) override;
    bool CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat) override;
    // The surface's textures, its texture ID's record and its heaps go.
    void DestroyRenderSurface(RenderSurfaceBase* surface) override;
    // ScaleSurface for a dynamically scalable surface while the capabilities offer dynamic
    // resolution; the screen's surfaces keep their size.
    void SetRenderSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY) override;
    // The render flags word; the single-sampled bit is dropped for a bound target's texture on a
    // device without store-and-resolve.
    void SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags);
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
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void FinishRendering() override;
    bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, ImageReference& image) override;
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                    int32_t destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle secondary, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    void BeforeDrawCall() override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    void BeginRenderPassImpl(const RenderPassSetup& setup) override;
    void NextSubPassImpl() override;
    void EndRenderPassImpl() override;
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    void SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void Flush() override;
    void CreateGPUFence(GPUFence* fence) override;
    bool HasGPUFencePassed(uint64_t fence) override;

    // --- the Metal device's own operations ---
    // With splitting on: commits now, or after the open render pass.
    virtual void CommitIfSplittingCommandBuffers();
    // Ends the open pass keeping the targets, then commits with the wait asked for.
    void FlushAndWait(MetalCommitWait wait);
    void BeginDebugGroup(const char* name) { m_Context.PushDebugGroup(name); }
    void EndDebugGroup() { m_Context.PopDebugGroup(); }
    // The surface's contents are not needed: its next use does not load them and, when it is a
    // current target, the open set does not store them.
    void DiscardRenderSurfaceContents(RenderSurfaceBase* surface);

    // --- render passes ---
    // Ends the open pass (a pending clear with no pass is performed first); without keepTargets
    // the back buffer becomes the target again.
    void EndCurrentRenderPass(bool keepTargets);
    // A new descriptor (one reference) for the current set and pending clear; the clear is taken.
    MTLRenderPassDescriptor* BuildRenderPassDescriptor();
    void EnsureRenderPass();
    // Takes the descriptor's reference; null: only re-applies the encoder's state.
    void BeginRenderPassWithDescriptor(MTLRenderPassDescriptor* descriptor);
    // Clear values: count colours and one depth-stencil value, or null for zeros.
    void SwitchRenderTargets(const RenderTargetSetup& set, const ColorRGBAf* clearColors, uint32_t clearColorCount,
                             const RenderPassClearValue* depthClear);
    void MarkAttachmentsDontCare(const RenderSurfaceBase* surface);
    void PerformInitialClear(RenderSurfaceMetal* surface);
    void SetBackBufferTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth);

    MetalCommandContext& GetCommandContext() { return m_Context; }
    int32_t GetDefaultDepthFormat() const { return m_DefaultDepthFormat; }
    uint32_t GetRenderTargetChangeCount() const { return m_RenderTargetChanges; }

protected:
    RenderSurfaceMetal m_BackBufferColorRecord{};
    RenderSurfaceMetal m_BackBufferDepthRecord{};
    MetalCommandContext m_Context;
    // The canonical states set last; the draw builds its pipeline and depth-stencil state from them.
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    uint32_t m_StencilReference = 0;
    bool m_NegativeScaleFlip = false;

private:
    void ApplyViewport();
    void ApplyScissor();
    void ResetViewportAndScissor(const RenderSurfaceBase* surface);
    void GenerateTargetMips();
    void AddColorAttachment(MTLRenderPassDescriptor& pass, uint32_t index);
    void AddDepthAttachments(MTLRenderPassDescriptor& pass);

    int32_t m_DefaultDepthFormat = 0;
    uint32_t m_RenderTargetChanges = 0;
};

class GfxDeviceMetal : public GfxDeviceMetalBase, public ISinglePassStereoImpl
{
public:
    explicit GfxDeviceMetal(MemLabelId label = kMemGfxDevice);
    ~GfxDeviceMetal() override;

    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void FinishRendering() override;
    // With a render encoder open the clear is drawn into its pass (ClearWithDraw); otherwise the
    // open pass ends and the next pass's load actions perform it.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    // The internal clear programs ("Hidden/InternalClearMetal") and their parameters, made on the
    // first drawn clear; a program that fails to compile is not kept and is tried again next time.
    struct InternalClearShader
    {
        GpuProgramMetal* vertex = nullptr;
        GpuProgramMetal* fragment = nullptr;
        GpuProgramParameters* vertexParameters = nullptr;
        GpuProgramParameters* fragmentParameters = nullptr;
    };
    // True when both clear programs exist.
    bool CreateInternalClearShader();
    const InternalClearShader& GetInternalClearShader() const { return m_ClearShader; }
    // A quad over the whole target on the far plane, writing only what the flags ask for (depth at
    // the far plane, stencil 0); the device's states, programs, constants, wireframe flag and
    // matrices are as they were afterwards.
    void ClearWithDraw(uint32_t clearFlags, const ColorRGBAf& color);
    // The drawn copies' blitter and the presentation's, each with its own pipeline.
    metal::Blitter& GetCopyBlitter() { return m_CopyBlitter; }
    metal::Blitter& GetPresentBlitter() { return m_PresentBlitter; }
    // Before each draw, after the pass and the constants: the depth-stencil state of the set states
    // and the pass's attachments, the stencil reference, and the render pipeline of the bound
    // programs (GpuProgramMetal::GetPipelineState), each set on the encoder when it changed.
    void BeforeDrawCall() override;

    // --- programs and draws ---
    // The stage programs and parameters draws use from now on; the constant buffers the programs
    // declare get their bindings at the programs' buffer indices.
    void SetShadersWorker(GpuProgram* const programs[kShaderStageCount],
                          const GpuProgramParameters* const parameters[kShaderStageCount],
                          const uint8_t* const parameterValues[kShaderStageCount]) override;
    // The prepared parameter values of one drawn stage (GpuProgramParams::PrepareValues' sections,
    // at most size bytes read): constant-buffer values converted to their types and written into
    // the stage's bindings, textures to the stage's slots, buffers by ID at their slots, and
    // constant buffers replaced by compute buffers. Values outside constant buffers are skipped.
    void ApplyParameterValues(ShaderStage stage, const GpuProgramParameters& layout, const uint8_t* values,
                              size_t size);
    // The sheet's values for the vertex and fragment programs bound with their parameters.
    void ApplyPropertySheet(const ShaderPropertySheet& sheet) override;
    // Hull and domain: a vertex program with a patch type; other stages: a program is set.
    bool HasActiveProgramStage(ShaderStage stage) override;
    // Also empties every stage slot holding the program.
    void DestroyGpuProgram(GpuProgram* program) override;
    // Vertex and fragment textures with their samplers (the binding's own slot when it names no
    // sampler), sent at the next draw.
    void SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* bindings) override;
    MetalTextureBindings& GetTextureBindings() { return m_TextureBindings; }
    // Random-write targets, bound to the fragment stage at their indices at every draw until
    // cleared: a texture (no sampler) or a compute buffer, marked written by the frame's command
    // buffer. An index above 7 warns "Random write target index out of bounds" and changes nothing.
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override { return m_RandomWriteHighest >= 0; }
    // No draw reports anything: a missing declaration, buffer or pipeline draws nothing.
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override;
    // The GPU's indirect draw, or without native indirect draws the arguments {count, instances,
    // first, ...} read from the buffer's shared contents at encoding time; in stereo modes 1 and 2
    // once per eye of the eye mask; no statistics.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                             const uint32_t* strides, int32_t streamCount, GfxBuffer* argumentsBuffer,
                             uint32_t argumentsOffset, VertexDeclaration* declaration) override;
    // The procedural draws: one pass, or in stereo mode 1 one per eye of the eye mask; instanced
    // stereo doubles the instances of the two direct ones, which also add statistics once per call.
    void DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, uint32_t instanceCount) override;
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                               uint32_t instanceCount) override;
    // Arguments from a compute buffer by ID; none: nothing is drawn.
    void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID* arguments, uint32_t offset) override;
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, ComputeBufferID* arguments,
                                       uint32_t offset) override;
    // One indirect draw on the encoder (see DrawBuffersIndirect), index type from the format.
    void EncodeIndirectDraw(MTLRenderCommandEncoder& encoder, GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                            uint32_t indexFormat, GfxBuffer* argumentsBuffer, uint32_t argumentsOffset);
    // The batch renderer's items (MetalBatchedDraws.h) in one call: an item whose pipeline cannot be
    // applied draws nothing and the batch goes on.
    void DrawBuffersBatched(const GfxDrawBuffersBatchDesc& batch) override;

    // --- single-pass stereo (ISinglePassStereoImpl): the stereo support draws the pending buffer
    // draw once, once per eye with an eye switch between (mode 1), or with instances doubled ---
    void ApplyViewport(const RectInt& rect) override;
    void EnableScissor() override;
    void ApplyScissorRect(const RectInt& rect) override;
    // The eye index into "QuarnStereoEyeIndex" (eye 2 as 0) and the stereo block's matrices and
    // vectors into the stereo globals buffer, when the bound programs declare them.
    void BindEyeConstantBuffers(int32_t eye, bool onlyIfChanged) override;
    // The stereo support keeps the blocks; the programs' buffers get them at BindEyeConstantBuffers.
    void CreateConstantBuffer(int32_t, const char*, size_t, const void*) override {}
    void ReplaceConstantBuffer(int32_t, const void*) override {}
    void WriteConstantBuffer64(int32_t, uint32_t, const void*) override {}
    void WriteConstantBuffer16(int32_t, uint32_t, const void*) override {}
    void DrawPending(bool doubleInstances) override;
    // One pass of a buffer draw: the pipeline and the per-draw preparation, then the records with
    // their instances shifted left by eyeShift.
    void DrawStereoBuffers(GfxBuffer* indexBuffer, uint32_t indexFormat, GfxBuffer* const* vertexBuffers,
                           const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                           int32_t rangeCount, VertexDeclaration* declaration, uint32_t eyeShift);

    // What a draw's pipeline application found: where its vertex streams start among the vertex
    // stage's buffer indices, and whether the pipeline tessellates.
    struct PipelineRecord
    {
        uint16_t firstVertexSlot = 0;
        bool tessellated = false;
        bool found = false;
    };
    // The pipeline of the bound programs, set states and the draw's layout; without one nothing is
    // set (and, with prepare, BeforeDrawCall's preparation is not run). Then the pipeline,
    // depth-stencil state, stencil reference and raster state, each sent when the encoder lacks it.
    PipelineRecord ApplyRenderPipelineAndState(VertexDeclaration* declaration, GfxBuffer* const* vertexBuffers,
                                               const uint32_t* strides, int32_t streamCount, bool prepare);
    // The records of one buffer draw: instances shifted left by eyeShift; statistics per record. A
    // tessellated pipeline draws patches instead (DrawTessellatedPatches).
    void EncodeDrawRecords(const PipelineRecord& pipeline, GfxBuffer* indexBuffer, uint32_t indexFormat,
                           GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                           const DrawBuffersRange* ranges, int32_t rangeCount, uint32_t eyeShift,
                           VertexDeclaration* declaration = nullptr);
    // Per record: the vertex program's patch kernel computes the factors and control points on the
    // compute-first command buffer (into frame-lived work memory), then the patches are drawn, k
    // instances of D patches as D x k patches of one instance. Without a patch kernel nothing is
    // drawn; without a compute pipeline the patches are still drawn.
    void DrawTessellatedPatches(const PipelineRecord& pipeline, GfxBuffer* indexBuffer, uint32_t indexFormat,
                                GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, uint32_t eyeShift,
                                VertexDeclaration* declaration);
    // The constant step function's one factor block, a 64-byte block of the scratch buffer: four
    // 16-bit factors of integer 1 (not half-float 1.0), two more at byte 8 for quads, written when
    // the block is CPU-visible. The caller releases the block's buffer.
    static void WriteConstantTessellationFactors(MetalScratchBuffer& scratch, MetalScratchAllocation& block,
                                                 bool quads);
    // {value, instances (at least 1), 0, 0} into "QuarnDrawCallInfo" when a program declares it.
    void WriteDrawCallInfo(uint32_t value, uint32_t instanceCount);

    // Buffers (BufferMetal): storage in rings of their own, written without touching a block the
    // GPU may still read.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void SetBufferData(GfxBuffer* buffer, const void* data, size_t size) override;
    void ReleaseBuffer(GfxBuffer* buffer) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    // The main thread's writes of direct-write buffers while this device runs on its thread; null
    // for every other mode (the threaded client then stages the write).
    void* MapBufferRangeDirect(GfxBuffer* buffer, size_t offset, size_t size) override;
    void UnmapBufferDirect(GfxBuffer* buffer, size_t bytesWritten) override;
    // Compute buffers by ID: reads wait for (and commit) the command buffer that last wrote them.
    void SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(ComputeBufferID* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(ComputeBufferID* buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID* source, ComputeBufferID* destination,
                                uint32_t destinationOffset) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    // The registered buffer of an ID (compute kinds and target bit 9), or null.
    BufferMetal* FindComputeBuffer(uint32_t id) const;
    // A transient buffer (no storage of its own; the size is ignored) and its scratch memory over
    // scratch buffer 0, which the caller destroys with the "GfxDevice" label before releasing the
    // buffer. Without an out-argument the scratch memory is not made and the buffer stays empty.
    GfxBuffer* CreateTransientBuffer(uint64_t size, uint32_t target, DynamicVBOScratchMemory** scratch) override;
    // Textures (TexturesMetal): one record per ID in the devices' resource-ID map.
    void UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint64_t uploadFlags,
                         int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const void* data, uint32_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, uint64_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const void* data, uint32_t dataSize, uint32_t faceDataSize, int32_t size,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTexture3D(TextureID texture, const void* data, uint32_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, uint64_t mipCountAndFlags) override;
    void UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width, int32_t height,
                              int32_t sliceCount, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const void* data, size_t faceSize, int32_t size, int32_t cubeCount,
                                int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    // Filter, wraps, anisotropy and the mipmap flag into the ID's sampler key: slots holding the
    // texture pick up the new sampler at its next bind. No record: nothing.
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override;
    void RegisterNativeTexture(TextureID texture, void* nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    // Asynchronous creation: 2D only; the request and its prepared token are made and uploaded on a
    // loading thread, integrated on the device's thread.
    bool SupportsThreadedTextureCreation(TextureID texture, TextureDimension dim, int32_t width, int32_t height,
                                         int32_t format, bool* idInUse, bool* supported) override;
    TextureCreationDesc* CreateTextureCreationDesc(TextureID texture, TextureDimension dim, const void* data,
                                                   int32_t width, int32_t height, int32_t format) override;
    bool CreateTextureFromDesc(TextureCreationDesc* desc, PreparedTexture** out) override;
    void DestroyTextureCreationDesc(TextureCreationDesc* desc) override;
    void DestroyPreparedTexture(PreparedTexture*& texture) override;
    void IntegratePreparedTexture(PreparedTexture* texture) override;
    TexturesMetal& GetTextures() { return m_Textures; }

    // Compute (MetalCompute.cpp): programs from blobs of kernel source and thread-group size, run on
    // the compute encoder SetComputeProgram opens; every dispatch ends it.
    ComputeProgram* CreateComputeProgram(const void* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void SetComputeProgram(ComputeProgram* program) override;
    void UploadComputeConstants(int32_t count, const uint64_t* handles, uint32_t dirtyMask, size_t dataSize,
                                const void* data, const uint32_t* sizes, const uint32_t* offsets,
                                const int32_t* bindPoints) override;
    void SetComputeResources(const ComputeProgramResources& resources) override;
    void DispatchCompute(ComputeProgram* program, int32_t groupsX, int32_t groupsY, int32_t groupsZ) override;
    void DispatchComputeIndirect(ComputeProgram* program, ComputeBufferID* arguments, uint32_t offset) override;

    // Texture copies, labels and plug-in access (MetalTextureCopies.cpp). Copies that change the
    // format between render-target colour formats are drawn through the copy blitter, whole levels.
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                            int32_t destinationElement, int32_t destinationMip) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                           int32_t sourceY, int32_t width, int32_t height, TextureID destination,
                           int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                           int32_t destinationY) override;
    // Every slice and level at the source's full size.
    void CopyMetalTexture(MTLTexture* source, MTLTexture* destination);
    void CopyTextureRegions(TextureCopyPair& pair, const TextureCopyRequest& request);
    void GenerateMips(RenderSurfaceBase* surface) override;
    // The source ID's texture moves to the target ID, the target's previous texture goes and the
    // source ID is freed (the dimension is not read); an ID out of range moves and frees nothing.
    // ReplaceTexture is this move.
    void MoveTextureID(TextureDimension dimension, TextureID target, TextureID source);
    void ReplaceTexture(TextureID oldTexture, TextureID newTexture) override;
    // A blit that lays the texture out for the GPU, after the open render pass ended, where the
    // device can and the OS is 12 or later; otherwise (and for null) nothing.
    void OptimizeTextureForGPUAccess(MTLTexture* texture);
    // "<name>" or "<name> MSAA"; a resolve texture gets the label with " resolved".
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    // Events 7 and 8 (or 9 and 10 for the second layout) around the plug-in's fill; what it leaves
    // at the data pointer becomes level 0. No texture for the ID: the plug-in is not called.
    void IssuePluginCustomTextureUpdate(GfxPluginEventFunc callback, void* updateDescription) override;
    // The platform's Metal device; a buffer's Metal buffer (its block's use stamped), or null.
    void* GetNativeGfxDevice() override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;

    // One declaration per byte-equal layout, kept until the device goes.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    // Depth-stencil states by key, lookups without a lock; released at shutdown under the device's mutex.
    MTLDepthStencilState* GetDepthStencilState(const MetalDepthStencilKey& key)
    {
        return m_DepthStencilStates.GetDepthStencilState(key);
    }
    MetalFormatSets& GetFormatSets() { return m_FormatSets; }
    // One compute pipeline per function and stage-input layout, kept until the device goes.
    MetalComputePipelineCache& GetComputePipelines() { return m_ComputePipelines; }

    // --- asynchronous readback ---
    // Records from the device's "AsyncDataPool"; deleting one whose request is in flight waits for it.
    AsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(AsyncReadbackData*& data) override;
    // Encodes the copy into a shared buffer and commits; the completion thread fills the record's
    // destination and sets the status to done. A refused request (unknown buffer or texture, a
    // region outside the source, a destination too small) leaves the status as it was; a kind
    // other than buffer or texture sets it idle.
    void RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request) override;
    // With wait, yields until an in-flight request completed; otherwise returns at once.
    void UpdateAsyncReadback(AsyncReadbackData* data, bool wait) override;

    // --- texture readback (the reads submit and wait for the GPU) ---
    // The back buffer's rectangle as 8-bit RGBA rows, bottom row first.
    bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, ImageReference& image) override;
    // The active colour target's rectangle into the image at the destination offset; 0 with an
    // error when it leaves the target, 0 for a memoryless target.
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                    int32_t destinationY) override;
    // The active colour target's rectangle into level 0 of the render texture: a GPU copy when the
    // pixel formats match, else read, converted and written. A framebuffer-only source copies nothing.
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle secondary, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    // A read's image (the surface's readback format, rows of the texture top first) and its bytes.
    struct ReadPixelsResult
    {
        ImageReference image;
        std::vector<uint8_t> bytes;
    };
    ReadPixelsResult ReadSurfacePixels(RenderSurfaceMetal& surface, int32_t x, int32_t y, int32_t width,
                                       int32_t height);
    // The read, flipped to bottom-up rows and converted into the destination image.
    void ReadSurfaceIntoImage(ImageReference& destination, RenderSurfaceMetal& surface, int32_t x, int32_t y,
                              int32_t width, int32_t height);

    // Waits for a free frame slot, hands the frame's command buffer a completion handler that
    // publishes its frame index, runs the per-frame resource update, commits and moves to the next
    // frame index.
    void SubmitFrame();
    // Ends the pass, returns to the back buffer and submits, without presenting.
    void FinishFrameWithoutPresent();
    // Scratch buffers' frame updates and the deferred chunks, at the end of each frame.
    void UpdateFrameResources();
    // Instance 0 (shared, 16 chunks) or 3 (private, one chunk).
    MetalScratchBuffer& GetScratchBuffer(int32_t which) { return *m_ScratchBuffers[which == 3 ? 1 : 0]; }
    MetalHeapAllocator& GetHeapAllocator() { return *m_HeapAllocator; }

    // At most this many frames in flight: its capacity is the maximum buffered frames at construction.
    CappedSemaphore& GetFrameSemaphore() { return m_FrameSemaphore; }
    uint32_t GetLastBegunFrame() const { return m_LastBegunFrame; }
    // The player settings as the device was built (frame timing, internal clears).
    bool IsFrameTimingStatsEnabled() const { return m_FrameTimingStats; }
    bool PreservesFramebufferAlpha() const { return m_PreserveFramebufferAlpha; }
    FrameTimingManagerMetal& GetFrameTimingMetal() { return m_FrameTimingMetal; }

private:
    void ApplyDrawState();
    MTLRenderPipelineState* FindPipeline(VertexDeclaration* declaration, GfxBuffer* const* vertexBuffers,
                                         const uint32_t* strides, int32_t streamCount, PipelineRecord& record);
    void ApplyEncoderState(MTLRenderCommandEncoder& encoder, MTLRenderPipelineState* pipeline);
    void ApplyRasterState(MTLRenderCommandEncoder& encoder);
    void BindVertexStreams(const PipelineRecord& pipeline, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                           int32_t streamCount, uint32_t baseVertex, bool addOffsets);

    CappedSemaphore m_FrameSemaphore;
    std::unique_ptr<MetalScratchBuffer> m_ScratchBuffers[2];
    std::unique_ptr<MetalHeapAllocator> m_HeapAllocator;
    bool m_FrameTimingStats = false;
    bool m_PreserveFramebufferAlpha = false;
    FrameTimingManager m_FrameTiming;
    FrameTimingManagerMetal m_FrameTimingMetal; // installed with enableFrameTimingStats only
    uint32_t m_LastBegunFrame = 0;
    VertexDeclarationCacheMetal m_VertexDeclarations;
    MetalDepthStencilCache m_DepthStencilStates;
    MetalFormatSets m_FormatSets;
    MetalComputePipelineCache m_ComputePipelines;
    // What the open render encoder was given (reset with each new encoder).
    uint64_t m_StateEncoderSerial = 0;
    const MTLDepthStencilState* m_EncoderDepthStencil = nullptr;
    const MTLRenderPipelineState* m_EncoderPipeline = nullptr;
    uint32_t m_EncoderStencilReference = 0;
    // The raster state the open encoder was given: cull mode, winding, depth bias and slope.
    struct EncoderRaster
    {
        uint32_t cull = 0;
        uint32_t winding = 0;
        float bias = 0.0f;
        float slope = 0.0f;
        bool given = false;
        bool operator==(const EncoderRaster&) const = default;
    };
    EncoderRaster m_EncoderRaster;
    // Where the bound programs declare the built-in matrices (world, inverse world, view, inverse
    // view, projection, view-projection): per matrix and drawn stage (vertex, fragment), the
    // constant-buffer binding (-1: not declared) and the byte offset in it.
    struct BuiltinMatrixBinding
    {
        int32_t binding = -1;
        uint32_t offset = 0;
    };
    static constexpr int32_t kBuiltinMatrices = 6;
    BuiltinMatrixBinding m_BuiltinMatrixBindings[kBuiltinMatrices][2];
    void RegisterConstantBuffers(const GpuProgramParameters* const parameters[kShaderStageCount]);
    void RegisterBuiltinMatrices(const GpuProgramParameters* const parameters[kShaderStageCount]);
    void WriteBuiltinMatrices();
    MetalTextureBindings m_TextureBindings;
    TexturesMetal m_Textures;
    std::unordered_map<uint32_t, BufferMetal*> m_ComputeBuffers;

    void RequestBufferReadback(AsyncReadbackData& data, const AsyncReadbackRequest& request);
    std::unique_ptr<MemoryPool> m_AsyncReadbackPool;
    void CopyWholeTexture(TextureCopyPair& pair);
    void DrawTextureRegions(TextureCopyPair& pair, const TextureCopyRequest& request);
    void ReplaceDestinationWithClone(TextureCopyPair& pair, uint32_t usage);
    bool ApplyComputePipeline();
    void SetComputeTextures(const ComputeProgramResources& resources);
    // The compute buffer at its allocation offset (its counter word stays visible) at the stage's index.
    void BindComputeBuffer(uint32_t id, int32_t index, bool written, MetalStage stage = MetalStage::Compute);
    void BindRandomWriteTargets();
    static constexpr int32_t kRandomWriteTargets = 8;
    uint32_t m_RandomWriteTextures[kRandomWriteTargets] = {};
    uint32_t m_RandomWriteBuffers[kRandomWriteTargets] = {};
    int32_t m_RandomWriteHighest = -1;

    // Commits the command buffer that last wrote the buffer when it is still open, then waits for it.
    void WaitForGPUWrites(BufferMetal& buffer);

    // The buffer draw the stereo support's DrawPending runs.
    struct PendingDraw
    {
        GfxBuffer* indexBuffer = nullptr;
        uint32_t indexFormat = 0;
        GfxBuffer* const* vertexBuffers = nullptr;
        const uint32_t* strides = nullptr;
        int32_t streamCount = 0;
        const DrawBuffersRange* ranges = nullptr;
        int32_t rangeCount = 0;
        VertexDeclaration* declaration = nullptr;
    };
    PendingDraw m_PendingDraw;

    // Frame-lived GPU memory of the tessellation pass (a heap buffer, else scratch buffer 3); the
    // record holds one reference.
    MetalScratchAllocation AllocateGPUWorkBuffer(uint32_t size);
    void DestroyInternalClearShader();
    InternalClearShader m_ClearShader;
    metal::Blitter m_CopyBlitter;
    metal::Blitter m_PresentBlitter;
};

// Eight stride bytes of a draw's streams: the given stride, or the buffer's own without strides,
// for each stream below the count; 0xFF (not bound) for the rest.
void FillStreamStrides(GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                       uint8_t out[metal::kPipeStreamCount]);

// Renderer 16's creator: null when the platform has no Metal device (nothing is built then).
GfxDevice* CreateGfxDeviceMetal(int32_t renderer = kGfxRendererMetal);
// Whether the platform has a Metal device (the rendering-API choice asks before any device exists).
bool HasMetalSystemDevice();
// The real device as the Metal device; null when it is none.
GfxDeviceMetal* GetMetalGfxDevice();
// The device while it exists (completion handlers and resource code reach it here).
GfxDeviceMetal* GetCurrentMetalDevice();

// The worker's call of one replayed batch. Metal objects the batch autoreleases would go with a
// pool around it; the stand-in's objects are counted references without pools, so it calls through.
template <class Object, class Result, class Argument>
Result RunWorkerCommandInAutoreleasePool(Object& object, Result (Object::*function)(Argument), Argument argument)
{
    return (object.*function)(argument);
}
