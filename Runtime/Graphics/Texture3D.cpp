/*
 * Holds a volume's CPU pixels as one block covering the mip chain, and moves them between storage,
 * the device and callers. InitTexture checks the request, sets the shape and allocates the block;
 * Apply may rebuild the smaller mips and then uploads. The upload frees the block unless the
 * texture is readable, after which GetPixels has nothing to read. One chain-size calculation gives
 * the allocation size, the asynchronous request's size and the start of a mip.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/dynamic_array.h"

QUARN_IMPLEMENT_OBJECT(Texture3D, 117, "", TypeFlags::None)

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : ElementTexture(label, mode) {}

Texture3D::~Texture3D() = default;

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings = GLTextureSettings();
}

bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t graphicsFormat, int32_t flags,
                            int32_t mipCount)
{
    const int32_t id = GetInstanceID();
    const bool mipmaps = (flags & 1) != 0;
    auto pow2 = [](int32_t v) { return v > 0 && (v & (v - 1)) == 0; };
    // A side of 0 or less also counts as not a power of two, so it can be refused here, before the
    // range check.
    QUARN_FAIL_RETURN_IF((!pow2(width) || !pow2(height) || !pow2(depth)) && !IsNonPowerOfTwoSupported(mipmaps), false,
                         Format("NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth).c_str(), id);
    QUARN_FAIL_RETURN_IF(!IsValidGraphicsFormat(graphicsFormat) || graphicsFormat == kGraphicsFormatNone, false,
                         Format("Invalid texture format (%d) for Texture3D", graphicsFormat).c_str(), id);
    QUARN_FAIL_RETURN_IF(IsCompressedFormat(graphicsFormat), false,
                         Format("Texture3D does not support compressed formats (format %d)", graphicsFormat).c_str(), id);
    // Cast to unsigned, a negative side becomes huge and fails the upper test; 0 is caught by the
    // tests against 1.
    QUARN_FAIL_RETURN_IF(static_cast<uint32_t>(width) > kMaxSize || static_cast<uint32_t>(height) > kMaxSize ||
                             static_cast<uint32_t>(depth) > kMaxSize || width < 1 || height < 1 || depth < 1,
                         false,
                         Format("Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width,
                                height, depth, kMaxSize).c_str(), id);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = graphicsFormat;
    m_ColorSpace = IsSRGBFormat(graphicsFormat) ? 1 : 0;
    m_MipCount = ChooseElementMipCount(mipCount, mipmaps, width, height, depth);
    const uint64_t total = ComputeMipChainSize(width, height, depth, graphicsFormat, m_MipCount);
    // The limit is exclusive: 1024x1024x512 at 4 bytes a texel, without mips, is exactly 2^31
    // bytes and is refused.
    QUARN_FAIL_RETURN_IF(total >= (uint64_t(1) << 31), false,
                         Format("Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height,
                                depth).c_str(), id);
    if (!m_Pixels.Allocate(total, GetBlockSize(graphicsFormat), 0xCD))
        return false;
    DeleteGpuTexture();
    m_TexelSizeX = 1.0f / width;
    m_TexelSizeY = 1.0f / height;
    return true;
}

void Texture3D::UploadTexture()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // Returning here keeps the pixels even when the texture is not readable, since nothing has
    // been uploaded.
    if (device == nullptr || !GetGraphicsCaps().m_RenderTextures.has3DTextures)
        return;
    // The narrowing to 32 bits loses nothing for a volume from InitTexture, whose chain is below
    // 2^31 bytes.
    device->UploadTexture3D(m_TexID, m_Pixels.Get(), static_cast<uint32_t>(m_Pixels.GetSize()), m_Width, m_Height,
                            m_Depth, m_Format, static_cast<uint64_t>(GetMipmapCount()));
    FinishDeviceUpload();
    if (!m_IsReadable)
        m_Pixels.Free();
}

void Texture3D::Apply(bool updateMipmaps)
{
    // With no pixels or a single mip there is nothing to rebuild, and a compressed format is
    // refused with an error; the upload below is called in these cases too.
    if (updateMipmaps && m_MipCount > 1 && m_Pixels.Get() != nullptr)
    {
        if (IsCompressedFormat(m_Format))
            ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        else
            CreateMipMap(m_Pixels.Get(), m_Width, m_Height, m_Depth, GetLegacyTextureFormat(m_Format), m_MipCount);
    }
    UploadTexture();
}

void Texture3D::ApplySettings()
{
    // The fallback has to adjust the settings before the base class applies them.
    m_TextureSettings.ApplyFormatFilterFallback(GetLegacyTextureFormat(m_Format));
    Super::ApplySettings();
}

bool Texture3D::ExtractImage(const ImageReference& destination, int32_t blitMode) const
{
    return ExtractElementImage(m_Pixels, m_Width, m_Height, m_Format, destination, blitMode);
}

bool Texture3D::FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify)
{
    if (!FillElementUploadRequest(request, mipSkip, notify,
                                  ComputeMipChainSize(m_Width, m_Height, m_Depth, m_Format, m_MipCount)))
        return false;
    request.depth = m_Depth;
    return true;
}

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    StoredElementFields f = GetStoredFields();
    // Height and depth are members of this class, so they are put into the shared field set before
    // the transfer and taken back after it. When TransferElements returns false, the members stay
    // as they were.
    f.height = m_Height;
    f.depth = m_Depth;
    if (!TransferElements(transfer, {"Texture3D", StoredElementFields::kVolume}, f))
        return;
    m_Height = f.height;
    m_Depth = f.depth;
    m_TexelSizeX = 1.0f / m_Width;
    m_TexelSizeY = 1.0f / m_Height;
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Texture3D)

bool Texture3D::GetPixels(ColorRGBAf* colors, int32_t mip)
{
    if (colors == nullptr)
        return false;
    QUARN_FAIL_RETURN_IF(m_Pixels.Get() == nullptr, false, "Texture has no data", GetInstanceID());
    QUARN_FAIL_RETURN_IF(mip < 0 || mip >= GetMipmapCount(), false, "Invalid mip level", GetInstanceID());
    const int32_t format = GetLegacyTextureFormat(m_Format);
    const int32_t width = std::max(1, m_Width >> mip);
    // The slices are read as one tall image, stacked downwards. For 16x8x4 at mip 1 that is 8 wide
    // and 4 * 2 = 8 rows, so the caller needs room for 64 colours.
    const int32_t height = std::max(1, m_Height >> mip) * std::max(1, m_Depth >> mip);
    // Passing the mip index as a mip count gives the bytes of the levels before it, which is where
    // this mip starts.
    const ImageReference image{format, width, height, GetTextureFormatRowBytes(width, format),
                               m_Pixels.Get() + ComputeMipChainSize(m_Width, m_Height, m_Depth, m_Format, mip)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            colors[y * width + x] = GetPixelRGBAf(image, x, y);
    return true;
}
