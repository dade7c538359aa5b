/*
 * Stands in for a graphics device without drawing anything: state calls do nothing, and draw calls
 * only advance counters. Buffers are the exception, since their bytes live in CPU memory that
 * callers can fill and write through a pointer. Textures are remembered as IDs alone, and render
 * surfaces are records, with the back buffer reported as the active target. Reads of the screen
 * succeed by filling the caller's image with opaque black. CreateNullGfxDevice constructs the
 * device and then calls Start, which fills the caps and sets up the back buffer; the destructor
 * announces the shutdown before it releases resources.
 */
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/NullDynamicVBO.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Utilities/ByteCopy.h"

#include <algorithm>
#include <cstring>

namespace GfxDeviceNullCpp
{
// Writes opaque black into one pixel of a texture format: every channel 0, alpha at its maximum.
void WriteOpaqueBlack(uint8_t* pixel, int32_t format, int bytesPerPixel)
{
    // Clears every channel first, so the cases below have only alpha left to write.
    memset(pixel, 0, static_cast<size_t>(bytesPerPixel));
    switch (format)
    {
    // Both formats keep alpha in their first byte.
    case kTexFormatAlpha8:
    case kTexFormatARGB32:
        pixel[0] = 0xFF;
        break;
    // The pixel is a 16-bit value with alpha in bit 15; in little-endian order that bit is in the
    // second byte, so 0x8000 is stored as 00 80.
    case kTexFormatARGB1555:
        pixel[1] = 0x80; // the alpha bit
        break;
    case kTexFormatRGBA32:
    case kTexFormatBGRA32:
        pixel[3] = 0xFF;
        break;
    case kTexFormatARGB4444:
    {
        const uint16_t value = 0xF000;
        memcpy(pixel, &value, 2);
        break;
    }
    case kTexFormatRGBA4444:
    {
        const uint16_t value = 0x000F;
        memcpy(pixel, &value, 2);
        break;
    }
    case kTexFormatRGBAHalf:
    {
        // 0x3C00 is 1.0 as a half float; alpha is the fourth 2-byte channel, hence offset 3 * 2 =
        // 6.
        const uint16_t one = 0x3C00;
        memcpy(pixel + 6, &one, 2);
        break;
    }
    case kTexFormatRGBAFloat:
    {
        // Alpha is the fourth 4-byte channel, hence offset 3 * 4 = 12.
        const float one = 1.0f;
        memcpy(pixel + 12, &one, 4);
        break;
    }
    default:
        break; // formats without alpha: all zero is opaque black
    }
}

// Shared by ReadbackImage and ReadPixels. Fails without writing when the image has no data, the
// format has no positive byte size per pixel, or the position or size is negative. A rectangle
// reaching past the image is clipped, and one wholly outside it writes nothing yet still returns
// true.
bool FillOpaqueBlack(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int bytesPerPixel = GetTextureFormatBytesPerPixel(image.format);
    if (image.data == nullptr || bytesPerPixel <= 0 || width < 0 || height < 0 || x < 0 || y < 0)
        return false;
    // With an image 64 wide, x = 60 and width = 10 give min(64, 70) = 64, so columns 60 to 63 are
    // written.
    const int32_t right = std::min(image.width, x + width);
    const int32_t bottom = std::min(image.height, y + height);
    for (int32_t row = y; row < bottom; ++row)
    {
        // Rows are stepped by the pitch, not by width times pixel size, so any padding between
        // rows is left untouched.
        uint8_t* line = image.data + static_cast<size_t>(row) * image.rowPitch;
        for (int32_t column = x; column < right; ++column)
            WriteOpaqueBlack(line + static_cast<size_t>(column) * bytesPerPixel, image.format, bytesPerPixel);
    }
    return true;
}

DynamicVBO* MakeDynamicVBO(GfxDevice& device)
{
    return QUARN_NEW_ARGS(NullDynamicVBO, device.GetMemoryLabel(), device);
}
} // namespace GfxDeviceNullCpp

