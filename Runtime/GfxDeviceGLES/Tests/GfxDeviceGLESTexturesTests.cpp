// The GLES device's textures on the real context of the GL stand-in: a table of dimensions and
// formats uploaded with their mip chains and read back level by level and layer by layer through a
// framebuffer attachment; region updates, a format converted before upload, a refused compressed
// format, deletion of a bound and attached texture, a draw's binding after the API layer bound
// another texture, registered outside textures, copies, the plug-in texture update and the channel
// swizzle each format's texture samples with.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/HalfFloat.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace GfxDeviceGLESTexturesTestsLocal
{
// These format numbers go straight into the upload calls and also index `m_FormatUsages` in the
// graphics caps, so they have to match the device's own format numbering.
constexpr int32_t kRGBA8 = 8;
constexpr int32_t kRGBA8sRGB = 4;
constexpr int32_t kR16Float = 45;
constexpr int32_t kRGBA16Float = 48;
constexpr int32_t kBGRA8 = 59;
constexpr int32_t kPVRTC4 = 113;

// The bytes depend on the length and seed alone, so a failing comparison fails the same way on the
// next run. The arithmetic is unsigned and wraps modulo 2^32.
std::vector<uint8_t> Pattern(size_t bytes, uint32_t seed)
{
    std::vector<uint8_t> out(bytes);
    uint32_t state = seed * 2654435761u + 12345u;
    for (uint8_t& b : out)
    {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly: with an
        // odd multiplier and an odd increment, the lowest bit simply alternates.
        b = static_cast<uint8_t>(state >> 24);
    }
    return out;
}

// Half floats of ordinary values only (no NaN, no infinity): exponents 1 to 29.
std::vector<uint8_t> HalfPattern(size_t halves, uint32_t seed)
{
    std::vector<uint8_t> bytes = Pattern(halves * 2, seed);
    for (size_t i = 0; i < halves; ++i)
    {
        // The low byte comes first. The shift binds tighter than the OR, so bytes 0x34, 0x12 give
        // 0x1234.
        uint16_t half = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // 0x83FF keeps the sign and the ten mantissa bits, and the exponent is replaced. The
        // shifted value still includes the sign bit, which the remainder absorbs: 0xFC00, negative
        // infinity, gives 63 % 29 + 1 = 6 and becomes 0x9800. Zeros and subnormals, which have
        // exponent 0, are ruled out as well.
        half = static_cast<uint16_t>((half & 0x83FF) | ((1 + (half >> 10) % 29) << 10));
        bytes[2 * i] = static_cast<uint8_t>(half);
        bytes[2 * i + 1] = static_cast<uint8_t>(half >> 8);
    }
    return bytes;
}

// Gives each test a fresh device and a list of the texture IDs it handed out, so a test that stops
// early at a failed assertion still has its textures deleted.
class TextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        // The cast gives the tests the GLES device's own members, such as `GetState`, `GetApi` and
        // `GetFramebufferState`.
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        // googletest runs TearDown even when SetUp stopped early. The list is empty then, so the
        // null device is not touched here. Textures go first because deleting them needs the
        // living device.
        for (TextureID texture : made)
            device->DeleteTexture(texture);
        // Zero means `Read` was not used in this test, so there is no framebuffer to delete.
        if (readFramebuffer != 0)
            glDeleteFramebuffers(1, &readFramebuffer);
        if (device != nullptr)
            QUARN_DELETE(device, kMemGfxDevice);
        device = nullptr;
        ForgetGLES3Choice();
    }
    TextureID NewTexture()
    {
        // The list's size before the push gives the ID: 900, then 901 and so on. IDs stay distinct
        // as long as a test does not clear the list and then ask for more.
        made.push_back(TextureID(static_cast<uint32_t>(900 + made.size())));
        return made.back();
    }
    uint32_t NameOf(TextureID texture)
    {
        // The native pointer carries the GL name as its value and is not an address to follow.
        // Going through `uintptr_t` allows the narrowing to 32 bits, and a null pointer becomes
        // name 0.
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(device->GetNativeTexturePointer(texture)));
    }
    // The pixels of one level and layer (a cube face, an array slice or a 3D slice), read through a
    // framebuffer of this test's own; the device's bindings are forgotten afterwards.
    std::vector<uint8_t> Read(uint32_t name, uint32_t target, int32_t level, int32_t layer, int32_t width,
                              int32_t height, bool asFloat)
    {
        // Created on first use and kept for later reads in the same test; TearDown deletes it.
        if (readFramebuffer == 0)
            glGenFramebuffers(1, &readFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer);
        // Cube faces have consecutive targets starting at positive X, so layer 3 attaches negative
        // Y. Array slices and 3D slices have no such targets and go through the layer call in the
        // last branch.
        if (target == GL_TEXTURE_CUBE_MAP)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<uint32_t>(layer), name, level);
        else if (target == GL_TEXTURE_2D)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, level);
        else
            glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, level, layer);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method returns the pixels.
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE));
        // Four channels of one byte each, or four floats of 4 bytes. The cast makes the whole
        // product `size_t`.
        std::vector<uint8_t> out(static_cast<size_t>(width) * height * (asFloat ? 16 : 4));
        // Rows come back without padding whatever alignment was set before, which the size of
        // `out` relies on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // A single-channel half float texture is also read as RGBA floats, so its value is the
        // first of four floats per pixel.
        glReadPixels(0, 0, width, height, GL_RGBA, asFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, out.data());
        // Attaching texture 0 detaches the image, layered or not. Otherwise this framebuffer would
        // keep a texture's storage alive after the texture was deleted.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        // The calls above changed the framebuffer binding and the pack alignment behind the
        // device's back, so its cached state can no longer be relied on.
        device->InvalidateState();
        return out;
    }

    GfxDeviceGLES* device = nullptr;
    // IDs that TearDown deletes. A test that deletes its texture itself clears the list so the ID
    // is not deleted twice.
    std::vector<TextureID> made;
    uint32_t readFramebuffer = 0;
};
} // namespace GfxDeviceGLESTexturesTestsLocal

