/*
 * Copies buffer ranges and texture regions from the device into a CPU block without making the
 * caller wait. A request passes a logging validation of the caller's arguments, which also yields
 * the byte count, then a capacity check and a silent validation of the finished request, and is
 * then sent to the device. The block and the device's readback record are made together by
 * Initialize, and the record points at the block, so a pending request has to be finished before
 * either goes away. Progress is kept as a status in the record, which Update advances and
 * GetStatus reads. A refused request returns the idle status.
 */
#include "Runtime/Graphics/AsyncGPUReadback.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <algorithm>

namespace AsyncGPUReadbackCpp
{
constexpr size_t kBlockAlignment = 16;

// Halves per level, rounding down but never below 1: a side of 5 is 2 at mip 1, and a side of 4 is
// 1 at mip 2 and still 1 at mip 3.
int32_t MipSide(int32_t side, int32_t mip)
{
    return std::max(1, side >> mip);
}

// The graphics format a texture's pixels are kept in on the device (a render texture's as asked for:
// resolving it against the device would log for a format the device lacks).
int32_t SourceGraphicsFormat(const Texture& texture)
{
    if (texture.Is<RenderTexture>())
        return static_cast<const RenderTexture&>(texture).GetColorFormat();
    if (texture.Is<Texture3D>())
        return static_cast<const Texture3D&>(texture).GetGraphicsFormat();
    if (texture.Is<Texture2DArray>())
        return static_cast<const Texture2DArray&>(texture).GetGraphicsFormat();
    if (texture.Is<CubemapArray>())
        return static_cast<const CubemapArray&>(texture).GetGraphicsFormat();
    if (texture.Is<Texture2D>())
        return GetGraphicsFormatOfTextureFormat(static_cast<const Texture2D&>(texture).GetTextureFormat(),
                                                texture.GetColorSpace() != 0);
    // Format 0 stands for a texture of none of the kinds above.
    return 0;
}

// Slices or layers of the texture at level 0: a 3D texture's depth, an array's layers, a cube's faces.
int32_t ElementCount(const Texture& texture)
{
    if (texture.Is<RenderTexture>())
        return std::max(1, static_cast<const RenderTexture&>(texture).GetElementCount());
    if (texture.Is<Texture3D>())
        return static_cast<const Texture3D&>(texture).GetElementCount();
    if (texture.Is<Texture2DArray>())
        return static_cast<const Texture2DArray&>(texture).GetElementCount();
    if (texture.Is<CubemapArray>())
        return static_cast<const CubemapArray&>(texture).GetElementCount();
    if (texture.Is<Cubemap>())
        return 6;
    return 1;
}

// A volume loses depth with each level while layers and faces do not: 16 slices at mip 2 are 4,
// but 16 array layers stay 16. The dimension is tested rather than the class, so a render texture
// with a 3D dimension shrinks too.
int32_t MipDepth(const Texture& texture, int32_t mip)
{
    const int32_t elements = ElementCount(texture);
    return texture.GetDimension() == kTexDim3D ? MipSide(elements, mip) : elements;
}

MemLabelId LabelOf(AsyncGPUReadbackStorage storage)
{
    return storage == AsyncGPUReadbackStorage::GlobalIllumination ? kMemGI : kMemDefault;
}

// The ranges are inclusive and rely on the order of the enum: a format inserted between their ends
// becomes readable without a change here.
bool IsReadableTextureFormat(int32_t format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatR16) ||
           (format >= kTexFormatRGBA4444 && format <= kTexFormatRGBFloat) || format == kTexFormatRG16 ||
           format == kTexFormatR8 || format == kTexFormatABGR32 || format == kTexFormatARGB1555;
}
} // namespace AsyncGPUReadbackCpp

// Decided from the format's legacy equivalent and the fixed list above; the device is not asked.
bool IsFormatSupportedForReadback(int32_t graphicsFormat)
{
    return AsyncGPUReadbackCpp::IsReadableTextureFormat(GetLegacyTextureFormat(graphicsFormat));
}

