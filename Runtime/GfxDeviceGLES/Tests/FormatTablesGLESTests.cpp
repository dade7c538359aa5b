// OpenGL ES format translation, checked against GL itself on the stand-in's context: every format
// the probe marks renderable completes a framebuffer, every one marked sampleable uploads a 4 x 4
// level without a GL error, and a format left unmarked is not offered. Then the table's variants
// for older levels and missing capabilities, the dimension and sampler maps, the level table.
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <vector>

namespace FormatTablesGLESTestsLocal
{
// Two of the tests run on a live context through ProbedGLES: one turns the probed usage bits into
// real uploads and framebuffer checks, the other compares chosen bits and default formats with
// fixed expectations. The others need no context: they fill a GraphicsCapsGLES by hand, run
// InitFormatTables and compare the lookups with literal GL values, or read the level table
// directly. Upload hands its texture name to the caller, who attaches or deletes it. GL's recorded
// errors are state shared by the helpers, so they are drained before the format loop and after
// each render check.
constexpr uint32_t kSample = 1u << kFormatUsageSample;
// Usage values are bit positions; shifted, they become masks to test against an entry of
// m_FormatUsages.
constexpr uint32_t kRender = 1u << kFormatUsageRender;

// Each glGetError call returns and clears one recorded flag, so the loop runs until none is left.
// Without it an earlier error would be blamed on the next upload.
void DrainErrors()
{
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// The bytes of a 4 x 4 level of the format.
size_t LevelBytes(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // Rounds up to whole blocks: a block width of 1 gives (4 + 0) / 1 = 4, a width of 4 gives 7 /
    // 4 = 1, and a width of 8 gives 11 / 8 = 1, so a block larger than the level still counts
    // once.
    const size_t blocksX = (4 + desc.blockWidth - 1) / desc.blockWidth;
    const size_t blocksY = (4 + desc.blockHeight - 1) / desc.blockHeight;
    // A format with 1 x 1 blocks of 4 bytes needs 4 * 4 * 4 = 64 bytes. Four pixels to a row make
    // the row a multiple of four bytes, so GL's default unpack alignment adds no padding to this
    // size.
    return blocksX * blocksY * desc.blockBytes;
}

GLenum AttachmentOf(int32_t format)
{
    const uint32_t flags = GetGraphicsFormatDesc(format).flags;
    // The combined test has to come first: a packed depth-stencil format carries both bits and
    // would otherwise be taken by the depth test below and attached without its stencil.
    if ((flags & kFormatDepth) != 0 && (flags & kFormatStencil) != 0)
        return GL_DEPTH_STENCIL_ATTACHMENT;
    if ((flags & kFormatDepth) != 0)
        return GL_DEPTH_ATTACHMENT;
    if ((flags & kFormatStencil) != 0)
        return GL_STENCIL_ATTACHMENT;
    return GL_COLOR_ATTACHMENT0;
}

// A 4 x 4 texture of the format with data, as the device uploads a level; the GL error it caused.
GLenum Upload(const TextureFormatGLES& gl, int32_t format, GLuint& texture)
{
    // The texels are zero because only GL's acceptance of the formats and the size is tested,
    // never the contents.
    std::vector<uint8_t> data(LevelBytes(format), 0);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's initial minification filter expects a mip chain, which would leave this one-level
    // texture incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL rejects a compressed upload whose byte count doesn't match the format, so this branch
    // also checks the block size and byte count that LevelBytes used.
    if (IsCompressedFormat(format))
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, gl.internalFormat, 4, 4, 0, static_cast<GLsizei>(data.size()),
                               data.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gl.internalFormat), 4, 4, 0, gl.externalFormat,
                     gl.componentType, data.data());
    // Reports an error from the whole sequence since the last drain, not just from the image call;
    // the texture stays bound and belongs to the caller even when the upload failed.
    return glGetError();
}

