/*
 * Moves a texture's pixels and settings between the CPU buffer m_Pixels, the graphics device and
 * the stored fields. m_UploadedToGfxDevice marks that m_TexID has a device texture to release, and
 * the deletions here go through DeleteGpuTexture, which tests and clears that flag. A texture with
 * m_KeepOnDevice set skips both the unforced unload and the reload.
 */
#include "Runtime/Graphics/ElementTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/Image.h"

void ElementTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    // With no mode bit set outside InstantiateOrCreateFromCode, the upload is skipped while
    // m_Pixels is null; another bit makes it run regardless.
    if ((static_cast<int32_t>(mode) & ~static_cast<int32_t>(AwakeFromLoadMode::InstantiateOrCreateFromCode)) != 0 ||
        m_Pixels.Get() != nullptr)
        UploadTexture();
}

void ElementTexture::DeleteGpuTexture()
{
    if (!m_UploadedToGfxDevice)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(m_TexID);
    // Cleared even when there is no device, so a second call does nothing.
    m_UploadedToGfxDevice = false;
}

void ElementTexture::PreDestroyCleanup()
{
    DeleteGpuTexture();
    Texture::PreDestroyCleanup();
}

void ElementTexture::UnloadFromGfxDevice(bool force)
{
    if (!m_KeepOnDevice || force)
        DeleteGpuTexture();
}

void ElementTexture::UploadToGfxDevice()
{
    // ReloadDroppedElementData gets the first try, and UploadTexture runs when it returns false.
    if (!m_KeepOnDevice && !ReloadDroppedElementData(*this, m_Pixels, m_IsReadable))
        UploadTexture();
}

bool ElementTexture::IsReloadable() const
{
    return CanReuploadElementData(*this, m_Pixels);
}

bool ElementTexture::FillElementUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify,
                                              uint64_t imageBytes)
{
    if (!Texture::FillAsyncUploadRequest(request, mipSkip, notify))
        return false;
    request.format = GetLegacyTextureFormat(m_Format);
    // A crunched image is sized by its stored bytes in m_StreamData, not by imageBytes.
    request.imageSize = IsCrunchedTextureFormat(request.format) ? m_StreamData.size : imageBytes;
    request.flags &= static_cast<uint8_t>(~(kAsyncTextureNeedsConversion | kAsyncTextureHasPaddedTexture));
    // Set once the base request is filled, so a later DeleteGpuTexture releases m_TexID.
    m_UploadedToGfxDevice = true;
    return true;
}

StoredElementFields ElementTexture::GetStoredFields() const
{
    StoredElementFields fields;
    fields.colorSpace = m_ColorSpace;
    fields.format = m_Format;
    fields.width = m_Width;
    fields.mipCount = m_MipCount;
    fields.dataSize = static_cast<uint32_t>(m_Pixels.GetSize());
    fields.settings = m_TextureSettings;
    fields.isReadable = m_IsReadable;
    return fields;
}

void ElementTexture::TakeStoredElements(const StoredElementFields& fields, const TextureElementData& pixels,
                                        const StreamingInfo& stream)
{
    DeleteGpuTexture();
    m_Pixels.Assign(pixels.Get(), pixels.GetSize());
    m_ColorSpace = fields.colorSpace;
    m_Format = fields.format;
    m_Width = fields.width;
    m_MipCount = fields.mipCount;
    m_TextureSettings = fields.settings;
    m_IsReadable = fields.isReadable;
    m_StreamData = stream;
}
