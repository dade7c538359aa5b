/*
 * Keeps a 2D texture's registration for streaming in step with its settings and prepares the
 * requests that load its mips asynchronously. Registration goes through optional hooks, so without
 * them joining and leaving do nothing. An upload passes from level clamping to request filling to
 * a wait that releases the CPU pixels.
 */
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/TextureImageData.h"
#include "Runtime/Graphics/TextureStreamingHooks.h"

#include <algorithm>

// The 2D texture's part in mip streaming: joining and leaving the streaming manager, and the streamed
// uploads' requests (the pixels read from the stream without an upload manager are Texture2D.cpp's).
void Texture2D::JoinStreaming()
{
    if (const TextureStreamingHooks* hooks = GetTextureStreamingHooks())
        hooks->addTexture(*this);
}

void Texture2D::LeaveStreaming()
{
    // With both indices negative the texture is registered nowhere, so the hooks are not called.
    if (m_StreamingIndex < 0 && m_NonStreamingIndex < 0)
        return;
    if (const TextureStreamingHooks* hooks = GetTextureStreamingHooks())
        hooks->removeTexture(*this);
}

void Texture2D::SetStreamingMipmaps(bool streaming)
{
    if (streaming == m_StreamingMipmaps)
        return;
    // Leaving comes before the flag changes, so the removal still sees the value under which the
    // texture was added; joining then sees the new one.
    LeaveStreaming();
    m_StreamingMipmaps = streaming;
    JoinStreaming();
}

void Texture2D::SetStreamingMipmapsPriority(int32_t priority)
{
    if (priority == m_StreamingMipmapsPriority)
        return;
    LeaveStreaming();
    m_StreamingMipmapsPriority = priority;
    JoinStreaming();
}

bool Texture2D::ScheduleStreamedUpload(int32_t level)
{
    // The inner max keeps the upper bound at 0 when there are no mips, as clamp needs it not below
    // the lower bound. With 10 mips, level 12 becomes 9.
    return StartStreamedUpload(std::clamp(level, 0, std::max(m_MipCount - 1, 0)), false);
}

bool Texture2D::FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify)
{
    if (!Texture::FillAsyncUploadRequest(request, mipSkip, notify))
        return false;
    request.format = GetTextureFormat();
    request.imageSize = m_CompleteImageSize;
    request.imageCount = std::max(m_ImageCount, 1);
    request.uploadFlags = m_IsReadable ? static_cast<uint32_t>(kUploadTextureReadable) : 0u;
    request.Pack(m_MipCount, m_TextureSettings.m_Aniso, kTexDim2D, static_cast<uint32_t>(m_LightmapFormat),
                 m_TextureSettings.m_FilterMode, m_TextureSettings.m_WrapU, m_TextureSettings.m_WrapV,
                 m_TextureSettings.m_WrapW);
    // Only 2D textures are made as the device's asynchronous resources.
    if (GfxDevice* device = GetUncheckedGfxDevice(); device != nullptr && device->SupportsAsyncTextureResources())
        request.flags |= kAsyncTextureResourceUpload;
    // When the device size differs from the data size, the request also describes two device-sized
    // images: one in the texture's own format and one in a format that is not compressed.
    if (m_GLWidth != m_Width || m_GLHeight != m_Height)
    {
        // The ID is allocated once and reused by later requests.
        if (m_UnscaledTexID.m_ID == 0)
            if (GfxDevice* device = GetUncheckedGfxDevice())
                m_UnscaledTexID = device->AllocTextureID();
        const int32_t converted = IsCompressedTextureFormat(request.format) ? kTexFormatRGBA32 : request.format;
        request.flags |= kAsyncTextureNeedsConversion | kAsyncTextureHasPaddedTexture;
        request.paddedTextureID = request.targetPaddedTextureID = m_UnscaledTexID.m_ID;
        request.convertedView = {nullptr, CalculateImageMipMapSize(m_GLWidth, m_GLHeight, converted, m_MipCount),
                                 m_GLWidth, m_GLHeight, request.imageCount, converted, m_MipCount};
        request.paddedView = {nullptr, CalculateImageMipMapSize(m_GLWidth, m_GLHeight, request.format, m_MipCount),
                              m_GLWidth, m_GLHeight, request.imageCount, request.format, m_MipCount};
        m_State |= kStateUnscaledTexture;
    }
    m_UploadedToGfxDevice = true;
    return true;
}

bool Texture2D::AwaitStreamedUpload()
{
    if (m_StreamData.path.empty())
        return false;
    const bool result = Texture::AwaitStreamedUpload();
    // The CPU pixels are released whether or not the wait succeeded; without a stream path the
    // early return leaves them alone.
    ReleaseTextureData();
    return result;
}