// The framebuffer status with the format attached where its kind goes (a texture when it can be
// sampled, else a renderbuffer).
GLenum RenderStatus(const TextureFormatGLES& gl, int32_t format, bool sampleable)
{
    GLuint framebuffer = 0, texture = 0, renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The attachment point follows the format's depth and stencil flags, not the table under test.
    const GLenum attachment = AttachmentOf(format);
    if (sampleable)
    {
        // The upload's error is not looked at here, since the test checks that separately; a
        // texture left without an image shows up as an incomplete status instead.
        Upload(gl, format, texture);
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
    }
    else
    {
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // Renderbuffer storage takes no external format or component type, so for a format that
        // can't be sampled only internalFormat is put to the test.
        glRenderbufferStorage(GL_RENDERBUFFER, gl.internalFormat, 4, 4);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
    }
    if (attachment != GL_COLOR_ATTACHMENT0)
    {
        // A framebuffer without colour reads and draws no colour buffer.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    // The status must be read while the framebuffer is bound and its attachment alive; the cleanup
    // follows it.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // One of these two names is still zero, depending on the branch taken, and GL ignores zero in
    // its delete calls.
    glDeleteTextures(1, &texture);
    glDeleteRenderbuffers(1, &renderbuffer);
    return status;
}
} // namespace FormatTablesGLESTestsLocal

using namespace FormatTablesGLESTestsLocal;

TEST(FormatTablesGLES, HoldsEveryClaimAgainstGLWhenTheProbeMarksAFormatRenderableOrSampleable)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    for (GLContextLevel level : {kGfxLevelES3, kGfxLevelES32})
    {
        SCOPED_TRACE(testing::Message() << "level " << level);
        // Probed afresh for each level, so the usage bits and the translation table compared below
        // belong to the same level.
        ProbedGLES probed(level);
        const FormatTablesGLES& tables = probed.api.GetFormatTables();
        // Errors still recorded at this point would otherwise be returned by the first Upload and
        // fail a format that did nothing wrong.
        DrainErrors();
        int sampleable = 0, renderable = 0;
        // Format 0 is the empty entry, which translates to zeros throughout, so there is nothing
        // to upload for it.
        for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
        {
            SCOPED_TRACE(testing::Message() << "graphics format " << format);
            const uint32_t usages = probed.caps.m_FormatUsages[format];
            const TextureFormatGLES& gl = GetTextureFormat(tables, format);
            if ((usages & kSample) != 0)
            {
                ++sampleable;
                GLuint texture = 0;
                EXPECT_EQ(Upload(gl, format, texture), static_cast<GLenum>(GL_NO_ERROR));
                glDeleteTextures(1, &texture);
            }
            if ((usages & kRender) != 0)
            {
                ++renderable;
                // The sample bit decides how the format is attached: as a texture when it is set,
                // as a renderbuffer when the format can only be rendered to.
                EXPECT_EQ(RenderStatus(gl, format, (usages & kSample) != 0),
                          static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
                // RenderStatus reads at most one error, the one after its upload, so those from
                // attaching or checking are cleared before the next format.
                DrainErrors();
            }
            // A format with no usage bit must be refused by both queries; kFormatNoFallback keeps
            // IsFormatSupported from answering for a substitute format.
            if (usages == 0)
            {
                EXPECT_FALSE(probed.caps.IsFormatSupported(format, kFormatUsageSample, kFormatNoFallback));
                EXPECT_FALSE(probed.caps.IsFormatSupported(format, kFormatUsageRender, kFormatNoFallback));
                EXPECT_FALSE(probed.caps.IsFormatUsable(format, kFormatUsageSample));
            }
        }
        // Most of the table is real on ES 3 with this driver's extensions.
        EXPECT_GT(sampleable, 100);
        // The two counts keep the loop from passing on nothing: had the probe marked no format,
        // both GL branches would be skipped and each expectation inside them would go unchecked.
        EXPECT_GT(renderable, 50);
        EXPECT_TRUE(probed.api.CheckErrors("format checks", __FILE__, __LINE__));
    }
}