using namespace GfxDeviceGLESTexturesTestsLocal;

TEST_F(TextureTest, UploadsEveryDimensionAndReadsEachLevelBackAsUploaded)
{
    struct Case
    {
        const char* what;
        int32_t dimension;
        int32_t format;
        int32_t width;
        int32_t height;
        int32_t layers; // depth, slices or 6 faces
        int32_t mips;
    };
    // The full chain of 16x8 has five levels: 16x8, 8x4, 4x2, 2x1 and 1x1. It covers the case
    // where one side has reached 1 while the other still shrinks.
    const Case cases[] = {
        {"RGBA8 2D, full chain", kTexDim2D, kRGBA8, 16, 8, 1, 5},
        {"sRGB RGBA8 2D", kTexDim2D, kRGBA8sRGB, 8, 8, 1, 1},
        {"R16F 2D", kTexDim2D, kR16Float, 8, 4, 1, 2},
        {"cube", kTexDimCube, kRGBA8, 8, 8, 6, 2},
        {"3D", kTexDim3D, kRGBA8, 4, 4, 3, 1},
        {"2D array", kTexDim2DArray, kRGBA8, 8, 4, 3, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bool half = c.format == kR16Float;
        const int32_t pixelBytes = half ? 2 : 4;
        // Each layer holds its chain (a 3D texture's single chain has shrinking depth).
        const bool is3D = c.dimension == kTexDim3D;
        // A 3D texture's slices lie inside each level, so it has one chain. Cube faces and array
        // slices each bring a chain of their own.
        const int32_t chains = is3D ? 1 : c.layers;
        size_t chainBytes = 0;
        // Each side is clamped to 1 so that late levels do not count as empty. For the 16x8 case
        // this sums 128 + 32 + 8 + 2 + 1 = 171 pixels, or 684 bytes.
        for (int32_t level = 0; level < c.mips; ++level)
            chainBytes += static_cast<size_t>(std::max(1, c.width >> level)) * std::max(1, c.height >> level) *
                          (is3D ? std::max(1, c.layers >> level) : 1) * pixelBytes;
        const size_t total = chainBytes * chains;
        // `HalfPattern` counts halves rather than bytes, hence the division by two. Ordinary
        // values matter because a NaN would not compare equal to itself in the check below.
        const std::vector<uint8_t> pixels =
            half ? HalfPattern(total / 2, static_cast<uint32_t>(c.format)) : Pattern(total, static_cast<uint32_t>(c.format));
        const TextureID texture = NewTexture();
        const uint32_t size = static_cast<uint32_t>(total);
        uint32_t target = GL_TEXTURE_2D;
        switch (c.dimension)
        {
            case kTexDimCube:
                target = GL_TEXTURE_CUBE_MAP;
                // The cube call takes both the total size and the size of one face's chain. For
                // 8x8 with two levels a face takes (64 + 16) * 4 = 320 bytes and the six faces
                // 1920.
                device->UploadTextureCube(texture, pixels.data(), size, static_cast<uint32_t>(chainBytes), c.width,
                                          c.format, c.mips, 0);
                break;
            case kTexDim3D:
                target = GL_TEXTURE_3D;
                device->UploadTexture3D(texture, pixels.data(), size, c.width, c.height, c.layers, c.format,
                                        static_cast<uint64_t>(c.mips));
                break;
            case kTexDim2DArray:
                target = GL_TEXTURE_2D_ARRAY;
                device->UploadTexture2DArray(texture, pixels.data(), chainBytes, c.width, c.height, c.layers, c.format,
                                             c.mips, 0);
                break;
            default:
                device->UploadTexture2D(texture, kTexDim2D, pixels.data(), size, c.width, c.height, c.format, c.mips,
                                        0, 0);
                break;
        }
        const uint32_t name = NameOf(texture);
        ASSERT_NE(name, 0u);
        const TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->target, target);
        EXPECT_EQ(record->mipCount, c.mips);
        // The record's depth means faces for a cube, slices for an array and depth for a 3D
        // texture; a plain 2D texture has 1.
        EXPECT_EQ(record->depth, c.dimension == kTexDimCube ? 6 : c.dimension == kTexDim2D ? 1 : c.layers);

        const uint8_t* chain = pixels.data();
        for (int32_t layer = 0; layer < chains; ++layer)
        {
            // The data is ordered by layer first and by level within the layer. In the array case
            // a chain is (32 + 8) * 4 = 160 bytes, so layer 2 starts at byte 320.
            const uint8_t* source = chain + chainBytes * layer;
            for (int32_t level = 0; level < c.mips; ++level)
            {
                const int32_t w = std::max(1, c.width >> level);
                const int32_t h = std::max(1, c.height >> level);
                const int32_t slices = is3D ? std::max(1, c.layers >> level) : 1;
                const size_t sliceBytes = static_cast<size_t>(w) * h * pixelBytes;
                for (int32_t slice = 0; slice < slices; ++slice)
                {
                    SCOPED_TRACE(testing::Message() << "layer " << layer << " level " << level << " slice " << slice);
                    const uint8_t* expected = source + sliceBytes * slice;
                    // For a 3D texture the slice within the level picks the image; for the others
                    // it is the layer, since they have one slice per level.
                    const std::vector<uint8_t> read = Read(name, target, level, is3D ? slice : layer, w, h, half);
                    if (half)
                    {
                        for (int32_t p = 0; p < w * h; ++p)
                        {
                            // The expected side steps 2 bytes per pixel and the read side 16.
                            // Exact equality is right here because every finite half float has an
                            // exact 32-bit float value.
                            uint16_t value = 0;
                            std::memcpy(&value, expected + 2 * p, 2);
                            float got = 0;
                            std::memcpy(&got, read.data() + 16 * p, 4);
                            ASSERT_EQ(got, HalfToFloat(value)) << "pixel " << p;
                        }
                    }
                    else
                    {
                        // The sRGB case is compared byte for byte too, so a colour conversion on
                        // the way in or out would fail here.
                        ASSERT_EQ(std::memcmp(read.data(), expected, sliceBytes), 0);
                    }
                }
                // Steps over all slices of this level, so `source` points at the next, smaller
                // level of the same layer.
                source += sliceBytes * slices;
            }
        }
    }
}