// Returns the number of bytes to read, or 0 after logging why the request is refused. An empty
// range is refused as well, so 0 is never a valid answer.
uint32_t ValidateBufferReadback(const AsyncGPUReadbackBufferSource* buffer, uint32_t size, uint32_t offset)
{
    QUARN_FAIL_RETURN_IF(buffer == nullptr, 0, "AsyncGPUReadback - ComputeBuffer is NULL");
    QUARN_FAIL_RETURN_IF(buffer->buffer == nullptr || GetComputeBufferIDValue(buffer->buffer) == 0, 0,
                         "AsyncGPUReadback - ComputeBufferID is invalid");
    // In 64 bits so that offset + size cannot wrap past the check.
    const uint64_t end = static_cast<uint64_t>(offset) + size;
    // With offset 4294967280 and size 32, a 32-bit sum would wrap to 16 and pass; here it is
    // 4294967312 and fails.
    QUARN_FAIL_RETURN_IF(size == 0 || end > buffer->size, 0,
                         Format("AsyncGPUReadback - Out of bounds arguments - src offset:%u dst size:%u src size:%u",
                                offset, size, buffer->size)
                             .c_str());
    return size;
}

// Returns the bytes the region takes in the destination format, or 0 after logging the first rule
// broken. The tests are ordered so that later ones can rely on earlier ones, beginning with the
// null test before the texture is used.
uint32_t ValidateTextureReadback(const Texture* texture, int32_t mip, int32_t x, int32_t width, int32_t y,
                                 int32_t height, int32_t z, int32_t depth, int32_t graphicsFormat)
{
    using namespace AsyncGPUReadbackCpp;
    QUARN_FAIL_RETURN_IF(texture == nullptr, 0, "AsyncGPUReadback - Texture is NULL");
    QUARN_FAIL_RETURN_IF(!texture->GetTextureID().IsValid(), 0, "AsyncGPUReadback - TextureID is invalid");
    const int32_t source = SourceGraphicsFormat(*texture);
    QUARN_FAIL_RETURN_IF(IsCompressedFormat(source), 0,
                         Format("AsyncGPUReadback - The source format %s (%d) is a compressed format which is not "
                                "supported by async read back",
                                GetFormatString(source), source)
                             .c_str());
    QUARN_FAIL_RETURN_IF(IsCompressedFormat(graphicsFormat), 0,
                         Format("AsyncGPUReadback - The destination format %s (%d) is a compressed format which is "
                                "not supported by async read back",
                                GetFormatString(graphicsFormat), graphicsFormat)
                             .c_str());
    QUARN_FAIL_RETURN_IF(!IsFormatSupportedForReadback(source), 0,
                         Format("AsyncGPUReadback - %s (%d) graphics format is not supported as source for async "
                                "read back",
                                GetFormatString(source), source)
                             .c_str());
    QUARN_FAIL_RETURN_IF(!IsFormatSupportedForReadback(graphicsFormat), 0,
                         Format("AsyncGPUReadback - %s (%d) graphics format is not supported as destination for "
                                "async read back",
                                GetFormatString(graphicsFormat), graphicsFormat)
                             .c_str());
    // Has to come before the MipSide calls below, which shift by mip.
    QUARN_FAIL_RETURN_IF(mip < 0 || mip >= texture->GetMipmapCount(), 0,
                         Format("AsyncGPUReadback - Invalid mipIndex: %u", static_cast<uint32_t>(mip)).c_str());
    // Tested apart because the bounds test would accept an extent of 0, and RequestTexture later
    // divides by depth.
    QUARN_FAIL_RETURN_IF(width == 0 || height == 0 || depth == 0, 0,
                         "AsyncGPUReadback - width, height and depth cannot be 0");
    const int32_t mipWidth = MipSide(texture->GetDataWidth(), mip);
    const int32_t mipHeight = MipSide(texture->GetDataHeight(), mip);
    const int32_t mipDepth = MipDepth(*texture, mip);
    // Unsigned, as the script side passes them, and in 64 bits so that x + width cannot wrap.
    const auto fits = [](int32_t offset, int32_t extent, int32_t size) {
        return static_cast<uint64_t>(static_cast<uint32_t>(offset)) + static_cast<uint32_t>(extent) <=
               static_cast<uint64_t>(size);
    };
    QUARN_FAIL_RETURN_IF(!fits(x, width, mipWidth) || !fits(y, height, mipHeight) || !fits(z, depth, mipDepth), 0,
                         Format("AsyncGPUReadback - Out of bounds arguments - src offset:(%u,%u,%u) dst "
                                "dim:(%u,%u,%u) src dim:(%u,%u,%u)",
                                x, y, z, width, height, depth, mipWidth, mipHeight, mipDepth)
                             .c_str());
    // Sized by the destination format, not the source's. A 64 x 64 region of 6 layers at 4 bytes a
    // pixel takes 16384 x 6 = 98304 bytes.
    const uint64_t bytes =
        static_cast<uint64_t>(ComputeGraphicsFormatImageSize(width, height, graphicsFormat)) * static_cast<uint32_t>(depth);
    // The size is carried in 32 bits from here on, so a larger region is refused rather than cut
    // short.
    QUARN_FAIL_RETURN_IF(bytes == 0 || bytes > UINT32_MAX, 0,
                         Format("AsyncGPUReadback - Not enough space in the destination buffer: %llu/%u",
                                static_cast<unsigned long long>(bytes), UINT32_MAX)
                             .c_str());
    return static_cast<uint32_t>(bytes);
}

