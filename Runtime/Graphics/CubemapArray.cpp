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

CubemapArray::CubemapArray(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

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
    QUARN_FAIL_RETURN_IF(cubemapCount < 1 || 6 * static_cast<int64_t>(cubemapCount) > caps.m_MaxTextureArraySlices,
                         false,
                         Format("TextureCubeArray has out of range cubemap count (got %i max supported %i)",
                                cubemapCount, caps.m_MaxTextureArraySlices / 6).c_str(), id);
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = graphicsFormat;
    m_ColorSpace = IsSRGBFormat(graphicsFormat) ? 1 : 0;
    m_MipCount = ChooseElementMipCount(mipCount, (flags & 1) != 0, width, width, 1);
    const uint64_t face = ComputeMipChainSize(width, width, 1, graphicsFormat, m_MipCount);
    const uint64_t total = face * 6 * static_cast<uint64_t>(cubemapCount);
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

void CubemapArray::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((static_cast<int32_t>(mode) & ~static_cast<int32_t>(AwakeFromLoadMode::InstantiateOrCreateFromCode)) != 0 ||
        m_Pixels.Get() != nullptr)
        UploadTexture();
}

void CubemapArray::DeleteGpuTexture()
{
    if (!m_UploadedToGfxDevice)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(m_TexID);
    m_UploadedToGfxDevice = false;
}

void CubemapArray::PreDestroyCleanup()
{
    DeleteGpuTexture();
    Super::PreDestroyCleanup();
}

void CubemapArray::UnloadFromGfxDevice(bool force)
{
    if (!m_KeepOnDevice || force)
        DeleteGpuTexture();
}

void CubemapArray::UploadToGfxDevice()
{
    if (!m_KeepOnDevice && !ReloadDroppedElementData(*this, m_Pixels, m_IsReadable))
        UploadTexture();
}

bool CubemapArray::IsReloadable() const
{
    return CanReuploadElementData(*this, m_Pixels);
}

bool CubemapArray::ExtractImage(const ImageReference& destination, int32_t blitMode) const
{
    return ExtractElementImage(m_Pixels, m_Width, m_Width, m_Format, destination, blitMode);
}

bool CubemapArray::FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify)
{
    if (!Texture::FillAsyncUploadRequest(request, mipSkip, notify))
        return false;
    request.format = GetLegacyTextureFormat(m_Format);
    request.arrayDataSize = static_cast<uint64_t>(m_FaceDataSize) * 6 * static_cast<uint64_t>(m_CubemapCount);
    request.cubemapCount = m_CubemapCount;
    request.depth = GetElementCount();
    request.imageSize = IsCrunchedTextureFormat(request.format) ? m_StreamData.size : request.arrayDataSize;
    request.flags &= static_cast<uint8_t>(~(kAsyncTextureNeedsConversion | kAsyncTextureHasPaddedTexture));
    m_UploadedToGfxDevice = true;
    return true;
}

template <class TransferFunction> void CubemapArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    StoredElementFields f;
    f.colorSpace = m_ColorSpace;
    f.format = m_Format;
    f.width = m_Width;
    f.height = m_Width;
    f.depth = m_CubemapCount;
    f.mipCount = m_MipCount;
    f.dataSize = static_cast<uint32_t>(m_Pixels.GetSize());
    f.settings = m_TextureSettings;
    f.isReadable = m_IsReadable;
    TransferStoredElementFields(transfer, StoredElementFields::kCubes, f);
    if constexpr (TransferFunction::IsRemapping())
    {
        // Pixels hold no reference.
    }
    else if constexpr (!TransferFunction::IsReadingAny())
    {
        int32_t byteCount = static_cast<int32_t>(m_Pixels.GetSize());
        transfer.TransferTypeless(&byteCount, "image data", kMetaHidden);
        transfer.TransferTypelessData(byteCount, m_Pixels.Get());
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
    else
    {
        int32_t byteCount = 0;
        transfer.TransferTypeless(&byteCount, "image data", kMetaHidden);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.resize_uninitialized(static_cast<size_t>(std::max(byteCount, 0)));
        transfer.TransferTypelessData(byteCount, bytes.data());
        StreamingInfo stream;
        transfer.Transfer(stream, "m_StreamData");
        TextureElementData pixels;
        if (!LoadStoredElements({"CubemapArray", StoredElementFields::kCubes}, f, bytes, stream, GetInstanceID(),
                                pixels))
            return;
        DeleteGpuTexture();
        m_Pixels.Assign(pixels.Get(), pixels.GetSize());
        m_ColorSpace = f.colorSpace;
        m_Format = f.format;
        m_Width = f.width;
        m_CubemapCount = f.depth;
        m_MipCount = f.mipCount;
        m_FaceDataSize = static_cast<uint32_t>(ComputeMipChainSize(f.width, f.width, 1, f.format, f.mipCount));
        m_TextureSettings = f.settings;
        m_IsReadable = f.isReadable;
        m_StreamData = stream;
        m_TexelSizeX = 1.0f / m_Width;
        m_TexelSizeY = 1.0f / m_Width;
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(CubemapArray)
