// The graphics capability record's format questions over the format tables: fallback chains, the
// sampling and rendering conditions of the script-level check, compatible formats, the defaults of
// render-texture formats, the shader level rule, and the null device's claims.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"

#include <gtest/gtest.h>

namespace GraphicsCapsTestsLocal
{
// Graphics formats named by the tests.
constexpr int32_t kR8G8B8A8_SRGB = 4;
// These values index m_FormatUsages directly and are compared with lookup results, so they must
// stay equal to the positions in the format tables.
constexpr int32_t kR8G8B8_UNorm = 7;
constexpr int32_t kR8G8B8A8_UNorm = 8;
constexpr int32_t kR32_SInt = 41;
constexpr int32_t kR16G16B16A16_SFloat = 48;
constexpr int32_t kR32G32B32A32_SFloat = 52;
constexpr int32_t kB8G8R8A8_SRGB = 57;
constexpr int32_t kB8G8R8A8_UNorm = 59;
constexpr int32_t kR5G6B5 = 68;
constexpr int32_t kB5G6R5 = 69;
constexpr int32_t kD24S8 = 92;
constexpr int32_t kDXT1_UNorm = 97;
constexpr int32_t kYUV2 = 141;

// A device that has nothing but the usages a test gives it.
GraphicsCaps EmptyCaps()
{
    // The masks are cleared by hand so that the tests do not depend on what the constructor puts
    // there. Other fields keep their constructed values.
    GraphicsCaps caps;
    for (uint32_t& usages : caps.m_FormatUsages)
        usages = 0;
    return caps;
}

// Adds bits and keeps those given earlier: usages 3 and 15 set 0x8 and 0x8000, together 0x8008. A
// usage must lie in 0 to 31, because a wider shift of a 32-bit value is undefined.
void Give(GraphicsCaps& caps, int32_t format, std::initializer_list<int32_t> usages)
{
    for (int32_t usage : usages)
        caps.m_FormatUsages[format] |= 1u << usage;
}
} // namespace GraphicsCapsTestsLocal

using namespace GraphicsCapsTestsLocal;

TEST(GraphicsCaps, FormatNoneAndValuesOutsideTheTablesAreNeverSupported)
{
    GraphicsCaps caps;
    FillNullDeviceCaps(caps, false);
    caps.m_FormatUsages[0] = ~0u; // even a device that claims the empty format
    // Runs one step below the 32-bit mask and two past it, so bad usages are combined with bad
    // formats as well as valid ones.
    for (int32_t usage = -1; usage <= 33; ++usage)
    {
        SCOPED_TRACE(usage);
        EXPECT_FALSE(caps.IsFormatSupported(0, usage, kFormatAllowFallback));
        EXPECT_FALSE(caps.IsFormatUsable(0, usage));
        EXPECT_FALSE(caps.IsFormatSupported(kGraphicsFormatCount, usage, kFormatAllowFallback));
        EXPECT_FALSE(caps.IsFormatSupported(-5, usage, kFormatAllowFallback));
    }
    // Here the format is valid and the usage alone is out of range. The lookup has to reject it
    // before shifting, as shifting by 32 or by -1 is undefined.
    EXPECT_FALSE(caps.IsFormatSupported(kR8G8B8A8_UNorm, 32, kFormatNoFallback)) << "no bit past the mask";
    EXPECT_FALSE(caps.IsFormatSupported(kR8G8B8A8_UNorm, -1, kFormatNoFallback));
    // 0 is the answer for "no format", both from the compatible-format search and from a default
    // slot outside the table.
    EXPECT_EQ(caps.GetCompatibleFormat(0, kFormatUsageRender), 0);
    EXPECT_EQ(caps.GetDefaultFormat(5), 0);
    EXPECT_EQ(caps.GetDefaultFormat(-1), 0);
}

