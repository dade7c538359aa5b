/*
 * Runs tables of inputs through three helpers: the graphics format for a render texture's
 * read-write mode, the first depth format usable for rendering, and the aspect-keeping fit of one
 * rectangle in another. The format tests fill a GraphicsCaps of their own, so their results do not
 * depend on the machine, apart from the short form, which is compared with the process's own
 * capabilities.
 */
#include "Runtime/GfxDevice/GfxDeviceServices.h"

#include "Runtime/Math/ColorSpace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace GfxDeviceServicesTests
{
constexpr int32_t kLinear = 1;
constexpr int32_t kGamma = 0;

TEST(GfxDeviceServices, ReadWriteModeChoosesTheSRGBFormOnlyWhereItExists)
{
    GraphicsCaps caps;
    // These two values come back unchanged for formats 7 and 9, which are taken from the
    // capabilities and not from a fixed table.
    caps.m_DefaultFormats[kDefaultFormatColor] = 8;
    caps.m_DefaultFormats[kDefaultFormatHDR] = 48;
    using Mode = RenderTextureReadWrite;
    struct Case
    {
        int32_t format;
        Mode mode;
        int32_t colorSpace;
        int32_t expected;
    };
    // Default mode follows the colour space: format 0 gives 4 when it is linear and 8 otherwise.
    // The explicit modes ignore it, so SRGB gives 4 even in gamma.
    const Case cases[] = {
        {0, Mode::Default, kLinear, 4}, // the sRGB form in the linear colour space
        {0, Mode::Default, kGamma, 8},
        {0, Mode::Default, -1, 8},      // no player settings: not linear
        {0, Mode::Linear, kLinear, 8},
        {0, Mode::SRGB, kGamma, 4},
        {1, Mode::SRGB, kLinear, 142},  // no sRGB form: the linear one
        {20, Mode::SRGB, kGamma, 57},
        {20, Mode::Linear, kLinear, 59},
        {26, Mode::Default, kLinear, 85},
        {7, Mode::SRGB, kLinear, 8},    // the caps' defaults, whatever the mode
        {9, Mode::Default, kLinear, 48},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " mode " << static_cast<int>(c.mode)
                                        << " colour space " << c.colorSpace);
        EXPECT_EQ(GetGraphicsFormatForReadWrite(c.format, c.mode, c.colorSpace, caps), c.expected);
    }
    // The short form reads the active colour space and the process's capabilities.
    const bool linear = GetActiveColorSpace() == kLinear;
    EXPECT_EQ(GetGraphicsFormatForReadWrite(0, Mode::Default),
              GetGraphicsCaps().GetRenderTextureGraphicsFormat(0, linear));
}

TEST(GfxDeviceServices, FirstSupportedDepthFormatFollowsTheKindsPreference)
{
    const uint32_t kRender = 1u << kFormatUsageRender;
    struct Case
    {
        const char* name;
        std::vector<int32_t> supported; // for rendering
        int32_t kind;
        int32_t expected;
    };
    // Kind 1 tries 90, then 92, then 94. Kind 2 never settles for 90 and returns 0 when nothing
    // else is supported, the same answer as for no request at all.
    const Case cases[] = {
        {"kind 0 asks nothing", {90, 92, 94}, 0, 0},
        {"kind 2, only 94", {94}, 2, 94},
        {"kind 2 skips 16-bit depth", {90, 92, 94}, 2, 92},
        {"kind 2, only 90", {90}, 2, 0},
        {"kind 1 prefers 90", {90, 92, 94}, 1, 90},
        {"kind 1, 92 and 94", {92, 94}, 1, 92},
        {"kind 3, only 94", {94}, 3, 94},
        {"none supported", {}, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps caps;
        // Starts from no support at all, so that the listed formats are the only ones that can be
        // rendered to.
        for (uint32_t& usages : caps.m_FormatUsages)
            usages = 0;
        for (int32_t format : c.supported)
            caps.m_FormatUsages[format] = kRender;
        // Supported for sampling only does not count.
        caps.m_FormatUsages[90] |= 1u << kFormatUsageSample;
        EXPECT_EQ(GetFirstSupportedDepthFormat(c.kind, caps), c.expected);
    }
}

TEST(GfxDeviceServices, FitRectKeepAspectCentresTheLargestFittingRectangle)
{
    struct Case
    {
        int32_t sw, sh, dw, dh;
        RectInt expected;
    };
    // In the first row the height is 1000 * 1080 / 1920 = 562.5, cut to 562, and y is (1000 - 562)
    // / 2 = 219. A zero size on either side gives an empty rectangle instead of a division by
    // zero. In the last row 60000 * 50000 is 3000000000, too large for a signed 32-bit integer.
    const Case cases[] = {
        {1920, 1080, 1000, 1000, {0, 219, 1000, 562}}, // wider source: fits the width
        {1080, 1920, 1000, 1000, {219, 0, 562, 1000}}, // taller source: fits the height
        {800, 600, 1600, 1200, {0, 0, 1600, 1200}},    // same aspect: fills it
        {0, 600, 1600, 1200, {0, 0, 0, 0}},
        {800, 0, 1600, 1200, {0, 0, 0, 0}},
        {800, 600, 0, 0, {0, 0, 0, 0}},
        {3, 1, 10, 10, {0, 3, 10, 3}},                 // (10 - 3) / 2 rounds down
        {1, 3, 10, 10, {3, 0, 3, 10}},
        {60000, 60000, 50000, 40000, {5000, 0, 40000, 40000}}, // products past 32 bits
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " into " << c.dw << "x" << c.dh);
        const RectInt rect = FitRectKeepAspect(c.sw, c.sh, c.dw, c.dh);
        EXPECT_EQ(rect.x, c.expected.x);
        EXPECT_EQ(rect.y, c.expected.y);
        EXPECT_EQ(rect.width, c.expected.width);
        EXPECT_EQ(rect.height, c.expected.height);
    }
}
} // namespace GfxDeviceServicesTests
