// The texture, sampling, framebuffer and renderbuffer wrappers on a real context: level counts and
// immutable storage, the unit binding put back after an operation, sampling parameters under the
// mirror and HDR rules, renderbuffer storage, framebuffer deletion's rebinding, and the blit's
// resolve path (the sample count and blit calls observed), image copies, and the sparse-texture
// bookkeeping (the driver's sparse entry points answered by the test: llvmpipe has none).
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/SparseTextureGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ApiGLESTexturesTestsLocal
{
// An index into the format tables, not a GL enum: GetTextureFormat looks it up, and CreateTexture,
// UploadTexture and CreateRenderbuffer all take it in this form.
constexpr int32_t kFormatRGBA8 = 8;

// What the replaced glBlitFramebuffer keeps of one call. The draw framebuffer is no argument of
// that call, so it is copied from s_DrawBinding at the moment of the blit.
struct BlitCall
{
    int32_t srcX1;
    int32_t dstX1;
    uint32_t filter;
    uint32_t drawFramebuffer;
};
// The replaced entry points are captureless lambdas, so whatever they record or answer has to live
// at namespace scope. It outlasts a test, which is why the lists are cleared before their entries
// are counted.
std::vector<BlitCall> s_Blits;
uint32_t s_SpecifiedInternal = 0;
int32_t s_FakeSamples = 0;
// The last name bound to any target but GL_READ_FRAMEBUFFER, so a bind to GL_FRAMEBUFFER counts as
// a draw bind too.
uint32_t s_DrawBinding = 0;

class TexturesApiTest : public ProbedGLESTest
{
protected:
    // Reads from the texture bound to the target on the active unit, so the caller binds it first.
    // GL writes nothing when a query fails, and the result is then 0.
    int32_t TexParameter(uint32_t target, uint32_t pname)
    {
        int32_t value = 0;
        api().glGetTexParameteriv(target, pname, &value);
        return value;
    }
};
} // namespace ApiGLESTexturesTestsLocal

using namespace ApiGLESTexturesTestsLocal;

TEST_F(TexturesApiTest, CreateTextureClampsTheLevelsToTheChainAndSetsTheFilters)
{
    struct Case
    {
        const char* name;
        int32_t mipCount;
        int32_t expectedLevels;
        int32_t expectedMinFilter;
    };
    // A 64x64 chain is 64, 32, 16, 8, 4, 2, 1, which makes 7 levels, so 10 asked gives 7 back. One
    // level must get a filter without mipmaps; more than one takes the mipmapped form.
    const Case cases[] = {
        {"one level", 1, 1, GL_NEAREST},
        {"ten asked of 64x64", 10, 7, GL_NEAREST_MIPMAP_NEAREST},
        {"three", 3, 3, GL_NEAREST_MIPMAP_NEAREST},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint32_t name = api().GenTexture();
        EXPECT_EQ(c.expectedLevels, api().CreateTexture(name, GL_TEXTURE_2D, kFormatRGBA8, c.mipCount, 1, 64, 64, 1));
        api().BindTexture(0, name, GL_TEXTURE_2D);
        EXPECT_EQ(c.expectedMinFilter, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(GL_NEAREST, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER));
        EXPECT_EQ(GL_NO_ERROR, api().glGetError());
        // The name is taken by reference and overwritten with kGLUnknownName, so the caller's
        // variable can't go on naming a deleted texture.
        api().DeleteTexture(name);
        EXPECT_EQ(kGLUnknownName, name);
    }
}

TEST_F(TexturesApiTest, ATextureWithImmutableStorageIsLeftAsItIs)
{
    ASSERT_TRUE(probed->capsGLES.hasTextureStorage);
    uint32_t name = api().GenTexture();
    ASSERT_EQ(1, api().CreateTexture(name, GL_TEXTURE_2D, kFormatRGBA8, 1, 1, 16, 16, 1));
    // The result is the count asked for, which fits the 16x16 chain of 5, although the storage
    // keeps the single level from the first call. The return value therefore doesn't describe
    // storage that already existed.
    EXPECT_EQ(5, api().CreateTexture(name, GL_TEXTURE_2D, kFormatRGBA8, 5, 1, 16, 16, 1));
    EXPECT_EQ(GL_NO_ERROR, api().glGetError()); // a second glTexStorage2D would be GL_INVALID_OPERATION
    api().BindTexture(0, name, GL_TEXTURE_2D);
    // Five levels would have brought GL_NEAREST_MIPMAP_NEAREST. The plain filter shows that the
    // second call left the parameters alone as well as the storage.
    EXPECT_EQ(GL_NEAREST, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER));
    api().DeleteTexture(name);
}

