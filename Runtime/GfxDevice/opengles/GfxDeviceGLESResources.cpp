// The GLES device's render state, buffers, declarations and the operations whose GL work belongs to
// the device's surface, texture, program and draw code: until that code is present they keep their
// records, draw nothing and say so once per operation.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DeviceStateObjectList.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/Sink/Format.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <GLES3/gl32.h>

#include <algorithm>

namespace GfxDeviceGLESResourcesCpp
{
// Operations reported once each when they are asked for work the device does not do.
enum UnsupportedOperation : int32_t
{
    kUnsupportedTextures = 0,
    kUnsupportedRenderSurfaces,
    kUnsupportedReadback,
    kUnsupportedDraws,
    kUnsupportedPrograms,
};
} // namespace GfxDeviceGLESResourcesCpp

void GfxDeviceGLES::ReportUnsupportedOnce(int32_t operation, const char* name)
{
    const uint64_t bit = 1ull << operation;
    if ((m_ReportedUnsupported & bit) != 0)
        return;
    m_ReportedUnsupported |= bit;
    WarningString(Format("OpenGL ES device: %s are not drawn by this device; the call does nothing", name).c_str());
}

// --- render state ---

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    uint32_t mask = 0;
    if ((clearFlags & kGfxClearColor) != 0)
        mask |= GL_COLOR_BUFFER_BIT;
    if ((clearFlags & kGfxClearDepth) != 0)
        mask |= GL_DEPTH_BUFFER_BIT;
    if ((clearFlags & kGfxClearStencil) != 0)
        mask |= GL_STENCIL_BUFFER_BIT;
    const float colour[4] = {color.r, color.g, color.b, color.a};
    m_Framebuffers.GetCurrentState().ApplyPending(false);
    m_Api.Clear(mask, colour, false, static_cast<int32_t>(stencil), depth);
    // The clear wrote through GL's own masks and tests; the cached states no longer match.
    m_State.depthState = nullptr;
    m_State.blendState = nullptr;
}

// --- programs, textures and surfaces ---

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}

void GfxDeviceGLES::DestroyRenderTarget(void*& renderTarget)
{
    renderTarget = nullptr;
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index) const
{
    return index == 0 ? const_cast<GfxDeviceGLES*>(this)->GetBackBufferColorSurface() : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return const_cast<GfxDeviceGLES*>(this)->GetBackBufferDepthSurface();
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return 1;
}

size_t GfxDeviceGLES::GetRenderSurfaceSize(bool, RenderSurfaceBase*) const
{
    return sizeof(RenderSurfaceGLES);
}

bool GfxDeviceGLES::CreateRenderColorSurface(RenderSurfaceBase*, uint32_t)
{
    ReportUnsupportedOnce(GfxDeviceGLESResourcesCpp::kUnsupportedRenderSurfaces, "render textures");
    return false;
}

bool GfxDeviceGLES::CreateRenderDepthSurface(RenderSurfaceBase*, int32_t)
{
    ReportUnsupportedOnce(GfxDeviceGLESResourcesCpp::kUnsupportedRenderSurfaces, "render textures");
    return false;
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceBase* surface)
{
    RenderSurfaceGLES* record = static_cast<RenderSurfaceGLES*>(surface);
    // Only surfaces this device gave GL objects (a shared count) have anything to delete.
    if (record == nullptr || record->sharedCount == nullptr || !m_Initialized)
        return;
    m_Framebuffers.GetCurrentState().DestroySurface(record, &m_Framebuffers);
}

void GfxDeviceGLES::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    FramebufferStateGLES& state = m_Framebuffers.GetCurrentState();
    // The common layer's back-buffer surfaces stand for the state's own back-buffer set.
    if (setup.color[0] == nullptr || setup.color[0]->backBuffer != 0)
    {
        RenderTargetSetup backBuffer = state.GetBackBufferSet();
        std::copy(std::begin(setup.colorLoadAction), std::end(setup.colorLoadAction), backBuffer.colorLoadAction);
        std::copy(std::begin(setup.colorStoreAction), std::end(setup.colorStoreAction), backBuffer.colorStoreAction);
        backBuffer.depthLoadAction = setup.depthLoadAction;
        backBuffer.depthStoreAction = setup.depthStoreAction;
        state.SetRenderTarget(backBuffer);
        return;
    }
    state.SetRenderTarget(setup);
}

bool GfxDeviceGLES::ReadbackImage(int32_t, int32_t, int32_t, int32_t, ImageReference&)
{
    ReportUnsupportedOnce(GfxDeviceGLESResourcesCpp::kUnsupportedReadback, "readbacks");
    return false;
}

bool GfxDeviceGLES::ReadPixels(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    ReportUnsupportedOnce(GfxDeviceGLESResourcesCpp::kUnsupportedReadback, "readbacks");
    return false;
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int32_t, int32_t, int32_t, int32_t)
{
}

// --- buffers ---

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc)
{
    BufferGLES* buffer = QUARN_NEW_ARGS(BufferGLES, GetMemoryLabel(), desc);
    m_Buffers.push_back(buffer);
    return buffer;
}