// Checks a filled-in request against the source's level 0 dimensions and logs nothing. For a
// buffer, width is its size in bytes and the other dimensions are not looked at;
// depthShrinksWithMips tells a volume's slices from layers or faces.
bool ValidateReadbackRequest(const AsyncReadbackRequest& request, const void* destination, int32_t width,
                             int32_t height, int32_t depth, int32_t mipCount, bool depthShrinksWithMips)
{
    using namespace AsyncGPUReadbackCpp;
    if (destination == nullptr || request.mipIndex < 0 || request.mipIndex >= mipCount)
        return false;
    if (request.kind == AsyncReadbackSourceKind::Buffer)
    {
        // A buffer is copied as raw bytes, so a request that names a format is contradictory and
        // refused.
        if (request.buffer == nullptr || request.graphicsFormat != 0)
            return false;
        return static_cast<uint64_t>(request.offset) + request.size <= static_cast<uint64_t>(width);
    }
    if (!request.texture.IsValid() || request.graphicsFormat == 0 || IsCompressedFormat(request.graphicsFormat))
        return false;
    const int32_t mipDepth = depthShrinksWithMips ? MipSide(depth, request.mipIndex) : depth;
    // Coordinates are signed here, so negative offsets are refused outright and the sums are made
    // in 64 bits.
    return request.x >= 0 && request.y >= 0 && request.z >= 0 &&
           static_cast<int64_t>(request.x) + request.width <= MipSide(width, request.mipIndex) &&
           static_cast<int64_t>(request.y) + request.height <= MipSide(height, request.mipIndex) &&
           static_cast<int64_t>(request.z) + request.depth <= mipDepth;
}

