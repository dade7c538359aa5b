// The OpenGL ES capability probe on the GL stand-in's real context (Mesa, llvmpipe, OpenGL ES 3.2):
// identity, level, shader feature bits and limits for each of the command-line flags; the level
// and version rules; the extension sets from fixture lists.
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"

#include "Runtime/GfxDeviceGLES/GLContextLevel.h"
#include "Runtime/GfxDeviceGLES/GLExtensionsGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <string>

namespace GraphicsCapsGLESTestsLocal
{
std::string GLText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

GLExtensionList ListOf(std::initializer_list<const char*> names)
{
    GLExtensionList list(kMemTest);
    for (const char* name : names)
        list.push_back(core::string(name));
    return list;
}
} // namespace GraphicsCapsGLESTestsLocal

using namespace GraphicsCapsGLESTestsLocal;

TEST(GraphicsCapsGLES, FillsIdentityLevelFeatureBitsAndCappedLimitsForEachCommandLineFlag)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    struct Case
    {
        const char* flag;
        uint32_t shaderCaps;
        bool extensionsRead;   // the extension set holds the driver's names
        bool extensionsCount;  // rules that a clamped device ignores see them
        const char* levelName;
    };
    // ES 3.0's base bits (0xEEB) with eight targets (0x18); the driver's geometry, tessellation and
    // cube-array extensions add 0x1000, 0x30000 and 0x2000 unless they are ignored or unread.
    const Case cases[] = {
        {nullptr, 0x33EFB, true, true, " <OpenGL ES 3.0>"},
        {"-force-clamped", 0xEFB, true, false, " <OpenGL ES 3.0 (no extensions)>"},
        {"-no-extensions", 0xEFB, false, false, " <OpenGL ES 3.0>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flag != nullptr ? c.flag : "no flag");
        ScopedCommandLine options(c.flag != nullptr ? std::vector<const char*>{c.flag} : std::vector<const char*>{});
        LogCapture capture;
        // Renderer 11 on API 3 asks for ES 3.0, though the context is ES 3.2.
        ProbedGLES probed(GetGLContextLevelForRenderer(kGfxRendererOpenGLES3, 3));
        const GraphicsCaps& caps = probed.caps;
        const GraphicsCapsGLES& gles = probed.capsGLES;

        EXPECT_EQ(probed.level, kGfxLevelES3);
        EXPECT_EQ(gles.level, kGfxLevelES3);
        EXPECT_EQ(gGraphicsCapsGLES, &gles);
        EXPECT_EQ(gApiGLES, &probed.api);
        EXPECT_STREQ(GetGLContextLevelName(probed.level), c.levelName);
        EXPECT_EQ(std::string(caps.m_VendorString.c_str()), GLText(GL_VENDOR));
        EXPECT_EQ(std::string(caps.m_RendererString.c_str()), GLText(GL_RENDERER));
        EXPECT_EQ(std::string(caps.m_VersionString.c_str()), GLText(GL_VERSION));
        EXPECT_NE(caps.m_RendererString.find("llvmpipe"), core::string::npos);
        EXPECT_EQ(caps.m_VendorString, core::string("Mesa/X.org"));
        EXPECT_EQ(caps.m_FullVersionString, caps.m_VersionString) << "it starts with \"OpenGL\" already";
        EXPECT_EQ(gles.glesVersionMajor, 3);
        EXPECT_EQ(gles.glMajorVersion, 3);
        EXPECT_EQ(gles.glMinorVersion, 2);
        EXPECT_EQ(caps.m_ShaderCaps, c.shaderCaps);
        EXPECT_EQ(gles.forceClamped, c.flag != nullptr && std::string(c.flag) == "-force-clamped");

        // Limits within their caps: the driver offers more of each.
        EXPECT_EQ(caps.m_MaxTextureUnits, 32);
        EXPECT_EQ(gles.maxVertexAttribs, 15);
        EXPECT_EQ(caps.m_SupportedRenderTargetCount, 8);
        EXPECT_EQ(gles.maxUniformBufferBindings, 64);
        EXPECT_EQ(gles.maxTransformFeedbackBuffers, 1);
        EXPECT_EQ(gles.maxAASamples, 4);
        EXPECT_EQ(caps.m_MaxConstantBufferSize, gles.maxUniformBlockSize);
        EXPECT_GE(caps.m_MaxTextureSize, 2048);
        EXPECT_GT(caps.m_MaxTextureArraySlices, 1);
        EXPECT_EQ(caps.m_MaxRandomWriteTargets, 0) << "no compute below ES 3.1";
        EXPECT_FALSE(caps.m_HasComputeShaders);
        EXPECT_TRUE(caps.m_Has32BitIndexBuffer);
        ASSERT_EQ(caps.m_SupportedProgramTypeCount, 1);
        EXPECT_EQ(caps.m_SupportedProgramTypes[0], 4);

        // The vendor: the renderer names none of the workarounds' GPUs; the platform's own
        // tile-based family is set whatever the driver says.
        EXPECT_FALSE(gles.isMali || gles.isAdreno || gles.isTegra || gles.isIntel || gles.isNvidia || gles.isAMD ||
                     gles.isVega || gles.isVivante || gles.isVideoCore || gles.isLegacyGPU);
        EXPECT_TRUE(gles.isPowerVR);
        EXPECT_TRUE(gles.avoidFramebufferInvalidate);
        EXPECT_FALSE(gles.useFramebufferInvalidate);
        EXPECT_TRUE(gles.hasInvalidateFramebuffer);

        // Level rules hold whatever the flag; extension rules follow what the flag lets through.
        EXPECT_TRUE(gles.hasSamplerObjects && gles.hasUniformBuffers && gles.hasTextureStorage && gles.hasBlitFramebuffer);
        EXPECT_EQ(HasGLExtension(GLExtension::kGL_KHR_debug), c.extensionsRead);
        EXPECT_EQ(gles.hasKHRDebug, c.extensionsCount);
        EXPECT_EQ(gles.hasClipDistance, c.extensionsCount);
        EXPECT_EQ(gles.hasSRGBWriteControl, c.extensionsCount);
        EXPECT_EQ(gles.hasBlendAdvancedCoherent, c.extensionsCount);
        EXPECT_EQ(gles.hasAnisoFilter, c.extensionsCount);
        EXPECT_EQ(caps.m_MaxAnisotropy > 1, c.extensionsCount);
        // A row that ignores clamping: EXT_debug_label counts whenever it was read.
        EXPECT_EQ(gles.hasDebugLabel, c.extensionsRead);

        const core::string console = capture.GetConsoleText();
        EXPECT_NE(console.find("Renderer: llvmpipe"), core::string::npos);
        EXPECT_NE(console.find("Vendor:   Mesa/X.org"), core::string::npos);
        EXPECT_NE(console.find("GLES:     3"), core::string::npos);
        EXPECT_EQ(console.find("glGetString(GL_EXTENSIONS) - failure") != core::string::npos, !c.extensionsRead);
    }
}

