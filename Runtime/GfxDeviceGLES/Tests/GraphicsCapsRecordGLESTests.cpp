// The capability record as the OpenGL ES probe fills it on Mesa for renderer 11: what the shader
// system reads (version, constant buffers, linear rendering, shader level, format rows), the
// requirement check and the start-up summary line.
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/GfxDeviceGLES/GLContextLevel.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(GraphicsCapsRecordGLES, MesaFillsWhatShadersReadWhenProbedForOpenGLES3)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    ProbedGLES probed(GetGLContextLevelForRenderer(kGfxRendererOpenGLES3, 3));
    GraphicsCaps& caps = probed.caps;
    caps.m_RendererType = kGfxRendererOpenGLES3;

    EXPECT_EQ(caps.m_GLMajorVersion, 3);
    EXPECT_EQ(caps.m_GLMinorVersion, 2);
    EXPECT_TRUE(caps.m_HasConstantBuffers);
    EXPECT_GT(caps.m_MinConstantBufferOffsetAlignment, 0);
    EXPECT_EQ(caps.m_MinConstantBufferOffsetAlignment & (caps.m_MinConstantBufferOffsetAlignment - 1), 0)
        << "a power of two";
    EXPECT_TRUE(caps.m_HasLinearRendering);
    EXPECT_GE(GetGraphicsShaderLevel(caps.m_ShaderCaps), 35);

    struct Row
    {
        int32_t format;
        int32_t usage;
        bool supported;
    };
    // RGBA8 (UNorm and sRGB) samples, filters and renders; RGBA16F renders; Mesa decodes DXT1 but
    // cannot render into it.
    const Row rows[] = {
        {8, kFormatUsageSample, true},   {8, kFormatUsageLinearFilter, true}, {8, kFormatUsageRender, true},
        {4, kFormatUsageSample, true},   {4, kFormatUsageRender, true},       {48, kFormatUsageSample, true},
        {48, kFormatUsageRender, true},  {97, kFormatUsageSample, true},     {97, kFormatUsageRender, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format * 100 + row.usage);
        EXPECT_EQ(caps.IsFormatSupported(row.format, row.usage, kFormatNoFallback), row.supported);
    }

    // Renderer 11 with ES 3.0 required is met by the 3.2 context.
    caps.m_RequiredGLESLevel = 2;
    EXPECT_EQ(caps.GetRequirementsMessage(), core::string());
    caps.m_RequiredGLESLevel = 5;
    EXPECT_EQ(caps.GetRequirementsMessage(), core::string());

    const std::string line = caps.GetSummaryLine().c_str();
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    EXPECT_NE(line.find("renderer 11 (OpenGL ES 3)"), std::string::npos) << line;
    EXPECT_NE(line.find("OpenGL 3.2"), std::string::npos) << line;
    EXPECT_NE(line.find("constant buffers yes"), std::string::npos) << line;
    EXPECT_NE(line.find("llvmpipe"), std::string::npos) << line;
}
