#include "Runtime/Shaders/ScriptingGraphicsCaps.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// A format the device lacks may still count through its fallback chain, unless it is a float or
// compressed format, whose fallbacks lose range or need decoding.
int32_t FallbackModeFor(int32_t graphicsFormat)
{
    return IsHDRFormat(graphicsFormat) || IsCompressedFormat(graphicsFormat) ? kFormatNoFallback : kFormatAllowFallback;
}
} // namespace

int32_t ScriptingGraphicsCaps::GetGraphicsDeviceType()
{
    // Before graphics start there is no device: the record's type (none) answers.
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : GetGraphicsCaps().m_RendererType;
}

int32_t ScriptingGraphicsCaps::GetGraphicsShaderLevel()
{
    return ::GetGraphicsShaderLevel(GetGraphicsCaps().m_ShaderCaps);
}

bool ScriptingGraphicsCaps::SupportsComputeShaders()
{
    return GetGraphicsCaps().m_HasComputeShaders;
}

int32_t ScriptingGraphicsCaps::SupportedRenderTargetCount()
{
    return GetGraphicsCaps().m_SupportedRenderTargetCount;
}

bool ScriptingGraphicsCaps::HasRenderTexture(int32_t renderTextureFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t graphicsFormat = caps.GetRenderTextureGraphicsFormat(renderTextureFormat, false);
    return caps.IsFormatSupported(graphicsFormat, kFormatUsageRender, FallbackModeFor(graphicsFormat));
}

bool ScriptingGraphicsCaps::SupportsTextureFormat(int32_t textureFormat)
{
    const int32_t graphicsFormat = GetGraphicsFormatOfTextureFormat(textureFormat, false);
    return GetGraphicsCaps().IsFormatSupported(graphicsFormat, kFormatUsageSample, FallbackModeFor(graphicsFormat));
}

bool ScriptingGraphicsCaps::IsFormatSupported(int32_t graphicsFormat, int32_t usage)
{
    return GetGraphicsCaps().IsFormatUsable(graphicsFormat, usage);
}

int32_t ScriptingGraphicsCaps::GetCompatibleFormat(int32_t graphicsFormat, int32_t usage)
{
    return GetGraphicsCaps().GetCompatibleFormat(graphicsFormat, usage);
}

int32_t ScriptingGraphicsCaps::GetGraphicsFormat(int32_t defaultFormat)
{
    return GetGraphicsCaps().GetDefaultFormat(defaultFormat);
}