TEST_F(TextureTest, ARegionUpdateChangesOnlyItsRectangle)
{
    const TextureID texture = NewTexture();
    const std::vector<uint8_t> base = Pattern(8 * 8 * 4, 1);
    device->UploadTexture2D(texture, kTexDim2D, base.data(), static_cast<uint32_t>(base.size()), 8, 8, kRGBA8, 1, 0, 0);
    const std::vector<uint8_t> patch(3 * 2 * 4, 0xAB);
    // The numbers after the size are level 0, corner (2, 5) and extent 3x2. Being off centre and
    // not square, the rectangle shows up swapped coordinates or sides.
    device->UploadTextureSubData2D(texture, patch.data(), static_cast<uint32_t>(patch.size()), 0, 2, 5, 3, 2, kRGBA8, 0);
    std::vector<uint8_t> expected = base;
    // Rows 5 and 6, columns 2 to 4. The first changed pixel starts at byte (5 * 8 + 2) * 4 = 168.
    for (int32_t y = 5; y < 7; ++y)
        for (int32_t x = 2; x < 5; ++x)
            std::memset(&expected[(y * 8 + x) * 4], 0xAB, 4);
    EXPECT_EQ(Read(NameOf(texture), GL_TEXTURE_2D, 0, 0, 8, 8, false), expected);

    // Too few bytes for the rectangle: refused, nothing changes.
    LogCapture capture;
    // The rectangle needs 3 * 2 * 4 = 24 bytes and 4 are given.
    device->UploadTextureSubData2D(texture, patch.data(), 4, 0, 0, 0, 3, 2, kRGBA8, 0);
    EXPECT_TRUE(capture.HasEntryContaining("bytes of pixel data given"));
    EXPECT_EQ(Read(NameOf(texture), GL_TEXTURE_2D, 0, 0, 8, 8, false), expected);
}

