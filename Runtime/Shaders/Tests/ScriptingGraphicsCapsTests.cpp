// The script API's capability queries over the process's caps record: format 0 never, the sampling
// and rendering conditions below usage 15 and the plain answer from there, the render-texture and
// texture formats mapped with their fallback rule; and, on the OpenGL ES device on Mesa, answers that
// agree with what its probe found.
#include "Runtime/Shaders/ScriptingGraphicsCaps.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32_t kRGBA8 = 8;       // R8G8B8A8_UNorm
constexpr int32_t kRGBA16F = 48;    // R16G16B16A16_SFloat
constexpr int32_t kDepth24S8 = 92;  // D24_UNorm_S8_UInt
constexpr int32_t kFirstPlainUsage = 15;

// The process's caps record replaced for the test, put back afterwards.
class ScopedCaps
{
public:
    explicit ScopedCaps(const GraphicsCaps& caps) : m_Saved(GetGraphicsCaps()) { GetGraphicsCaps() = caps; }
    ~ScopedCaps() { GetGraphicsCaps() = m_Saved; }
    ScopedCaps(const ScopedCaps&) = delete;
    ScopedCaps& operator=(const ScopedCaps&) = delete;

private:
    GraphicsCaps m_Saved;
};

TEST(ScriptingGraphicsCaps, FormatNoneNeverAndFromUsage15OnThePlainCapsAnswer)
{
    GraphicsCaps caps;
    FillNullDeviceCaps(caps, false);
    caps.m_FormatUsages[0] = ~0u;
    caps.m_FormatUsages[kRGBA8] = 1u << 20; // only a usage without a condition of its own
    ScopedCaps scoped(caps);
    for (int32_t usage = 0; usage < 32; ++usage)
    {
        SCOPED_TRACE(usage);
        EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(0, usage));
        const bool plain = caps.IsFormatSupported(kRGBA8, usage, kFormatNoFallback);
        if (usage >= kFirstPlainUsage)
            EXPECT_EQ(ScriptingGraphicsCaps::IsFormatSupported(kRGBA8, usage), plain);
    }
    EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(kRGBA8, 20));
    EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(kRGBA8, kFormatUsageSample));
}

TEST(ScriptingGraphicsCaps, DefaultRenderTextureFormatsAreTheCapsDefaults)
{
    GraphicsCaps caps;
    FillNullDeviceCaps(caps, false);
    ScopedCaps scoped(caps);
    EXPECT_EQ(ScriptingGraphicsCaps::GetGraphicsFormat(0), caps.GetDefaultFormat(0));
    EXPECT_EQ(ScriptingGraphicsCaps::GetGraphicsFormat(1), caps.GetDefaultFormat(1));
    const int32_t color = caps.GetDefaultFormat(0);
    EXPECT_EQ(ScriptingGraphicsCaps::HasRenderTexture(7),
              caps.IsFormatSupported(color, kFormatUsageRender, kFormatAllowFallback));
    const int32_t hdr = caps.GetDefaultFormat(1);
    ASSERT_TRUE(IsHDRFormat(hdr));
    GetGraphicsCaps().m_FormatUsages[hdr] = 0;
    EXPECT_FALSE(ScriptingGraphicsCaps::HasRenderTexture(9)) << "an HDR format takes no fallback";
}

TEST(ScriptingGraphicsCaps, OnMesaTheAnswersAgreeWithTheProbe)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    ProbedGLES probed(kGfxLevelES3);
    ScopedCaps scoped(probed.caps);
    for (int32_t format : {kRGBA8, kRGBA16F, kDepth24S8})
    {
        SCOPED_TRACE(format);
        for (int32_t usage : {kFormatUsageSample, kFormatUsageRender, kFormatUsageBlend, kFormatUsageGetPixels})
            EXPECT_EQ(ScriptingGraphicsCaps::IsFormatSupported(format, usage), probed.caps.IsFormatUsable(format, usage))
                << "usage " << usage;
    }
    EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(kRGBA8, kFormatUsageSample));
    EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(kRGBA8, kFormatUsageRender));
    EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(kRGBA16F, kFormatUsageSample));
    EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(kDepth24S8, kFormatUsageRender));
}
} // namespace
