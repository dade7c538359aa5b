/*
 * Turns a texture's stored sampler settings into the parameters given to the graphics device,
 * bending them to what the device supports and to the user's anisotropy limits. Both forms of
 * Apply lead to MakeParams, which adjusts a copy and leaves the stored settings alone;
 * CheckConsistency and ApplyFormatFilterFallback do change them, so they take effect at the next
 * Apply. The limits are shared by all textures and are read each time parameters are made.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>

namespace TextureSettingsCpp
{
constexpr const char* kSourceFile = "./Runtime/Graphics/TextureSettings";
// Read without a lock by whichever thread applies settings: only the main thread writes them, between
// frames.
int32_t s_UserMinAniso = 1;
// With these starting limits, levels from 1 to the maximum pass through MakeParams unchanged
// unless the filter is nearest.
int32_t s_UserMaxAniso = TextureSettings::kMaxAnisoLevel;

// Values below repeat become repeat and values above mirror-once become mirror-once, so a damaged
// stored value still names a wrap mode.
int32_t ClampWrap(int32_t wrap)
{
    return std::clamp<int32_t>(wrap, kTexWrapRepeat, kTexWrapMirrorOnce);
}
} // namespace TextureSettingsCpp

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp<int32_t>(m_FilterMode, kTexFilterNearest, kTexFilterTrilinear);
    m_WrapU = TextureSettingsCpp::ClampWrap(m_WrapU);
    m_WrapV = TextureSettingsCpp::ClampWrap(m_WrapV);
    m_WrapW = TextureSettingsCpp::ClampWrap(m_WrapW);
}

GfxTextureParams GLTextureSettings::MakeParams(int32_t dimension, bool hasMipMap, int32_t colorSpace,
                                               int32_t shadowSamplingMode, bool nonPowerOfTwo) const
{
    using namespace TextureSettingsCpp;
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxTextureParams params;
    params.dimension = dimension;
    params.wrapU = ClampWrap(m_WrapU);
    params.wrapV = ClampWrap(m_WrapV);
    params.wrapW = ClampWrap(m_WrapW);
    // Comes before the mirror-once test, so a texture forced to clamp here raises no warning about
    // a mode it will not use.
    if (nonPowerOfTwo && caps.m_NPOTSupport == 1 && dimension == kTexDim2D)
        params.wrapU = params.wrapV = params.wrapW = kTexWrapClamp;
    if (!caps.m_HasMirrorOnceWrap &&
        (params.wrapU == kTexWrapMirrorOnce || params.wrapV == kTexWrapMirrorOnce || params.wrapW == kTexWrapMirrorOnce))
    {
        LogWithMode(kModeWarning,
                    "Using mirror once texture wrap mode which is not supported by the platform. Using mirror wrap "
                    "mode instead, check SystemInfo.supportsTextureWrapMirrorOnce before using.\n",
                    kSourceFile, 0);
        // The pointers lead into params, so the stored modes survive. Each axis is replaced
        // separately; one set to repeat stays so when another falls back to mirror.
        for (int32_t* wrap : {&params.wrapU, &params.wrapV, &params.wrapW})
        {
            if (*wrap == kTexWrapMirrorOnce)
                *wrap = kTexWrapMirror;
        }
    }
    params.filterMode = m_FilterMode;
    // Trilinear blends between mips, so without any it is lowered to bilinear.
    if (params.filterMode == kTexFilterTrilinear && !hasMipMap)
        params.filterMode = kTexFilterBilinear;
    // Nearest filtering or a level of 0 opts out, and the user's minimum does not raise it.
    // Otherwise, with limits 4 and 8, a level of 2 becomes 4, 6 stays 6 and 12 becomes 8.
    if (m_FilterMode == kTexFilterNearest || m_Aniso == 0)
        params.anisotropy = 1;
    else if (m_Aniso < s_UserMinAniso)
        params.anisotropy = s_UserMinAniso;
    else
        params.anisotropy = std::min(m_Aniso, s_UserMaxAniso);
    params.mipBias = m_MipBias;
    params.hasMipMap = hasMipMap;
    params.colorSpace = colorSpace;
    params.shadowSamplingMode = shadowSamplingMode;
    return params;
}

void GLTextureSettings::Apply(GfxDevice& device, TextureID texture, int32_t dimension, bool hasMipMap,
                              int32_t colorSpace, int32_t shadowSamplingMode, bool nonPowerOfTwo) const
{
    device.SetTextureParams(texture, MakeParams(dimension, hasMipMap, colorSpace, shadowSamplingMode, nonPowerOfTwo));
}

void GLTextureSettings::Apply(TextureID texture, int32_t dimension, bool hasMipMap, int32_t colorSpace,
                              int32_t shadowSamplingMode, bool nonPowerOfTwo) const
{
    // Without a device the call does nothing, and the settings remain stored for a later Apply.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        Apply(*device, texture, dimension, hasMipMap, colorSpace, shadowSamplingMode, nonPowerOfTwo);
}

// Overwrites the stored filter mode, so it must run before Apply to reach the device. As
// MakeParams turns anisotropy off for nearest, the fallback drops that too.
void GLTextureSettings::ApplyFormatFilterFallback(int32_t textureFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The test is made on the format the device would really sample, which may be a substitute for
    // the one asked for. Fallback is then switched off, so the answer concerns that format alone.
    const int32_t sampled = caps.GetCompatibleFormat(GetGraphicsFormatOfTextureFormat(textureFormat, true),
                                                     kFormatUsageSample);
    if (!caps.IsFormatSupported(sampled, kFormatUsageLinearFilter, kFormatNoFallback))
        m_FilterMode = kTexFilterNearest;
}

namespace TextureSettings
{
// Stores both values as given; the range tests after that only log. Nothing is sent to the device
// here, so a texture picks up new limits when its settings are next applied.
void SetAnisoLimits(int32_t minAniso, int32_t maxAniso)
{
    TextureSettingsCpp::s_UserMinAniso = minAniso;
    TextureSettingsCpp::s_UserMaxAniso = maxAniso;
    if (minAniso <= 0)
        LogWithMode(kModeError, "gUserMinAniso < 1", TextureSettingsCpp::kSourceFile, 0);
    if (maxAniso > kMaxAnisoLevel)
        LogWithMode(kModeError, "gUserMaxAniso > 16", TextureSettingsCpp::kSourceFile, 0);
}

int32_t GetMinAniso()
{
    return TextureSettingsCpp::s_UserMinAniso;
}

int32_t GetMaxAniso()
{
    return TextureSettingsCpp::s_UserMaxAniso;
}
} // namespace TextureSettings
