#pragma once
// The null device: the real device of runs without a graphics API. It keeps every resource in CPU
// memory and draws nothing. Buffers hold their bytes (writes land and read back), each distinct
// state description has one state object, surfaces are records without storage, draws are counted
// in the statistics, and readbacks give opaque black. Its start fills the null capabilities
// (NullDeviceCaps.h). It stands for any renderer type it is made for, reporting that type.
//
// Threads: the thread that owns the device (GfxDeviceSetup.h).
#include "Runtime/GfxDevice/GfxStateKeepingDevice.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDeviceNull : public GfxStateKeepingDevice
{
public:
    // A buffer of the null device: its bytes in CPU memory.
    class Buffer : public GfxBuffer
    {
    public:
        Buffer(const GfxBufferDesc& desc, MemLabelId label) : GfxBuffer(desc), m_Bytes(desc.size, label) {}
        dynamic_array<uint8_t>& GetBytes() { return m_Bytes; }
        const dynamic_array<uint8_t>& GetBytes() const { return m_Bytes; }
        bool IsWriting() const { return m_Writing; }
        void SetWriting(bool writing) { m_Writing = writing; }

    private:
        dynamic_array<uint8_t> m_Bytes;
        bool m_Writing = false;
    };

    explicit GfxDeviceNull(int32_t renderer = 4, MemLabelId label = kMemGfxDevice);
    ~GfxDeviceNull() override;

    // The device's start: the null capabilities (the default colour format by the active colour
    // space), the default vertex buffers, the back-buffer surfaces, then plugin event 0.
    void Start();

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
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void SetBufferData(GfxBuffer* buffer, const void* data, size_t size) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void ReleaseBuffer(GfxBuffer* buffer) override;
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
    void DestroyRenderSurface(RenderSurfaceBase* surface) override;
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

    // --- what the device keeps (tests and diagnostics) ---
    size_t GetLiveBufferCount() const
    {
        Mutex::AutoLock lock(m_BuffersMutex);
        return m_Buffers.size();
    }
    size_t GetTextureCount() const { return m_Textures.size(); }
    uint32_t GetFrameCount() const { return m_Frames; }
    bool IsInFrame() const { return m_InFrame; }

private:
    // A threaded client creates buffers on the calling thread and releases them on its worker.
    mutable Mutex m_BuffersMutex;
    dynamic_array<GfxBuffer*> m_Buffers;
    dynamic_array<TextureID> m_Textures;
    RenderSurfaceBase m_BackBufferColorRecord{};
    RenderSurfaceBase m_BackBufferDepthRecord{};
    bool m_InFrame = false;
    uint32_t m_Frames = 0;
};

// The creator the player registers: a started null device reporting the renderer type.
GfxDevice* CreateNullGfxDevice(int32_t renderer);
