/*
 * Implements a texture of six square faces on top of the 2D texture data of its base class.
 * Creation checks the shape before the base allocates; the pixels then reach the device either
 * directly through UploadTexture and UploadCubemapData, or through a request filled for the
 * asynchronous path. Both paths force clamped wrapping and mark the texture as uploaded. Mip
 * rebuilding works face by face on the CPU copy, so it needs that copy to be present still.
 */
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/CrunchUnpack.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

QUARN_IMPLEMENT_OBJECT(Cubemap, 89, "", TypeFlags::None)

namespace CubemapCpp
{
// A power of two has a single bit set, so clearing the lowest one leaves zero: 8 & 7 is 0, while 6
// & 5 is 4. Zero and negative sizes are rejected first.
bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace CubemapCpp

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // One empty reference per face, so the serialized array has six entries even when no source
    // textures were assigned.
    m_SourceTextures.resize_initialized(kFaceCount, PPtr<Texture2D>());
    m_TextureDimension = kTexDimCube;
}

Cubemap::~Cubemap() = default;

bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                          int32_t mipCount, void* nativeTexture)
{
    // A mip count below 1 leaves the choice to the creation flag, while exactly 1 means no mips
    // whatever the flag says. A 100 x 100 cubemap with count 1 therefore passes the next check on
    // any device, but with count -1 and the flag set it needs non-power-of-two support.
    const bool needsMips = mipCount > 1 || (mipCount < 1 && (flags & kTextureCreateMipmaps) != 0);
    QUARN_FAIL_RETURN_IF((!CubemapCpp::IsPowerOfTwo(width) || !CubemapCpp::IsPowerOfTwo(height)) && needsMips &&
                             !IsNonPowerOfTwoSupported(true),
                         false, "NPOT Cubemaps are not supported", GetInstanceID());
    QUARN_FAIL_RETURN_IF(width != height, false, "Cubemap faces must be square", GetInstanceID());
    // The caller's imageCount is ignored and six is passed instead. Both shape checks come first,
    // so a rejected call leaves the object untouched.
    if (!Super::InitTexture(width, width, format, flags, kFaceCount, mipCount, nativeTexture))
        return false;
    // Set after the base call, so that whatever dimension the base leaves behind is replaced.
    m_TextureDimension = kTexDimCube;
    return true;
}