TEST_F(TextureTest, AFormatTheProbeLacksIsConvertedOnTheCPUBeforeUpload)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared beyond this test, so the usage bits are saved and put back.
    const uint32_t saved = caps.m_FormatUsages[kBGRA8];
    caps.m_FormatUsages[kBGRA8] &= ~(1u << kFormatUsageSample);
    // Asked while the sample bit is cleared; afterwards the answer could be the format itself.
    const int32_t compatible = caps.GetCompatibleFormat(kBGRA8, kFormatUsageSample);
    const TextureID texture = NewTexture();
    const std::vector<uint8_t> bgra = Pattern(4 * 4 * 4, 7);
    device->UploadTexture2D(texture, kTexDim2D, bgra.data(), static_cast<uint32_t>(bgra.size()), 4, 4, kBGRA8, 1, 0, 0);
    const std::vector<uint8_t> patch = {1, 2, 3, 4};
    // The update is still described in the requested format, so it has to go through the same
    // conversion as the full upload. Pixel (3, 3) is the last of the 4x4 texture.
    device->UploadTextureSubData2D(texture, patch.data(), 4, 0, 3, 3, 1, 1, kBGRA8, 0);
    // Restored before the first ASSERT, which would leave the function on failure and let the
    // changed caps leak into later tests.
    caps.m_FormatUsages[kBGRA8] = saved;

    ASSERT_EQ(compatible, kRGBA8);
    const TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
    ASSERT_NE(record, nullptr);
    // The record holds the format the pixels were uploaded in, not the one the caller asked for.
    EXPECT_EQ(record->format, static_cast<uint32_t>(kRGBA8));
    // The CPU's own swap of blue and red.
    std::vector<uint8_t> expected = bgra;
    for (size_t p = 0; p < expected.size(); p += 4)
        std::swap(expected[p], expected[p + 2]);
    // The patch bytes 1, 2, 3, 4 with the first and third swapped, expected at byte (3 * 4 + 3) *
    // 4 = 60.
    const uint8_t patched[4] = {3, 2, 1, 4};
    std::memcpy(&expected[(3 * 4 + 3) * 4], patched, 4);
    EXPECT_EQ(Read(NameOf(texture), GL_TEXTURE_2D, 0, 0, 4, 4, false), expected);
}