TEST(GraphicsCapsGLES, KeepsTheRequestedLevelWhenTheContextIsNewer)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    for (GLContextLevel requested : {kGfxLevelES31AEP, kGfxLevelES32})
    {
        ProbedGLES probed(requested);
        EXPECT_EQ(probed.level, requested);
    }
    ProbedGLES es32(kGfxLevelES32);
    EXPECT_TRUE(es32.caps.m_HasComputeShaders);
    EXPECT_GT(es32.caps.m_MaxRandomWriteTargets, 0);
    EXPECT_LE(es32.capsGLES.maxStorageBufferBindings, 24);
    EXPECT_LE(es32.capsGLES.maxAtomicCounterBufferBindings, 8);
    EXPECT_EQ(es32.caps.m_SupportedProgramTypeCount, 3);
}

TEST(GraphicsCapsGLES, NotesTheRequestAndStaysOnESWhenADesktopContextIsForced)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    ScopedCommandLine options({"-force-desktop-glcontext"});
    LogCapture capture;
    ProbedGLES probed(kGfxLevelES3);
    EXPECT_EQ(probed.level, kGfxLevelES3);
    EXPECT_TRUE(probed.capsGLES.useDesktopContext);
    EXPECT_FALSE(probed.capsGLES.isDesktopLevel);
    EXPECT_NE(capture.GetConsoleText().find("makes no desktop OpenGL context"), core::string::npos);
}

