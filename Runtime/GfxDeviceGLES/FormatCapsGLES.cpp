// The OpenGL ES probe's per-format usage masks, its multisample bits and its default formats: what
// each of the 151 graphics formats can do on this context, from the level, the capabilities and
// the extension set. A format is offered for a usage only where GL takes it for that usage (the
// tests check every claim against the context).
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Math/ColorSpace.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <initializer_list>

namespace FormatCapsGLESCpp
{
constexpr uint32_t kSample = 1u << kFormatUsageSample;
constexpr uint32_t kFilter = 1u << kFormatUsageLinearFilter;
constexpr uint32_t kSparse = 1u << kFormatUsageSparse;
constexpr uint32_t kRender = 1u << kFormatUsageRender;
constexpr uint32_t kBlend = 1u << kFormatUsageBlend;
constexpr uint32_t kRandomWrite = 1u << kFormatUsageRandomWrite;
// Each entry contains the ones before it: 0x3800 is 0x800, 0x1000 and 0x2000 together, so a format
// that reaches 8 samples also answers yes when asked for 2 or 4.
constexpr uint32_t kMultisampleBits[4] = {0x800, 0x1800, 0x3800, 0x7800}; // 2, 4, 8, 16 samples and up
constexpr int32_t kB5G6R5 = 69;

// The families that decide a format's usages; each condition as the capability rules give it.
struct Families
{
    bool s3tc, s3tcSRGB, rgtc, bptc, pvrtc, pvrtcSRGB, etc1, etc2, astcLDR, astcHDR;
    bool norm16, snormRender, rgb10a2, twoChannel, snorm, integer;
    bool halfSample, floatSample, packedFloatSample, halfLinear, floatLinear;
    bool floatRender, halfRender, halfColorBuffer, packedFloatColorBuffer, floatBlend;
    bool bgra, srgb, srgbR8, srgbRG8, luminance, depth, depth24, packedDepthStencil, depthFloat;
};

// Turns the level, the capability record and the extension sets into one flag per family, so that
// BuildWords needs no extension names. The flags are independent unless a line combines them, as
// pvrtcSRGB does with pvrtc.
Families Decide(const ApiGLES& api, const GraphicsCapsGLES& g)
{
    using E = GLExtension;
    using W = WebGLExtension;
    const GLContextLevel level = g.level;
    const bool clamped = g.forceClamped;
    const bool desktop = IsDesktopGLLevel(level);
    const bool es2 = level == kGfxLevelES2;
    // es3 ends at ES 3.2 while es3Up has no upper bound; a rule that must leave desktop levels out
    // has to use es3.
    const bool es3 = IsLevelBetween(level, kGfxLevelES3, kGfxLevelES32);
    const bool es3Up = level >= kGfxLevelES3;
    // With forceClamped set, alt and web answer false for every extension, so a family tested
    // through them rests on the level alone. Lines that call HasGLExtension directly are not
    // affected by clamping.
    auto alt = [clamped](E extension) { return !clamped && HasGLExtension(extension); };
    auto web = [clamped](W extension) { return !clamped && HasWebGLExtension(extension); };

    Families f{};
    f.s3tc = desktop || alt(E::kGL_EXT_texture_compression_s3tc) ||
             web(W::kWEBGL_compressed_texture_s3tc) || web(W::kWEBKIT_WEBGL_compressed_texture_s3tc);
    f.s3tcSRGB = desktop || alt(E::kGL_EXT_sRGB) || alt(E::kGL_NV_sRGB_formats) || (!clamped && g.isIntel) ||
                 web(W::kWEBGL_compressed_texture_s3tc_srgb);
    f.rgtc = desktop || alt(E::kGL_ARB_texture_compression_rgtc) || alt(E::kGL_EXT_texture_compression_rgtc);
    f.bptc = IsLevelBetween(level, kGfxLevelCore42, kGfxLevelCore45) || alt(E::kGL_ARB_texture_compression_bptc);
    f.pvrtc = alt(E::kGL_IMG_texture_compression_pvrtc) || web(W::kWEBGL_compressed_texture_pvrtc);
    f.pvrtcSRGB = f.pvrtc && alt(E::kGL_EXT_pvrtc_sRGB);
    // isAMD withdraws ETC2 whatever the level or the extensions say, and through f.etc2 it also
    // removes the fallback that etc1 has below.
    f.etc2 = !g.isAMD && (IsLevelBetween(level, kGfxLevelCore43, kGfxLevelCore45) || es3 ||
                          alt(E::kGL_ARB_ES3_compatibility) || web(W::kWEBGL_compressed_texture_es3));
    // ETC2 decoders also read ETC1 data, so ETC2 support is enough for ETC1. When clamped, it is
    // the only thing that counts, since both ETC1 tests are extensions.
    f.etc1 = clamped ? f.etc2
                     : (HasGLExtension(E::kGL_OES_compressed_ETC1_RGB8_texture) ||
                        HasWebGLExtension(W::kWEBGL_compressed_texture_etc1) || f.etc2);
    f.astcLDR = IsLevelBetween(level, kGfxLevelES31AEP, kGfxLevelES32) || alt(E::kGL_KHR_texture_compression_astc_ldr) ||
                web(W::kWEBGL_compressed_texture_astc_ldr);
    f.astcHDR = f.astcLDR && alt(E::kGL_KHR_texture_compression_astc_hdr);
    f.norm16 = desktop || (es3 && alt(E::kGL_EXT_texture_norm16));
    f.snormRender = desktop || (IsGLESLevel(level) && alt(E::kGL_EXT_render_snorm));
    f.rgb10a2 = es2 ? alt(E::kGL_EXT_texture_type_2_10_10_10_REV) : true;
    f.twoChannel = es3Up || (es2 && alt(E::kGL_EXT_texture_rg));
    f.snorm = es3Up;
    f.integer = es3Up;
    f.halfSample = !es2 || alt(E::kGL_OES_texture_half_float);
    f.floatSample = !es2 || alt(E::kGL_OES_texture_float);
    f.packedFloatSample = !es2 || alt(E::kGL_APPLE_texture_packed_float) || alt(E::kGL_NV_packed_float);
    f.halfLinear = !es2 || HasGLExtension(E::kGL_OES_texture_half_float_linear);
    f.floatLinear = desktop || alt(E::kGL_OES_texture_float_linear);
    f.floatRender = desktop || level == kGfxLevelES32 || alt(E::kGL_EXT_color_buffer_float);
    // The level decides first, then the full float extension, then the half float one. The full
    // extension is not believed on ES 2.0 when the renderer's name contains the string below;
    // without glGetString the name can't be checked and the extension is accepted. The half float
    // extension alone is enough from ES 3.0, but ES 2.0 also needs RG textures and half float
    // textures.
    if (desktop || level == kGfxLevelES32)
        f.halfRender = true;
    else if (alt(E::kGL_EXT_color_buffer_float))
        f.halfRender = !(es2 && api.glGetString != nullptr &&
                         std::strstr(reinterpret_cast<const char*>(api.glGetString(GL_RENDERER)), "Adreno (TM) 3"));
    else
        f.halfRender = alt(E::kGL_EXT_color_buffer_half_float) &&
                       (es3Up || (HasGLExtension(E::kGL_EXT_texture_rg) && HasGLExtension(E::kGL_OES_texture_half_float)));
    f.halfColorBuffer = desktop || level == kGfxLevelES32 || alt(E::kGL_EXT_color_buffer_float) ||
                        alt(E::kGL_EXT_color_buffer_half_float);
    // The clamped case is settled before the extension tests, which is why the branches after it
    // may call HasGLExtension without going through alt. ES 2.0 takes either the NV extension
    // alone or both APPLE ones, one for the texture and one for rendering to it.
    if (desktop || IsLevelBetween(level, kGfxLevelES31AEP, kGfxLevelES32))
        f.packedFloatColorBuffer = true;
    else if (clamped)
        f.packedFloatColorBuffer = false;
    else if (es2)
        f.packedFloatColorBuffer = (HasGLExtension(E::kGL_APPLE_texture_packed_float) &&
                                    HasGLExtension(E::kGL_APPLE_color_buffer_packed_float)) ||
                                   HasGLExtension(E::kGL_NV_packed_float);
    else
        f.packedFloatColorBuffer =
            HasGLExtension(E::kGL_EXT_color_buffer_float) || HasGLExtension(E::kGL_APPLE_color_buffer_packed_float);
    f.floatBlend = HasGLExtension(E::kGL_EXT_float_blend);
    // True on every level that is not desktop, and on desktop with texture swizzle; only a desktop
    // context without swizzle depends on one of the three extensions.
    f.bgra = !(desktop && !g.hasTextureSwizzle) || HasGLExtension(E::kGL_APPLE_texture_format_BGRA8888) ||
             HasGLExtension(E::kGL_EXT_texture_format_BGRA8888) || HasGLExtension(E::kGL_IMG_texture_format_BGRA8888);
    f.srgb = g.hasSRGBTextures;
    f.srgbR8 = HasGLExtension(E::kGL_EXT_texture_sRGB_R8);
    f.srgbRG8 = HasGLExtension(E::kGL_EXT_texture_sRGB_RG8);
    f.luminance = IsGLESLevel(level); // desktop core contexts have no luminance textures
    f.depth = g.hasNativeDepthTexture;
    f.depth24 = g.hasDepth24;
    f.packedDepthStencil = g.hasPackedDepthStencil;
    f.depthFloat = es3Up;
    return f;
}

// Adds usages to each listed format when the condition holds. Bits are only ever added, so several
// rows can build up one format: format 4 gets sampling from one row and rendering from the next.
// The format numbers index words unchecked and must stay below kGraphicsFormatCount.
void Give(uint32_t* words, std::initializer_list<int32_t> formats, bool condition, uint32_t usages)
{
    if (!condition)
        return;
    for (int32_t format : formats)
        words[format] |= usages;
}

// Expects words to start at zero. A format that no row names gets nothing here, as with 72 and 76,
// even though the format table has GL names for them.
void BuildWords(uint32_t* words, const Families& f, const GraphicsCapsGLES& g, uint32_t shaderCaps)
{
    const bool es3Up = g.level >= kGfxLevelES3;
    const uint32_t sampled = kSample | kFilter;
    const uint32_t target = kRender | kBlend;
    // 8-bit normalized and sRGB.
    Give(words, {7, 8}, true, sampled | target);
    Give(words, {5, 6}, f.twoChannel, sampled | target);
    Give(words, {1}, f.srgbR8, sampled);
    Give(words, {2}, f.srgbRG8, sampled);
    Give(words, {3}, f.srgb, sampled);
    Give(words, {4}, f.srgb, sampled);
    // Sampling sRGB needs only the texture support, but rendering to it also needs level ES 3.0 or
    // above. Without that, ChooseDefaults falls back from 4 to 8 for linear colour.
    Give(words, {4}, f.srgb && es3Up, target);
    Give(words, {9, 10, 11, 12}, f.snorm, sampled);
    // Format 11 is missing on purpose of the three-channel rule: like 23, 27, 47 and 51 it can be
    // sampled but gets no target row.
    Give(words, {9, 10, 12}, f.snorm && f.snormRender, target);
    // Integers sample without filtering and render without blending; three channels never render.
    Give(words, {13, 14, 15, 16, 17, 18, 19, 20, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44},
         f.integer, kSample);
    Give(words, {13, 14, 16, 17, 18, 20, 29, 30, 32, 33, 34, 36, 37, 38, 40, 41, 42, 44}, f.integer, kRender);
    // 16-bit normalized.
    Give(words, {21, 22, 23, 24, 55}, f.norm16, sampled);
    Give(words, {21, 22, 24, 55}, f.norm16, target);
    Give(words, {25, 26, 27, 28}, f.norm16, sampled);
    Give(words, {25, 26, 28}, f.norm16 && f.snormRender, target);
    // Half and full floats.
    Give(words, {45, 46, 47, 48}, f.halfSample, kSample);
    // Filtering has its own row because ES 2.0 grants it through a separate extension; a format
    // that can't be sampled must not claim it either.
    Give(words, {45, 46, 47, 48}, f.halfSample && f.halfLinear, kFilter);
    Give(words, {45, 46, 48}, f.halfRender && f.halfColorBuffer, target);
    Give(words, {49, 50, 51, 52, 89}, f.floatSample, kSample);
    Give(words, {49, 50, 51, 52, 89}, f.floatSample && f.floatLinear, kFilter);
    Give(words, {49, 50, 52, 89}, f.floatRender, kRender);
    // Blending on 32-bit float targets is a further capability, so these formats can end up with
    // kRender and without kBlend.
    Give(words, {49, 50, 52, 89}, f.floatRender && f.floatBlend, kBlend);
    // Luminance, alpha and the swizzled orders.
    Give(words, {53}, f.luminance, sampled);
    Give(words, {54}, true, sampled);
    // With swizzle the format table keeps 54 as GL_R8, which can be a target; without it the entry
    // becomes GL_ALPHA, which is only sampled.
    Give(words, {54}, f.twoChannel && g.hasTextureSwizzle, target);
    Give(words, {56}, f.srgb && f.bgra, sampled);
    Give(words, {57}, f.srgb && f.bgra, sampled);
    Give(words, {57}, f.srgb && f.bgra && es3Up, target);
    Give(words, {58, 59, 88}, f.bgra, sampled | target);
    Give(words, {60, 61}, f.snorm && f.bgra, sampled);
    Give(words, {61}, f.snorm && f.bgra && f.snormRender, target);
    Give(words, {62, 63, 64, 65}, f.integer && f.bgra, kSample);
    Give(words, {63, 65}, f.integer && f.bgra, kRender);
    // Packed formats.
    Give(words, {66, 68, 70}, true, sampled | target);
    Give(words, {67, 69, 71}, f.bgra, sampled | target);
    // Format 73, the shared exponent one, is never a target. Format 74 gets its target bits from a
    // separate flag, as sampling and rendering come from different extensions.
    Give(words, {73, 74}, f.packedFloatSample, sampled);
    Give(words, {74}, f.packedFloatColorBuffer, target);
    Give(words, {75}, f.rgb10a2, sampled);
    Give(words, {75}, f.rgb10a2 && es3Up, target);
    Give(words, {78}, f.rgb10a2 && f.bgra, sampled);
    Give(words, {78}, f.rgb10a2 && f.bgra && es3Up, target);
    // Depth and stencil: sampled as depth textures, rendered as attachments.
    Give(words, {90}, f.depth, kSample);
    // Given unconditionally: ChooseDefaults relies on 90 being renderable as its last depth
    // choice.
    Give(words, {90}, true, kRender);
    Give(words, {91}, f.depth && f.depth24, kSample);
    Give(words, {91}, f.depth24, kRender);
    Give(words, {92}, f.depth && f.packedDepthStencil, kSample);
    Give(words, {92}, f.packedDepthStencil, kRender);
    Give(words, {93, 94}, f.depthFloat, kSample | kRender);
    Give(words, {95}, es3Up, kRender);
    // Compressed families.
    Give(words, {96, 98, 100}, f.s3tcSRGB, sampled);
    Give(words, {97, 99, 101}, f.s3tc, sampled);
    Give(words, {102, 103, 104, 105}, f.rgtc, sampled);
    Give(words, {106, 107, 108, 109}, f.bptc, sampled);
    Give(words, {110, 112, 114, 116}, f.pvrtcSRGB, sampled);
    Give(words, {111, 113, 115, 117}, f.pvrtc, sampled);
    // Format 118 has its own flag because ETC1 alone is enough for it, while the formats in the
    // next row need ETC2.
    Give(words, {118}, f.etc1, sampled);
    Give(words, {119, 120, 121, 122, 123, 124, 125, 126, 127, 128}, f.etc2, sampled);
    Give(words, {129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140}, f.astcLDR, sampled);
    Give(words, {145, 146, 147, 148, 149, 150}, f.astcHDR, sampled);
    // Images for compute programs: the formats GLSL ES 3.1 image units take.
    Give(words, {8, 12, 16, 20, 32, 36, 37, 40, 41, 44, 48, 49, 52}, (shaderCaps & kShaderCapsCompute) != 0,
         kRandomWrite);
    // Has to stay after all the rows above, because it reads the kSample bits they set. It covers
    // integer and depth formats too; compressed ones are left out.
    if (g.hasSparseTextures)
    {
        for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
        {
            if ((words[format] & kSample) != 0 && !IsCompressedFormat(format))
                words[format] |= kSparse;
        }
    }
}


// Reads the usages stored in caps, not the words being built, so it is valid only once
// FillFormatCapsGLES has copied them.
bool CanRender(const GraphicsCaps& caps, int32_t format)
{
    return (caps.m_FormatUsages[format] & kRender) != 0;
}

// Picks each default from the usages already in caps, trying the preferred format first and ending
// with one that serves as a fallback.
void ChooseDefaults(const ApiGLES& api, GraphicsCaps& caps, const GraphicsCapsGLES& g)
{
    int32_t gamma = 8;
    int32_t linear = CanRender(caps, 4) ? 4 : 8;
    if (IsGLESLevel(g.level))
    {
        // A 16-bit back buffer makes 16-bit colour the default; this host's displays show no wide
        // gamut, so the gamut list never brings 8-bit colour back.
        if (api.GetInteger(GL_RED_BITS) == 5 && api.GetInteger(GL_GREEN_BITS) == 6 && api.GetInteger(GL_BLUE_BITS) == 5)
            gamma = kB5G6R5;
    }
    // The 16-bit choice above changes gamma only, so in colour space 1 the colour default stays 4
    // or 8 even on a 5-6-5 back buffer.
    const int32_t ldr = GetActiveColorSpace() == 1 ? linear : gamma;
    caps.m_DefaultFormats[kDefaultFormatColor] = ldr;
    // When neither float format can be rendered, HDR uses the plain colour default, which may be
    // 69 after the back buffer test.
    caps.m_DefaultFormats[kDefaultFormatHDR] = CanRender(caps, 48) ? 48 : (CanRender(caps, 52) ? 52 : ldr);
    // These are one-channel colour formats, not depth formats: 16-bit normalized, then half float,
    // then 8-bit.
    caps.m_DefaultDepthFormat = CanRender(caps, 21) ? 21 : (CanRender(caps, 45) ? 45 : 5);
    caps.m_DefaultFormats[kDefaultFormatDepthStencil] = CanRender(caps, 92) ? 92 : (CanRender(caps, 91) ? 91 : 90);
    // Being renderable is not enough for a shadow map, which is read back as a texture; without
    // depth texture support the default is 0.
    caps.m_DefaultFormats[kDefaultFormatShadow] = (caps.m_FormatUsages[90] & kSample) != 0 ? 90 : 0;
    caps.m_DefaultFormats[kDefaultFormatVideo] = kGraphicsFormatNone; // no video textures on OpenGL ES here
}
} // namespace FormatCapsGLESCpp