TEST(FormatTablesGLES, OffersNoFormatTheContextLacksAndChoosesDefaultsItCanRender)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    ProbedGLES probed(kGfxLevelES3);
    const GraphicsCaps& caps = probed.caps;
    // No PVRTC or desktop BPTC names on this driver; no GL form for the extended-range formats; the
    // 5-5-5-1 BGRA order has no ES upload.
    for (int32_t format : {72, 77, 80, 86, 106, 109, 110, 117, 141, 144, 145})
    {
        SCOPED_TRACE(testing::Message() << "graphics format " << format);
        // The whole mask must be zero, so the format is withheld for every usage and not for
        // sampling alone.
        EXPECT_EQ(caps.m_FormatUsages[format], 0u);
        EXPECT_FALSE(caps.IsFormatSupported(format, kFormatUsageSample, kFormatNoFallback));
    }
    EXPECT_NE(caps.m_FormatUsages[8] & (1u << kFormatUsageMultisample4x), 0u) << "four samples on llvmpipe";
    // Each sample count has its own bit, so support for four samples must not imply eight.
    EXPECT_EQ(caps.m_FormatUsages[8] & (1u << kFormatUsageMultisample8x), 0u);
    EXPECT_NE(caps.m_FormatUsages[8] & (1u << kFormatUsageReadPixels), 0u);
    EXPECT_NE(caps.m_FormatUsages[69] & (1u << kFormatUsageReadPixels), 0u) << "16-bit colour reads back on ES";
    EXPECT_NE(caps.m_FormatUsages[97] & (1u << kFormatUsageGetPixels), 0u) << "compressed formats decode";
    // Reading pixels from a compressed format and writing them are separate usages: format 97
    // offers the first and not the second.
    EXPECT_EQ(caps.m_FormatUsages[97] & (1u << kFormatUsageSetPixels), 0u);
    EXPECT_EQ(caps.GetDefaultFormat(kDefaultFormatHDR), 48);
    EXPECT_EQ(caps.GetDefaultFormat(kDefaultFormatDepthStencil), 92);
    EXPECT_EQ(caps.m_DefaultDepthFormat, 21);
    const int32_t color = caps.GetDefaultFormat(kDefaultFormatColor);
    // Format 4 is the sRGB entry, as the table test below shows. Either choice passes, but the one
    // made must be renderable as it is, without a fallback.
    EXPECT_TRUE(color == 8 || color == 4);
    EXPECT_TRUE(caps.IsFormatSupported(color, kFormatUsageRender, kFormatNoFallback));
}

TEST(FormatTablesGLES, TranslatesByLevelAndCapabilitiesWhenTheTableIsBuilt)
{
    struct Case
    {
        const char* name;
        GLContextLevel level;
        // Rows are filled by position, so these four follow the order storage, sRGB, RG, swizzle,
        // and the last brace holds internal format, external format, component type and flags.
        bool storage, srgb, rg, swizzle;
        int32_t format;
        TextureFormatGLES expected;
    };
    // The rows pair one format with different inputs. Format 4 becomes the sized GL_SRGB8_ALPHA8
    // with the storage flag on ES 3, but the unsized EXT name for both formats and no flag on ES 2
    // without storage. A compressed entry, such as format 118, has no external format or type. In
    // the last row storage is available, yet without swizzle format 53 stays GL_LUMINANCE and
    // loses the storage flag.
    const Case cases[] = {
        {"none", kGfxLevelES3, true, true, true, true, 0, {0, 0, 0, 0}},
        {"ES 3 sRGB", kGfxLevelES3, true, true, true, true, 4,
         {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, kTextureFormatImmutableStorage}},
        {"ES 2 sRGB without storage", kGfxLevelES2, false, true, true, true, 4,
         {GL_SRGB_ALPHA_EXT, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0}},
        {"ES 2 sRGB without sRGB textures", kGfxLevelES2, false, false, true, true, 3,
         {GL_SRGB_EXT, GL_RGB, GL_UNSIGNED_BYTE, 0}},
        {"no RG textures", kGfxLevelES2, false, false, false, true, 5, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0}},
        {"alpha without swizzle", kGfxLevelES2, false, false, false, false, 54, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0}},
        {"BGRA without swizzle, ES storage", kGfxLevelES2, true, false, false, false, 59,
         {GL_BGRA8_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, kTextureFormatImmutableStorage}},
        {"ES 2 half floats", kGfxLevelES2, false, false, true, true, 48, {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT_OES, 0}},
        {"ES 2 ETC", kGfxLevelES2, false, false, true, true, 118, {GL_ETC1_RGB8_OES, 0, 0, 0}},
        {"luminance needs swizzle for storage", kGfxLevelES3, true, true, true, false, 53,
         {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCapsGLES caps;
        caps.hasTextureStorage = c.storage;
        caps.hasSRGBTextures = c.srgb;
        caps.hasTextureRG = c.rg;
        caps.hasTextureSwizzle = c.swizzle;
        // The depth capabilities are the same for each row, as no row looks up a depth format.
        caps.hasDepth24 = true;
        caps.hasPackedDepthStencil = true;
        FormatTablesGLES tables;
        InitFormatTables(tables, caps, c.level);
        const TextureFormatGLES& got = GetTextureFormat(tables, c.format);
        EXPECT_EQ(got.internalFormat, c.expected.internalFormat);
        EXPECT_EQ(got.externalFormat, c.expected.externalFormat);
        EXPECT_EQ(got.componentType, c.expected.componentType);
        EXPECT_EQ(got.flags, c.expected.flags);
    }
}