TEST_F(TextureTest, ACompressedFormatWithoutDecoderIsRefusedWithNoGLTexture)
{
    // A precondition: if the context could sample this format directly, the upload below would
    // have no reason to be refused.
    ASSERT_FALSE(GetGraphicsCaps().IsFormatSupported(kPVRTC4, kFormatUsageSample, kFormatNoFallback));
    const TextureID texture = NewTexture();
    // Half a byte per pixel, so 8x8 takes 32 bytes. The size is therefore right and cannot be what
    // gets the upload refused.
    const std::vector<uint8_t> blocks(8 * 8 / 2, 0x5A);
    LogCapture capture;
    device->UploadTexture2D(texture, kTexDim2D, blocks.data(), static_cast<uint32_t>(blocks.size()), 8, 8, kPVRTC4, 1,
                            0, 0);
    const std::string expected =
        std::string("No supported upload format found for format ") + GetGraphicsFormatDisplayName(kPVRTC4) + " (113)";
    EXPECT_NE(std::string(capture.GetConsoleText().c_str()).find(expected), std::string::npos)
        << capture.GetConsoleText().c_str();
    // A refusal leaves neither a record nor a native name behind. TearDown still passes this ID to
    // `DeleteTexture`, so deleting an ID without a record is exercised too.
    EXPECT_EQ(TextureIdMapGLES::Find(texture), nullptr);
    EXPECT_EQ(device->GetNativeTexturePointer(texture), nullptr);
}

TEST_F(TextureTest, DeletingABoundAndAttachedTextureLeavesNoUnitOrFramebufferHoldingIt)
{
    const TextureID texture = NewTexture();
    const std::vector<uint8_t> pixels = Pattern(4 * 4 * 4, 3);
    device->UploadTexture2D(texture, kTexDim2D, pixels.data(), static_cast<uint32_t>(pixels.size()), 4, 4, kRGBA8, 1,
                            0, 0);
    // Kept in a variable because the ID no longer leads to the name once the texture is deleted,
    // and the checks below need it.
    const uint32_t name = NameOf(texture);
    GfxTextureBinding binding;
    binding.texture = texture;
    binding.nameIndex = 3;
    device->SetTextures(ShaderStage::Fragment, 1, &binding);
    EXPECT_EQ(device->GetState().GetTextureUnit(3).texture, name);

    // A cached framebuffer with the texture as its colour attachment.
    FramebufferStateGLES& framebuffers = device->GetFramebufferState();
    RenderSurfaceGLES surface{};
    surface.textureID = texture;
    surface.colorSurface = 1;
    surface.width = surface.height = 4;
    surface.samples = 1;
    RenderTargetSetup setup{};
    setup.color[0] = &surface;
    setup.colorCount = 1;
    // Called for its side effect of putting a framebuffer for this setup in the cache; the result
    // is not needed.
    framebuffers.GetFramebuffer(setup);
    // Looks for the texture's ID in the keys of the cached framebuffers, reading just the first
    // `colorCount` colour slots of each.
    auto uses = [&]
    {
        for (const auto& entry : framebuffers.GetCache())
            for (uint32_t i = 0; i < entry.first.colorCount; ++i)
                if (entry.first.colorTextures[i] == texture.m_ID)
                    return true;
        return false;
    };
    // Shows that the cache really held the texture, so the later check for its absence cannot pass
    // on an empty cache.
    ASSERT_TRUE(uses());

    device->DeleteTexture(texture);
    // The texture is gone already, so TearDown must not delete it again.
    made.clear();
    EXPECT_FALSE(uses());
    EXPECT_NE(device->GetState().GetTextureUnit(3).texture, name);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(TextureIdMapGLES::Find(texture), nullptr);
    // The next draw binds nothing in its place.
    device->SetTextures(ShaderStage::Fragment, 1, &binding);
    EXPECT_EQ(device->GetState().GetTextureUnit(3).texture, 0u);
}