// One format at the end of a three-step chain gets the sample usage. Asking for B5G6R5 (69) then
// walks 68 and 7 and stops at 8, the first format whose mask has the bit.
TEST(GraphicsCaps, FallbackChainsCountOnlyWhenAllowedAndEndWithoutALoop)
{
    GraphicsCaps caps = EmptyCaps();
    Give(caps, kR8G8B8A8_UNorm, {kFormatUsageSample});
    // B5G6R5 -> R5G6B5 -> R8G8B8_UNorm -> R8G8B8A8_UNorm
    EXPECT_FALSE(caps.IsFormatSupported(kB5G6R5, kFormatUsageSample, kFormatNoFallback));
    EXPECT_TRUE(caps.IsFormatSupported(kB5G6R5, kFormatUsageSample, kFormatAllowFallback));
    EXPECT_EQ(caps.FindSupportedFallback(kB5G6R5, kFormatUsageSample), kR8G8B8A8_UNorm);
    EXPECT_EQ(caps.FindSupportedFallback(kR5G6B5, kFormatUsageSample), kR8G8B8A8_UNorm);
    EXPECT_EQ(caps.FindSupportedFallback(kR8G8B8A8_UNorm, kFormatUsageSample), kR8G8B8A8_UNorm) << "itself first";
    // A chain that ends (R8G8B8A8_UNorm has no fallback) without the usage gives 0.
    EXPECT_EQ(caps.FindSupportedFallback(kB5G6R5, kFormatUsageRender), 0);
    EXPECT_FALSE(caps.IsFormatSupported(kB5G6R5, kFormatUsageRender, kFormatAllowFallback));
    // Format 0 gives 0 straight back, so callers can pass on an earlier "not found" result without
    // checking it.
    EXPECT_EQ(caps.FindSupportedFallback(0, kFormatUsageSample), 0);
}

// All three formats receive the same mask, so a difference between their rows comes from the forms
// a format has and not from its usages.
TEST(GraphicsCaps, ScriptLevelCheckNeedsATextureOrRenderTargetFormAsTheUsageAsks)
{
    GraphicsCaps caps = EmptyCaps();
    // YUV2 has a texture format but no render-texture form; D24S8 neither.
    for (int32_t format : {kYUV2, kD24S8, kR8G8B8A8_UNorm})
        Give(caps, format, {kFormatUsageSample, kFormatUsageLinearFilter, kFormatUsageRender, kFormatUsageBlend, 3, 15});
    // The two expected columns are the results with the device flag off and on. For D24S8 the flag
    // turns render and blend from false to true but leaves linear filtering false, since it stands
    // in for a missing render-texture form and not for a missing texture format. ReadPixels was
    // never given, so it stays false in both columns: the flag cannot replace a mask bit.
    const struct
    {
        int32_t format;
        int32_t usage;
        bool withoutFlag;
        bool withFlag;
    } cases[] = {
        {kR8G8B8A8_UNorm, kFormatUsageSample, true, true},
        {kR8G8B8A8_UNorm, kFormatUsageRender, true, true},
        {kD24S8, kFormatUsageLinearFilter, false, false}, // no texture format: cannot be sampled
        {kD24S8, kFormatUsageRender, false, true},        // no render-texture form: only with the device flag
        {kD24S8, kFormatUsageBlend, false, true},
        {kYUV2, kFormatUsageSample, true, true},
        {kYUV2, kFormatUsageRender, false, true},
        {kD24S8, 3, true, true},  // usages outside both groups: the mask alone
        {kD24S8, 15, true, true}, // usages above 14: the mask alone
        {kR8G8B8A8_UNorm, kFormatUsageReadPixels, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " usage " << c.usage);
        // The flag is switched on the same record between the two calls, so nothing else can
        // explain a changed answer.
        caps.m_CanRenderToFormatsWithoutRenderTextureFormat = false;
        EXPECT_EQ(caps.IsFormatUsable(c.format, c.usage), c.withoutFlag);
        caps.m_CanRenderToFormatsWithoutRenderTextureFormat = true;
        EXPECT_EQ(caps.IsFormatUsable(c.format, c.usage), c.withFlag);
    }
}