void GfxDeviceGLES::SetBufferData(GfxBuffer* buffer, const void* data, size_t)
{
    if (buffer == nullptr)
        return;
    static_cast<BufferGLES*>(buffer)->Initialize(data);
    RegisterBuffer(buffer);
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data)
{
    if (buffer == nullptr)
        return;
    BufferGLES& target = *static_cast<BufferGLES*>(buffer);
    target.EnsureDataBuffer(target.DataBufferSlot(), target.GetSize(), target.GetUsage());
    if (data != nullptr)
        target.GetDataBuffer()->Upload(0, target.GetSize(), data);
    RegisterBuffer(buffer);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    BufferGLES& target = *static_cast<BufferGLES*>(buffer);
    const size_t capacity = target.GetSize();
    QUARN_FAIL_RETURN_IF(offset > capacity || size > capacity - offset, nullptr,
                         "Illegal offset/size in BeginBufferWrite()");
    target.EnsureDataBuffer(target.DataBufferSlot(), capacity, target.GetUsage());
    const size_t length = size != 0 ? size : capacity - offset;
    void* bytes = target.GetDataBuffer()->Map(offset, length,
                                              GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT);
    target.SetMapped(bytes != nullptr, offset);
    return bytes;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    BufferGLES& target = *static_cast<BufferGLES*>(buffer);
    if (!target.IsMapped())
        return;
    DataBufferGLES* data = target.GetDataBuffer();
    if (bytesWritten != 0)
        data->FlushMapped(0, bytesWritten);
    data->Unmap();
    target.SetMapped(false, 0);
    RegisterBuffer(buffer);
}

void GfxDeviceGLES::ReleaseBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    BufferGLES* target = static_cast<BufferGLES*>(buffer);
    const auto it = std::find(m_Buffers.begin(), m_Buffers.end(), target);
    QUARN_FAIL_RETURN_VOID_IF(it == m_Buffers.end(), "ReleaseBuffer: the buffer is not one of this device's");
    m_Buffers.erase(it);
    UnregisterBuffer(buffer);
    QUARN_DELETE(target, GetMemoryLabel());
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDeclaration(channels);
}

// Counted and their buffers kept alive for the GPU; nothing is rasterised without a program.
void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType, GfxBuffer* const* vertexBuffers,
                                const uint32_t*, int32_t streamCount, const DrawBuffersRange* ranges,
                                int32_t rangeCount, VertexDeclaration*)
{
    auto record = [](GfxBuffer* buffer) {
        if (buffer != nullptr && static_cast<BufferGLES*>(buffer)->GetDataBuffer() != nullptr)
            static_cast<BufferGLES*>(buffer)->GetDataBuffer()->RecordRender();
    };
    record(indexBuffer);
    for (int32_t i = 0; i < streamCount; ++i)
        record(vertexBuffers[i]);
    m_State.GetConstantBuffers().MarkRendered();
    CountDrawRanges(ranges, rangeCount);
    ReportUnsupportedOnce(GfxDeviceGLESResourcesCpp::kUnsupportedDraws, "meshes");
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer*, GfxPrimitiveType, GfxBuffer* const*, const uint32_t*, int32_t,
                                        GfxBuffer*, uint32_t, VertexDeclaration*)
{
    ReportUnsupportedOnce(GfxDeviceGLESResourcesCpp::kUnsupportedDraws, "meshes");
}

// --- single-pass stereo ---

void GfxDeviceGLES::BindEyeConstantBuffers(int32_t eye, bool onlyIfChanged)
{
    m_State.GetConstantBuffers().UploadAndBind(m_Api, static_cast<ConstantBufferSetGLES::Eye>(eye), onlyIfChanged);
}

void GfxDeviceGLES::CreateConstantBuffer(int32_t index, const char*, size_t size, const void* data)
{
    if (index < 0 || index > 1)
        return;
    // The two blocks are told apart by their slot; no shader property shares these IDs.
    const uint32_t nameID = 0xFFFFFF00u + static_cast<uint32_t>(index);
    m_StereoConstantSlots[index] = m_State.GetConstantBuffers().FindOrCreate(
        ConstantBufferSetGLES::MakeKey(static_cast<uint32_t>(size), nameID), data, data != nullptr ? size : 0);
}

void GfxDeviceGLES::ReplaceConstantBuffer(int32_t index, const void* data)
{
    if (index < 0 || index > 1 || m_StereoConstantSlots[index] == ConstantBufferSetGLES::kNotFound)
        return;
    const int32_t slot = static_cast<int32_t>(m_StereoConstantSlots[index]);
    m_State.GetConstantBuffers().Update(slot, 0, data, m_State.GetConstantBuffers().Get(slot).data.size());
}

void GfxDeviceGLES::WriteConstantBuffer64(int32_t index, uint32_t offset, const void* data)
{
    if (index < 0 || index > 1 || m_StereoConstantSlots[index] == ConstantBufferSetGLES::kNotFound)
        return;
    m_State.GetConstantBuffers().Update(static_cast<int32_t>(m_StereoConstantSlots[index]), offset, data, 64);
}

void GfxDeviceGLES::WriteConstantBuffer16(int32_t index, uint32_t offset, const void* data)
{
    if (index < 0 || index > 1 || m_StereoConstantSlots[index] == ConstantBufferSetGLES::kNotFound)
        return;
    m_State.GetConstantBuffers().Update(static_cast<int32_t>(m_StereoConstantSlots[index]), offset, data, 16);
}

void GfxDeviceGLES::DrawPending(bool) {}