TEST_F(TextureTest, AnEmptyBindingBindsNothingWhateverItsSamplerBytesHold)
{
    const TextureID texture = NewTexture();
    const std::vector<uint8_t> pixels = Pattern(2 * 2 * 4, 9);
    device->UploadTexture2D(texture, kTexDim2D, pixels.data(), static_cast<uint32_t>(pixels.size()), 2, 2, kRGBA8, 1,
                            0, 0);
    GfxTextureBinding binding;
    binding.texture = texture;
    binding.nameIndex = 0;
    binding.dimension = kTexDim2D;
    device->SetTextures(ShaderStage::Fragment, 1, &binding);
    // Puts a known texture on unit 0 first; without it the loop could not tell a unit left alone
    // from one that was empty all along.
    ASSERT_EQ(device->GetState().GetTextureUnit(0).texture, NameOf(texture));
    // A display list's binding for a texture its call no longer finds: no texture, unit and dimension
    // 0, the sampler bytes left as they were.
    for (const int32_t sampler : {0, -1, 0x7FFFFFFF, -123456})
    {
        SCOPED_TRACE(sampler);
        GfxTextureBinding empty;
        empty.texture = TextureID();
        empty.nameIndex = 0;
        empty.samplerIndex = sampler;
        empty.dimension = kTexDimNone;
        ASSERT_TRUE(IsEmptyTextureBinding(empty));
        device->SetTextures(ShaderStage::Fragment, 1, &empty);
        EXPECT_EQ(device->GetState().GetTextureUnit(0).texture, NameOf(texture)) << "unit 0 keeps its texture";
    }
}

TEST_F(TextureTest, ADrawBindsItsTextureAfterTheAPILayerBoundAnotherOnTheUnit)
{
    const TextureID sampled = NewTexture();
    const TextureID other = NewTexture();
    const std::vector<uint8_t> pixels = Pattern(2 * 2 * 4, 5);
    for (TextureID texture : {sampled, other})
        device->UploadTexture2D(texture, kTexDim2D, pixels.data(), static_cast<uint32_t>(pixels.size()), 2, 2, kRGBA8,
                                1, 0, 0);
    GfxTextureBinding binding;
    binding.texture = sampled;
    binding.nameIndex = 0;
    device->SetTextures(ShaderStage::Fragment, 1, &binding);
    // Render surfaces are made through the API layer alone, past the device's own unit record.
    device->GetApi().BindTexture(0, NameOf(other), GL_TEXTURE_2D);
    device->SetTextures(ShaderStage::Fragment, 1, &binding);
    // The binding query answers for the active unit, so unit 0 is selected first. GL itself is
    // asked because the device's record is what is in doubt here.
    glActiveTexture(GL_TEXTURE0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), NameOf(sampled));
    device->InvalidateState();
}

TEST_F(TextureTest, OutsideTexturesAreForgottenNotDeleted)
{
    uint32_t name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // A generated name becomes a texture when it is first bound, so the storage calls come after
    // the bind.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 2, 2);
    glBindTexture(GL_TEXTURE_2D, 0);
    device->InvalidateState();
    // Chosen by hand instead of through `NewTexture`, so TearDown does not delete it; the test
    // owns the GL texture and deletes it at the end.
    const TextureID texture(950);
    EXPECT_EQ(device->GetNativeTexturePointer(texture), nullptr);
    device->RegisterNativeTexture(texture, reinterpret_cast<void*>(static_cast<uintptr_t>(name)));
    EXPECT_EQ(NameOf(texture), name);
    // Registration was given nothing but the name, yet the record must still hold a target.
    EXPECT_EQ(TextureIdMapGLES::Find(texture)->target, static_cast<uint32_t>(GL_TEXTURE_2D));
    device->UnregisterNativeTexture(texture);
    EXPECT_EQ(TextureIdMapGLES::Find(texture), nullptr);
    EXPECT_TRUE(glIsTexture(name));
    glDeleteTextures(1, &name);
}

