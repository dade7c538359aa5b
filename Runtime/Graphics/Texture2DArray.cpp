/*
 * Sizes, fills and uploads the pixel buffer of an array texture, and saves and loads its fields.
 * InitTexture validates the request and works out m_SliceDataSize, the bytes of one slice with its
 * mips. Apply uses that value as the stride between slices, and the two upload paths use it to
 * describe the buffer. Transfer computes it again after reading the fields, because loading does
 * not go through InitTexture. Pixel changes must come before UploadTexture, which drops the buffer
 * of a texture that is not readable.
 */
#include "Runtime/Graphics/Texture2DArray.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/dynamic_array.h"

QUARN_IMPLEMENT_OBJECT(Texture2DArray, 187, "", TypeFlags::None)

Texture2DArray::Texture2DArray(MemLabelId label, ObjectCreationMode mode) : ElementTexture(label, mode) {}

Texture2DArray::~Texture2DArray() = default;

void Texture2DArray::Reset()
{
    Super::Reset();
    // Set after the base reset, so these defaults have the last word on the sampler settings.
    m_TextureSettings = GLTextureSettings();
}

// The capability, the format and the three sizes are checked before anything is computed, so the
// size calculation below only sees a valid format and sides of at least 1.
bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t graphicsFormat, int32_t flags,
                                 int32_t mipCount)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t id = GetInstanceID();
    QUARN_FAIL_RETURN_IF(!caps.m_RenderTextures.has2DArrayTextures, false,
                         "Texture2DArray is not supported on this platform/GPU", id);
    QUARN_FAIL_RETURN_IF(!IsValidGraphicsFormat(graphicsFormat) || graphicsFormat == kGraphicsFormatNone, false,
                         Format("Invalid texture format (%i) for Texture2DArray", graphicsFormat).c_str(), id);
    QUARN_FAIL_RETURN_IF(width < 1 || width > caps.m_MaxTextureSize, false,
                         Format("Texture2DArray has out of range width (got %i max supported %i)", width,
                                caps.m_MaxTextureSize).c_str(), id);
    QUARN_FAIL_RETURN_IF(height < 1 || height > caps.m_MaxTextureSize, false,
                         Format("Texture2DArray has out of range height (got %i max supported %i)", height,
                                caps.m_MaxTextureSize).c_str(), id);
    QUARN_FAIL_RETURN_IF(depth < 1 || depth > caps.m_MaxTextureArraySlices, false,
                         Format("Texture2DArray has out of range depth (got %i max supported %i)", depth,
                                caps.m_MaxTextureArraySlices).c_str(), id);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = graphicsFormat;
    m_ColorSpace = IsSRGBFormat(graphicsFormat) ? 1 : 0;
    // The depth argument is 1 because mips shrink width and height only; every level keeps all the
    // slices.
    m_MipCount = ChooseElementMipCount(mipCount, (flags & 1) != 0, width, height, 1);
    const uint64_t slice = ComputeMipChainSize(width, height, 1, graphicsFormat, m_MipCount);
    const uint64_t total = slice * static_cast<uint64_t>(depth);
    // The product is taken in 64 bits so that it can be compared with the limit at all. With 16
    // MiB a slice, 127 slices pass, while 128 reach exactly 2^31 bytes and are refused.
    QUARN_FAIL_RETURN_IF(total >= (uint64_t(1) << 31), false,
                         "Texture2DArray is too large; only support up to 2GB sizes", id);
    if (!m_Pixels.Allocate(total, 0, 0xFF))
        return false;
    // Comes after the allocation, so a failed Allocate returns with the device texture still in
    // place.
    DeleteGpuTexture();
    m_SliceDataSize = slice;
    m_TexelSizeX = 1.0f / width;
    m_TexelSizeY = 1.0f / height;
    return true;
}

void Texture2DArray::UploadTexture()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // A texture that was never sized has a slice size of 0 and leaves here without an error, as
    // does one without pixels.
    if (device == nullptr || !GetGraphicsCaps().m_RenderTextures.has2DArrayTextures || m_Pixels.Get() == nullptr ||
        m_SliceDataSize == 0)
        return;
    device->UploadTexture2DArray(m_TexID, m_Pixels.Get(), static_cast<size_t>(m_SliceDataSize), m_Width, m_Height,
                                 m_Depth, m_Format, m_MipCount, 0);
    FinishDeviceUpload();
    // The device call reads from this buffer, so it can be released only afterwards.
    if (!m_IsReadable)
        m_Pixels.Free();
}

void Texture2DArray::Apply(bool updateMipmaps)
{
    // Rebuilding needs the pixels in memory; without them, or with a single level, the call goes
    // straight to the upload.
    if (updateMipmaps && m_MipCount > 1 && m_Pixels.Get() != nullptr)
    {
        // A compressed texture only logs here: its mip levels stay as they are and are still
        // uploaded below.
        if (IsCompressedFormat(m_Format))
            ErrorStringObject("Rebuilding mipmaps of compressed 2DArray textures is not supported", GetInstanceID());
        else
            for (int32_t slice = 0; slice < m_Depth; ++slice)
                CreateMipMap(m_Pixels.Get() + m_SliceDataSize * slice, m_Width, m_Height, 1,
                             GetLegacyTextureFormat(m_Format), m_MipCount);
    }
    UploadTexture();
}

void Texture2DArray::ApplySettings()
{
    // Adjusts the stored settings for the format first, so the base class applies the adjusted
    // ones.
    m_TextureSettings.ApplyFormatFilterFallback(GetLegacyTextureFormat(m_Format));
    Super::ApplySettings();
}

bool Texture2DArray::ExtractImage(const ImageReference& destination, int32_t blitMode) const
{
    return ExtractElementImage(m_Pixels, m_Width, m_Height, m_Format, destination, blitMode);
}

bool Texture2DArray::FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify)
{
    // The size passed is that of all slices together: 3 slices of 84 bytes give 252.
    if (!FillElementUploadRequest(request, mipSkip, notify, m_SliceDataSize * static_cast<uint64_t>(m_Depth)))
        return false;
    request.arrayDataSize = m_SliceDataSize * static_cast<uint64_t>(m_Depth);
    request.depth = m_Depth;
    return true;
}

template <class TransferFunction> void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The fields start from the current values; height and depth are added here because this class
    // holds them.
    StoredElementFields f = GetStoredFields();
    f.height = m_Height;
    f.depth = m_Depth;
    // On false the members below keep their previous values.
    if (!TransferElements(transfer, {"Texture2DArray", StoredElementFields::kSlices}, f))
        return;
    m_Height = f.height;
    m_Depth = f.depth;
    m_SliceDataSize = ComputeMipChainSize(f.width, f.height, 1, f.format, f.mipCount);
    m_TexelSizeX = 1.0f / m_Width;
    m_TexelSizeY = 1.0f / m_Height;
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Texture2DArray)
