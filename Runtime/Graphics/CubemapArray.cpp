/*
 * Sizes, fills and uploads an array of cubemaps kept in one pixel buffer. InitTexture checks the
 * request against the device's limits and fixes the edge, the count, the mip count and
 * m_FaceDataSize, the byte stride between faces that the mip rebuild and both upload paths rely
 * on. Apply rebuilds the smaller mips if asked and goes on to UploadTexture, while
 * FillAsyncUploadRequest describes the same bytes for a streamed upload. Transfer restores the
 * shape from storage and derives the stride again.
 */
#include "Runtime/Graphics/CubemapArray.h"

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

QUARN_IMPLEMENT_OBJECT(CubemapArray, 188, "", TypeFlags::None)

CubemapArray::CubemapArray(MemLabelId label, ObjectCreationMode mode) : ElementTexture(label, mode) {}

CubemapArray::~CubemapArray() = default;

void CubemapArray::Reset()
{
    Super::Reset();
    m_TextureSettings = GLTextureSettings();
}

bool CubemapArray::InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t graphicsFormat,
                               int32_t flags, int32_t mipCount)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t id = GetInstanceID();
    QUARN_FAIL_RETURN_IF(!caps.m_RenderTextures.hasCubeArrayTextures, false,
                         "TextureCubeArray is not supported on this platform/GPU", id);
    QUARN_FAIL_RETURN_IF(!IsValidGraphicsFormat(graphicsFormat) || graphicsFormat == kGraphicsFormatNone, false,
                         Format("Invalid texture format (%i) for TextureCubeArray", graphicsFormat).c_str(), id);
    QUARN_FAIL_RETURN_IF(width < 1 || width > caps.m_MaxTextureSize, false,
                         Format("TextureCubeArray has out of range width (got %i max supported %i)", width,
                                caps.m_MaxTextureSize).c_str(), id);
    QUARN_FAIL_RETURN_IF(height < 1 || height > caps.m_MaxTextureSize, false,
                         Format("TextureCubeArray has out of range height (got %i max supported %i)", height,
                                caps.m_MaxTextureSize).c_str(), id);
    // The device limit counts faces, so with 2048 slices 341 cubemaps pass (2046 faces) and 342
    // (2052) fail. The 64-bit product keeps a huge count from wrapping round and passing.
    QUARN_FAIL_RETURN_IF(cubemapCount < 1 || 6 * static_cast<int64_t>(cubemapCount) > caps.m_MaxTextureArraySlices,
                         false,
                         Format("TextureCubeArray has out of range cubemap count (got %i max supported %i)",
                                cubemapCount, caps.m_MaxTextureArraySlices / 6).c_str(), id);
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = graphicsFormat;
    m_ColorSpace = IsSRGBFormat(graphicsFormat) ? 1 : 0;
    m_MipCount = ChooseElementMipCount(mipCount, (flags & 1) != 0, width, width, 1);
    // For a 4x4 face at 4 bytes a texel with three mips this is 64 + 16 + 4 = 84 bytes, and two
    // cubemaps need 84 * 12 = 1008.
    const uint64_t face = ComputeMipChainSize(width, width, 1, graphicsFormat, m_MipCount);
    const uint64_t total = face * 6 * static_cast<uint64_t>(cubemapCount);
    // Staying below 2^31 also means that one face fits the 32-bit m_FaceDataSize.
    QUARN_FAIL_RETURN_IF(total >= (uint64_t(1) << 31), false,
                         "TextureCubeArray is too large; only support up to 2GB sizes", id);
    if (!m_Pixels.Allocate(total, 0, 0xFF))
        return false;
    DeleteGpuTexture();
    m_FaceDataSize = static_cast<uint32_t>(face);
    m_TexelSizeX = m_TexelSizeY = 1.0f / width;
    return true;
}

void CubemapArray::UploadTexture()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // m_FaceDataSize is zero until a shape has been set. Leaving here keeps the pixels in memory,
    // since they are released only after the device call.
    if (device == nullptr || !GetGraphicsCaps().m_RenderTextures.hasCubeArrayTextures || m_Pixels.Get() == nullptr ||
        m_FaceDataSize == 0)
        return;
    device->UploadTextureCubeArray(m_TexID, m_Pixels.Get(), m_FaceDataSize, m_Width, m_CubemapCount, m_Format,
                                   m_MipCount, 0);
    FinishDeviceUpload();
    if (!m_IsReadable)
        m_Pixels.Free();
}

void CubemapArray::Apply(bool updateMipmaps)
{
    // Face n starts at n * m_FaceDataSize, so face 7 is the second face of cubemap 1. Compressed
    // formats only log an error, and the upload below still runs with the mips as they are.
    if (updateMipmaps && m_MipCount > 1 && m_Pixels.Get() != nullptr)
    {
        if (IsCompressedFormat(m_Format))
            ErrorStringObject("Rebuilding mipmaps of compressed CubemapArray textures is not supported", GetInstanceID());
        else
            for (int32_t face = 0; face < 6 * m_CubemapCount; ++face)
                CreateMipMap(m_Pixels.Get() + static_cast<uint64_t>(m_FaceDataSize) * face, m_Width, m_Width, 1,
                             GetLegacyTextureFormat(m_Format), m_MipCount);
    }
    UploadTexture();
}

bool CubemapArray::ExtractImage(const ImageReference& destination, int32_t blitMode) const
{
    return ExtractElementImage(m_Pixels, m_Width, m_Width, m_Format, destination, blitMode);
}

bool CubemapArray::FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify)
{
    const uint64_t bytes = static_cast<uint64_t>(m_FaceDataSize) * 6 * static_cast<uint64_t>(m_CubemapCount);
    if (!FillElementUploadRequest(request, mipSkip, notify, bytes))
        return false;
    // These fields are set only once the shared part has succeeded; depth counts faces, so three
    // cubemaps give 18.
    request.arrayDataSize = bytes;
    request.cubemapCount = m_CubemapCount;
    request.depth = GetElementCount();
    return true;
}

template <class TransferFunction> void CubemapArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    StoredElementFields f = GetStoredFields();
    // In the shared element fields, height repeats the square edge and depth carries the number of
    // cubemaps, not of faces.
    f.height = m_Width;
    f.depth = m_CubemapCount;
    if (!TransferElements(transfer, {"CubemapArray", StoredElementFields::kCubes}, f))
        return;
    m_CubemapCount = f.depth;
    // The face stride is not stored itself, so it is worked out from the width, format and mip
    // count.
    m_FaceDataSize = static_cast<uint32_t>(ComputeMipChainSize(f.width, f.width, 1, f.format, f.mipCount));
    m_TexelSizeX = 1.0f / m_Width;
    m_TexelSizeY = 1.0f / m_Width;
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(CubemapArray)
