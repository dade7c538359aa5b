#pragma once
// A null device for the threaded device's tests that writes one line per call of the operations the
// command stream replays: the operation and its arguments, with objects named so that two devices
// give equal lines for equal calls (buffers by creation number, state objects and data by a hash of
// their bytes). It also counts which thread called, and its destruction.
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

uint64_t HashBytes(const void* data, size_t size);

class CallLogGfxDevice : public GfxDeviceNull
{
public:
    CallLogGfxDevice();
    ~CallLogGfxDevice() override;

    // Set before the device is used: incremented by the destructor.
    std::atomic<int>* destroyedCount = nullptr;
    // Set before the device is used: its live buffers as its destructor starts, before the null
    // device frees the ones nobody released.
    std::atomic<size_t>* buffersLeftAtDestruction = nullptr;
    // The first logged call waits until the client's writer has blocked on a full queue once more
    // than this count (so a test knows the writer blocked); negative: no wait.
    int64_t waitForWriterBlocksAbove = -1;

    const std::vector<std::string>& GetLog() const { return m_Log; }
    size_t GetCallsOnMainThread() const { return m_MainThreadCalls; }
    size_t GetCallsOnOtherThreads() const { return m_OtherThreadCalls; }
    void ResetThreadCounts()
    {
        m_MainThreadCalls = 0;
        m_OtherThreadCalls = 0;
    }
    // The creation number of a buffer this device made, -1 for others.
    int BufferNumber(const GfxBuffer* buffer) const;

    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override;
    DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override;
    DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetStencilReference(int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode mode) override;
    void SetWireframe(bool wire) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetNegativeScaleFlip(bool enable) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetStereoMatrix(int32_t eye, int32_t matrixType, const Matrix4x4f& matrix) override;
    void SetStereoScissorRects(const RectInt rects[2]) override;
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    void SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* bindings) override;
    void UpdateConstantBuffer(uint64_t bufferID, const void* data, size_t size) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void SetBufferData(GfxBuffer* buffer, const void* data, size_t size) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data) override;
    void UpdateBufferRegions(GfxBuffer* buffer, const GfxBufferRegion* regions, int32_t regionCount, size_t rangeStart,
                             size_t rangeEnd) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override;
    void IncrementDrawCounter() override;
    void DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, uint32_t instanceCount) override;
    void UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint64_t uploadFlags,
                         int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const void* data, uint32_t dataSize, uint32_t faceDataSize, int32_t size,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTexture3D(TextureID texture, const void* data, uint32_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t format, uint64_t mipCountAndFlags) override;
    void DeleteTexture(TextureID texture) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameWithParam(int32_t value) override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoord(float x, float y, float z) override;
    void ImmediateTexCoordIndexed(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask) override;
    void ImmediateEnd() override;
    void BeginStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset) override;
    void IssuePluginEvent(GfxPluginEventFunc callback, int32_t eventID) override;
    // Logged, then run as the null device runs them.
    void InsertGPUFence(GPUFence* fence, int32_t a, uint32_t b) override;
    void WaitOnGPUFence(GPUFence* fence, uint32_t stage) override;
    void ProcessAsyncUploads(int32_t timeSliceMilliseconds, const AsyncUploadSettings& settings) override;
    void WaitForAsyncUpload(uint64_t requestFirst, uint64_t requestSecond, const AsyncUploadSettings& settings) override;

    // The render-state, program, buffer and draw operations the client records. Those that would
    // reach jobs or free what the caller owns (geometry jobs, batches, parameter sets) only log.
    void InvalidateState() override;
    void SetMaxBufferedFrames(int32_t count) override;
    void BlendBarrier() override;
    void UpdateViewProjectionMatrix() override;
    void SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags) override;
    void SetStereoConstantBuffers(uint32_t leftBuffer, uint32_t rightBuffer, uint32_t combinedBuffer,
                                  size_t size) override;
    void SetSinglePassStereo(int32_t mode) override;
    void PushStereoState() override;
    void PopStereoState() override;
    void SetShaderBuffers(ShaderStage stage, int32_t count, const GfxShaderBufferBinding* bindings) override;
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override;
    void RegisterNativeTexture(TextureID texture, void* nativeTexture) override;
    void ApplyPropertySheet(const ShaderPropertySheet& sheet) override;
    void ApplyPropertySheetShared(const ShaderPropertySheet& sheet) override;
    void SetShadersWorker(GpuProgram* const programs[kShaderStageCount],
                          const GpuProgramParameters* const parameters[kShaderStageCount],
                          const uint8_t* const parameterValues[kShaderStageCount]) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void DestroyGpuProgramParams(GpuProgramParameters* parameters) override;
    void SetConstantBuffers(const uint64_t* bufferIDs, const uint64_t* bindings, int32_t count,
                            ShaderStage stage) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                             const uint32_t* strides, int32_t streamCount, GfxBuffer* argumentsBuffer,
                             uint32_t argumentsOffset, VertexDeclaration* declaration) override;
    void DrawBuffersBatched(const GfxDrawBuffersBatchDesc& batch) override;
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
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    void ReleaseSharedData(SharedGfxData* data) override;
    void ReleaseSharedPropertySheet(ShaderPropertySheet* sheet) override;
    void InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const void* poses) override;
    void SkinMeshesOnGPU(const SkinMeshInfo* const* jobs, uint32_t count, GPUSkinPoseBuffer* poses) override;
    void UpdateComputeSkinPoseBuffer(ComputeBufferID* buffer, const void* poses) override;
    // Surfaces, targets, texture data and copies, readbacks and grabs: logged with the surfaces named by
    // their description (the real device's records), so a surface the client stands in for with its
    // own would show.
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t flags) override;
    bool CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurface(RenderSurfaceBase* surface) override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle secondary, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    void GenerateMips(RenderSurfaceBase* surface) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void UploadTextureSubData2D(TextureID texture, const void* data, uint32_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, uint64_t format, int32_t colorSpace) override;
    void UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width, int32_t height,
                              int32_t sliceCount, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const void* data, size_t faceSize, int32_t size, int32_t cubeCount,
                                int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                            int32_t destinationElement, int32_t destinationMip) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                           int32_t width, int32_t height, TextureID destination, int32_t destinationElement,
                           int32_t destinationMip, int32_t destinationX, int32_t destinationY) override;
    // The tile size is sparseTileWidth x sparseTileHeight unless they are 0 (the default then).
    void CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format, int32_t mipCount,
                             int32_t& tileWidth, int32_t& tileHeight) override;
    void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const void* data,
                                 int32_t dataSize, int32_t rowPitch) override;
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                    int32_t destinationY) override;
    bool IsValid() const override { return valid.load(std::memory_order_acquire); }
    bool SupportsAsyncTextureResources() const override { return asyncTextureResources; }
    int32_t sparseTileWidth = 0;
    int32_t sparseTileHeight = 0;
    bool asyncTextureResources = false;
    // Cleared: the device reports itself lost.
    std::atomic<bool> valid{true};

    // The calls logged on the main thread, line by line.
    const std::vector<bool>& GetLinesOnMainThread() const { return m_OnMainThread; }
    // Makes a plain program of the type (the device destroys the ones it made when it goes).
    GpuProgram* CreateGpuProgram(int32_t programType, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput& output) override;

    // The next present rebuilds the back buffer at this size, as a device whose display is rebuilt
    // at its present does. Set before the present is recorded.
    void RebuildBackBufferAtNextPresent(uint16_t width, uint16_t height);

    // While set, the next logged call waits (the worker is held before it replays anything more).
    std::atomic<bool> hold{false};
    // The values of each SetShadersWorker's first stage, as many bytes as PrepareValues wrote.
    std::vector<std::vector<uint8_t>> preparedValues;

private:
    friend class CallLogDynamicVBO;
    void Log(std::string line);
    void RebuildBackBufferIfAsked();

    std::vector<std::string> m_Log;
    std::vector<bool> m_OnMainThread;
    std::vector<GpuProgram*> m_Programs;
    // The client makes buffers on the main thread while the worker logs calls on earlier ones.
    mutable Mutex m_BufferNumbersMutex;
    std::map<const GfxBuffer*, int> m_BufferNumbers;
    std::map<const GfxBuffer*, size_t> m_WriteOffsets;
    size_t m_MainThreadCalls = 0;
    size_t m_OtherThreadCalls = 0;
    RenderSurfaceBase m_RebuiltColor{};
    RenderSurfaceBase m_RebuiltDepth{};
    uint16_t m_RebuildWidth = 0; // 0: presents leave the back buffer
    uint16_t m_RebuildHeight = 0;
};

// A started call-log device, registered as the real device's creator in tests.
GfxDevice* CreateCallLogGfxDevice(int32_t renderer);