TEST(GraphicsCapsGLES, LowersTheLevelToWhatTheContextVersionServes)
{
    struct Case
    {
        GLContextLevel requested;
        int32_t major, minor;
        GLContextLevel used;
    };
    const Case cases[] = {
        {kGfxLevelES32, 3, 0, kGfxLevelES3},   {kGfxLevelES32, 3, 2, kGfxLevelES32},
        {kGfxLevelES32, 3, 1, kGfxLevelES31},  {kGfxLevelES31AEP, 3, 2, kGfxLevelES31AEP},
        {kGfxLevelES3, 2, 0, kGfxLevelES2},    {kGfxLevelCore45, 4, 1, kGfxLevelCore41},
        {kGfxLevelCore45, 3, 0, kGfxLevelCore32}, {kGfxLevelCore45, 3, 3, kGfxLevelCore33},
        {kGfxLevelCore41, 4, 5, kGfxLevelCore41},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "requested " << c.requested << " on " << c.major << "." << c.minor);
        const GLContextLevel supported = GetSupportedGLContextLevel(c.requested, c.major, c.minor);
        EXPECT_EQ(supported < c.requested ? supported : c.requested, c.used);
    }
}

TEST(GraphicsCapsGLES, SplitsTheDriverTextFromTheVersionWhenItNamesOpenGLES)
{
    struct Case
    {
        const char* version;
        int32_t major;
        const char* driver;
        const char* full;
    };
    const Case cases[] = {
        {"OpenGL ES 3.0 Vendor Driver 1.2", 3, "Vendor Driver 1.2", "OpenGL ES 3.0 Vendor Driver 1.2"},
        {"OpenGL ES", 0, "n/a", "OpenGL ES"},
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, "Mesa 22.3.6", "OpenGL ES 3.2 Mesa 22.3.6"},
        {"4.1 Metal", 0, "n/a", "OpenGL 4.1 Metal"},
        {"  OpenGL  ES  2.0  a  b", 2, "a  b", "  OpenGL  ES  2.0  a  b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        int32_t major = -1;
        core::string driver, full;
        ParseGLVersionString(core::string(c.version), major, driver, full);
        EXPECT_EQ(major, c.major);
        EXPECT_STREQ(driver.c_str(), c.driver);
        EXPECT_STREQ(full.c_str(), c.full);
    }
}

TEST(GraphicsCapsGLES, SetsTheBitsOfKnownNamesOnlyWhenBuildingTheExtensionSet)
{
    BuildGLExtensionSet(ListOf({"GL_KHR_debug", "GLX_MESA_query_renderer", "GL_AMD_vertex_shader_layer",
                                "GL_WEBGL_depth_texture", "WEBGL_draw_buffers", "EXT_sRGB", "gl_khr_debug",
                                "GL_QUARN_unknown", "WEBGL_unknown", "KHR_debug", "GL_ANGLE_instanced_arrays"}));
    struct Case
    {
        GLExtension extension;
        bool set;
    };
    const Case gl[] = {
        {GLExtension::kGL_KHR_debug, true},
        {GLExtension::kGLX_MESA_query_renderer, true},
        {GLExtension::kGL_AMD_vertex_shader_layer, true}, // bit 0
        {GLExtension::kGL_WEBGL_depth_texture, true},     // bit 147
        {GLExtension::kGL_EXT_sRGB, false},               // the browser name sets the browser bit only
        {GLExtension::kGL_OES_texture_3D, false},
    };
    for (const Case& c : gl)
    {
        SCOPED_TRACE(GetGLExtensionName(c.extension));
        EXPECT_EQ(HasGLExtension(c.extension), c.set);
    }
    EXPECT_TRUE(HasWebGLExtension(WebGLExtension::kWEBGL_draw_buffers));
    EXPECT_TRUE(HasWebGLExtension(WebGLExtension::kEXT_sRGB));
    EXPECT_FALSE(HasWebGLExtension(WebGLExtension::kANGLE_instanced_arrays)) << "a GL_ name is never a browser name";
    EXPECT_FALSE(HasWebGLExtension(WebGLExtension::kWEBGL_depth_texture));

    // A second probe starts from an empty set.
    BuildGLExtensionSet(ListOf({"GL_OES_texture_3D"}));
    EXPECT_FALSE(HasGLExtension(GLExtension::kGL_KHR_debug));
    EXPECT_FALSE(HasWebGLExtension(WebGLExtension::kWEBGL_draw_buffers));
    EXPECT_TRUE(HasGLExtension(GLExtension::kGL_OES_texture_3D));
    BuildGLExtensionSet(GLExtensionList(kMemTest));
}