TEST_F(TexturesApiTest, OperationsPutTheUnitsBindingBack)
{
    uint32_t held = api().GenTexture();
    uint32_t other = api().GenTexture();
    // Unit 2 rather than 0, so that an operation which falls back to the first unit, or leaves its
    // own texture bound, shows up in the two checks below.
    api().BindTexture(2, held, GL_TEXTURE_2D);
    api().CreateTexture(other, GL_TEXTURE_2D, kFormatRGBA8, 1, 1, 4, 4, 1);
    const uint8_t pixels[4 * 4 * 4] = {};
    api().UploadTexture(other, GL_TEXTURE_2D, 0, kFormatRGBA8, 0, 4, 4, 1, sizeof(pixels), pixels);
    // A 2x2 region at offset (1, 1) inside the 4x4 level, hence 2 * 2 * 4 = 16 bytes of the 64 in
    // the array.
    api().UploadTextureSubImage(other, GL_TEXTURE_2D, kFormatRGBA8, 0, 1, 1, 0, 2, 2, 1, 16, pixels);
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
    int32_t bound = 0;
    api().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(held, static_cast<uint32_t>(bound));
    EXPECT_EQ(2, api().GetInteger(GL_ACTIVE_TEXTURE) - GL_TEXTURE0);

    // Deleting the bound texture unbinds it from its unit and keeps the active unit.
    api().ActiveTexture(0);
    api().DeleteTexture(held);
    // GL_TEXTURE_BINDING_2D answers for the active unit only. The deletion ran with unit 0 active,
    // so unit 2 has to be selected again before its binding can be read.
    api().ActiveTexture(2);
    api().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(0, bound);
    api().DeleteTexture(other);
}

TEST_F(TexturesApiTest, SamplingSettingsFollowTheWrapAndFilterRules)
{
    uint32_t name = api().GenTexture();
    api().CreateTexture(name, GL_TEXTURE_2D, kFormatRGBA8, 3, 1, 8, 8, 1);
    api().BindTexture(0, name, GL_TEXTURE_2D);
    // The capabilities are overridden after the probe so that the expected values don't depend on
    // the driver. Without mirror-once, wrap mode 3 has to fall back to GL_MIRRORED_REPEAT.
    probed->capsGLES.hasMirrorOnceWrap = false;
    probed->capsGLES.hasShadowSamplers = true; // core at ES 3.0; the probe reads only the extension
    SamplingSettingsGLES settings;
    settings.filterMode = 2;
    settings.wrapU = 3;
    settings.wrapV = 1;
    settings.hasMipLevels = true;
    // Mode 0 turns the depth comparison on, with GL_LEQUAL, and mode 1 turns it off, as the second
    // round below shows.
    settings.compareMode = 0;
    api().ApplySamplingSettings(kFormatRGBA8, GL_TEXTURE_2D, settings, true);
    EXPECT_EQ(GL_MIRRORED_REPEAT, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T));
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_COMPARE_REF_TO_TEXTURE, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE));
    EXPECT_EQ(GL_LEQUAL, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC));

    // Same filter mode 2, but without mip levels the minification drops from
    // GL_LINEAR_MIPMAP_LINEAR to GL_LINEAR. The settings decide this, not the texture, which still
    // has 3 levels.
    settings.hasMipLevels = false;
    settings.compareMode = 1;
    api().ApplySamplingSettings(kFormatRGBA8, GL_TEXTURE_2D, settings, true);
    EXPECT_EQ(GL_LINEAR, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_NONE, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE));

    // The arguments are indices in the order red, green, blue, alpha: 3 reads alpha, 5 gives
    // constant one and 4 constant zero.
    api().SetTextureSwizzle(GL_TEXTURE_2D, 3, 2, 5, 4);
    EXPECT_EQ(GL_ALPHA, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R));
    EXPECT_EQ(GL_ONE, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B));
    EXPECT_EQ(GL_ZERO, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A));
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
    api().DeleteTexture(name);
}