GfxDeviceNull::GfxDeviceNull(int32_t renderer, MemLabelId label)
    : GfxStateKeepingDevice(label), m_Buffers(label), m_Textures(label)
{
    SetRenderer(renderer);
    SetThreadable(true);
    SetDynamicVBOFactory(&GfxDeviceNullCpp::MakeDynamicVBO);
}

GfxDeviceNull::~GfxDeviceNull()
{
    using namespace GfxDeviceNullCpp;
    NotifyShutdown();
    DispatchPluginDeviceEvent(GetRenderer(), kGfxDevicePluginEventShutdown);
    ReleaseDeviceResources();
    // Buffers the engine did not release go with the device.
    while (!m_Buffers.empty())
        ReleaseBuffer(m_Buffers.back());
    // ReleaseBuffer erases the entry it is given, which is what ends the loop above; only the
    // lists' own storage is left to free.
    m_Buffers.clear_dealloc();
    m_Textures.clear_dealloc();
}

void GfxDeviceNull::Start()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    FillNullDeviceCaps(caps, GetActiveColorSpace() == 1);
    // Written after the fill, so the renderer number given at construction stands whatever the
    // fill put there.
    caps.m_RendererType = GetRenderer();
    CreateDefaultVertexBuffers();
    // The back buffer is a record without storage, active until a render target is set.
    m_BackBufferColorRecord.colorSurface = 1;
    m_BackBufferColorRecord.samples = 1;
    m_BackBufferDepthRecord.samples = 1;
    // The handles point at members of this device, so they are valid only as long as it lives.
    SetBackBufferSurfaces(RenderSurfaceHandle(&m_BackBufferColorRecord), RenderSurfaceHandle(&m_BackBufferDepthRecord));
    // Sent last, when caps, default vertex buffers and back buffer are already in place for
    // plug-ins to query.
    DispatchPluginDeviceEvent(GetRenderer(), kGfxDevicePluginEventInitialize);
}

void GfxDeviceNull::Clear(uint32_t, const ColorRGBAf&, float, uint32_t) {}

void GfxDeviceNull::SetBlendState(const DeviceBlendState*) {}
void GfxDeviceNull::SetRasterState(const DeviceRasterState*) {}
void GfxDeviceNull::SetDepthState(const DeviceDepthState*) {}
void GfxDeviceNull::SetStencilState(const DeviceStencilState*, int32_t) {}

void GfxDeviceNull::SetUserBackfaceMode(bool) {}
void GfxDeviceNull::SetForceCullMode(CullMode) {}

void GfxDeviceNull::SetNegativeScaleFlip(bool) {}

void GfxDeviceNull::SetTextures(ShaderStage, int32_t, const GfxTextureBinding*) {}
void GfxDeviceNull::SetTextureParams(TextureID, const GfxTextureParams&) {}
void GfxDeviceNull::ApplyPropertySheet(const ShaderPropertySheet&) {}

bool GfxDeviceNull::HasActiveProgramStage(ShaderStage)
{
    return false;
}

// The null device compiles no programs (CreateGpuProgram gives null), so none is its to destroy.
void GfxDeviceNull::DestroyGpuProgram(GpuProgram*) {}

// --- buffers ---

GfxBuffer* GfxDeviceNull::CreateBuffer(const GfxBufferDesc& desc)
{
    // The buffer is built before the lock is taken; the mutex guards only the list.
    Buffer* buffer = QUARN_NEW_ARGS(Buffer, GetMemoryLabel(), desc, GetMemoryLabel());
    Mutex::AutoLock lock(m_BuffersMutex);
    m_Buffers.push_back(buffer);
    return buffer;
}

void GfxDeviceNull::SetBufferData(GfxBuffer* buffer, const void* data, size_t size)
{
    if (buffer == nullptr)
        return;
    dynamic_array<uint8_t>& bytes = static_cast<Buffer*>(buffer)->GetBytes();
    // The buffer keeps its size: 100 bytes given to a 64-byte buffer copy 64, and shorter data
    // leaves the tail as it was. Null data copies nothing, but the buffer is still registered.
    if (data != nullptr)
        CopyBytes(bytes.data(), data, std::min(size, bytes.size()));
    RegisterBuffer(buffer);
}