TEST(FormatTablesGLES, FallsBackToSmallerDepthFormatsWhenTheContextLacksThem)
{
    GraphicsCapsGLES caps;
    caps.hasDepth24 = false;
    caps.hasPackedDepthStencil = false;
    // Chooses which 16-bit form the fallback takes: with this capability set, formats 90 and 91
    // both end at the nonlinear one.
    caps.hasNVDepthNonlinear = true;
    FormatTablesGLES tables;
    InitFormatTables(tables, caps, kGfxLevelES2);
    EXPECT_EQ(GetTextureFormat(tables, 90).internalFormat, static_cast<uint32_t>(GL_DEPTH_COMPONENT16_NONLINEAR_NV));
    EXPECT_EQ(GetTextureFormat(tables, 91).internalFormat, static_cast<uint32_t>(GL_DEPTH_COMPONENT16_NONLINEAR_NV));
    // Format 92 is a depth-stencil format; without packed support its type must be that of plain
    // 16-bit depth, as a packed 24-8 type would not match the data.
    EXPECT_EQ(GetTextureFormat(tables, 92).componentType, static_cast<uint32_t>(GL_UNSIGNED_SHORT));
    // Likewise format 142 is uploaded as depth alone.
    EXPECT_EQ(GetTextureFormat(tables, 142).externalFormat, static_cast<uint32_t>(GL_DEPTH_COMPONENT));
}