// Needs the shader capabilities already in caps, as BuildWords reads them for the random write
// row. It assigns the usage words instead of adding to them, so bits from an earlier
// ApplyFormatSampleCounts are lost and that call has to come afterwards.
void FillFormatCapsGLES(const ApiGLES& api, GraphicsCaps& caps, const GraphicsCapsGLES& capsGLES)
{
    using namespace FormatCapsGLESCpp;
    // Built whole, then copied over the record in one block.
    uint32_t words[kGraphicsFormatCount] = {};
    BuildWords(words, Decide(api, capsGLES), capsGLES, caps.m_ShaderCaps);
    AddFormatAccessUsages(words, IsGLESLevel(capsGLES.level) ? kB5G6R5 : 0);
    for (int32_t format = 0; format < kGraphicsFormatCount; ++format)
        caps.m_FormatUsages[format] = words[format];
    // Runs after the copy because its choices test caps.m_FormatUsages.
    ChooseDefaults(api, caps, capsGLES);
}

// Adds multisample bits to renderable formats, so the usages must be filled first. The format
// tables must be initialized too, since the query uses their internal format names.
void ApplyFormatSampleCounts(const ApiGLES& api, GraphicsCaps& caps, const GraphicsCapsGLES& capsGLES)
{
    using namespace FormatCapsGLESCpp;
    if (capsGLES.maxAASamples == 1)
        return;
    const FormatTablesGLES& tables = api.GetFormatTables();
    for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
    {
        if ((caps.m_FormatUsages[format] & kRender) == 0)
            continue;
        int32_t samples = capsGLES.maxAASamples;
        if (capsGLES.level != kGfxLevelES2 && api.glGetInternalformativ != nullptr)
        {
            // Stays 0 if the query writes nothing, and the format then gets no multisample bits.
            int32_t supported = 0;
            // GL lists sample counts from the highest down, so asking for one value gives the
            // maximum.
            api.glGetInternalformativ(GL_RENDERBUFFER, GetTextureFormat(tables, format).internalFormat, GL_SAMPLES, 1,
                                      &supported);
            // The lower limit wins: a format supporting 4 samples on a device limited to 8 gives 4
            // and gets 0x1800. Where the query isn't used, the device limit applies to every
            // renderable format.
            samples = supported < samples ? supported : samples;
        }
        // Counts between two steps round down, so 6 samples are recorded as 4.
        if (samples >= 16)
            caps.m_FormatUsages[format] |= kMultisampleBits[3];
        else if (samples >= 8)
            caps.m_FormatUsages[format] |= kMultisampleBits[2];
        else if (samples >= 4)
            caps.m_FormatUsages[format] |= kMultisampleBits[1];
        else if (samples >= 2)
            caps.m_FormatUsages[format] |= kMultisampleBits[0];
    }
}