// Takes no size, so the data must hold at least as many bytes as the whole buffer.
void GfxDeviceNull::UpdateBuffer(GfxBuffer* buffer, const void* data)
{
    if (buffer == nullptr)
        return;
    dynamic_array<uint8_t>& bytes = static_cast<Buffer*>(buffer)->GetBytes();
    if (data != nullptr)
        CopyBytes(bytes.data(), data, bytes.size());
    RegisterBuffer(buffer);
}

void* GfxDeviceNull::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    Buffer& target = *static_cast<Buffer*>(buffer);
    const size_t capacity = target.GetBytes().size();
    // The offset is tested first so that capacity - offset cannot wrap. With capacity 256 and
    // offset 200, a size of 100 exceeds the remaining 56 and gives null.
    QUARN_FAIL_RETURN_IF(offset > capacity || size > capacity - offset, nullptr,
                         "Illegal offset/size in BeginBufferWrite()");
    target.SetWriting(true);
    // Points into the buffer's own bytes, so writes land directly and EndBufferWrite has nothing
    // to copy.
    return target.GetBytes().data() + offset;
}

void GfxDeviceNull::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    if (buffer == nullptr)
        return;
    static_cast<Buffer*>(buffer)->SetWriting(false);
    RegisterBuffer(buffer);
}

// Looks the pointer up by value before using it, so one not in the list is reported and left
// alone. The lock covers only the list and is dropped before the buffer is unregistered and
// deleted.
void GfxDeviceNull::ReleaseBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    {
        Mutex::AutoLock lock(m_BuffersMutex);
        const auto it = std::find(m_Buffers.begin(), m_Buffers.end(), buffer);
        QUARN_FAIL_RETURN_VOID_IF(it == m_Buffers.end(), "ReleaseBuffer: the buffer is not one of this device's");
        m_Buffers.erase(it);
    }
    // Must come before the delete, as it still takes the buffer.
    UnregisterBuffer(buffer);
    QUARN_DELETE(static_cast<Buffer*>(buffer), GetMemoryLabel());
}

void GfxDeviceNull::DrawBuffers(GfxBuffer*, GfxPrimitiveType, GfxBuffer* const*, const uint32_t*, int32_t,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration*)
{
    CountDrawRanges(ranges, rangeCount);
}

void GfxDeviceNull::DrawBuffersIndirect(GfxBuffer*, GfxPrimitiveType, GfxBuffer* const*, const uint32_t*, int32_t,
                                        GfxBuffer*, uint32_t, VertexDeclaration*)
{
    // The draw arguments sit in a buffer that is not read here, so the call counts as one draw.
    IncrementDrawCounter();
}

// --- render surfaces: records without storage ---

void GfxDeviceNull::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}