TEST_F(TextureTest, CopiesCheckBothTexturesAndTheirFormatGroups)
{
    const TextureID source = NewTexture();
    const TextureID destination = NewTexture();
    const TextureID wide = NewTexture();
    const std::vector<uint8_t> pixels = Pattern(8 * 8 * 4, 9);
    device->UploadTexture2D(source, kTexDim2D, pixels.data(), static_cast<uint32_t>(pixels.size()), 8, 8, kRGBA8, 1, 0,
                            0);
    // Null data with size 0 creates the texture without contents, so the pixels read after the
    // copy can have come from the source alone.
    device->UploadTexture2D(destination, kTexDim2D, nullptr, 0, 8, 8, kRGBA8, 1, 0, 0);
    device->UploadTexture2D(wide, kTexDim2D, nullptr, 0, 8, 8, kRGBA16Float, 1, 0, 0);

    device->CopyTexture(source, destination);
    EXPECT_EQ(Read(NameOf(destination), GL_TEXTURE_2D, 0, 0, 8, 8, false), pixels);

    struct Case
    {
        TextureID from;
        TextureID to;
        const char* message;
    };
    // The IDs 4000 and 4001 were never uploaded. The last pair has the same size but 4 against 8
    // bytes per pixel, so the formats alone stand in the way.
    const Case cases[] = {
        {TextureID(4000), destination, "could not find source GL texture object"},
        {source, TextureID(4001), "could not find destination GL texture object"},
        {source, wide, "can only copy between same texture format groups"},
    };
    for (const Case& c : cases)
    {
        // A capture per case, so a message logged by an earlier case cannot satisfy a later one.
        LogCapture capture;
        device->CopyTexture(c.from, c.to);
        EXPECT_TRUE(capture.HasEntryContaining(c.message)) << c.message;
    }
}

TEST_F(TextureTest, APluginTextureUpdateFillsTheRecordAndUploadsWhatTheCallbackGives)
{
    const TextureID texture = NewTexture();
    device->UploadTexture2D(texture, kTexDim2D, nullptr, 0, 2, 2, kRGBA8, 1, 0, 0);
    // Static because the callback is a lambda without captures, which can reach just objects of
    // static storage. They are refilled below so that a repeated run does not see the last run's
    // events.
    static std::vector<int32_t> s_Events;
    static std::vector<uint8_t> s_Pixels;
    s_Events.clear();
    s_Pixels = Pattern(2 * 2 * 4, 11);
    GfxPluginTextureUpdate update;
    update.layout = 1;
    update.textureID = texture.m_ID;
    device->IssuePluginCustomTextureUpdate(
        [](int32_t event, void* data)
        {
            s_Events.push_back(event);
            GfxPluginTextureUpdate& record = *static_cast<GfxPluginTextureUpdate*>(data);
            // The pixels are handed over during event 9, so the device has to read `data` after
            // that call and before event 10.
            if (event == 9)
                record.data = s_Pixels.data();
        },
        &update);
    EXPECT_EQ(s_Events, (std::vector<int32_t>{9, 10}));
    // The test set just the layout and the texture ID, so these values were filled in by the
    // device from its own record of the texture.
    EXPECT_EQ(update.width, 2);
    EXPECT_EQ(update.height, 2);
    EXPECT_EQ(update.format, kRGBA8);
    EXPECT_EQ(update.bytesPerPixel, 4);
    EXPECT_EQ(Read(NameOf(texture), GL_TEXTURE_2D, 0, 0, 2, 2, false), s_Pixels);
}

