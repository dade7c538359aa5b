#pragma once
// A null device for the threaded device's tests that writes one line per call of the operations the
// command stream replays: the operation and its arguments, with objects named so that two devices
// give equal lines for equal calls (buffers by creation number, state objects and data by a hash of
// their bytes). It also counts which thread called, and its destruction.
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Threads/Primitives/CurrentThread.h"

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
    // Logs the stages given a program and those given prepared values, as bit masks.
    void SetShadersWorker(GpuProgram* const programs[kShaderStageCount],
                          const GpuProgramParameters* const parameters[kShaderStageCount],
                          const uint8_t* const parameterValues[kShaderStageCount]) override;
    void BeginStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset) override;
    void IssuePluginEvent(GfxPluginEventFunc callback, int32_t eventID) override;

private:
    void Log(std::string line);

    std::vector<std::string> m_Log;
    std::map<const GfxBuffer*, int> m_BufferNumbers;
    std::map<const GfxBuffer*, size_t> m_WriteOffsets;
    size_t m_MainThreadCalls = 0;
    size_t m_OtherThreadCalls = 0;
};

// A started call-log device, registered as the real device's creator in tests.
GfxDevice* CreateCallLogGfxDevice(int32_t renderer);