// SetRenderTargetsImpl ignores its setup, so index 0 gives the back buffer whatever was set; other
// indices give an empty handle.
RenderSurfaceHandle GfxDeviceNull::GetActiveRenderColorSurface(int32_t index) const
{
    return index == 0 ? const_cast<GfxDeviceNull*>(this)->GetBackBufferColorSurface() : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceNull::GetActiveRenderDepthSurface() const
{
    return const_cast<GfxDeviceNull*>(this)->GetBackBufferDepthSurface();
}

int32_t GfxDeviceNull::GetActiveRenderTargetCount() const
{
    return 1;
}

size_t GfxDeviceNull::GetRenderSurfaceSize(bool, RenderSurfaceBase*) const
{
    // Colour and depth surfaces alike need no more than the base record, as the create calls add
    // nothing to it.
    return sizeof(RenderSurfaceBase);
}

bool GfxDeviceNull::CreateRenderColorSurface(RenderSurfaceBase*, uint32_t)
{
    return true;
}

bool GfxDeviceNull::CreateRenderDepthSurface(RenderSurfaceBase*, int32_t)
{
    return true;
}

void GfxDeviceNull::DestroyRenderSurface(RenderSurfaceBase*) {}

// --- textures: the IDs uploaded, without their pixels ---

void GfxDeviceNull::UploadTexture2D(TextureID texture, int32_t, const void*, uint32_t, int32_t, int32_t, int32_t,
                                    int32_t, uint64_t, int32_t)
{
    // Keeps each ID once, however often it is uploaded, so the single erase in DeleteTexture
    // removes it completely.
    if (std::find(m_Textures.begin(), m_Textures.end(), texture) == m_Textures.end())
        m_Textures.push_back(texture);
}

void GfxDeviceNull::UploadTextureSubData2D(TextureID, const void*, uint32_t, int32_t, int32_t, int32_t, int32_t,
                                           int32_t, uint64_t, int32_t)
{
}

void GfxDeviceNull::UploadTextureCube(TextureID texture, const void* data, uint32_t dataSize, uint32_t, int32_t size,
                                      int32_t format, int32_t mipCount, uint32_t)
{
    // UploadTexture2D looks at the ID alone; the other arguments just fill its signature.
    UploadTexture2D(texture, kTexDimCube, data, dataSize, size, size, format, mipCount, 0, 0);
}

void GfxDeviceNull::UploadTexture3D(TextureID texture, const void* data, uint32_t dataSize, int32_t width,
                                    int32_t height, int32_t, int32_t format, uint64_t)
{
    UploadTexture2D(texture, kTexDim3D, data, dataSize, width, height, format, 1, 0, 0);
}

void GfxDeviceNull::DeleteTexture(TextureID texture)
{
    const auto it = std::find(m_Textures.begin(), m_Textures.end(), texture);
    // An ID that was never uploaded is ignored.
    if (it != m_Textures.end())
        m_Textures.erase(it);
}

bool GfxDeviceNull::SupportsTextureStreaming() const
{
    return false;
}

// --- frames ---

void GfxDeviceNull::BeginFrame()
{
    m_InFrame = true;
    // Set before the event goes out, so its receivers already find the device inside the frame;
    // EndFrame likewise clears the state before sending its own event.
    SetInsideFrame(true);
    SendFrameEvent(kGfxFrameEventBeginFrame);
}

void GfxDeviceNull::EndFrame()
{
    m_InFrame = false;
    SetInsideFrame(false);
    SendFrameEvent(kGfxFrameEventEndFrame);
}

void GfxDeviceNull::PresentFrame()
{
    ++m_Frames;
}

void GfxDeviceNull::FinishRendering() {}

bool GfxDeviceNull::ReadbackImage(int32_t, int32_t, int32_t width, int32_t height, ImageReference& image)
{
    // The source position is ignored, as every pixel would be black; the fill starts at the
    // image's origin.
    return GfxDeviceNullCpp::FillOpaqueBlack(image, 0, 0, width, height);
}

bool GfxDeviceNull::ReadPixels(ImageReference& image, int32_t, int32_t, int32_t width, int32_t height,
                               int32_t destinationX, int32_t destinationY)
{
    // Only the destination offset matters here; a negative one makes the read fail.
    return GfxDeviceNullCpp::FillOpaqueBlack(image, destinationX, destinationY, width, height);
}

void GfxDeviceNull::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int32_t, int32_t, int32_t, int32_t)
{
}

void GfxDeviceNull::BeforeDrawCall() {}

void GfxDeviceNull::SetRenderTargetsImpl(const RenderTargetSetup&) {}

GfxDevice* CreateNullGfxDevice(int32_t renderer)
{
    // The caller owns the returned device, which is allocated under the same label it receives for
    // its own allocations.
    GfxDeviceNull* device = QUARN_NEW_ARGS(GfxDeviceNull, kMemGfxDevice, renderer, kMemGfxDevice);
    device->Start();
    return device;
}
