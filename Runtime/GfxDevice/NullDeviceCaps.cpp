#include "Runtime/GfxDevice/NullDeviceCaps.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace NullDeviceCapsCpp
{
constexpr int32_t kYUV2 = 141;
constexpr int32_t kVideoAuto = 144;

uint32_t Bit(int32_t usage)
{
    return 1u << usage;
}

uint32_t UsagesOf(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    uint32_t usages = Bit(kFormatUsageSample);
    if ((desc.flags & kFormatInteger) == 0)
        usages |= Bit(kFormatUsageLinearFilter);
    const bool video = format == kYUV2 || format == kVideoAuto;
    if ((desc.flags & kFormatCompressed) == 0 && !video)
    {
        usages |= Bit(kFormatUsageRender);
        if ((desc.flags & (kFormatInteger | kFormatDepth | kFormatStencil)) == 0)
            usages |= Bit(kFormatUsageBlend);
    }
    return usages;
}
} // namespace NullDeviceCapsCpp

void FillNullDeviceCaps(GraphicsCaps& caps, bool linearColorSpace)
{
    caps.Reset();
    caps.m_RendererType = kGfxRendererNull;
    caps.m_ShaderCaps = 0;
    caps.m_SupportedRenderTargetCount = 1;
    // Nothing is drawn, so no blend operation keeps a pass from running.
    caps.m_HasShadows = true;
    caps.m_HasBlendMinMax = true;
    caps.m_HasBlendLogicOps = true;
    caps.m_HasBlendAdvanced = true;
    caps.m_HasSeparateMRTBlend = true;
    caps.m_HasComputeShaders = false;
    caps.m_CanRenderToFormatsWithoutRenderTextureFormat = true;
    caps.m_Has32BitIndexBuffer = true; // buffers are plain memory
    caps.m_UpdatesTexturesThroughImage = true; // no GPU textures to write a sub-image into
    // Textures are plain memory too: the limits of a large device, so that no size or layer count a
    // real device takes is refused (the built-in array defaults among them).
    caps.m_MaxTextureSize = kNullDeviceMaxTextureSize;
    caps.m_MaxCubeMapSize = kNullDeviceMaxTextureSize;
    caps.m_MaxRenderBufferSize = kNullDeviceMaxTextureSize;
    caps.m_MaxTextureArraySlices = kNullDeviceMaxTextureArraySlices;
    // Projections in the 0 to 1 depth range, nearest at 0.
    caps.m_UsesReverseZ = false;
    caps.m_KeepsDeviceClipSpace = false;
    caps.m_FormatUsages[kGraphicsFormatNone] = 0;
    for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
        caps.m_FormatUsages[format] = NullDeviceCapsCpp::UsagesOf(format);
    caps.m_DefaultFormats[kDefaultFormatColor] = linearColorSpace ? 4 : 8; // R8G8B8A8, sRGB or UNorm
    caps.m_DefaultFormats[kDefaultFormatHDR] = 48;                         // R16G16B16A16_SFloat
    caps.m_DefaultFormats[kDefaultFormatDepthStencil] = 92;                // D24_UNorm_S8_UInt
    caps.m_DefaultFormats[kDefaultFormatShadow] = 90;                      // D16_UNorm
    caps.m_DefaultFormats[kDefaultFormatVideo] = 141;                      // YUV2
    // Surfaces are plain memory: every kind of render texture, none of them multisampled.
    RenderTextureCaps& rt = caps.m_RenderTextures;
    rt.maxSize = kNullDeviceMaxTextureSize;
    rt.has3DTextures = rt.has3DRenderTextures = rt.has2DArrayTextures = rt.hasCubeArrayTextures = true;
    rt.hasDepthCubeTextures = rt.hasNativeDepth = rt.hasNativeShadowMap = rt.hasDepthOfColorTexture = true;
}