// The search returns the format itself when it is usable, then looks for one with the same layout,
// then follows the fallback chain. The usages given below leave one path open for each
// expectation.
TEST(GraphicsCaps, CompatibleFormatsShareTheLayoutAndStayLinearForLinearRequests)
{
    GraphicsCaps caps = EmptyCaps();
    Give(caps, kB8G8R8A8_SRGB, {kFormatUsageRender});
    Give(caps, kB8G8R8A8_UNorm, {kFormatUsageRender});
    Give(caps, kR32G32B32A32_SFloat, {kFormatUsageRender, kFormatUsageSample});
    Give(caps, kR8G8B8A8_UNorm, {kFormatUsageSample});
    // Format 57 renders too and comes before 59, but it is sRGB. A linear request has to pass over
    // it, or the stored values would be converted.
    EXPECT_EQ(caps.GetCompatibleFormat(kR8G8B8A8_UNorm, kFormatUsageRender), kB8G8R8A8_UNorm);
    EXPECT_EQ(caps.GetCompatibleFormat(kR8G8B8A8_SRGB, kFormatUsageRender), kB8G8R8A8_SRGB)
        << "an sRGB request may take an sRGB format (the first in value order)";
    EXPECT_EQ(caps.GetCompatibleFormat(kB8G8R8A8_UNorm, kFormatUsageRender), kB8G8R8A8_UNorm) << "usable: itself";
    // Half-float RGBA has no other 8-byte float format here: its fallback (32-bit float RGBA) serves.
    EXPECT_EQ(caps.GetCompatibleFormat(kR16G16B16A16_SFloat, kFormatUsageRender), kR32G32B32A32_SFloat);
    // A compressed format goes straight to its fallback chain.
    EXPECT_EQ(caps.GetCompatibleFormat(kDXT1_UNorm, kFormatUsageSample), kR8G8B8A8_UNorm);
    // R8G8B8A8_UNorm can be sampled and is also 4 bytes wide, yet it is not accepted, so equal
    // size alone does not make two formats compatible.
    EXPECT_EQ(caps.GetCompatibleFormat(kR32_SInt, kFormatUsageSample), 0) << "nothing alike, no usable fallback";
}

TEST(GraphicsCaps, RenderTextureFormatsMapThroughTheTableOrTheDeviceDefaults)
{
    GraphicsCaps caps;
    // Two recognisable values go into the default slots so that the table shows which requests
    // read them. Request 7 expects 4 even with srgb false: the colour slot is returned as it
    // stands. Request 9 expects 48 from the HDR slot.
    caps.m_DefaultFormats[kDefaultFormatColor] = kR8G8B8A8_SRGB;
    caps.m_DefaultFormats[kDefaultFormatHDR] = kR16G16B16A16_SFloat;
    const struct
    {
        // Requests 0 and 20 pick a different format for sRGB and linear (4 or 8, 57 or 59).
        // Requests 29 and -1 have no format and give 0.
        int32_t renderTextureFormat;
        bool srgb;
        int32_t expected;
    } cases[] = {
        {0, true, 4},     {0, false, 8},   {1, true, 142}, {20, true, 57}, {20, false, 59},
        {7, false, 4},    {9, true, 48},   {28, false, 21}, {29, true, 0},  {-1, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.renderTextureFormat);
        EXPECT_EQ(caps.GetRenderTextureGraphicsFormat(c.renderTextureFormat, c.srgb), c.expected);
    }
}

TEST(GraphicsFormat, TextureFormatsMapToTheirLinearAndSRGBGraphicsFormats)
{
    // A texture format without an sRGB twin has the same value in both columns, such as 1 with 54
    // and 54. Values without a graphics format, negative ones included, give 0.
    const struct
    {
        int32_t textureFormat;
        int32_t linear;
        int32_t srgb;
    } cases[] = {
        {4, 8, 4},     {5, 88, 87},  {1, 54, 54},  {10, 97, 96}, {13, 66, 66},
        {28, 0, 0},    {35, 0, 0},   {71, 150, 150}, {72, 0, 0}, {-3, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.textureFormat);
        EXPECT_EQ(GetGraphicsFormatOfTextureFormat(c.textureFormat, false), c.linear);
        EXPECT_EQ(GetGraphicsFormatOfTextureFormat(c.textureFormat, true), c.srgb);
    }
    // Every graphics format's own texture format maps back to it (in one of the two columns), except
    // the automatic depth formats that borrow RGBA4444's.
    for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
    {
        const int32_t textureFormat = GetLegacyTextureFormat(format);
        // 0 means the graphics format has no texture format, so there is nothing to map back.
        if (textureFormat == 0 || format == 142 || format == 143)
            continue;
        SCOPED_TRACE(format);
        // Either column may match, because a linear format and its sRGB twin share one texture
        // format: texture format 4 leads to 8 in the linear column and to 4 in the sRGB one.
        EXPECT_TRUE(GetGraphicsFormatOfTextureFormat(textureFormat, false) == format ||
                    GetGraphicsFormatOfTextureFormat(textureFormat, true) == format);
    }
    // Comparing addresses shows that a value past the table yields entry 0 itself, so the returned
    // reference refers to a real table entry.
    EXPECT_EQ(&GetGraphicsFormatDesc(500), &GetGraphicsFormatDesc(0));
    EXPECT_TRUE(IsSRGBFormat(4) && !IsSRGBFormat(8) && IsHDRFormat(48) && IsCompressedFormat(97) && IsDepthFormat(92));
}

