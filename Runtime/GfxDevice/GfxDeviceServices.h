#pragma once
// Small services the graphics code shares: the graphics format a render texture gets for its
// read/write mode, the first depth format the device supports for a depth kind, and fitting one
// rectangle into another at the same aspect (letterboxing a copy to the back buffer). The format of
// a render-texture format and the shader level are the capability record's
// (GraphicsCaps::GetRenderTextureGraphicsFormat, GetGraphicsShaderLevel).
//
// Threads: any thread once the device's capabilities are filled.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstdint>

// How a render texture reads and writes colour: Default follows the project's colour space (sRGB
// in the linear space), Linear never converts, SRGB always does.
enum class RenderTextureReadWrite : int32_t
{
    Default = 0,
    Linear = 1,
    SRGB = 2,
};

// Depth kinds of GetFirstSupportedDepthFormat: 0 asks for no depth; 2 wants at least 24 bits; any
// other kind takes the smallest supported format.
constexpr int32_t kDepthFormatKindNone = 0;
constexpr int32_t kDepthFormatKindMin24Bits = 2;

// The render-texture format's graphics format in the sRGB form the mode asks for (its linear form
// when it has none), in the active colour space (GetActiveColorSpace, 1: linear).
int32_t GetGraphicsFormatForReadWrite(int32_t renderTextureFormat, RenderTextureReadWrite mode);
int32_t GetGraphicsFormatForReadWrite(int32_t renderTextureFormat, RenderTextureReadWrite mode,
                                      int32_t activeColorSpace, const GraphicsCaps& caps);
// The first of the kind's candidates the device can render to (kind 2: 92 then 94; other kinds 90,
// 92, then 94); 0 for kind 0, without asking the capabilities, and when none is supported.
int32_t GetFirstSupportedDepthFormat(int32_t kind, const GraphicsCaps& caps = GetGraphicsCaps());
// The largest rectangle of the source's aspect inside the destination, centred (integer sizes,
// offsets rounded toward zero); all zeros for a source without width or height.
RectInt FitRectKeepAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                          int32_t destinationHeight);