TEST(FormatTablesGLES, PassesIntegerAttributesAboveES2Only)
{
    // Both tables are built from the same capabilities, so each difference below comes from the
    // level.
    GraphicsCapsGLES caps;
    FormatTablesGLES es2, es3;
    InitFormatTables(es2, caps, kGfxLevelES2);
    InitFormatTables(es3, caps, kGfxLevelES3);
    // ES 2 has no integer vertex attributes: the component type stays, but the integer flag is
    // dropped and the shader receives floats.
    EXPECT_EQ(GetVertexFormat(es2, 6).componentType, static_cast<uint32_t>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(GetVertexFormat(es2, 6).flags, 0u) << "a plain, non-normalized attribute";
    EXPECT_EQ(GetVertexFormat(es3, 6).flags, static_cast<uint32_t>(kVertexFormatInteger));
    EXPECT_EQ(GetVertexFormat(es3, 2).flags, static_cast<uint32_t>(kVertexFormatNormalized));
    // The two half-float names are different enum values, and a level accepts only its own.
    EXPECT_EQ(GetVertexFormat(es2, 1).componentType, static_cast<uint32_t>(GL_HALF_FLOAT_OES));
    EXPECT_EQ(GetVertexFormat(es3, 1).componentType, static_cast<uint32_t>(GL_HALF_FLOAT));
}

TEST(FormatTablesGLES, MapsTargetsSamplersAndLabelsToTheirKinds)
{
    GraphicsCapsGLES caps;
    FormatTablesGLES tables;
    InitFormatTables(tables, caps, kGfxLevelES2);
    // Multisampled targets share the dimension of their single-sampled kind: 5 for the array, 2
    // for the plain texture.
    EXPECT_EQ(GetTextureDimension(tables, GL_TEXTURE_2D_MULTISAMPLE_ARRAY), 5);
    EXPECT_EQ(GetTextureDimension(tables, GL_TEXTURE_2D_MULTISAMPLE), 2);
    EXPECT_EQ(GetTextureDimension(tables, GL_TEXTURE_CUBE_MAP), 4);
    EXPECT_EQ(GetTextureDimension(tables, GL_TEXTURE_BUFFER), kTexDimBufferGLES);
    // -1 stands for a target the tables don't know; the external target is unknown until
    // AddExtraTarget registers it.
    EXPECT_EQ(GetTextureDimension(tables, GL_TEXTURE_EXTERNAL_OES), -1);
    AddExtraTarget(tables, kTexDim2D, GL_TEXTURE_EXTERNAL_OES);
    EXPECT_EQ(GetTextureDimension(tables, GL_TEXTURE_EXTERNAL_OES), 2);
    EXPECT_EQ(GetTargetCount(tables, kTexDim2D), 2);
    // The added target goes after the built-in one, so index 0 still gives GL_TEXTURE_2D.
    EXPECT_EQ(GetTarget(tables, kTexDim2D, 0), static_cast<uint32_t>(GL_TEXTURE_2D));
    EXPECT_EQ(GetTarget(tables, kTexDim2D, 1), static_cast<uint32_t>(GL_TEXTURE_EXTERNAL_OES));

    // Component type, shadow comparison and multisampling don't affect a sampler's dimension; a
    // uniform type that is no sampler gives -1.
    EXPECT_EQ(GetSamplerDimension(tables, GL_INT_SAMPLER_2D_MULTISAMPLE), 2);
    EXPECT_EQ(GetSamplerDimension(tables, GL_SAMPLER_CUBE_SHADOW), 4);
    EXPECT_EQ(GetSamplerDimension(tables, GL_UNSIGNED_INT_SAMPLER_BUFFER), 7);
    EXPECT_EQ(GetSamplerDimension(tables, GL_FLOAT_VEC4), -1);

    EXPECT_EQ(GetObjectLabelIdentifier(tables, kObjectLabelBuffer), static_cast<uint32_t>(GL_BUFFER_OBJECT_EXT));
    EXPECT_EQ(GetObjectLabelIdentifier(tables, kObjectLabelTexture), static_cast<uint32_t>(GL_TEXTURE));
    EXPECT_EQ(GetFramebufferTarget(tables, 1), static_cast<uint32_t>(GL_FRAMEBUFFER)) << "one shared binding";
    // The lookups take only the tables, so changed capabilities show after a new build, and
    // building over a filled table must replace the earlier entries.
    caps.hasKHRDebug = true;
    caps.hasBlitFramebuffer = true;
    InitFormatTables(tables, caps, kGfxLevelES3);
    EXPECT_EQ(GetObjectLabelIdentifier(tables, kObjectLabelBuffer), static_cast<uint32_t>(GL_BUFFER));
    EXPECT_EQ(GetFramebufferTarget(tables, 0), static_cast<uint32_t>(GL_DRAW_FRAMEBUFFER));
    // Index 0 is the draw binding and index 1 the read binding; they differ only once blitting is
    // available.
    EXPECT_EQ(GetFramebufferTarget(tables, 1), static_cast<uint32_t>(GL_READ_FRAMEBUFFER));
}

TEST(FormatTablesGLES, GivesEachLevelItsVersionAndStartingFeatureBits)
{
    struct Case
    {
        int32_t level, major, minor;
        uint32_t bits;
    };
    // Within the first three rows the bits only grow: 0xE3 is contained in 0xEEB, and that in
    // 0x10CEEB. Levels 5 and 6 share version 3.2 but not their bits, so the version alone can't
    // replace the level. Levels 0 and 14 lie outside the table at either end and must give a zero
    // record.
    const Case cases[] = {{1, 2, 0, 0xE3},      {2, 3, 0, 0xEEB},    {4, 3, 1, 0x10CEEB}, {5, 3, 2, 0x10CEEB},
                          {6, 3, 2, 0x1EFF},    {9, 4, 1, 0x133EFF}, {13, 4, 5, 0x13FEFF}, {0, 0, 0, 0},
                          {14, 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        const ContextLevelInfoGLES& info = GetContextLevelInfo(c.level);
        EXPECT_EQ(info.major, c.major);
        EXPECT_EQ(info.minor, c.minor);
        EXPECT_EQ(info.featureBits, c.bits);
    }
}