TEST(GraphicsCaps, ShaderLevelFollowsTheFeatureBits)
{
    // The level does not simply grow with the number of bits: an empty mask gives 30, while 0x1
    // gives 20. A single high bit can decide alone, as adding 0x20000 to 0x1 lifts it from 20 to
    // 46, and adding 0x1000 to 0x21 lifts it from 25 to 40.
    const struct
    {
        uint32_t bits;
        int32_t level;
    } cases[] = {
        {0x0, 30},      {0x1, 20},     {0x21, 25},     {0x29, 30},   {0xE3, 30},  {0xEEB, 35},
        {0x1EEB, 40},   {0x10CEEB, 45}, {0x131EEB, 46}, {0x13DEEB, 50}, {0x40000, 50}, {0x24000, 50},
        {0x21 | 0x1000, 40}, {0x1 | 0x20000, 46},
    };
    for (const auto& c : cases)
    {
        // Printed in hexadecimal so that a failing mask can be found in the table as written.
        SCOPED_TRACE(testing::Message() << std::hex << c.bits);
        EXPECT_EQ(GetGraphicsShaderLevel(c.bits), c.level);
    }
}

TEST(NullDeviceCaps, ClaimsWhatItCanKeepAndNothingItWouldHaveToDraw)
{
    GraphicsCaps caps;
    // Both flags start as true, so the false values expected below prove that the fill writes them
    // instead of leaving what was there.
    caps.m_UsesReverseZ = true;
    caps.m_KeepsDeviceClipSpace = true;
    FillNullDeviceCaps(caps, false);
    EXPECT_EQ(caps.m_RendererType, kGfxRendererNull);
    EXPECT_FALSE(caps.m_HasComputeShaders);
    // Projections go to depth 0 to 1, nearest at 0.
    EXPECT_FALSE(caps.m_UsesReverseZ);
    EXPECT_FALSE(caps.m_KeepsDeviceClipSpace);
    EXPECT_EQ(caps.m_SupportedRenderTargetCount, 1);
    EXPECT_EQ(GetGraphicsShaderLevel(caps.m_ShaderCaps), 30);
    // Starts at 1 because format 0 is never supported, whatever its mask says.
    for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
    {
        SCOPED_TRACE(format);
        EXPECT_TRUE(caps.IsFormatSupported(format, kFormatUsageSample, kFormatNoFallback));
        // Rendering is claimed for each format except the compressed ones, YUV2 and 144, while
        // sampling is claimed for the whole range.
        EXPECT_EQ(caps.IsFormatSupported(format, kFormatUsageRender, kFormatNoFallback),
                  !IsCompressedFormat(format) && format != kYUV2 && format != 144);
        // Asked with fallbacks allowed, which is the stricter test here: no format along a chain
        // may claim these usages either.
        for (int32_t usage : {kFormatUsageReadPixels, kFormatUsageRandomWrite, kFormatUsageMultisample2x,
                              kFormatUsageMultisample4x, kFormatUsageMultisample8x})
            EXPECT_FALSE(caps.IsFormatSupported(format, usage, kFormatAllowFallback));
    }
    EXPECT_FALSE(caps.IsFormatSupported(kR32_SInt, kFormatUsageLinearFilter, kFormatNoFallback)) << "integers";
    EXPECT_FALSE(caps.IsFormatSupported(kD24S8, kFormatUsageBlend, kFormatNoFallback));
    EXPECT_EQ(caps.GetDefaultFormat(kDefaultFormatColor), kR8G8B8A8_UNorm);
    EXPECT_EQ(caps.GetDefaultFormat(kDefaultFormatHDR), kR16G16B16A16_SFloat);
    // Filling the same record again replaces the earlier defaults. The second argument chooses
    // linear colour space, which moves the colour default from 8 to 4.
    FillNullDeviceCaps(caps, true);
    EXPECT_EQ(caps.GetDefaultFormat(kDefaultFormatColor), kR8G8B8A8_SRGB) << "linear colour space";
}