TEST_F(TexturesApiTest, RenderbuffersGetTheSamplesAndFormatAsked)
{
    // The arguments are samples, format, width and height. Format 92 has to come out as
    // GL_DEPTH24_STENCIL8.
    uint32_t plain = api().CreateRenderbuffer(1, 92, 32, 16);
    uint32_t msaa = api().CreateRenderbuffer(4, kFormatRGBA8, 32, 16);
    int32_t value = 0;
    api().glBindRenderbuffer(GL_RENDERBUFFER, plain);
    api().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &value);
    EXPECT_EQ(GL_DEPTH24_STENCIL8, value);
    api().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &value);
    EXPECT_EQ(32, value);
    api().glBindRenderbuffer(GL_RENDERBUFFER, msaa);
    api().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &value);
    // GL may allocate more samples than were asked for, so an exact 4 relies on the driver
    // offering that count for this format.
    EXPECT_EQ(4, value);
    api().DeleteRenderbuffer(plain);
    api().DeleteRenderbuffer(msaa);
    EXPECT_EQ(kGLUnknownName, plain);
    uint32_t again = plain;
    api().DeleteRenderbuffer(again); // a deleted name is left alone
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
}

TEST_F(TexturesApiTest, DeletingTheBoundFramebufferRebindsTheFallback)
{
    // Framebuffer objects aren't shared between contexts, so a name is kept together with the
    // context it was made in.
    ContextBoundName fallback = api().GenFramebuffer();
    ContextBoundName other = api().GenFramebuffer();
    api().BindFramebuffer(0, other.name, other.context);
    // The framebuffer being deleted is the bound one, so the second argument takes its place. The
    // wrapper's own record must say so, not just GL.
    api().DeleteFramebuffer(other, fallback);
    EXPECT_EQ(fallback, api().GetFramebufferBinding(0));
    EXPECT_EQ(kGLUnknownName, other.name);
    api().DeleteFramebuffer(other, fallback); // already deleted: nothing
    // The bound fallback itself falls back to name 0.
    api().DeleteFramebuffer(fallback, fallback);
    EXPECT_EQ(0u, api().GetFramebufferBinding(0).name);
    // Starts at -1 so that a query which writes nothing can't pass for framebuffer 0.
    int32_t bound = -1;
    api().glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
}

