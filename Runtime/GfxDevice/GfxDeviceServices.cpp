/*
 * Chooses graphics formats with the help of the capability record and computes letterbox
 * rectangles. The short GetGraphicsFormatForReadWrite only supplies the active colour space and
 * the current capabilities to the long one, which works on its arguments alone. No state is kept
 * here between calls.
 */
#include "Runtime/GfxDevice/GfxDeviceServices.h"

#include "Runtime/Math/ColorSpace.h"

namespace GfxDeviceServicesCpp
{
constexpr int32_t kLinearColorSpace = 1;
// In order of preference.
const int32_t kDepthCandidatesMin24[] = {92, 94};        // D24_UNorm_S8_UInt, D32_SFloat_S8_UInt
const int32_t kDepthCandidatesAny[] = {90, 92, 94};      // D16_UNorm first

// N is deduced from the array, so a candidate list can grow without a count to update.
template <size_t N> int32_t FirstSupported(const int32_t (&candidates)[N], const GraphicsCaps& caps)
{
    for (int32_t format : candidates)
    {
        if (caps.IsFormatSupported(format, kFormatUsageRender, kFormatNoFallback))
            return format;
    }
    return kGraphicsFormatNone;
}
} // namespace GfxDeviceServicesCpp

int32_t GetGraphicsFormatForReadWrite(int32_t renderTextureFormat, RenderTextureReadWrite mode)
{
    return GetGraphicsFormatForReadWrite(renderTextureFormat, mode, GetActiveColorSpace(), GetGraphicsCaps());
}

int32_t GetGraphicsFormatForReadWrite(int32_t renderTextureFormat, RenderTextureReadWrite mode,
                                      int32_t activeColorSpace, const GraphicsCaps& caps)
{
    bool srgb = mode == RenderTextureReadWrite::SRGB;
    // Linear leaves srgb false in either colour space; Default gives true in colour space 1 and
    // false in 0.
    if (mode == RenderTextureReadWrite::Default)
        srgb = activeColorSpace == GfxDeviceServicesCpp::kLinearColorSpace;
    return caps.GetRenderTextureGraphicsFormat(renderTextureFormat, srgb);
}

int32_t GetFirstSupportedDepthFormat(int32_t kind, const GraphicsCaps& caps)
{
    using namespace GfxDeviceServicesCpp;
    if (kind == kDepthFormatKindNone)
        return kGraphicsFormatNone;
    if (kind == kDepthFormatKindMin24Bits)
        return FirstSupported(kDepthCandidatesMin24, caps);
    return FirstSupported(kDepthCandidatesAny, caps);
}

RectInt FitRectKeepAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                          int32_t destinationHeight)
{
    RectInt rect;
    // This test also keeps the divisions below from dividing by zero.
    if (sourceWidth == 0 || sourceHeight == 0)
        return rect;
    // Products in 64 bits: screen sizes multiplied overflow 32 bits past 46340 x 46340.
    const int64_t sw = sourceWidth;
    const int64_t sh = sourceHeight;
    const int64_t dw = destinationWidth;
    const int64_t dh = destinationHeight;
    // Compares the two aspects by cross-multiplying, without rounding. For 1920 x 1080 into 1000 x
    // 1000, 1920000 >= 1080000, so the width is 1000, the height 1000 * 1080 / 1920 = 562 and y =
    // (1000 - 562) / 2 = 219.
    if (sw * dh >= sh * dw)
    {
        rect.width = destinationWidth;
        rect.height = static_cast<int32_t>(dw * sh / sw);
    }
    else
    {
        rect.height = destinationHeight;
        rect.width = static_cast<int32_t>(dh * sw / sh);
    }
    rect.x = (destinationWidth - rect.width) / 2;
    rect.y = (destinationHeight - rect.height) / 2;
    return rect;
}
