#pragma once
// The read-only graphics capability queries behind the script API's system information: the main
// device's renderer and shader level, and which formats it samples, renders or otherwise uses. Formats
// and usages arrive from script code as plain integers; values outside the tables answer "not
// supported" or format 0. Nothing allocates. Any thread once graphics have started.
#include <cstdint>

class ScriptingGraphicsCaps
{
public:
    ScriptingGraphicsCaps() = delete;

    static int32_t GetGraphicsDeviceType();
    // 20, 25, 30, 35, 40, 45, 46 or 50, from the caps' shader-capability word.
    static int32_t GetGraphicsShaderLevel();
    static bool SupportsComputeShaders();
    static int32_t SupportedRenderTargetCount();
    // Rendering into the render-texture format (7 and 9: the default colour and HDR formats); formats
    // that are neither float nor compressed may count through their fallbacks.
    static bool HasRenderTexture(int32_t renderTextureFormat);
    // Sampling a texture format, with the same fallback rule.
    static bool SupportsTextureFormat(int32_t textureFormat);
    // Format 0 never; sampling usages also need a texture format, rendering ones a render-texture
    // format (or a device that renders without one); usage 15 and above the caps' plain answer.
    static bool IsFormatSupported(int32_t graphicsFormat, int32_t usage);
    static int32_t GetCompatibleFormat(int32_t graphicsFormat, int32_t usage);
    // 0: the default colour format, 1: the default HDR format.
    static int32_t GetGraphicsFormat(int32_t defaultFormat);
};