TEST(GraphicsCapsGLES, RecognisesEveryTableNameWhenAllAreListed)
{
    GLExtensionList all(kMemTest);
    for (int32_t bit = 0; bit < static_cast<int32_t>(GLExtension::Count); ++bit)
        all.push_back(core::string(GetGLExtensionName(static_cast<GLExtension>(bit))));
    for (int32_t bit = 0; bit < static_cast<int32_t>(WebGLExtension::Count); ++bit)
        all.push_back(core::string(GetWebGLExtensionName(static_cast<WebGLExtension>(bit))));
    BuildGLExtensionSet(all);
    for (int32_t bit = 0; bit < static_cast<int32_t>(GLExtension::Count); ++bit)
        EXPECT_TRUE(HasGLExtension(static_cast<GLExtension>(bit))) << GetGLExtensionName(static_cast<GLExtension>(bit));
    for (int32_t bit = 0; bit < static_cast<int32_t>(WebGLExtension::Count); ++bit)
        EXPECT_TRUE(HasWebGLExtension(static_cast<WebGLExtension>(bit)));
    EXPECT_STREQ(GetGLExtensionName(GLExtension::kGL_WEBGL_depth_texture), "GL_WEBGL_depth_texture");
    EXPECT_EQ(GetGLExtensionName(GLExtension::Count), nullptr);
    BuildGLExtensionSet(GLExtensionList(kMemTest));
}

TEST(GraphicsCapsGLES, MapsRenderersToLevelsAndNamesEveryLevel)
{
    struct Case
    {
        int32_t renderer, api;
        GLContextLevel level;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES3, 3, kGfxLevelES3},    {kGfxRendererOpenGLES3, 6, kGfxLevelES32},
        {kGfxRendererOpenGLES3, 5, kGfxLevelES31AEP}, {kGfxRendererOpenGLES3, 1, kGfxLevelES32},
        {kGfxRendererOpenGLES2, 2, kGfxLevelES2},    {kGfxRendererOpenGLCore, 3, kGfxLevelCore45},
        {kGfxRendererMetal, 4, kGfxLevelNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGLContextLevelForRenderer(c.renderer, c.api), c.level) << c.renderer << " on " << c.api;
    EXPECT_STREQ(GetGLContextLevelName(kGfxLevelNone), " <OpenGL>");
    EXPECT_STREQ(GetGLContextLevelName(kGfxLevelCore45), " <OpenGL 4.5>");
    EXPECT_STREQ(GetGLContextLevelName(99), " <OpenGL>");
    ScopedCommandLine options({"-force-clamped"});
    EXPECT_STREQ(GetGLContextLevelName(kGfxLevelNone), " <OpenGL>");
    EXPECT_STREQ(GetGLContextLevelName(kGfxLevelES31AEP), " <OpenGL ES 3.1 AEP (no extensions)>");
}