// Sets up the block and, if there is a device, its readback record. Without a device the block
// exists but m_Data stays null, and requests are refused as if the buffer had been disposed.
void AsyncGPUReadbackBuffer::Initialize(uint32_t capacity, AsyncGPUReadbackStorage storage)
{
    // Comes before the new label is stored, because an earlier heap block must be freed under the
    // label it was allocated with.
    Release();
    m_Capacity = capacity;
    m_Label = AsyncGPUReadbackCpp::LabelOf(storage);
    // Small capacities use the storage inside the object, which costs no allocation but ties the
    // address to this object: the record keeps that address, so the object must not move while it
    // is in use.
    m_Destination = capacity <= kInlineBytes
                        ? static_cast<void*>(m_Inline)
                        : AllocateWithLabel(capacity, m_Label, AsyncGPUReadbackCpp::kBlockAlignment, __FILE__, __LINE__);
    if (GfxDevice* device = GetUncheckedGfxDevice())
        m_Data = device->CreateAsyncReadbackData();
    if (m_Data != nullptr)
    {
        m_Data->m_Destination = m_Destination;
        m_Data->m_DestinationSize = capacity;
    }
}

// Ends any pending request, then gives back the record and the block, in that order. The fields
// are reset at the end, so a second call finds nothing to release.
void AsyncGPUReadbackBuffer::Release()
{
    // Without a device (after shutdown) its records went with it.
    if (GfxDevice* device = GetUncheckedGfxDevice(); m_Data != nullptr && device != nullptr)
    {
        // The device may still have to write into the block, so the request is updated with
        // waiting on before the record is deleted and the memory freed.
        if (m_Data->m_Status == kStatusPending)
            device->UpdateAsyncReadback(m_Data, true);
        device->DeleteAsyncReadbackData(m_Data);
    }
    // The inline storage is part of the object and must not reach the allocator.
    if (m_Destination != nullptr && m_Destination != m_Inline)
        FreeWithLabel(m_Destination, m_Label);
    m_Data = nullptr;
    m_Destination = nullptr;
    m_Capacity = 0;
    m_LayerSize = 0;
    m_Request = AsyncReadbackRequest();
}

// Both request methods end here, having checked that m_Data is not null and stored m_Request.
int32_t AsyncGPUReadbackBuffer::Send()
{
    // Set before the call, so that a status the device stores during it is kept; the value
    // returned may therefore already differ from pending.
    m_Data->m_Status = kStatusPending;
    GetGfxDevice().RequestAsyncReadback(m_Data, m_Request);
    return m_Data->m_Status;
}

// Returns idle when refused, otherwise the status after sending. The stored request and layer size
// change only once every check has passed, so a refused call leaves the previous ones as they
// were.
int32_t AsyncGPUReadbackBuffer::RequestBuffer(const AsyncGPUReadbackBufferSource* buffer, uint32_t size,
                                              uint32_t offset)
{
    if (ValidateBufferReadback(buffer, size, offset) == 0)
        return kStatusIdle;
    QUARN_FAIL_RETURN_IF(m_Data == nullptr, kStatusIdle, "AsyncGPUReadback - Buffer has been disposed");
    QUARN_FAIL_RETURN_IF(size > m_Capacity, kStatusIdle,
                         Format("AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", size,
                                m_Capacity)
                             .c_str());
    AsyncReadbackRequest request;
    request.kind = AsyncReadbackSourceKind::Buffer;
    request.buffer = buffer->buffer;
    request.offset = offset;
    request.size = size;
    // The byte range is repeated as a region one row high and one slice deep, with x and width
    // counted in bytes.
    request.x = static_cast<int32_t>(offset);
    request.width = static_cast<int32_t>(size);
    request.height = request.depth = 1;
    if (!ValidateReadbackRequest(request, m_Destination, static_cast<int32_t>(buffer->size), 1, 1, 1, false))
        return kStatusIdle;
    m_Request = request;
    // A buffer range counts as a single layer.
    m_LayerSize = size;
    return Send();
}