// The unmet-requirement message over the null device's record, changed per case.
TEST(GraphicsCaps, RequirementsMessageNamesTheMissingVersionOrLinearSupportWhenUnmet)
{
    // An empty message means that the requirements are met. Colour space 1 is linear. The required
    // level counts for OpenGL ES: 1 asks for 2.0, 2 for 3.0, 3 for 3.1 and 5 for 3.2, while 4 is
    // content with 3.1.
    struct Case
    {
        int32_t renderer;
        int32_t requiredLevel;
        int32_t major;
        int32_t minor;
        bool linearSupport;
        int32_t colorSpace;
        const char* message;
    };
    // Level 3 on a 3.0 driver names 3.1 as required and 3.0 as found. A reported version of 0.0
    // gives the shorter "doesn't support" text instead. OpenGL Core needs 3.2 even at level 0. The
    // Metal row passes with version 0.0, and the null renderer passes even in linear space without
    // linear support.
    const Case cases[] = {
        {kGfxRendererNull, 2, 0, 0, false, 1, ""},
        {kGfxRendererOpenGLES3, 2, 0, 0, true, 0, "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3, 2, 3, 0, true, 0, ""},
        {kGfxRendererOpenGLES3, 2, 2, 0, true, 0,
         "OpenGL ES 3.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES2, 1, 1, 1, true, 0,
         "OpenGL ES 2.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 1.1"},
        {kGfxRendererOpenGLES3, 3, 3, 0, true, 0,
         "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3, 4, 3, 1, true, 0, ""},
        {kGfxRendererOpenGLES3, 5, 3, 1, true, 0,
         "OpenGL ES 3.2 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLES3, 5, 3, 2, true, 0, ""},
        {kGfxRendererOpenGLES3, 0, 1, 0, true, 0, ""},
        {kGfxRendererOpenGLCore, 0, 3, 1, true, 0,
         "OpenGL 3.2 is required. Your GPU (TestGPU) or OpenGL drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLCore, 0, 3, 2, true, 0, ""},
        // Linear colour space without linear support comes before any version check.
        {kGfxRendererOpenGLES3, 2, 2, 0, false, 1, "Your GPU (TestGPU) or driver doesn't support linear rendering"},
        {kGfxRendererOpenGLES3, 2, 3, 0, false, 0, ""},
        {kGfxRendererMetal, 5, 0, 0, true, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The message function takes no colour space argument and reads the active one, so it is
        // set for the length of this row.
        ScopedActiveColorSpace space(c.colorSpace);
        GraphicsCaps caps;
        // The fill sets the renderer to null among other fields, so the row's own values have to
        // be written after it.
        FillNullDeviceCaps(caps, false);
        caps.m_RendererType = c.renderer;
        caps.m_RendererString = "TestGPU";
        caps.m_RequiredGLESLevel = c.requiredLevel;
        caps.m_GLMajorVersion = c.major;
        caps.m_GLMinorVersion = c.minor;
        caps.m_HasLinearRendering = c.linearSupport;
        EXPECT_EQ(caps.GetRequirementsMessage(), core::string(c.message));
    }
}

TEST(GraphicsCaps, DeferredPathsNeedFeaturesMemoryAndTargetsWhenRenderPathsAreUpdated)
{
    // Lighting needs the 0x80 shader bit, the device flag and enough memory. Shading needs all of
    // that plus four render targets, and on Metal also the second flag.
    struct Case
    {
        uint32_t shaderCaps;
        bool deviceFlag;
        // 450 is the lowest amount that passes and 449 fails, but 0 passes as well, so it does not
        // count as too little memory.
        uint32_t memoryMB;
        int32_t targets;
        int32_t renderer;
        bool secondFlag;
        bool lighting;
        bool shading;
    };
    const Case cases[] = {
        {0x7F, true, 0, 8, kGfxRendererOpenGLES3, false, false, false},
        {0x80, false, 0, 8, kGfxRendererOpenGLES3, false, false, false},
        {0x80, true, 0, 8, kGfxRendererOpenGLES3, false, true, true},
        {0x80, true, 449, 8, kGfxRendererOpenGLES3, false, false, false},
        {0x80, true, 450, 3, kGfxRendererOpenGLES3, false, true, false},
        {0x80, true, 450, 4, kGfxRendererMetal, false, true, false},
        {0x80, true, 450, 4, kGfxRendererMetal, true, true, true},
    };
    int invoked = 0;
    // The lambda captures nothing, since only then does it convert to a plain function pointer.
    // The counter reaches it through the user data.
    void (*count)(void*) = [](void* userData) { ++*static_cast<int*>(userData); };
    GetGlobalCallbacks().graphicsCapsChanged.Register(count, &invoked);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.memoryMB);
        GraphicsCaps caps;
        caps.m_ShaderCaps = c.shaderCaps;
        caps.m_HasDeferredDeviceSupport = c.deviceFlag;
        caps.m_SupportedRenderTargetCount = c.targets;
        caps.m_RendererType = c.renderer;
        caps.m_HasDeferredShadingDeviceSupport = c.secondFlag;
        caps.UpdateRenderPathSupport(c.memoryMB);
        EXPECT_EQ(caps.m_SupportsDeferredLighting, c.lighting);
        EXPECT_EQ(caps.m_SupportsDeferredShading, c.shading);
    }
    // The callback list is global and outlives this test, while the counter is a local variable.
    // Left registered, a later update would write through a dangling pointer. The function and
    // data match those passed to Register.
    GetGlobalCallbacks().graphicsCapsChanged.Unregister(count, &invoked);
    // One notification per update, including rows where neither path is supported. The number
    // equals the rows in the table and has to change with them.
    EXPECT_EQ(invoked, 7);
}

TEST(GraphicsCaps, MetalDefaultsFollowColourSpaceAndTheRenderableHDRFormatWhenInitialised)
{
    struct Case
    {
        bool linear;
        // Mode 1 does not take format 74 even though it renders, so HDR falls back to the colour
        // default 8. Mode 2 takes 74 or 48, and mode 0 takes 52 when that is the one that renders.
        int32_t hdrMode;
        int32_t renderable; // the one HDR candidate that renders, 0 none
        int32_t color;
        int32_t hdr;
    };
    const Case cases[] = {
        {false, 2, 74, 8, 74}, {true, 2, 74, 4, 74}, {false, 1, 74, 8, 8},
        {false, 2, 48, 8, 48}, {false, 0, 52, 8, 52}, {false, 2, 0, 8, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderable);
        GraphicsCaps caps;
        for (uint32_t& usages : caps.m_FormatUsages)
            usages = 0;
        // A row with 0 leaves every mask empty, so no HDR candidate renders and the HDR slot must
        // repeat the colour default.
        if (c.renderable != 0)
            caps.m_FormatUsages[c.renderable] = 1u << kFormatUsageRender;
        caps.InitDefaultFormats(c.linear, c.hdrMode);
        EXPECT_EQ(caps.GetDefaultFormat(kDefaultFormatColor), c.color);
        EXPECT_EQ(caps.GetDefaultFormat(kDefaultFormatHDR), c.hdr);
        // These three slots hold the same formats in all rows: they depend neither on the colour
        // space nor on the HDR mode, and are set even though no usage was given for them.
        EXPECT_EQ(caps.GetDefaultFormat(2), 92);
        EXPECT_EQ(caps.GetDefaultFormat(3), 90);
        EXPECT_EQ(caps.GetDefaultFormat(4), 141);
    }
}

TEST(GraphicsCaps, TextureFormatListsHoldTheirValuesWhenAsked)
{
    GraphicsCaps caps;
    EXPECT_TRUE(IsTextureFormatInListA(59));
    EXPECT_FALSE(IsTextureFormatInListA(2));
    EXPECT_TRUE(IsTextureFormatInListB(73));
    // Format 10 is outside list B itself, so the next check can succeed only through its
    // compression.
    EXPECT_FALSE(IsTextureFormatInListB(10));
    EXPECT_TRUE(IsTextureFormatInListBOrCompressed(10)) << "DXT1 is compressed";
    EXPECT_TRUE(IsTextureFormatInListC(89, caps));
    EXPECT_FALSE(IsTextureFormatInListC(69, caps));
    // List C depends on the device: the same format 69 is refused before this flag is set and
    // accepted after it.
    caps.m_HasDecodableASTCHDR = true;
    EXPECT_TRUE(IsTextureFormatInListC(69, caps));
}

TEST(GraphicsCaps, ClearedStringsAreEmptyWhenTheDeviceShutsDown)
{
    GraphicsCaps caps;
    EXPECT_EQ(caps.m_ActiveTier, 2) << "a new record's tier";
    EXPECT_EQ(caps.m_SupportedRenderTargetCount, 1);
    // One long and one short string are used, so clearing is checked for text on the heap and for
    // text held inside the string object.
    caps.m_RendererString = "A renderer name long enough to leave the small buffer";
    caps.m_VendorString = "vendor";
    caps.ClearStrings();
    EXPECT_TRUE(caps.m_RendererString.empty());
    EXPECT_TRUE(caps.m_VendorString.empty());
}