bool Cubemap::InitCubemap(int32_t width, int32_t height, int32_t graphicsFormat, int32_t flags, int32_t mipCount,
                          void* nativeTexture)
{
    if (!InitTexture(width, height, GetLegacyTextureFormat(graphicsFormat), flags, kFaceCount, mipCount, nativeTexture))
        return false;
    // The legacy format passed above is not relied on for sRGB; the colour space is stored
    // separately, and only once creation has succeeded.
    SetStoredColorSpaceNoApply(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    return true;
}

void Cubemap::UploadTexture()
{
    if (m_GLWidth != m_GLHeight || m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount)
        ErrorString("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
    GfxDevice* device = GetUncheckedGfxDevice();
    if (m_TexData == nullptr || device == nullptr)
        return;
    UnshareTextureData();
    const int32_t format = m_TexData->GetFormat();
    const bool crunched = IsCrunchedTextureFormat(format) || (m_CreationFlags & kTextureCreateCrunched) != 0;
    const uint64_t faceSize = m_TexData->GetImageSize();
    // Crunched data is one stream covering all the faces, so its image size is already the total.
    // Otherwise the faces lie one after another: 16384 bytes per face make 98304 in all.
    const uint64_t dataSize = crunched ? faceSize : faceSize * kFaceCount;
    const uint32_t uploadFlags = crunched ? (kUploadTextureDefault | kUploadTextureCrunched) : kUploadTextureDefault;
    const int32_t graphicsFormat = GetGraphicsFormatOfTextureFormat(format, GetActiveTextureColorSpace() != 0);
    const bool uploaded = UploadCubemapData(m_TexID, m_TexData->GetData(), dataSize, faceSize, m_GLWidth, m_GLHeight,
                                            m_MipCount, graphicsFormat, uploadFlags, *device);
    // On failure the texture isn't marked as uploaded and its CPU pixels are kept.
    QUARN_FAIL_RETURN_VOID_IF(!uploaded, "Decrunching failed.", GetInstanceID());
    HoldPixelsForDevice(*device, *m_TexData);
    RegisterTextureID(m_TexID);
    // Must precede ApplySettings, which otherwise would work with the wrap modes set before.
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = kTexWrapClamp;
    ApplySettings();
    m_UploadedToGfxDevice = true;
    device->SetTextureName(m_TexID, GetName());
    // Kept last because the steps above still use m_TexData.
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    // With no CPU data the texture's own format is used, so a compressed texture is reported as
    // compressed rather than as lacking faces.
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : GetTextureFormat();
    QUARN_FAIL_RETURN_VOID_IF(IsCompressedTextureFormat(format),
                              "Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF(m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount,
                              "Cubemap must have 6 faces", GetInstanceID());
    SharedTextureData* data = GetTextureDataForWrite();
    // Each face has its own mip chain, starting from its level 0. Width serves as height too,
    // since faces are square.
    for (int32_t face = 0; face < kFaceCount; ++face)
        CreateMipMap(data->GetImageData(face, 0), data->GetWidth(), data->GetWidth(), 1, data->GetFormat(),
                     m_MipCount);
}

bool Cubemap::FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify)
{
    // The base fills the request first; the fields below then replace its values with cubemap
    // ones, so this order matters.
    if (!Texture::FillAsyncUploadRequest(request, mipSkip, notify))
        return false;
    request.format = m_TextureFormat;
    request.faceSize = m_CompleteImageSize;
    // Widened before multiplying: six faces of 400000000 bytes make 2400000000, more than a signed
    // 32-bit product can hold.
    request.imageSize = static_cast<uint64_t>(m_CompleteImageSize) * static_cast<uint64_t>(m_ImageCount);
    request.imageCount = 1; // the six faces are read as one block
    request.dataWidth = m_Width;
    request.dataHeight = m_Height;
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = kTexWrapClamp;
    // Repacks the mip count, anisotropy, usage and filter already in the request, changing only
    // the dimension and the wrap modes.
    request.Pack(request.GetMipCount(), request.GetAniso(), kTexDimCube, request.GetUsageMode(), request.GetFilterMode(),
                 kTexWrapClamp, kTexWrapClamp, kTexWrapClamp);
    // Clears what the base decided about conversion, padding and mips; only the mip flag can come
    // back, from this texture's own state.
    request.flags &= static_cast<uint8_t>(~(kAsyncTextureNeedsConversion | kAsyncTextureHasPaddedTexture |
                                            kAsyncTextureHasMipMaps));
    if (HasMipMap())
        request.flags |= kAsyncTextureHasMipMaps;
    // Set as soon as the request is filled, not when the upload finishes.
    m_UploadedToGfxDevice = true;
    return true;
}

// Returns a message for the first broken rule, or an empty string when the shape is valid. The
// face count is tested first, so four faces of 64 x 32 are reported only for their count.
core::string Cubemap::CheckStoredShape(int32_t width, int32_t height, int32_t imageCount) const
{
    if (imageCount != kFaceCount)
        return Format("Cubemap '%s' stores %d faces; a cubemap has 6", GetName(), imageCount);
    if (width != height)
        return Format("Cubemap '%s' has faces of %d x %d; faces must be square", GetName(), width, height);
    return core::string(kMemTempAlloc);
}

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    // Base fields come first, then the face references and the alignment; this order is the
    // serialized layout, so changing it would misread existing data.
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Cubemap)

bool UploadCubemapData(TextureID textureID, const uint8_t* data, uint64_t dataSize, uint64_t faceDataSize,
                       int32_t width, int32_t height, int32_t mipCount, int32_t graphicsFormat, uint32_t uploadFlags,
                       GfxDevice& device)
{
    if (data == nullptr)
        return false;
    uint8_t* unpacked = nullptr;
    if ((uploadFlags & kUploadTextureCrunched) != 0)
    {
        // Goes in as the packed byte count, capped to 32 bits, and is read back below as the
        // unpacked total.
        uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(dataSize, UINT32_MAX));
        int32_t format = GetLegacyTextureFormat(graphicsFormat);
        unpacked = UnpackCrunchTexture(data, size, format, mipCount, width, height, Cubemap::kFaceCount, kMemTempAlloc, 0);
        if (unpacked == nullptr)
            return false;
        data = unpacked;
        dataSize = size;
        // The caller's face size described the packed stream, so it is recomputed: 98304 unpacked
        // bytes give 16384 per face.
        faceDataSize = size / Cubemap::kFaceCount;
        uploadFlags &= ~static_cast<uint32_t>(kUploadTextureDefault);
    }
    device.UploadTextureCube(textureID, data, static_cast<uint32_t>(dataSize), static_cast<uint32_t>(faceDataSize),
                             width, graphicsFormat, mipCount, uploadFlags);
    // Only the buffer unpacked here is freed, with the label it was allocated under; the caller's
    // data remains the caller's.
    if (unpacked != nullptr)
        QUARN_FREE(kMemTempAlloc, unpacked);
    return true;
}