TEST_F(TextureTest, DebugNamesReachTheGLObjectsAndNativeHandlesAreTheirNames)
{
    ASSERT_TRUE(device->GetApi().GetCaps().hasDebugLabel);
    const TextureID texture = NewTexture();
    device->UploadTexture2D(texture, kTexDim2D, nullptr, 0, 2, 2, kRGBA8, 1, 0, 0);
    device->SetTextureName(texture, "Bricks");
    char label[32] = {};
    int32_t length = 0;
    ApiGLES& api = device->GetApi();
    api.glGetObjectLabelEXT(GetObjectLabelIdentifier(api.GetFormatTables(), kObjectLabelTexture), NameOf(texture),
                            sizeof(label), &length, label);
    EXPECT_STREQ(label, "Bricks");

    GfxBufferDesc desc;
    desc.size = 64;
    desc.stride = 16;
    GfxBuffer* buffer = device->CreateBuffer(desc);
    // 64 bytes, matching the size in the descriptor, since `UpdateBuffer` is given no length of
    // its own.
    const std::vector<uint8_t> bytes(64, 1);
    device->UpdateBuffer(buffer, bytes.data());
    const uint32_t bufferName = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(device->GetNativeBufferPointer(buffer)));
    ASSERT_NE(bufferName, 0u);
    device->SetBufferName(buffer, "Vertices");
    api.glGetObjectLabelEXT(GetObjectLabelIdentifier(api.GetFormatTables(), kObjectLabelBuffer), bufferName,
                            sizeof(label), &length, label);
    EXPECT_STREQ(label, "Vertices");
    // Released by hand, as TearDown keeps track of textures alone.
    device->ReleaseBuffer(buffer);
    EXPECT_EQ(device->GetNativeBufferPointer(nullptr), nullptr);
}

TEST_F(TextureTest, SamplingTakesTheFormatsChannelSwizzleWhereGLKeepsTheChannelsElsewhere)
{
    // GL's four swizzle parameters after an upload of each format: an alpha texture kept in red gives
    // its alpha from red and no colour, BGRA kept as RGBA swaps red and blue back.
    constexpr int32_t kAlpha8 = 54;
    constexpr int32_t kR8 = 5;
    struct Case
    {
        int32_t format;
        int32_t bytesPerPixel;
        int32_t swizzle[4];
    };
    // For BGRA the first byte of a pixel is blue but lands in GL's red channel. Bytes 10, 20, 30,
    // 255 are stored as red 10 and blue 30, and the swizzle makes a shader see red 30 and blue 10.
    const Case cases[] = {
        {kAlpha8, 1, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
        {kR8, 1, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE}},
        {kRGBA8, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
        {kBGRA8, 4, {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}},
    };
    ASSERT_TRUE(device->GetApi().GetCaps().hasTextureSwizzle);
    for (const Case& c : cases)
    {
        const TextureID texture = NewTexture();
        const std::vector<uint8_t> pixels = Pattern(static_cast<size_t>(4 * 4 * c.bytesPerPixel), 3);
        device->UploadTexture2D(texture, kTexDim2D, pixels.data(), static_cast<uint32_t>(pixels.size()), 4, 4, c.format,
                                1, 0, 0);
        glBindTexture(GL_TEXTURE_2D, NameOf(texture));
        // The parameters are queried instead of reading pixels back, because a swizzle applies
        // when a shader samples and does not alter what a framebuffer read returns.
        const uint32_t parameters[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                        GL_TEXTURE_SWIZZLE_A};
        for (int k = 0; k < 4; ++k)
        {
            int32_t value = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, parameters[k], &value);
            EXPECT_EQ(value, c.swizzle[k]) << "format " << c.format << ", channel " << k;
        }
        // The direct `glBindTexture` above bypassed the device, so its cached bindings are dropped
        // before the next upload.
        device->InvalidateState();
    }
}