// Validation runs first and supplies the size, so bad arguments are reported before a disposed
// buffer or a lack of space. Like RequestBuffer, it leaves the stored request alone when it
// refuses.
int32_t AsyncGPUReadbackBuffer::RequestTexture(const Texture* texture, int32_t mip, int32_t x, int32_t width,
                                               int32_t y, int32_t height, int32_t z, int32_t depth,
                                               int32_t graphicsFormat)
{
    const uint32_t size = ValidateTextureReadback(texture, mip, x, width, y, height, z, depth, graphicsFormat);
    if (size == 0)
        return kStatusIdle;
    QUARN_FAIL_RETURN_IF(m_Data == nullptr, kStatusIdle, "AsyncGPUReadback - Buffer has been disposed");
    const TextureDimension dimension = texture->GetDimension();
    QUARN_FAIL_RETURN_IF(dimension < kTexDim2D || dimension > kTexDimCubeArray, kStatusIdle,
                         Format("AsyncGPUReadback - Invalid texture dimension: %d", static_cast<int32_t>(dimension))
                             .c_str());
    QUARN_FAIL_RETURN_IF(size > m_Capacity, kStatusIdle,
                         Format("AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", size,
                                m_Capacity)
                             .c_str());
    AsyncReadbackRequest request;
    request.kind = AsyncReadbackSourceKind::Texture;
    request.texture = texture->GetTextureID();
    request.mipIndex = mip;
    request.graphicsFormat = graphicsFormat;
    request.size = size;
    request.x = x;
    request.y = y;
    request.z = z;
    request.width = width;
    request.height = height;
    request.depth = depth;
    // Takes the level 0 element count: the last argument makes the validation shrink it for a
    // volume, so passing the mip's own depth would shrink it twice.
    if (!ValidateReadbackRequest(request, m_Destination, texture->GetDataWidth(), texture->GetDataHeight(),
                                 AsyncGPUReadbackCpp::ElementCount(*texture), texture->GetMipmapCount(),
                                 dimension == kTexDim3D))
        return kStatusIdle;
    m_Request = request;
    // Exact, since size was computed as one image times depth, and depth is known not to be 0:
    // 98304 bytes over 6 layers gives 16384.
    m_LayerSize = size / static_cast<uint32_t>(depth);
    return Send();
}

// Requests a whole mip level with all its slices, layers or faces: a 256 x 128 texture at mip 2 is
// read as 64 x 32 from offset 0.
int32_t AsyncGPUReadbackBuffer::RequestTextureMip(const Texture* texture, int32_t mip, int32_t graphicsFormat)
{
    // Passed on with empty extents so that the usual validation logs the null texture; the sizes
    // below would dereference it.
    if (texture == nullptr)
        return RequestTexture(nullptr, mip, 0, 0, 0, 0, 0, 0, graphicsFormat);
    using AsyncGPUReadbackCpp::MipSide;
    return RequestTexture(texture, mip, 0, MipSide(texture->GetDataWidth(), mip), 0,
                          MipSide(texture->GetDataHeight(), mip), 0, AsyncGPUReadbackCpp::MipDepth(*texture, mip),
                          graphicsFormat);
}

// Reads in the texture's own format, so no conversion is asked for. A null texture gets format 0,
// which is not looked at because the null test comes first.
int32_t AsyncGPUReadbackBuffer::RequestTextureMip(const Texture* texture, int32_t mip)
{
    const int32_t format = texture != nullptr ? AsyncGPUReadbackCpp::SourceGraphicsFormat(*texture) : 0;
    return RequestTextureMip(texture, mip, format);
}

// Returns the current status, with wait handed on to the device. Idle is the answer when there is
// no record.
int32_t AsyncGPUReadbackBuffer::Update(bool wait)
{
    if (m_Data == nullptr)
        return kStatusIdle;
    // A request that is no longer pending is not taken to the device again; its stored status is
    // returned.
    if (m_Data->m_Status == kStatusPending)
        GetGfxDevice().UpdateAsyncReadback(m_Data, wait);
    return m_Data->m_Status;
}

// Reads the stored status without asking the device, so a loop that waits for a result should call
// Update instead.
int32_t AsyncGPUReadbackBuffer::GetStatus() const
{
    return m_Data != nullptr ? m_Data->m_Status : kStatusIdle;
}