// Framebuffers 11, 12 and 13 are bare numbers that GL never made, so each entry point that would
// touch them is replaced. The test checks which blits are issued, not pixels.
TEST_F(TexturesApiTest, AScaledMultisampledBlitResolvesFirstWithoutScaledResolves)
{
    api().glGetIntegerv = [](uint32_t pname, int32_t* value) { *value = pname == GL_SAMPLES ? s_FakeSamples : 0; };
    api().glBindFramebuffer = [](uint32_t target, uint32_t name)
    {
        if (target != GL_READ_FRAMEBUFFER)
            s_DrawBinding = name;
    };
    api().glReadBuffer = [](uint32_t) {};
    api().glBlitFramebuffer = [](int32_t, int32_t, int32_t srcX1, int32_t, int32_t, int32_t, int32_t dstX1, int32_t,
                                 uint32_t, uint32_t filter) {
        s_Blits.push_back({srcX1, dstX1, filter, s_DrawBinding});
    };
    const GLESContextHandle current = api().GetCurrentContext();
    const ContextBoundName source{11, current}, destination{12, current}, resolve{13, current};
    const int32_t origin[2] = {0, 0}, big[2] = {512, 512}, small[2] = {256, 256};
    struct Case
    {
        const char* name;
        int32_t samples;
        bool scaledResolve;
        std::vector<uint32_t> filters;
        std::vector<uint32_t> drawTargets;
    };
    // GL refuses a multisampled blit between rectangles of different size. Without scaled
    // resolves, 512 to 256 therefore takes two steps: a GL_NEAREST blit into the resolve
    // framebuffer 13, then a GL_LINEAR one into destination 12. With them, or with nothing to
    // resolve, a single blit goes straight to 12.
    const Case cases[] = {
        {"4x without scaled resolve", 4, false, {GL_NEAREST, GL_LINEAR}, {13, 12}},
        {"4x with scaled resolve", 4, true, {0x90BB}, {12}},
        {"single-sampled", 0, false, {GL_LINEAR}, {12}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Blits.clear();
        s_FakeSamples = c.samples;
        probed->capsGLES.hasBlitScaled = c.scaledResolve;
        api().BlitFramebuffer(source, 3, destination, resolve, origin, big, origin, small, 0);
        // Has to stop the test on a mismatch: the loop indexes the expected lists by the recorded
        // count, and back() below needs at least one blit.
        ASSERT_EQ(c.filters.size(), s_Blits.size());
        for (size_t i = 0; i < s_Blits.size(); ++i)
        {
            EXPECT_EQ(c.filters[i], s_Blits[i].filter);
            EXPECT_EQ(c.drawTargets[i], s_Blits[i].drawFramebuffer);
        }
        EXPECT_EQ(256, s_Blits.back().dstX1);
        EXPECT_EQ(ContextBoundName{}.name, api().GetFramebufferBinding(0).name); // put back
    }
}

namespace ApiGLESTexturesTestsLocal
{
struct Commitment
{
    int32_t level;
    int32_t x;
    int32_t width;
    bool commit;
};
std::vector<Commitment> s_Commitments;
std::vector<int32_t> s_UploadWidths;
int32_t s_TileSize = 128;

// The sparse-texture entry points llvmpipe lacks, answered for a driver with the test's tile size
// and 3 sparse levels.
void InstallSparseFakes(ApiGLES& api)
{
    s_Commitments.clear();
    s_UploadWidths.clear();
    // Each format query gets the same number, whatever was asked, so tile width and height both
    // read 128.
    api.glGetInternalformativ = [](uint32_t, uint32_t, uint32_t, int32_t, int32_t* value) { *value = s_TileSize; };
    api.glTexParameteri = [](uint32_t, uint32_t, int32_t) {};
    api.glTexStorage2D = [](uint32_t, int32_t, uint32_t, int32_t, int32_t) {};
    api.glGetTexParameteriv = [](uint32_t, uint32_t, int32_t* value) { *value = 3; };
    api.glTexPageCommitment = [](uint32_t, int32_t level, int32_t x, int32_t, int32_t, int32_t width, int32_t, int32_t,
                                 uint8_t commit) {
        s_Commitments.push_back({level, x, width, commit != 0});
    };
    // Keeps only the width, which is enough to tell a whole 128-wide tile from a smaller tail
    // level.
    api.glTexSubImage2D = [](uint32_t, int32_t, int32_t, int32_t, int32_t width, int32_t, uint32_t, uint32_t,
                             const void*) { s_UploadWidths.push_back(width); };
}
} // namespace ApiGLESTexturesTestsLocal

TEST_F(TexturesApiTest, SparseTexturesNeedWholeTilesAndCommitTheirMipTail)
{
    InstallSparseFakes(api());
    const TextureID refused(401), made(402);
    {
        LogCapture log;
        // 1024 / 128 is 8 whole tiles but 1000 / 128 is 7.8125, so creation is refused. The caller
        // gets a 1x1 tile size and no info is registered for the id.
        const SparseTileSizeGLES tile = CreateSparseTextureGLES(api(), refused, 1000, 1024, kFormatRGBA8, 4);
        EXPECT_EQ(1, tile.width);
        EXPECT_EQ(1, tile.height);
        EXPECT_TRUE(log.HasEntryContaining("Sparse textures on OpenGL must be multiple of tile size. Tile size for "
                                           "this format is 128x128; trying to create texture of size 1000x1024"));
        EXPECT_EQ(nullptr, FindSparseTextureInfoGLES(refused));
    }
    // 512x256 is 4 by 2 whole tiles. Of the 5 levels, the first 3 are committed tile by tile and
    // levels 3 and 4 form the tail.
    const SparseTileSizeGLES tile = CreateSparseTextureGLES(api(), made, 512, 256, kFormatRGBA8, 5);
    EXPECT_EQ(128, tile.width);
    const SparseTextureInfoGLES* info = FindSparseTextureInfoGLES(made);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(3, info->firstTailLevel);
    // The mip tail (levels 3 and up) is committed at creation: 512 >> 3 = 64 wide.
    ASSERT_EQ(1u, s_Commitments.size());
    EXPECT_EQ(3, s_Commitments[0].level);
    EXPECT_EQ(64, s_Commitments[0].width);

    const uint8_t pixels[128 * 128 * 4] = {};
    // Tile column 2, row 1 of level 0: the commitment starts at 2 * 128 = 256. The pages have to
    // be committed before the upload has memory to land in.
    UpdateSparseTextureTileGLES(api(), made, 2, 1, 0, pixels);
    ASSERT_EQ(2u, s_Commitments.size());
    EXPECT_TRUE(s_Commitments[1].commit);
    EXPECT_EQ(256, s_Commitments[1].x);
    EXPECT_EQ(std::vector<int32_t>{128}, s_UploadWidths);
    // No data releases the tile's pages and uploads nothing; a tail level commits nothing.
    UpdateSparseTextureTileGLES(api(), made, 2, 1, 0, nullptr);
    ASSERT_EQ(3u, s_Commitments.size());
    EXPECT_FALSE(s_Commitments[2].commit);
    // Level 4 lies in the tail that creation already committed, so the count stays at 3 and only
    // the upload happens, at the level's own width.
    UpdateSparseTextureTileGLES(api(), made, 0, 0, 4, pixels);
    EXPECT_EQ(3u, s_Commitments.size());
    EXPECT_EQ(32, s_UploadWidths.back()); // 512 >> 4

    EXPECT_TRUE(DeleteSparseTextureInfoGLES(made));
    EXPECT_FALSE(DeleteSparseTextureInfoGLES(made));
    // The id map is reached through static calls, not through the fixture, so the test takes its
    // own ids out, the refused one included.
    TextureIdMapGLES::Remove(made);
    TextureIdMapGLES::Remove(refused);
}

TEST_F(TexturesApiTest, CopyTextureCopiesEveryLevelAndTheFramebufferBitsAreRead)
{
    ASSERT_NE(0, probed->capsGLES.copyTextureFlags);
    uint32_t source = api().GenTexture();
    uint32_t destination = api().GenTexture();
    api().CreateTexture(source, GL_TEXTURE_2D, kFormatRGBA8, 2, 1, 8, 8, 1);
    api().CreateTexture(destination, GL_TEXTURE_2D, kFormatRGBA8, 2, 1, 8, 8, 1);
    std::vector<uint8_t> red(8 * 8 * 4);
    for (size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 255;
    api().UploadTexture(source, GL_TEXTURE_2D, 0, kFormatRGBA8, 0, 8, 8, 1, static_cast<int32_t>(red.size()),
                        red.data());
    // Level 1 is 4x4, so it needs 4 * 4 * 4 = 64 bytes and borrows them from the start of the
    // 256-byte red buffer.
    api().UploadTexture(source, GL_TEXTURE_2D, 0, kFormatRGBA8, 1, 4, 4, 1, 64, red.data());
    ApiGLES::TextureCopyRegionGLES from{source, GL_TEXTURE_2D};
    ApiGLES::TextureCopyRegionGLES to{destination, GL_TEXTURE_2D};
    // The size given is that of level 0; the loop below then reads both levels of the destination,
    // so a copy that stopped after the first would fail at level 1.
    api().CopyTexture(from, to, 1, 2, 8, 8, 1);
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
    for (int32_t level = 0; level < 2; ++level)
    {
        SCOPED_TRACE(level);
        ContextBoundName fb = api().GenFramebuffer();
        api().BindFramebuffer(0, fb.name, fb.context); // the bits are the draw framebuffer's
        // With one framebuffer on both targets, the attachment made through GL_READ_FRAMEBUFFER is
        // also the one the bits query sees.
        api().BindFramebuffer(1, fb.name, fb.context);
        api().glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, destination, level);
        uint8_t pixel[4] = {};
        api().glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(255, pixel[0]);
        int32_t bits[10] = {};
        api().QueryFramebufferBits(bits);
        EXPECT_EQ(8, bits[0]);
        EXPECT_EQ(8, bits[3]);
        EXPECT_EQ(0, bits[8]);
        api().DeleteFramebuffer(fb, ContextBoundName{0, fb.context});
    }
    api().DeleteTexture(source);
    api().DeleteTexture(destination);
}

TEST_F(TexturesApiTest, TheTargetOfAnExistingTextureIsFoundAmongTheCandidates)
{
    // Multisampled textures are core from ES 3.1, so the capabilities are probed again at that
    // level.
    Reprobe(kGfxLevelES31);
    ASSERT_TRUE(probed->capsGLES.hasTextureMultisample);
    // Gives the 2D dimension a second candidate target. Without it, the lookup would have no
    // choice to make between the plain and the multisampled texture.
    AddExtraTarget(api().GetFormatTables(), kTexDim2D, GL_TEXTURE_2D_MULTISAMPLE);
    uint32_t plain = api().GenTexture();
    uint32_t multisample = api().GenTexture();
    uint32_t cube = api().GenTexture();
    api().CreateTexture(plain, GL_TEXTURE_2D, kFormatRGBA8, 1, 1, 4, 4, 1);
    api().CreateTexture(multisample, GL_TEXTURE_2D_MULTISAMPLE, kFormatRGBA8, 1, 4, 4, 4, 1);
    api().CreateTexture(cube, GL_TEXTURE_CUBE_MAP, kFormatRGBA8, 1, 1, 4, 4, 1);
    EXPECT_EQ(static_cast<uint32_t>(GL_TEXTURE_2D_MULTISAMPLE), api().QueryTextureTarget(multisample, kTexDim2D));
    EXPECT_EQ(static_cast<uint32_t>(GL_TEXTURE_2D), api().QueryTextureTarget(plain, kTexDim2D));
    EXPECT_EQ(static_cast<uint32_t>(GL_TEXTURE_CUBE_MAP), api().QueryTextureTarget(cube, kTexDimCube)); // one candidate
    // A dimension number without a target gives 0, even though the texture exists.
    EXPECT_EQ(0u, api().QueryTextureTarget(plain, 9));
    // Binding a texture to a target other than its own raises a GL error, so the search mustn't
    // leave one behind.
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
    api().DeleteTexture(plain);
    api().DeleteTexture(multisample);
    api().DeleteTexture(cube);
}

TEST_F(TexturesApiTest, SamplerObjectsTakeTheMinificationWithoutMipLevels)
{
    const auto parameter = [&](uint32_t sampler, uint32_t pname)
    {
        int32_t value = 0;
        api().glGetSamplerParameteriv(sampler, pname, &value);
        return value;
    };
    probed->capsGLES.hasMirrorOnceWrap = false;
    // Filter mode 2 gave GL_LINEAR_MIPMAP_LINEAR for a texture with mip levels; a sampler made
    // here gets plain GL_LINEAR.
    uint32_t trilinear = api().CreateSampler(GL_TEXTURE_2D, 2, 3, 1, 0, 1, true);
    EXPECT_EQ(GL_LINEAR, parameter(trilinear, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, parameter(trilinear, GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_MIRRORED_REPEAT, parameter(trilinear, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, parameter(trilinear, GL_TEXTURE_WRAP_T));
    // External textures accept only GL_CLAMP_TO_EDGE, so the wrap modes 0 and 2 asked for here are
    // both overridden.
    uint32_t external = api().CreateSampler(GL_TEXTURE_EXTERNAL_OES, 0, 0, 2, 0, 0, false);
    EXPECT_EQ(GL_NEAREST, parameter(external, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, parameter(external, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, parameter(external, GL_TEXTURE_WRAP_T));
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
    api().DeleteSampler(trilinear);
    api().DeleteSampler(external);
    EXPECT_EQ(kGLUnknownName, trilinear);
}

TEST_F(TexturesApiTest, AnES2TextureWithoutStorageTakesTheUnsizedFormat)
{
    Reprobe(kGfxLevelES2);
    // The format must lack immutable storage at this level, or CreateTexture wouldn't go through
    // the replaced glTexImage2D.
    ASSERT_EQ(0u, GetTextureFormat(api().GetFormatTables(), kFormatRGBA8).flags & kTextureFormatImmutableStorage);
    s_SpecifiedInternal = 0;
    api().glTexImage2D = [](uint32_t, int32_t, int32_t internal, int32_t, int32_t, int32_t, uint32_t, uint32_t,
                            const void*) { s_SpecifiedInternal = static_cast<uint32_t>(internal); };
    uint32_t name = api().GenTexture();
    EXPECT_EQ(1, api().CreateTexture(name, GL_TEXTURE_2D, kFormatRGBA8, 1, 1, 4, 4, 1));
    // ES 2 requires the internal format to equal the pixel format, so the unsized GL_RGBA is
    // passed rather than a sized one.
    EXPECT_EQ(static_cast<uint32_t>(GL_RGBA), s_SpecifiedInternal);
    api().DeleteTexture(name);
}
